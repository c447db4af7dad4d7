// Property checks of the fuzz targets. A failed check names what broke and aborts: libFuzzer
// then keeps the input as a crash, and a replay test fails.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", __FILE__, __LINE__, what,       \
                         #condition);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
