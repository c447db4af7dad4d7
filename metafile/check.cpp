#include "metafile/check.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace metafile {

namespace {

std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
std::int32_t les32(const unsigned char* p) { return std::int32_t(readLe32(p)); }

// A device-independent bitmap of `size` bytes: header, colour table, and `bitsSize` bytes of
// pixels (a negative `bitsSize`: all that follows the colour table). `someRows`: the record
// holds only some of the bitmap's rows (SETDIBTODEV), so fewer pixels are no fault.
const char* checkDib(const unsigned char* dib, std::size_t size, long long bitsSize,
                     bool someRows = false)
{
    if (size < 12) return "a bitmap's header is cut short";
    const std::uint32_t headerSize = readLe32(dib);
    long long width = 0, height = 0;
    unsigned bitCount = 0, compression = 0;
    std::uint32_t colours = 0;
    if (headerSize == 12) {
        width = le16(dib + 4);
        height = le16(dib + 6);
        bitCount = le16(dib + 10);
    } else {
        if (headerSize < 40 || headerSize > size) return "a bitmap's header is cut short";
        width = les32(dib + 4);
        height = les32(dib + 8);
        bitCount = le16(dib + 14);
        compression = readLe32(dib + 16);
        colours = readLe32(dib + 32);
    }
    width = std::llabs(width);
    height = std::llabs(height);
    if (width == 0 || height == 0) return "a bitmap has no pixels";
    if (width > kMaxBitmapSide || height > kMaxBitmapSide || width * height > kMaxBitmapPixels)
        return "a bitmap is too large";
    switch (bitCount) {
    case 0:
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return "a bitmap has an unknown number of bits a pixel";
    }
    if (compression > 6) return "a bitmap has an unknown compression";
    if (bitCount <= 8 && bitCount > 0) {
        const std::uint32_t most = 1u << bitCount;
        if (colours == 0 || colours > most) colours = most;
    } else if (colours > 256) {
        return "a bitmap's colour table is too long";
    }
    const std::size_t entry = headerSize == 12 ? 3 : 4;
    const std::size_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
    const std::size_t table = headerSize + masks + colours * entry;
    // Uncompressed pixels must all be there; compressed ones are at most what is there.
    const long long stride = (width * bitCount + 31) / 32 * 4;
    const bool plain = compression == 0 || compression == 3 || compression == 6;
    if (bitsSize < 0) {
        if (table > size) return "a bitmap's colour table reaches past its record";
        bitsSize = static_cast<long long>(size - table);
    } else if (headerSize > size) {
        return "a bitmap's header reaches past its record";
    }
    if (plain && bitCount > 0 && !someRows && stride * height > bitsSize)
        return "a bitmap holds fewer pixels than it says";
    return nullptr;
}

// Enhanced metafiles: records of 32-bit type and size.
struct EmfBitmap {
    std::uint32_t type;
    std::size_t minSize;
    std::size_t fields[2];  // offsets of (offBmi, cbBmi, offBits, cbBits) groups; 0 = none
};

// Records whose fixed fields the library reads, and how long they are at least. Records with
// bitmaps say where the offsets and sizes of each bitmap's header and pixels are.
constexpr EmfBitmap kEmfBitmapRecords[] = {
    {76, 100, {84, 0}},    // BITBLT
    {77, 108, {84, 0}},    // STRETCHBLT
    {78, 128, {84, 112}},  // MASKBLT
    {79, 140, {96, 124}},  // PLGBLT
    {80, 76, {48, 0}},     // SETDIBITSTODEVICE
    {81, 80, {48, 0}},     // STRETCHDIBITS
    {93, 32, {16, 0}},     // CREATEMONOBRUSH
    {94, 32, {16, 0}},     // CREATEDIBPATTERNBRUSHPT
    {95, 52, {12, 0}},     // EXTCREATEPEN
    {114, 108, {84, 0}},   // ALPHABLEND
    {116, 108, {84, 0}},   // TRANSPARENTBLT
};

// How long other records are at least, by runs of types; a type of no run is 8 bytes at least.
struct EmfMinSize {
    std::uint32_t first, last;
    std::size_t minSize;
};

constexpr EmfMinSize kEmfMinSizes[] = {
    {1, 1, 88},      // HEADER
    {2, 6, 28},      // poly-, with their points
    {7, 8, 32},      // polypolygon, polypolyline
    {9, 13, 16},     // extents and origins
    {14, 14, 20},    // EOF
    {15, 15, 20},    // SETPIXELV
    {16, 22, 12},    // modes
    {23, 23, 32},    // SETCOLORADJUSTMENT
    {24, 25, 12},    // text and background colour
    {26, 27, 16},    // OFFSETCLIPRGN, MOVETOEX
    {29, 32, 24},    // clip rectangles, scaling
    {34, 34, 12},    // RESTOREDC
    {35, 35, 32},    // SETWORLDTRANSFORM
    {36, 36, 36},    // MODIFYWORLDTRANSFORM
    {37, 37, 12},    // SELECTOBJECT
    {38, 38, 28},    // CREATEPEN
    {39, 39, 24},    // CREATEBRUSHINDIRECT
    {40, 40, 12},    // DELETEOBJECT
    {41, 41, 28},    // ANGLEARC
    {42, 43, 24},    // ELLIPSE, RECTANGLE
    {44, 44, 32},    // ROUNDRECT
    {45, 47, 40},    // arcs, chords, pies
    {48, 48, 12},    // SELECTPALETTE
    {49, 49, 16},    // CREATEPALETTE
    {50, 50, 20},    // SETPALETTEENTRIES
    {51, 51, 16},    // RESIZEPALETTE
    {53, 53, 24},    // EXTFLOODFILL
    {54, 54, 16},    // LINETO
    {55, 55, 40},    // ARCTO
    {56, 56, 28},    // POLYDRAW
    {57, 58, 12},    // SETARCDIRECTION, SETMITERLIMIT
    {62, 64, 24},    // fill and stroke the path
    {67, 67, 12},    // SELECTCLIPPATH
    {70, 70, 12},    // GDICOMMENT
    {71, 71, 32},    // FILLRGN
    {72, 72, 40},    // FRAMERGN
    {73, 74, 28},    // INVERTRGN, PAINTRGN
    {75, 75, 16},    // EXTSELECTCLIPRGN
    {82, 82, 104},   // EXTCREATEFONTINDIRECTW
    {83, 84, 76},    // EXTTEXTOUTA, EXTTEXTOUTW
    {85, 89, 28},    // 16-bit poly-
    {90, 91, 32},    // 16-bit polypoly-
    {92, 92, 28},    // POLYDRAW16
    {98, 98, 12},    // SETICMMODE
    {115, 115, 12},  // SETLAYOUT
};

// A type in two runs would take the first's size unseen.
constexpr bool ascendingRuns()
{
    std::uint32_t next = 0;
    for (const EmfMinSize& s : kEmfMinSizes) {
        if (s.first < next || s.last < s.first) return false;
        next = s.last + 1;
    }
    return true;
}
static_assert(ascendingRuns(), "the runs of kEmfMinSizes must ascend and not meet");

std::size_t emfMinSize(std::uint32_t type)
{
    for (const EmfMinSize& s : kEmfMinSizes)
        if (type >= s.first && type <= s.last) return s.minSize;
    return 8;
}

constexpr char kTooManyPoints[] = "a shape has more points than it holds";

// A record of `point` bytes a point, their count at 24 and the points from 28.
const char* checkEmfPoints(const unsigned char* r, std::size_t size, unsigned point)
{
    return 28 + point * 1ull * readLe32(r + 24) <= size ? nullptr : kTooManyPoints;
}

// A record of polygons: their count at 24, all their points' at 28, then each's count.
const char* checkEmfPolygons(const unsigned char* r, std::size_t size, unsigned point)
{
    const unsigned long long polygons = readLe32(r + 24), points = readLe32(r + 28);
    if (32 + 4 * polygons + point * points > size) return kTooManyPoints;
    unsigned long long total = 0;
    for (unsigned long long i = 0; i < polygons; ++i) total += readLe32(r + 32 + 4 * i);
    return total <= points ? nullptr : "a shape's polygons have more points than it holds";
}

// EXTTEXTOUTA and EXTTEXTOUTW: `unit` bytes a character.
const char* checkEmfText(const unsigned char* r, std::size_t size, unsigned unit)
{
    const unsigned long long chars = readLe32(r + 44), offString = readLe32(r + 48),
                             offDx = readLe32(r + 72);
    if (chars == 0) return nullptr;
    if (offString + chars * unit > size || offString < 8)
        return "a text's characters reach past its record";
    if (offDx != 0 && (offDx + chars * 4 > size || offDx < 8))
        return "a text's spacing reaches past its record";
    return nullptr;
}

// FILLRGN, FRAMERGN, INVERTRGN, PAINTRGN and EXTSELECTCLIPRGN.
const char* checkEmfRegion(const unsigned char* r, std::uint32_t type, std::size_t size)
{
    const std::size_t at = type == 75 ? 16 : type == 71 ? 32 : type == 72 ? 40 : 28;
    const unsigned long long regionSize = readLe32(r + (type == 75 ? 8 : 24));
    if (regionSize == 0 && type == 75) return nullptr;  // the default clip
    if (at + regionSize > size || regionSize < 32) return "a region reaches past its record";
    const unsigned long long rectangles = readLe32(r + at + 8);
    return 32 + 16 * rectangles <= regionSize ? nullptr
                                              : "a region has more rectangles than it holds";
}

// Counts of points and polygons the record says it holds, against its size.
const char* checkEmfShapes(const unsigned char* r, std::uint32_t type, std::size_t size)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: return checkEmfPoints(r, size, 8);
    case 85:
    case 86:
    case 87:
    case 88:
    case 89: return checkEmfPoints(r, size, 4);  // 16-bit points
    case 56: return checkEmfPoints(r, size, 9);  // and a kind byte each
    case 92: return checkEmfPoints(r, size, 5);
    case 7:
    case 8: return checkEmfPolygons(r, size, 8);
    case 90:
    case 91: return checkEmfPolygons(r, size, 4);
    case 83: return checkEmfText(r, size, 1);
    case 84: return checkEmfText(r, size, 2);
    case 71:
    case 72:
    case 73:
    case 74:
    case 75: return checkEmfRegion(r, type, size);
    case 49:
        return 16 + 4ull * le16(r + 14) <= size ? nullptr
                                                : "a palette has more colours than it holds";
    case 50:
        return 20 + 4ull * readLe32(r + 16) <= size ? nullptr
                                                    : "a palette has more colours than it holds";
    default: return nullptr;
    }
}

