// Bytes handed from one thread to another through a ring of chunks: the maker's Writes are
// copied in, and the taker takes them a whole chunk at a time, in order. Each side waits for
// the other only when the ring is full or empty, asleep (never spinning) until half of the ring
// is ready, so that the two rarely wake each other. The taker can give up; the maker's Writes
// then fail. The ring is a megabyte: only inputs large enough to gain from a second thread
// are relayed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>

#include "filters/stream.h"

class Relay : public StreamSink {
public:
    Relay();

    static constexpr std::size_t kChunk = 64 << 10;

    // The maker's side. Write is false once the taker stopped.
    bool Write(const unsigned char* bytes, std::size_t count) override;
    // Or a chunk at a time, filled in place: kChunk bytes of room, then hand of what it holds,
    // which goes to the taker as one chunk.
    unsigned char* room() { return chunk(m_filled); }
    bool hand(std::size_t count);
    // After the last Write, or instead of it when the maker failed.
    void close();

    // The taker's side: the next chunk, held until the next take. False once the maker closed
    // and all was taken.
    bool take(const unsigned char** bytes, std::size_t* count);
    void stop();

private:
    static constexpr std::size_t kChunks = 16;
    // From one chunk's start to the next: chunks a power of two apart fall on the same sets of
    // the processor's caches, and compressing ran 40 % slower than with three lines between.
    static constexpr std::size_t kStride = kChunk + 192;

    unsigned char* chunk(std::size_t n) { return m_bytes.get() + (n % kChunks) * kStride; }
    bool publish();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::unique_ptr<unsigned char[]> m_bytes;  // kChunks chunks, kStride apart, never zero-filled
    std::size_t m_counts[kChunks] = {};
    // Chunk m_filled is the maker's alone until it is handed over; chunk m_taken is the
    // taker's while it holds it. Both counters change under the mutex.
    std::size_t m_filled = 0;  // chunks handed over
    std::size_t m_taken = 0;   // chunks the taker is done with
    std::size_t m_count = 0;   // bytes in chunk m_filled, the maker's own
    bool m_holding = false;    // the taker holds chunk m_taken
    bool m_closed = false;
    bool m_stopped = false;
    bool m_makerWaits = false;
    bool m_takerWaits = false;
};
