// Heap storage behind qnbuffer.
//
// A chain run frees one large buffer for every stage and obtains the next one at once. The
// first touch of fresh pages costs more than a pass over them, so large blocks given back
// are kept (at most two per thread) and handed out again, resized in place by realloc.
// Blocks below the keeping threshold go straight to malloc and free. Nothing asks for huge
// pages: they made a warm run a quarter faster but a first run after a pause up to three
// times slower, while the kernel compacted memory to find them.
#pragma once

#include <cstddef>

// A block of `bytes` bytes, or null when the heap (or the limit below) refuses it.
char* StorageObtain(std::size_t bytes);

// The block of `oldBytes` resized to `newBytes`, keeping its first bytes; null on failure, in
// which case `block` is still valid and unchanged. `block` must come from StorageObtain.
char* StorageResize(char* block, std::size_t oldBytes, std::size_t newBytes);

// Gives a block back; a large one is kept for the next StorageObtain. Null is ignored.
void StorageGiveBack(char* block, std::size_t bytes);

// Frees the blocks kept for reuse, so that nothing is held once a run is over.
void StorageTrim();

// Largest block handed out; bigger requests fail as if the heap were exhausted. 0 removes
// the limit (the default). Tests use it to reach the out-of-memory paths.
void StorageSetLimit(std::size_t bytes);