// EMF+ records inside a comment: 16-bit type and flags, 32-bit size and data size.
const char* checkEmfPlus(const unsigned char* data, std::size_t size)
{
    std::size_t at = 0;
    while (at + 12 <= size) {
        const std::uint32_t recordSize = readLe32(data + at + 4);
        const std::uint32_t dataSize = readLe32(data + at + 8);
        if (recordSize < 12 || recordSize > size - at || dataSize > recordSize - 12)
            return "an EMF+ record reaches past its comment";
        at += recordSize;
    }
    return nullptr;
}

const char* checkEmf(const unsigned char* data, std::size_t size)
{
    if (size < 88) return "the picture is shorter than its header";
    if (readLe32(data) != 1) return "the picture does not start with a header";
    const std::uint32_t headerSize = readLe32(data + 4);
    if (headerSize < 88 || headerSize > size || headerSize % 4) return "the header's size is wrong";
    if (readLe32(data + 40) != 0x464D4520) return "the header lacks its signature";
    // The frame, in 0.01 mm, and the bounds, in device units.
    for (std::size_t at : {8, 24}) {
        const long long w = static_cast<long long>(les32(data + at + 8)) - les32(data + at);
        const long long h = static_cast<long long>(les32(data + at + 12)) - les32(data + at + 4);
        if (std::llabs(w) > kMaxLogicalExtent || std::llabs(h) > kMaxLogicalExtent)
            return "the picture is too large";
    }
    std::size_t at = 0;
    long long records = 0;
    bool ended = false;
    while (at + 8 <= size && !ended) {
        const unsigned char* r = data + at;
        const std::uint32_t type = readLe32(r), recordSize = readLe32(r + 4);
        if (recordSize < 8 || recordSize % 4 || recordSize > size - at)
            return "a record reaches past the end of the picture";
        if (++records > kMaxRecords) return "the picture has too many records";
        if (recordSize < emfMinSize(type)) return "a record is shorter than its fields";
        if (const char* wrong = checkEmfShapes(r, type, recordSize)) return wrong;
        if (type == 70) {
            const std::uint32_t length = readLe32(r + 8);
            if (length > recordSize - 12) return "a comment reaches past its record";
            if (length >= 4 && readLe32(r + 12) == 0x2B464D45)  // "EMF+"
                if (const char* wrong = checkEmfPlus(r + 16, length - 4)) return wrong;
        }
        for (const EmfBitmap& b : kEmfBitmapRecords) {
            if (b.type != type) continue;
            if (recordSize < b.minSize) return "a record is shorter than its fields";
            for (std::size_t fields : b.fields) {
                if (fields == 0) continue;
                const unsigned long long offBmi = readLe32(r + fields),
                                         cbBmi = readLe32(r + fields + 4),
                                         offBits = readLe32(r + fields + 8),
                                         cbBits = readLe32(r + fields + 12);
                if (cbBmi == 0 && offBmi == 0) continue;  // no bitmap: a plain fill
                if (offBmi < 8 || offBmi + cbBmi > recordSize || offBits + cbBits > recordSize ||
                    (cbBits && offBits < 8))
                    return "a bitmap reaches past its record";
                if (const char* wrong =
                        checkDib(r + offBmi, cbBmi, static_cast<long long>(cbBits), type == 80))
                    return wrong;
            }
        }
        ended = type == 14;
        at += recordSize;
    }
    if (!ended) return "the picture has no end record";
    return nullptr;
}

