// Bytes handed from one thread to another through a ring of chunks: the maker's Writes are
// copied in, and the taker takes them a whole chunk at a time, in order. Each side waits for
// the other only when the ring is full or empty, and then for half of it, so that the two
// threads rarely wake each other. The taker can give up; the maker's Writes then fail.
#pragma once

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
    std::size_t filled = 0;  // chunks handed over
    std::size_t taken = 0;   // chunks the taker is done with
    bool holding = false;    // the taker holds chunk `taken`
    bool closed = false;
    bool stopped = false;
    bool makerWaits = false;
    bool takerWaits = false;
};
