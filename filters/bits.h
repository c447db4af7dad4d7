// Eight bytes as one 64-bit number in SHIFT's bit-string order (byte 0 the most significant),
// for the rotations of "SHIFT" and of the streaming chain.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

inline std::uint64_t LoadBits(const unsigned char* from)
{
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
}

inline void StoreBits(unsigned char* to, std::uint64_t word)
{
    if (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    std::memcpy(to, &word, 8);
}

// The eight bytes before `end`, last first: the number LoadBits gives of them reversed.
inline std::uint64_t LoadReversedBits(const unsigned char* end)
{
    std::uint64_t word;
    std::memcpy(&word, end - 8, 8);
    return std::endian::native == std::endian::little ? word : __builtin_bswap64(word);
}
