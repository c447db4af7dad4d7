#include "core/qnbuffer.h"

#include <cstring>

#include "core/storage.h"

namespace {

std::int32_t BlocksFor(std::int64_t bytesHeld)
{
    const std::int64_t blocks = bytesHeld / qnbuffer::kBlockSize + 1;
    return blocks > qnbuffer::kMaxBlocks ? 0 : static_cast<std::int32_t>(blocks);
}

std::size_t BytesOf(std::int32_t blocks)
{
    return static_cast<std::size_t>(blocks) * qnbuffer::kBlockSize;
}

}  // namespace

qnbuffer::qnbuffer() : data(nullptr), length(0), blockCount(0), ownerCount(0) {}

qnbuffer::qnbuffer(const qnbuffer& other) : qnbuffer() { Append(other.data, other.length); }

qnbuffer::qnbuffer(const void* wrapped, std::int32_t wrappedLength)
    : data(static_cast<char*>(const_cast<void*>(wrapped))),
      length(wrappedLength),
      blockCount(wrappedLength / kBlockSize + 1),
      ownerCount(0)
{}

qnbuffer::~qnbuffer() { Free(); }

// The fields change only after the heap has delivered, so a failure leaves the old bytes and
// storage in place. Callers must pass enough blocks for the current length.
bool qnbuffer::ResizeTo(std::int32_t blocks)
{
    char* block = ownerCount ? StorageResize(data, BytesOf(blockCount), BytesOf(blocks))
                             : StorageObtain(BytesOf(blocks));
    if (!block) return false;
    if (!ownerCount && data && length > 0)
        std::memcpy(block, data, static_cast<std::size_t>(length));  // leave the wrapped memory
    if (!ownerCount && length < 0) length = 0;
    data = block;
    blockCount = blocks;
    ownerCount = 1;
    return true;
}

bool qnbuffer::Reserve(std::int64_t needed)
{
    if (ownerCount && needed < static_cast<std::int64_t>(blockCount) * kBlockSize) return true;
    if (!ownerCount && !data) length = 0;
    const std::int32_t blocks = BlocksFor(needed);
    return blocks != 0 && ResizeTo(blocks);
}

int qnbuffer::Append(const void* source, std::int32_t count)
{
    if (!source || count < 1) return 0;
    const char* from = static_cast<const char*>(source);
    // Appending part of itself: growing may move the bytes, so find them again afterwards.
    const bool inside = ownerCount && from >= data && from < data + length;
    const std::ptrdiff_t offset = inside ? from - data : 0;
    const std::int32_t held = (ownerCount || data) && length > 0 ? length : 0;
    if (!Reserve(static_cast<std::int64_t>(held) + count)) return 0;
    if (inside) from = data + offset;
    std::memmove(data + length, from, static_cast<std::size_t>(count));
    length += count;
    data[length] = 0;
    return 1;
}

int qnbuffer::AppendByte(int value)
{
    const unsigned char byte = static_cast<unsigned char>(value);
    if (ownerCount && length + 1 < static_cast<std::int64_t>(blockCount) * kBlockSize) {
        data[length++] = static_cast<char>(byte);
        data[length] = 0;
        return 1;
    }
    return Append(&byte, 1);
}

int qnbuffer::Assign(const qnbuffer& other)
{
    // Freeing first would destroy the bytes to be copied, so self-assignment only reports whether
    // there are any.
    if (&other == this) return data && length > 0;
    Free();
    return Append(other.data, other.length);
}

int qnbuffer::Take(qnbuffer& other)
{
    if (&other == this) return data && length > 0;
    // Wrapped memory belongs to someone else and cannot be handed over, so its bytes are copied.
    if (!other.ownerCount) {
        const int result = Assign(other);
        other.Free();
        return result;
    }
    Free();
    data = other.data;
    length = other.length;
    blockCount = other.blockCount;
    ownerCount = other.ownerCount;
    other.data = nullptr;
    other.length = other.blockCount = other.ownerCount = 0;
    return 1;
}

void qnbuffer::Free()
{
    // The size goes along because the storage layer decides by it whether to keep the block for
    // reuse.
    if (ownerCount == 1 && data) StorageGiveBack(data, BytesOf(blockCount));
    data = nullptr;
    length = 0;
    blockCount = 0;
    ownerCount = 0;
}

char* qnbuffer::BeginAppend(std::int32_t count)
{
    if (count < 1) return nullptr;
    const std::int32_t held = (ownerCount || data) && length > 0 ? length : 0;
    const bool hadStorage = ownerCount != 0;
    const std::int32_t blocksBefore = hadStorage ? blockCount : 0;
    if (!Reserve(static_cast<std::int64_t>(held) + count)) return nullptr;
    m_blocksBeforeAppend = blocksBefore;
    return data + length;
}

void qnbuffer::EndAppend(std::int32_t written)
{
    // More than BeginAppend made room for would overrun the storage: keep what fits.
    const std::int64_t room =
        ownerCount ? static_cast<std::int64_t>(blockCount) * kBlockSize - 1 - length : 0;
    if (written < 0) written = 0;
    if (written > room) written = static_cast<std::int32_t>(room);
    if (written == 0 && m_blocksBeforeAppend == 0 && length == 0) {
        Free();  // nothing appended to a buffer that had no bytes: it stays empty
        return;
    }
    length += written;
    data[length] = 0;
    // The storage a run of single appends would have grown to: the blocks held before, or
    // the fewest that hold the new length and its zero byte.
    const std::int32_t fit = BlocksFor(length);
    const std::int32_t wanted = fit > m_blocksBeforeAppend ? fit : m_blocksBeforeAppend;
    if (wanted < blockCount)
        ResizeTo(wanted);  // should the heap refuse to shrink, the larger block stays valid
}
