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

}  // namespace metafile
