// What qn and its metafile converter (qn-metafile) say to each other over one socket: standard
// C++ only, shared by both sides.
//
// qn sends one request and closes its end for writing:
//   "QNMF" | kind (1 byte: 'W' Windows metafile, 'E' enhanced metafile) | width, height (u32,
//   pixels the picture is shown at) | length (u32) | the metafile's bytes
// The converter answers with one SVG and exits 0, or exits with a status and says nothing:
//   "QNSV" | length (u32) | the SVG's bytes
// Integers are little-endian. Anything else (fewer bytes, another magic, a length that does not
// match what follows) is a failed conversion.
#pragma once

#include <cstddef>
#include <cstdint>

namespace metafile {

enum class Kind : char { Wmf = 'W', Emf = 'E' };

constexpr char kRequestMagic[4] = {'Q', 'N', 'M', 'F'};
constexpr char kAnswerMagic[4] = {'Q', 'N', 'S', 'V'};
constexpr std::size_t kRequestHeader = 4 + 1 + 4 + 4 + 4;
constexpr std::size_t kAnswerHeader = 4 + 4;

// Bounds of what either side reads from the other.
constexpr std::uint32_t kMaxInput = 64u << 20;   // a metafile's bytes
constexpr std::uint32_t kMaxAnswer = 16u << 20;  // an SVG's bytes
constexpr std::uint32_t kMaxSide = 16384;        // pixels, each way

// The converter's exit statuses; a signal or any other status is a crash.
constexpr int kExitConverted = 0;
constexpr int kExitBadRequest = 2;  // the request itself was malformed
constexpr int kExitRefused = 3;     // the metafile failed the checks of check.h
constexpr int kExitNoPicture = 4;   // the library drew nothing
constexpr int kExitNoCage = 5;      // the limits or the system-call filter could not be set

inline std::uint32_t readLe32(const unsigned char* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

inline void writeLe32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace metafile
