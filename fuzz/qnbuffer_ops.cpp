// qnbuffer driven by a sequence of operations read from the input, against a plain model: a
// std::vector of the bytes held and whether the buffer is empty, owns its storage or wraps
// memory of its caller. After every operation each buffer must hold the model's bytes with the
// zero byte behind them, the block count of the smallest storage that holds them, and every
// wrapped byte must be as it was.
//
// Sizes come in whole blocks with a small offset, so that the 64 KiB boundaries are met, and
// reach past the storage's 4 MiB threshold for kept blocks. A storage limit may be set, under
// which an append may fail, but then it must change nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzzcheck.h"
#include "core/qnbuffer.h"
#include "core/storage.h"

namespace {

constexpr std::int32_t kBlock = qnbuffer::kBlockSize;
constexpr std::int32_t kMaxHeld = 66 * kBlock;  // past the kept-block threshold of 4 MiB
constexpr int kSlots = 3;
constexpr int kMaxOperations = 64;

// Source bytes for appends and wrapped memory, zero bytes included, and a copy to check that
// nothing writes into them.
struct Pattern {
    std::vector<char> bytes, pristine;
    Pattern() : bytes(2 * static_cast<std::size_t>(kMaxHeld))
    {
        std::uint32_t x = 0x9E3779B9u;
        for (char& b : bytes) {
            x = x * 1664525u + 1013904223u;
            b = static_cast<char>(x >> 24 & (x >> 20 & 1 ? 0xFF : 0x00));
        }
        pristine = bytes;
    }
};
Pattern& pattern()
{
    static Pattern p;
    return p;
}

enum class State { Empty, Owning, Wrapping };

struct Slot {
    std::unique_ptr<qnbuffer> buffer = std::make_unique<qnbuffer>();
    std::vector<char> model;
    State state = State::Empty;
    const char* wrapped = nullptr;
};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : p(data), end(data + size) {}
    bool More() const { return p < end; }
    unsigned Byte() { return p < end ? *p++ : 0; }
    unsigned Word()
    {
        const unsigned low = Byte();
        return low | Byte() << 8;
    }
    std::int32_t Int()
    {
        const unsigned low = Word();
        return static_cast<std::int32_t>(low | Word() << 16);
    }

private:
    const std::uint8_t* p;
    const std::uint8_t* end;
};

struct Run {
    Slot slots[kSlots];
    std::size_t limit = 0;
    std::vector<std::pair<std::size_t, std::size_t>> wrappedRanges;  // offset, length

    void Check(const Slot& s) const
    {
        const qnbuffer& b = *s.buffer;
        const auto length = static_cast<std::int32_t>(s.model.size());
        FUZZ_CHECK(b.GetLength() == length, "length as the model's");
        if (s.state == State::Empty) {
            FUZZ_CHECK(!b.GetData() && !b.GetBlockCount() && !b.GetOwnerCount(), "empty");
            return;
        }
        FUZZ_CHECK(b.GetData(), "storage present");
        FUZZ_CHECK(!length || std::memcmp(b.GetData(), s.model.data(), s.model.size()) == 0,
                   "bytes as the model's");
        const std::int32_t fit = length / kBlock + 1;
        if (s.state == State::Wrapping) {
            FUZZ_CHECK(b.GetData() == s.wrapped && !b.GetOwnerCount(), "still wrapping");
            FUZZ_CHECK(b.GetBlockCount() == fit, "wrapping block count from the length");
            return;
        }
        FUZZ_CHECK(b.GetOwnerCount() == 1, "owner count 1");
        FUZZ_CHECK(b.GetData()[length] == 0, "zero byte behind the bytes");
        // Under a limit a shrink after BeginAppend may be refused; then more blocks stay.
        FUZZ_CHECK(limit ? b.GetBlockCount() >= fit : b.GetBlockCount() == fit,
                   "smallest number of blocks that holds the bytes and the zero byte");
    }

    void CheckAll() const
    {
        for (const Slot& s : slots) Check(s);
        const Pattern& pat = pattern();
        for (const Slot& s : slots)
            if (s.state == State::Wrapping)
                FUZZ_CHECK(std::memcmp(s.wrapped,
                                       pat.pristine.data() + (s.wrapped - pat.bytes.data()),
                                       s.model.size()) == 0,
                           "wrapped memory untouched");
    }

    void CheckWrappedRanges() const
    {
        const Pattern& pat = pattern();
        for (const auto& [offset, length] : wrappedRanges)
            FUZZ_CHECK(
                std::memcmp(pat.bytes.data() + offset, pat.pristine.data() + offset, length) == 0,
                "memory once wrapped untouched");
    }

    // The model's side of a successful append of `count` bytes from `source`.
    static void Appended(Slot& s, const char* source, std::int32_t count)
    {
        s.model.insert(s.model.end(), source, source + count);
        s.state = State::Owning;
        s.wrapped = nullptr;
    }

    void Append(Slot& s, const char* source, std::int32_t count)
    {
        const std::vector<char> bytes(source, source + std::max(count, 0));
        const int result = s.buffer->Append(source, count);
        if (count < 1) {
            FUZZ_CHECK(result == 0, "Append of fewer than one byte refused");
            return;
        }
        FUZZ_CHECK(result == 1 || limit, "Append succeeds without a limit");
        if (result) Appended(s, bytes.data(), count);
    }

