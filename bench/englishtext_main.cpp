// englishtext SIZE: writes SIZE bytes of the benchmarks' English-like text to standard output.
#include <cstdio>
#include <cstdlib>

#include "bench/englishtext.h"

int main(int argc, char** argv)
{
    char* end = nullptr;
    const unsigned long long size = argc == 2 ? std::strtoull(argv[1], &end, 10) : 0;
    if (argc != 2 || *end || size == 0) {
        std::fprintf(stderr, "usage: englishtext SIZE\n");
        return 2;
    }
    const std::string text = EnglishText(size);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout)) {
        std::perror("englishtext: standard output");
        return 1;
    }
    return 0;
}
