#pragma once
// An invariant a fuzz target asserts: when it fails, the input is reported as
// a crash (abort), whatever the build's NDEBUG says.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                         \
    do {                                                                                              \
        if (!(condition)) {                                                                           \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #condition);   \
            std::abort();                                                                             \
        }                                                                                             \
    } while (0)
