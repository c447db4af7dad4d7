// Checks of a metafile before any library reads it: every record lies within the picture and
// is at least as long as the fields it holds, every bitmap in it within its record and of a
// bounded size, the picture's own dimensions within a limit. The libraries that draw metafiles
// trust these fields and read or allocate what they say; a metafile that fails is not drawn.
// Standard C++ only: qn checks before it starts a conversion, the converter again before it
// draws.
#pragma once

#include <cstddef>

#include "metafile/protocol.h"

namespace metafile {

// Bounds of a picture, each with its reason.
constexpr long long kMaxBitmapPixels = 16LL << 20;  // a bitmap decoded within a metafile
constexpr int kMaxBitmapSide = 16384;
constexpr long long kMaxRecords = 4LL << 20;        // records of one picture
constexpr long long kMaxLogicalExtent = 1LL << 27;  // a frame's or a window's size, its units

// Null when `size` bytes at `data` may be given to the library of `kind`; else what is wrong,
// in words ("record 12 reaches past the end of the picture").
const char* checkMetafile(const unsigned char* data, std::size_t size, Kind kind);

// A Windows metafile's header says how long its longest record is, and libwmf reads every
// record into a buffer of that size; files whose header says less are common enough to draw.
// Sets the header's figure to the longest record when it is less. False when the metafile
// fails checkMetafile (and nothing is changed).
bool fitWmfLargestRecord(unsigned char* data, std::size_t size);

}  // namespace metafile
