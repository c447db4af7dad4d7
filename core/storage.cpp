#include "core/storage.h"

#include <cstdlib>
#include <cstring>

namespace {

// Blocks from this size up are kept for reuse.
constexpr std::size_t kKeepThreshold = std::size_t{4} << 20;
constexpr int kKeptSlots = 2;

struct KeptBlock {
    char* block = nullptr;
    std::size_t bytes = 0;
};

struct Kept {
    KeptBlock slots[kKeptSlots];
    ~Kept();
};

thread_local Kept kept;
// Set once the thread's kept blocks are gone, so that buffers destroyed later free directly.
thread_local bool keptGone = false;

Kept::~Kept()
{
    StorageTrim();
    keptGone = true;
}
std::size_t limit = 0;

bool OverLimit(std::size_t bytes) { return limit != 0 && bytes > limit; }

// The kept block that serves `bytes` best: the smallest that is large enough, else the
// largest (growing it keeps its pages); -1 when none is kept.
int BestKept(std::size_t bytes)
{
    int best = -1;
    for (int i = 0; i < kKeptSlots; ++i) {
        const KeptBlock& slot = kept.slots[i];
        if (!slot.block) continue;
        if (best < 0) {
            best = i;
            continue;
        }
        const KeptBlock& chosen = kept.slots[best];
        const bool fits = slot.bytes >= bytes;
        const bool chosenFits = chosen.bytes >= bytes;
        if (fits != chosenFits ? fits
                               : (fits ? slot.bytes < chosen.bytes : slot.bytes > chosen.bytes))
            best = i;
    }
    return best;
}

}  // namespace

char* StorageObtain(std::size_t bytes)
{
    if (bytes == 0 || OverLimit(bytes)) return nullptr;
    if (bytes >= kKeepThreshold && !keptGone) {
        const int slot = BestKept(bytes);
        if (slot >= 0) {
            KeptBlock& reused = kept.slots[slot];
            if (char* block = static_cast<char*>(std::realloc(reused.block, bytes))) {
                reused = KeptBlock{};
                return block;
            }
        }
    }
    return static_cast<char*>(std::malloc(bytes));
}

char* StorageResize(char* block, std::size_t oldBytes, std::size_t newBytes)
{
    if (newBytes == 0 || OverLimit(newBytes)) return nullptr;
    if (oldBytes < kKeepThreshold && newBytes >= kKeepThreshold) {
        // A small block turning large: take a kept block rather than fresh pages.
        char* large = StorageObtain(newBytes);
        if (!large) return nullptr;
        std::memcpy(large, block, oldBytes);
        std::free(block);
        return large;
    }
    return static_cast<char*>(std::realloc(block, newBytes));
}

void StorageGiveBack(char* block, std::size_t bytes)
{
    if (!block) return;
    if (bytes < kKeepThreshold || keptGone) {
        std::free(block);
        return;
    }
    // Keep the two largest: they serve the next stages of a run without fresh pages.
    int smallest = 0;
    for (int i = 0; i < kKeptSlots; ++i) {
        if (!kept.slots[i].block) {
            smallest = i;
            break;
        }
        if (kept.slots[i].bytes < kept.slots[smallest].bytes) smallest = i;
    }
    KeptBlock& slot = kept.slots[smallest];
    if (slot.block && slot.bytes >= bytes) {
        std::free(block);
        return;
    }
    std::free(slot.block);
    slot = KeptBlock{block, bytes};
}

void StorageTrim()
{
    if (keptGone) return;
    for (KeptBlock& slot : kept.slots) {
        std::free(slot.block);
        slot = KeptBlock{};
    }
}

void StorageSetLimit(std::size_t bytes) { limit = bytes; }
