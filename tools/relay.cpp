/*
 * Passes bytes between two threads through 16 reused chunks, picked by counters that only grow.
 * The maker fills chunk m_filled outside the lock, then publish records its size and advances
 * under it. take lends out chunk m_taken and frees it on the following call. Without a final
 * close, a taker waiting on fewer than 8 chunks sleeps on.
 */
#include "tools/relay.h"

#include <algorithm>
#include <cstring>

Relay::Relay() : m_bytes(new unsigned char[kChunks * kStride]) {}

bool Relay::Write(const unsigned char* bytes, std::size_t count)
{
    while (count > 0) {
        // 100000 bytes into an empty chunk publish 65536 and leave 34464 for a later Write or
        // close.
        const std::size_t k = std::min(count, kChunk - m_count);
        std::memcpy(chunk(m_filled) + m_count, bytes, k);
        m_count += k;
        bytes += k;
        count -= k;
        if (m_count == kChunk && !publish()) return false;
    }
    std::lock_guard lock(m_mutex);
    return !m_stopped;
}

bool Relay::hand(std::size_t count)
{
    m_count = count;
    return publish();
}

// Hands chunk m_filled over, waiting first for room for the next one.
bool Relay::publish()
{
    std::unique_lock lock(m_mutex);
    m_counts[m_filled % kChunks] = m_count;
    m_count = 0;
    ++m_filled;
    if (m_takerWaits && m_filled - m_taken >= kChunks / 2) m_changed.notify_all();
    // A chunk still held counts as untaken, so the maker can't overwrite it.
    if (m_filled - m_taken == kChunks && !m_stopped) {
        m_makerWaits = true;
        m_changed.wait(lock, [&] { return m_filled - m_taken <= kChunks / 2 || m_stopped; });
        m_makerWaits = false;
    }
    return !m_stopped;
}

void Relay::close()
{
    // Comes before the lock because publish takes the same non-recursive mutex.
    if (m_count > 0) publish();
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

bool Relay::take(const unsigned char** bytes, std::size_t* count)
{
    std::unique_lock lock(m_mutex);
    if (m_holding) {
        m_holding = false;
        ++m_taken;
        if (m_makerWaits && m_filled - m_taken <= kChunks / 2) m_changed.notify_all();
    }
    if (m_filled == m_taken) {
        m_takerWaits = true;
        m_changed.wait(lock, [&] { return m_filled - m_taken >= kChunks / 2 || m_closed; });
        m_takerWaits = false;
        // Chunks left at close are still delivered first.
        if (m_filled == m_taken) return false;
    }
    m_holding = true;
    *bytes = chunk(m_taken);
    *count = m_counts[m_taken % kChunks];
    return true;
}

void Relay::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_changed.notify_all();
}