// Windows metafile records with a bitmap.
struct WmfBitmap {
    std::uint16_t function;
    std::size_t dibAt;  // where the bitmap starts among the parameters, in words
};

constexpr WmfBitmap kWmfBitmapRecords[] = {
    {0x0940, 8},   // DIBBITBLT
    {0x0B41, 10},  // DIBSTRETCHBLT
    {0x0F43, 11},  // STRETCHDIB
    {0x0D33, 9},   // SETDIBTODEV
    {0x0142, 2},   // DIBCREATEPATTERNBRUSH
};

// Windows metafiles: records of a 32-bit size in 16-bit words and a 16-bit function.
const char* checkWmfRecord(const unsigned char* r, std::size_t words)
{
    const std::uint16_t function = le16(r + 4);
    const unsigned char* p = r + 6;  // the parameters
    const std::size_t params = words - 3;
    const auto fits = [&](unsigned long long need) { return need <= params; };
    switch (function) {
    case 0x0324:
    case 0x0325:  // POLYGON, POLYLINE
        if (!fits(1) || !fits(1 + 2ull * le16(p))) return "a shape has more points than it holds";
        return nullptr;
    case 0x0538: {  // POLYPOLYGON
        if (!fits(1)) return "a shape is cut short";
        const unsigned polygons = le16(p);
        if (!fits(1ull + polygons)) return "a shape has more polygons than it holds";
        unsigned long long points = 0;
        for (unsigned i = 0; i < polygons; ++i) points += le16(p + 2 + 2 * i);
        return fits(1 + polygons + 2 * points) ? nullptr : "a shape has more points than it holds";
    }
    case 0x0521:  // TEXTOUT
        if (!fits(1) || !fits(1 + (le16(p) + 1ull) / 2 + 2))
            return "a text reaches past its record";
        return nullptr;
    case 0x0A32: {  // EXTTEXTOUT
        if (!fits(4)) return "a text is cut short";
        const unsigned chars = le16(p + 4), options = le16(p + 6);
        const unsigned rect = options & 0x0006 ? 4 : 0;
        return fits(4ull + rect + (chars + 1) / 2) ? nullptr : "a text reaches past its record";
    }
    case 0x02FB:  // CREATEFONTINDIRECT
        return fits(9) ? nullptr : "a font is cut short";
    case 0x02FA:  // CREATEPENINDIRECT
        return fits(5) ? nullptr : "a pen is cut short";
    case 0x02FC:  // CREATEBRUSHINDIRECT
        return fits(4) ? nullptr : "a brush is cut short";
    case 0x00F7:  // CREATEPALETTE
    case 0x0037:  // SETPALENTRIES
        if (!fits(2) || !fits(2 + 2ull * le16(p + 2)))
            return "a palette has more colours than it holds";
        return nullptr;
    case 0x06FF:  // CREATEREGION
        return fits(11) ? nullptr : "a region is cut short";
    default: break;
    }
    std::size_t dibAt = 0;
    for (const WmfBitmap& b : kWmfBitmapRecords)
        if (b.function == function) dibAt = b.dibAt;
    if (dibAt == 0) return nullptr;
    // Without a bitmap, BITBLT-like records hold one reserved word more than their fixed fields.
    if ((function == 0x0940 || function == 0x0B41) && params <= dibAt + 1) return nullptr;
    if (params <= dibAt) return "a bitmap is cut short";
    return checkDib(p + 2 * dibAt, 2 * (params - dibAt), -1, function == 0x0D33);
}

