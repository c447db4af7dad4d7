// englishtext SIZE [random]: writes SIZE bytes of the benchmarks' English-like text to standard
// output, or with `random` SIZE pseudo-random bytes, the same ones every time.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/englishtext.h"

namespace {

std::string RandomBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint64_t state = 0x9E3779B97F4A7C15ull;  // xorshift64*, fixed seed
    for (std::size_t i = 0; i < size; i += 8) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const std::uint64_t word = state * 0x2545F4914F6CDD1Dull;
        std::memcpy(bytes.data() + i, &word, size - i < 8 ? size - i : 8);
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    const unsigned long long size = argc >= 2 ? std::strtoull(argv[1], &end, 10) : 0;
    const bool random = argc == 3 && std::strcmp(argv[2], "random") == 0;
    if (argc < 2 || argc > 3 || (argc == 3 && !random) || *end || size == 0) {
        std::fprintf(stderr, "usage: englishtext SIZE [random]\n");
        return 2;
    }
    const std::string text = random ? RandomBytes(size) : EnglishText(size);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout)) {
        std::perror("englishtext: standard output");
        return 1;
    }
    return 0;
}
