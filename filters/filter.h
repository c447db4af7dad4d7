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

#include <vector>

#include "core/qnbuffer.h"

class CFilter {
public:
    static constexpr int NAME_SIZE = 260; // with the terminating zero byte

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
    int LastRunFailed() const { return runFailed; }
    int GetFilterCount() const { return static_cast<int>(children.size()); }
    // The stage at `position`, null outside the list.
    CFilter* GetFilter(int position) const;

protected:
    void SetName(const char* kindName);
    // The bytes of `buffer` as unsigned values, or null when it holds none.
    static const unsigned char* InputBytes(const qnbuffer* buffer);

private:
    // One stage of a run: `stage` transforms `input`, `working` takes its output.
    void RunStage(CFilter* stage, const qnbuffer* input, int direction, qnbuffer& working);

    qnbuffer input;
    qnbuffer output;
    char name[NAME_SIZE];
    std::vector<CFilter*> children;
    int runFailed = 0;
};
