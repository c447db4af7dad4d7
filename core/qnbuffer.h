// qnbuffer: the growable byte buffer through which all filter data flows.
//
// It holds any bytes, zero bytes included, with an explicit length, and keeps one zero byte
// behind the last byte held (except in wrapping form). Storage is one heap block of a whole
// number of 64 KiB blocks, always the smallest number whose capacity is strictly greater than
// the length when the storage was last obtained or grown; it never shrinks except through
// Free. The wrapping form reads its caller's memory without copying, owning or writing it.
//
// Results are ints: 1 for success, 0 for failure. Nothing throws, nothing is reported.
// A data pointer is valid until the next call that appends, assigns, takes or frees.
#pragma once

#include <cstdint>

class qnbuffer {
public:
    static constexpr std::int32_t kBlockSize = 65536;
    // Block count × kBlockSize must fit a signed 32-bit integer.
    static constexpr std::int32_t kMaxBlocks = 32767;
    // The most bytes a buffer can hold: one place stays for the terminating zero byte.
    static constexpr std::int32_t kMaxLength = kMaxBlocks * kBlockSize - 1;

    // Empty: no storage, length 0.
    qnbuffer();
    // An owning copy of the other's bytes, or empty when the other holds none.
    qnbuffer(const qnbuffer& other);
    // Wrapping form: reads `length` bytes at `data` in place. The caller keeps them alive
    // while the buffer is used; the buffer never writes, grows or frees them.
    qnbuffer(const void* data, std::int32_t length);
    qnbuffer& operator=(const qnbuffer&) = delete;
    virtual ~qnbuffer();

    // Adds `count` bytes from `source` behind those held. 0, with the buffer unchanged, for a
    // null source, a count below 1, or storage that cannot grow. A wrapping buffer first
    // moves the wrapped bytes into storage of its own.
    int Append(const void* source, std::int32_t count);
    // Appends the low 8 bits of `value`.
    int AppendByte(int value);
    // Free, then Append of the other's bytes: 0 (and this buffer empty) when the other holds
    // none or storage cannot be obtained. The other must not share this buffer's storage.
    int Assign(const qnbuffer& other);
    // Like Assign followed by other.Free(), but hands the other's storage over instead of
    // copying it. The result is the same: the bytes, the block count, a 0 for an empty other.
    int Take(qnbuffer& other);
    // Gives back storage of its own (never wrapped memory) and leaves the buffer empty.
    void Free();

    // The bytes held; null when there is no storage.
    const char* GetData() const { return data; }
    std::int32_t GetLength() const { return length; }
    // Storage size in blocks of kBlockSize; 0 without storage. A wrapping buffer reports
    // length / kBlockSize + 1 for memory that is not its own.
    std::int32_t GetBlockCount() const { return blockCount; }
    // 1 while the buffer owns storage it obtained itself, else 0.
    std::int32_t GetOwnerCount() const { return ownerCount; }

    // Writes the buffer's address, length and bytes in hexadecimal to the diagnostic log.
    void Dump() const;

    // Fast appending. BeginAppend makes room for up to `count` more bytes and returns where
    // they go, or null (buffer unchanged) when count is below 1 or the storage cannot grow
    // that far. The caller writes some of them and calls EndAppend with how many it wrote;
    // nothing else may use the buffer in between. The pair leaves the buffer exactly as one
    // Append of the written bytes would (EndAppend(0) appends nothing), except that a
    // wrapping buffer has become one that owns a copy of its bytes.
    char* BeginAppend(std::int32_t count);
    void EndAppend(std::int32_t written);

private:
    // Storage of its own with room for `needed` bytes and the zero byte behind them.
    bool Reserve(std::int64_t needed);
    // Sets the storage to exactly `blocks` blocks; false when the heap refuses.
    bool ResizeTo(std::int32_t blocks);

    char* data;
    std::int32_t length;
    std::int32_t blockCount;
    std::int32_t ownerCount;
    // Block count before a BeginAppend, so that EndAppend can fit the storage again.
    std::int32_t m_blocksBeforeAppend = 0;
};
