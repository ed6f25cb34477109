#pragma once

// How many times a benchmark runs. With BRIVO_BENCH_SMOKE set (as the test
// stages do) every benchmark runs once, to show that it runs and ends well,
// not to measure it.

#include <cstdint>
#include <cstdlib>

namespace brivo::bench {

inline bool smokeRun()
{
    static const bool smoke = std::getenv("BRIVO_BENCH_SMOKE") != nullptr;
    return smoke;
}

inline int64_t iterations(int64_t n)
{
    return smokeRun() ? 1 : n;
}

inline int repetitions(int n)
{
    return smokeRun() ? 1 : n;
}

} // namespace brivo::bench
