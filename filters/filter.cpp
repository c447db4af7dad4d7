#include "filters/filter.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/log.h"
#include "core/storage.h"
#include "filters/cleanfilter.h"
#include "filters/dpcmfilter.h"
#include "filters/hexafilter.h"
#include "filters/reversefilter.h"
#include "filters/rlefilter.h"
#include "filters/shiftfilter.h"
#include "filters/xorfilter.h"

namespace {

// Whole-name comparison that ignores the case of ASCII letters only.
bool SameName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
        if (x != y) return false;
        if (!x) return true;
    }
}

CFilter* MakeFilter(const char* name, int parameter)
{
    if (SameName(name, "HEXA")) return new (std::nothrow) CHexaFilter;
    if (SameName(name, "REVERSE")) return new (std::nothrow) CReverseFilter;
    if (SameName(name, "RLE")) return new (std::nothrow) CRleFilter;
    if (SameName(name, "DPCM")) return new (std::nothrow) CDpcmFilter;
    if (SameName(name, "XOR")) return new (std::nothrow) CXorFilter(parameter);
    if (SameName(name, "SHIFT")) return new (std::nothrow) CShiftFilter(parameter);
    return nullptr;
}

bool HoldsBytes(const qnbuffer* buffer) { return buffer->GetData() && buffer->GetLength() > 0; }

}  // namespace

CFilter::CFilter() { SetName("BASE"); }

CFilter::~CFilter() { DeleteFilters(); }

void CFilter::SetName(const char* kindName) { std::snprintf(name, sizeof name, "%s", kindName); }

int CFilter::Process(const qnbuffer* buffer, int direction)
{
    return direction ? Decode(buffer) : Encode(buffer);
}

int CFilter::ProcessInput(int direction) { return Process(&input, direction); }

int CFilter::AddFilter(const char* kindName, int parameter)
{
    if (!kindName) return 0;
    try {
        children.reserve(children.size() + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    CFilter* stage = MakeFilter(kindName, parameter);
    if (!stage) return 0;
    children.push_back(stage);  // cannot throw: the place is reserved
    return 1;
}

int CFilter::DeleteFilters()
{
    const int count = GetFilterCount();
    for (int i = 0; i < count; ++i) delete GetFilter(i);
    children.clear();
    return 1;
}

const unsigned char* CFilter::InputBytes(const qnbuffer* buffer)
{
    if (!buffer || !HoldsBytes(buffer)) return nullptr;
    return reinterpret_cast<const unsigned char*>(buffer->GetData());
}

CFilter* CFilter::GetFilter(int position) const
{
    if (position < 0 || position >= GetFilterCount()) return nullptr;
    return children[static_cast<std::size_t>(position)];
}

void CFilter::RunStage(CFilter* stage, const qnbuffer* from, int direction, qnbuffer& working)
{
    if (!stage->Process(from, direction) && HoldsBytes(from)) m_runFailed = 1;
    // The stage's output becomes the working buffer and the stage keeps nothing. Handing
    // the storage over gives the same bytes and blocks as copying it and freeing the original.
    working.Take(*stage->GetOutput());
}

int CFilter::Run(const qnbuffer* buffer, int direction)
{
    m_runFailed = 0;
    const qnbuffer empty;
    if (!buffer) buffer = &empty;
    const int count = GetFilterCount();
    // Stages only read their input, so the first one reads the caller's buffer in place;
    // `working` holds what the last stage produced.
    qnbuffer working;
    const qnbuffer* current = buffer;
    // Compressed text is clean up to its line end: its clean form is then a prefix of it, read
    // in place rather than copied into fresh memory by a cleaning stage.
    const std::int32_t kept = direction != 0 && count > 0 ? CCleanFilter::KeptPrefix(buffer) : -1;
    const qnbuffer prefix(buffer->GetData(), kept > 0 ? kept : 0);
    if (direction == 0) {
        for (int i = 0; i < count; ++i) {
            CFilter* stage = GetFilter(i);
            if (!stage) continue;
            RunStage(stage, current, direction, working);
            current = &working;
            char heading[kNameSize + 32];
            std::snprintf(heading, sizeof heading, ">> Filter %s >>\n", stage->GetName());
            LogWrite(2, heading);
            working.Dump();
            LogWrite(2, "\n");
        }
    } else if (count > 0) {
        if (kept >= 0) {
            current = &prefix;
        } else if (CFilter* clean = new (std::nothrow) CCleanFilter) {
            RunStage(clean, current, direction, working);
            current = &working;
            delete clean;
        } else {
            m_runFailed = 1;  // going on uncleaned would decode something else
        }
        for (int i = count - 1; i >= 0; --i) {
            CFilter* stage = GetFilter(i);
            if (!stage) continue;
            RunStage(stage, current, direction, working);
            current = &working;
        }
    }
    if (current == &working)
        output.Take(working);
    else if (!output.Assign(*current) && HoldsBytes(current))
        m_runFailed = 1;
    StorageTrim();  // blocks kept for the next stage are of no use once the run is over
    return 1;
}

qnbuffer* CFilter::GetOutput() { return &output; }

int CFilter::Encode(const qnbuffer*) { return 1; }

int CFilter::Decode(const qnbuffer*) { return 1; }

qnbuffer* CFilter::GetIoBuffer(int flag) { return flag ? &input : &output; }
