#include "tools/relay.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// Until `ready` or for 200 µs: about what the other side takes for a few chunks.
template <class Ready>
bool SpinFor(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
        if (std::chrono::steady_clock::now() > until) return ready();
    }
}

}  // namespace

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
    filled.store(filled + 1, std::memory_order_release);
    if (takerWaits && filled - taken >= CHUNKS / 2) changed.notify_all();
    if (filled - taken == CHUNKS && !stopped) {
        lock.unlock();
        SpinFor([&] { return filled - taken.load(std::memory_order_acquire) < CHUNKS || stopped; });
        lock.lock();
    }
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
        taken.store(taken + 1, std::memory_order_release);
        if (makerWaits && filled - taken <= CHUNKS / 2) changed.notify_all();
    }
    if (filled == taken && !closed) {
        lock.unlock();
        SpinFor([&] { return filled.load(std::memory_order_acquire) != taken || closed; });
        lock.lock();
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