    void Operate(Input& in)
    {
        Pattern& pat = pattern();
        const unsigned operation = in.Byte();
        Slot& s = slots[in.Byte() % kSlots];
        Slot& other = slots[in.Byte() % kSlots];
        const auto length = static_cast<std::int32_t>(s.model.size());
        switch (operation % 13) {
        case 0:  // a small append, counts below 1 included
            Append(s, pat.bytes.data() + in.Word(), static_cast<std::int32_t>(in.Byte()) - 2);
            break;
        case 1: {  // grow to a whole number of blocks, give or take two bytes
            const std::int32_t target = static_cast<std::int32_t>(in.Byte() % 67) * kBlock +
                                        static_cast<std::int32_t>(in.Byte() % 5) - 2;
            Append(s, pat.bytes.data() + in.Word(), std::min(target, kMaxHeld) - length);
            break;
        }
        case 2: {  // the low 8 bits of any value
            const std::int32_t value = in.Int();
            const char byte = static_cast<char>(value & 0xFF);
            const int result = s.buffer->AppendByte(value);
            FUZZ_CHECK(result == 1 || limit, "AppendByte succeeds without a limit");
            if (result) Appended(s, &byte, 1);
            break;
        }
        case 3:  // the other must not share this buffer's storage
            if (&s != &other) {
                const std::vector<char> bytes = other.model;
                const int result = s.buffer->Assign(*other.buffer);
                FUZZ_CHECK(result == (bytes.empty() ? 0 : 1) || (limit && !result),
                           "Assign result");
                s.model.clear();
                s.state = State::Empty;
                s.wrapped = nullptr;
                if (result) Appended(s, bytes.data(), static_cast<std::int32_t>(bytes.size()));
            }
            break;
        case 4:
            if (&s != &other) {
                const std::vector<char> bytes = other.model;
                const bool copies = other.state == State::Wrapping;
                const int result = s.buffer->Take(*other.buffer);
                FUZZ_CHECK(result == (bytes.empty() ? 0 : 1) || (copies && limit && !result),
                           "Take result");
                s.model.clear();
                s.state = State::Empty;
                s.wrapped = nullptr;
                if (result) Appended(s, bytes.data(), static_cast<std::int32_t>(bytes.size()));
                other.model.clear();
                other.state = State::Empty;
                other.wrapped = nullptr;
            }
            break;
        case 5:
            s.buffer->Free();
            s.model.clear();
            s.state = State::Empty;
            s.wrapped = nullptr;
            break;
        case 6: {  // copy construction; the copy replaces the first slot's buffer
            auto copy = std::make_unique<qnbuffer>(*other.buffer);
            const std::vector<char> bytes = other.model;
            const bool copied = copy->GetLength() > 0;
            FUZZ_CHECK(copied == !bytes.empty() || (limit && !copied), "copy holds the bytes");
            s.buffer = std::move(copy);
            s.model.clear();
            s.state = State::Empty;
            s.wrapped = nullptr;
            if (copied) Appended(s, bytes.data(), static_cast<std::int32_t>(bytes.size()));
            break;
        }
        case 7: {  // wrapping, over lengths from 0 past the first block
            const std::size_t offset = in.Word();
            const unsigned low = in.Word();
            const auto wrappedLength = static_cast<std::int32_t>(low | (in.Byte() & 1) << 16);
            s.buffer = std::make_unique<qnbuffer>(pat.bytes.data() + offset, wrappedLength);
            s.wrapped = pat.bytes.data() + offset;
            s.model.assign(s.wrapped, s.wrapped + wrappedLength);
            s.state = State::Wrapping;
            wrappedRanges.emplace_back(offset, wrappedLength);
            break;
        }
        case 8: {  // BeginAppend, writing some of the room, then EndAppend
            const std::int32_t count = static_cast<std::int32_t>(in.Word()) - 2;
            const std::int32_t written =
                count > 0 ? static_cast<std::int32_t>(in.Word() % static_cast<unsigned>(count + 1))
                          : 0;
            const char* source = pat.bytes.data() + in.Word();
            char* room = s.buffer->BeginAppend(count);
            if (count < 1) {
                FUZZ_CHECK(!room, "BeginAppend of fewer than one byte refused");
                break;
            }
            FUZZ_CHECK(room || limit, "BeginAppend succeeds without a limit");
            if (!room) break;
            std::memcpy(room, source, static_cast<std::size_t>(written));
            s.buffer->EndAppend(written);
            if (written > 0 || length > 0) {
                Appended(s, source, written);
            } else {  // nothing appended to a buffer without bytes: it stays empty
                s.state = State::Empty;
                s.wrapped = nullptr;
            }
            break;
        }
        case 9:  // appending part of its own bytes, which growing may move
            if (length > 0 && length < kMaxHeld) {
                const std::int32_t from = static_cast<std::int32_t>(in.Word()) % length;
                const std::int32_t count = 1 + static_cast<std::int32_t>(in.Word()) %
                                                   std::min(length - from, kMaxHeld - length);
                Append(s, s.buffer->GetData() + from, count);
            }
            break;
        case 10:  // 0 lifts the limit
            limit = static_cast<std::size_t>(in.Byte() % 8) * kBlock;
            StorageSetLimit(limit);
            break;
        case 11: StorageTrim(); break;
        case 12:  // destruction of whatever the slot holds
            s.buffer = std::make_unique<qnbuffer>();
            s.model.clear();
            s.state = State::Empty;
            s.wrapped = nullptr;
            break;
        }
        CheckAll();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    {
        Run run;
        for (int i = 0; i < kMaxOperations && in.More(); ++i) run.Operate(in);
        run.CheckWrappedRanges();
    }
    StorageSetLimit(0);
    StorageTrim();
    return 0;
}
