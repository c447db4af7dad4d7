// CFilter: the base of every byte filter and the root of a chain of filters.
//
// A filter reads a qnbuffer, never changes it, and appends its forward (Encode) or backward
// (Decode) transform to its own output buffer. A root holds an ordered list of stages made by
// name with AddFilter and owns them; Run passes a buffer through them forwards, or backwards
// after a "CLEAN" stage of its own, and leaves the result in the root's output buffer.
// Direction 0 means forwards (Encode), any other value backwards (Decode).
//
// Encode and Decode return 1 on success and 0 when their input holds no bytes or their output
// cannot grow (what they appended then stays). A filter given its own output as input reads
// what that output held before the call.
#pragma once

#include <cstdint>
#include <vector>

#include "core/qnbuffer.h"

class CFilter {
public:
    static constexpr int kNameSize = 260;  // with the terminating zero byte

    CFilter();
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    // Deletes the stages, then gives back the two buffers.
    virtual ~CFilter();
    // Encode (direction 0) or Decode (any other) of `buffer`; their result.
    virtual int Process(const qnbuffer* buffer, int direction);
    // Process of the filter's own input buffer.
    virtual int ProcessInput(int direction);
    // Appends a stage: "HEXA", "REVERSE", "RLE", "DPCM", "XOR" (key: the low 8 bits of
    // `parameter`) or "SHIFT" (count: `parameter`), the name matched as a whole and without
    // regard to letter case. 1 when a stage was added, 0 for any other name or no memory.
    virtual int AddFilter(const char* name, int parameter);
    // Deletes every stage, first to last. Always 1.
    virtual int DeleteFilters();
    // Runs the stages over `buffer` (only read) and replaces this filter's output with the
    // result; every stage's output is left empty. Always 1: LastRunFailed tells whether a
    // stage could not hold its whole output.
    virtual int Run(const qnbuffer* buffer, int direction);
    virtual qnbuffer* GetOutput();
    // Do nothing and return 1; the concrete filters replace them.
    virtual int Encode(const qnbuffer* buffer);
    virtual int Decode(const qnbuffer* buffer);

    // The input buffer for a non-zero flag, the output buffer for 0.
    qnbuffer* GetIoBuffer(int flag);
    const char* GetName() const { return name; }
    // 1 when the last Run lost output: a stage given bytes failed (its output could not grow,
    // or the cleaning stage could not be made), so the result is not the whole transform.
    int LastRunFailed() const { return m_runFailed; }
    int GetFilterCount() const { return static_cast<int>(children.size()); }
    // The stage at `position`, null outside the list.
    CFilter* GetFilter(int position) const;

protected:
    void SetName(const char* kindName);

    // The frame every transform shares. `buffer` is read in place, or through a copy when it
    // is this filter's own output (appending may move it). `room(in, n)` tells how many bytes
    // the result takes at most: below 0 or beyond qnbuffer::kMaxLength refuses the input, 0
    // appends nothing. `write(in, n, out)` writes the result there and returns how many bytes
    // it wrote. 0, appending nothing, for an input without bytes, a refused one or an output
    // that cannot grow; else 1.
    template <class Room, class Write>
    int Transform(const qnbuffer* buffer, Room room, Write write)
    {
        return Transform(buffer, [this, &room, &write](const unsigned char* in, std::int32_t n) {
            const std::int64_t wanted = room(in, n);
            if (wanted < 0 || wanted > qnbuffer::kMaxLength) return 0;
            if (wanted == 0) return 1;
            qnbuffer* output = GetOutput();
            auto* out = reinterpret_cast<unsigned char*>(
                output->BeginAppend(static_cast<std::int32_t>(wanted)));
            if (!out) return 0;
            output->EndAppend(write(in, n, out));
            return 1;
        });
    }
    // The same frame for a transform that appends by itself: `append(in, n)` gives its result.
    template <class Append>
    int Transform(const qnbuffer* buffer, Append append)
    {
        if (buffer == GetOutput()) {
            const qnbuffer copy(*buffer);
            return Transform(&copy, append);
        }
        const unsigned char* in = InputBytes(buffer);
        return in ? append(in, buffer->GetLength()) : 0;
    }
    // The room of a transform that gives as many bytes as it reads.
    static std::int64_t SameLength(const unsigned char*, std::int32_t n) { return n; }
    // The bytes of `buffer` as unsigned values, or null when it holds none.
    static const unsigned char* InputBytes(const qnbuffer* buffer);

private:
    // One stage of a run: `stage` transforms `input`, `working` takes its output.
    void RunStage(CFilter* stage, const qnbuffer* input, int direction, qnbuffer& working);

    qnbuffer input;
    qnbuffer output;
    char name[kNameSize];
    std::vector<CFilter*> children;
    int m_runFailed = 0;
};