// `*maxRecordAt` receives where the header's largest record is, `*longest` the longest there is.
const char* checkWmf(const unsigned char* data, std::size_t size,
                     std::size_t* maxRecordAt = nullptr, std::uint32_t* longestOut = nullptr)
{
    std::size_t at = 0;
    if (size >= 22 && readLe32(data) == 0x9AC6CDD7) {  // the placeable header
        const long long w = std::llabs(static_cast<long long>(std::int16_t(le16(data + 10))) -
                                       std::int16_t(le16(data + 6)));
        const long long h = std::llabs(static_cast<long long>(std::int16_t(le16(data + 12))) -
                                       std::int16_t(le16(data + 8)));
        if (w == 0 || h == 0) return "the picture has no size";
        at = 22;
    }
    if (size - at < 18) return "the picture is shorter than its header";
    const unsigned char* h = data + at;
    const std::uint16_t type = le16(h), headerWords = le16(h + 2);
    if ((type != 1 && type != 2) || headerWords != 9) return "the picture's header is wrong";
    const std::uint32_t maxRecord = readLe32(h + 12);
    if (maxRecordAt) *maxRecordAt = at + 12;
    const std::size_t words = (size - at) / 2;
    // The library allocates the largest record it is told of before it reads any.
    if (maxRecord > words) return "the header asks for a record longer than the picture";
    at += 18;
    long long records = 0;
    std::uint32_t longest = 0;
    while (at + 6 <= size) {
        const unsigned char* r = data + at;
        const std::uint32_t recordWords = readLe32(r);
        if (recordWords < 3 || recordWords > (size - at) / 2)
            return "a record reaches past the end of the picture";
        if (++records > kMaxRecords) return "the picture has too many records";
        if (recordWords > longest) longest = recordWords;
        if (le16(r + 4) == 0) {
            // A header that says less than the records hold is fitted (fitWmfLargestRecord).
            if (longestOut) *longestOut = longest;
            return nullptr;
        }
        if (const char* wrong = checkWmfRecord(r, recordWords)) return wrong;
        at += 2 * std::size_t(recordWords);
    }
    return "the picture has no end record";
}

}  // namespace

bool fitWmfLargestRecord(unsigned char* data, std::size_t size)
{
    std::size_t at = 0;
    std::uint32_t longest = 0;
    if (!data || size > kMaxInput || checkWmf(data, size, &at, &longest)) return false;
    if (readLe32(data + at) < longest) writeLe32(data + at, longest);
    return true;
}

const char* checkMetafile(const unsigned char* data, std::size_t size, Kind kind)
{
    if (!data || size == 0) return "the picture is empty";
    if (size > kMaxInput) return "the picture is too large";
    return kind == Kind::Emf ? checkEmf(data, size) : checkWmf(data, size);
}

}  // namespace metafile
