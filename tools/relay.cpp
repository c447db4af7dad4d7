#include "tools/relay.h"

#include <cstring>

Relay::Relay()
{
    for (Chunk& chunk : chunks) chunk.bytes.resize(CHUNK);
}

bool Relay::Write(const unsigned char* bytes, std::size_t count)
{
    while (count > 0) {
        // Chunk `filled` is the maker's alone until it is handed over.
        Chunk& chunk = chunks[filled % CHUNKS];
        const std::size_t k = std::min(count, CHUNK - chunk.count);
        std::memcpy(chunk.bytes.data() + chunk.count, bytes, k);
        chunk.count += k;
        bytes += k;
        count -= k;
        if (chunk.count == CHUNK && !Publish()) return false;
    }
    std::lock_guard lock(mutex);
    return !stopped;
}

bool Relay::Hand(std::size_t count)
{
    chunks[filled % CHUNKS].count = count;
    return Publish();
}

// Hands chunk `filled` over, waiting first for room for the next one.
bool Relay::Publish()
{
    std::unique_lock lock(mutex);
    ++filled;
    if (takerWaits && filled - taken >= CHUNKS / 2) changed.notify_all();
    if (filled - taken == CHUNKS && !stopped) {
        makerWaits = true;
        changed.wait(lock, [&] { return filled - taken <= CHUNKS / 2 || stopped; });
        makerWaits = false;
    }
    chunks[filled % CHUNKS].count = 0;
    return !stopped;
}

void Relay::Close()
{
    if (chunks[filled % CHUNKS].count > 0) Publish();
    std::lock_guard lock(mutex);
    closed = true;
    changed.notify_all();
}

bool Relay::Take(const unsigned char** bytes, std::size_t* count)
{
    std::unique_lock lock(mutex);
    if (holding) {
        holding = false;
        ++taken;
        if (makerWaits && filled - taken <= CHUNKS / 2) changed.notify_all();
    }
    if (filled == taken) {
        takerWaits = true;
        changed.wait(lock, [&] { return filled - taken >= CHUNKS / 2 || closed; });
        takerWaits = false;
        if (filled == taken) return false;
    }
    holding = true;
    const Chunk& chunk = chunks[taken % CHUNKS];
    *bytes = chunk.bytes.data();
    *count = chunk.count;
    return true;
}

void Relay::Stop()
{
    std::lock_guard lock(mutex);
    stopped = true;
    changed.notify_all();
}
