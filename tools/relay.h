// Bytes handed from one thread to another through a ring of chunks: the maker's Writes are
// copied in, and the taker takes them a whole chunk at a time, in order. Each side waits for
// the other only when the ring is full or empty: a moment on its own processor (a wake-up
// can take milliseconds on a busy machine, while the other side is most often about to give
// a chunk), then asleep until half of the ring is ready, so that the two rarely wake each
// other. The taker can give up; the maker's Writes then fail.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "filters/stream.h"

class Relay : public StreamSink {
public:
    Relay();

    static constexpr std::size_t CHUNK = 64 << 10;

    // The maker's side. Write is false once the taker stopped.
    bool Write(const unsigned char* bytes, std::size_t count) override;
    // Or a chunk at a time, filled in place: CHUNK bytes of room, then Hand of what it holds,
    // which goes to the taker as one chunk.
    unsigned char* Room() { return chunks[filled % CHUNKS].bytes.data(); }
    bool Hand(std::size_t count);
    // After the last Write, or instead of it when the maker failed.
    void Close();

    // The taker's side: the next chunk, held until the next Take. False once the maker closed
    // and all was taken.
    bool Take(const unsigned char** bytes, std::size_t* count);
    void Stop();

private:
    static constexpr std::size_t CHUNKS = 16;

    struct Chunk {
        std::vector<unsigned char> bytes;
        std::size_t count = 0;
    };

    bool Publish();

    std::mutex mutex;
    std::condition_variable changed;
    Chunk chunks[CHUNKS];
    // Changed under the mutex, read without it by a side that waits a moment before it
    // sleeps.
    std::atomic<std::size_t> filled = 0;  // chunks handed over
    std::atomic<std::size_t> taken = 0;   // chunks the taker is done with
    bool holding = false;                 // the taker holds chunk `taken`
    std::atomic<bool> closed = false;
    std::atomic<bool> stopped = false;
    bool makerWaits = false;
    bool takerWaits = false;
};
