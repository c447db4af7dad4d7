// Plain versions of the filters, one element at a time and written straight from their rules,
// against which the fuzz targets check the engine's block-wise loops. Not built for speed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/qnbuffer.h"

namespace ref {

using Bytes = std::vector<unsigned char>;

inline Bytes Of(const qnbuffer& buffer)
{
    const auto* p = reinterpret_cast<const unsigned char*>(buffer.GetData());
    return p && buffer.GetLength() > 0 ? Bytes(p, p + buffer.GetLength()) : Bytes();
}

inline Bytes Reverse(const Bytes& in) { return Bytes(in.rbegin(), in.rend()); }

inline Bytes Xor(const Bytes& in, int key)
{
    Bytes out(in);
    for (auto& b : out) b = static_cast<unsigned char>(b ^ (key & 0xFF));
    return out;
}

// The bytes as one bit string, most significant bit first, rotated by `count` % 8 places:
// towards its end for Encode, towards its front for Decode; a negative remainder turns the
// other way.
inline Bytes Shift(const Bytes& in, std::int32_t count, bool encode)
{
    int r = count % 8;
    if (r < 0) {
        r = -r;
        encode = !encode;
    }
    const std::size_t n = in.size();
    if (r == 0 || n == 0) return in;
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (encode) {
            const unsigned before = in[(i + n - 1) % n];
            out[i] = static_cast<unsigned char>((in[i] >> r) | (before << (8 - r)));
        } else {
            const unsigned after = in[(i + 1) % n];
            out[i] = static_cast<unsigned char>((in[i] << r) | (after >> (8 - r)));
        }
    }
    return out;
}

inline Bytes HexaEncode(const Bytes& in)
{
    Bytes out;
    for (unsigned char b : in) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", b);
        out.push_back(static_cast<unsigned char>(pair[0]));
        out.push_back(static_cast<unsigned char>(pair[1]));
    }
    return out;
}

// Each pair converted on its own by the C library's "%02X"; a pair from which no number can
// be read, and the prefix 0x or 0X, gives no byte.
inline Bytes HexaDecode(const Bytes& in)
{
    Bytes out;
    for (std::size_t k = 0; k + 1 < in.size(); k += 2) {
        const char pair[3] = {static_cast<char>(in[k]), static_cast<char>(in[k + 1]), 0};
        if (pair[0] == '0' && (pair[1] == 'x' || pair[1] == 'X')) continue;
        unsigned value = 0;
        if (std::sscanf(pair, "%02X", &value) == 1)
            out.push_back(static_cast<unsigned char>(value));
    }
    return out;
}

inline Bytes Clean(const Bytes& in)
{
    Bytes out;
    for (unsigned char b : in)
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'))
            out.push_back(b);
    return out;
}

constexpr unsigned char kEscape = 100;
constexpr unsigned kLongestRun = 250;

inline void PutRun(Bytes& out, unsigned count, unsigned char value)
{
    if (count == 0) return;
    if (count > 3 || value == kEscape) {
        out.insert(out.end(), {kEscape, static_cast<unsigned char>(count), value});
        return;
    }
    out.insert(out.end(), count, value);
}

// The run-counting machine over a non-empty list of elements.
inline void RunCode(Bytes& out, const Bytes& elements)
{
    unsigned char current = elements[0];
    unsigned count = 1;
    for (std::size_t i = 1; i < elements.size(); ++i) {
        if (elements[i] == current) {
            if (++count == kLongestRun) {
                PutRun(out, kLongestRun, current);
                count = 0;
            }
            continue;
        }
        PutRun(out, count, current);
        current = elements[i];
        count = 1;
    }
    PutRun(out, count, current);
}

inline Bytes RleEncode(const Bytes& in)
{
    Bytes out;
    if (!in.empty()) RunCode(out, in);
    return out;
}

inline Bytes DpcmEncode(const Bytes& in)
{
    Bytes out;
    if (in.empty()) return out;
    PutRun(out, 1, in[0]);
    if (in.size() == 1) return out;
    Bytes differences;
    for (std::size_t i = 1; i < in.size(); ++i)
        differences.push_back(static_cast<unsigned char>(in[i] - in[i - 1]));
    RunCode(out, differences);
    return out;
}

// Calls element(value) for every element of a run-coded stream; an escape with fewer than two
// bytes behind it ends the stream.
template <class Element>
void Expand(const Bytes& in, Element element)
{
    for (std::size_t i = 0; i < in.size();) {
        if (in[i] != kEscape) {
            element(in[i++]);
            continue;
        }
        if (in.size() - i < 3) return;
        for (unsigned c = 0; c < in[i + 1]; ++c) element(in[i + 2]);
        i += 3;
    }
}

inline Bytes RleDecode(const Bytes& in)
{
    Bytes out;
    Expand(in, [&](unsigned char value) { out.push_back(value); });
    return out;
}

inline Bytes DpcmDecode(const Bytes& in)
{
    Bytes out;
    unsigned char sum = 0;
    Expand(in, [&](unsigned char difference) {
        sum = static_cast<unsigned char>(sum + difference);
        out.push_back(sum);
    });
    return out;
}

// The Compress chain: REVERSE, SHIFT, XOR, DPCM, HEXA; Uncompress undoes it after CLEAN.
inline Bytes Compress(const Bytes& text, std::int32_t shiftCount, int xorKey)
{
    return HexaEncode(DpcmEncode(Xor(Shift(Reverse(text), shiftCount, true), xorKey)));
}

inline Bytes Uncompress(const Bytes& text, std::int32_t shiftCount, int xorKey)
{
    return Reverse(Shift(Xor(DpcmDecode(HexaDecode(Clean(text))), xorKey), shiftCount, false));
}

}  // namespace ref
