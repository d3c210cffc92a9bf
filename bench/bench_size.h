// Sizes of the benchmarks: the full ones, or small ones when TB_BENCH_SMOKE is set (the
// suite runs every benchmark once that way, so a broken one fails there).
#pragma once

#include <cstdint>
#include <cstdlib>

namespace benchsupport {

inline bool smokeRun() {
    static const bool smoke = std::getenv("TB_BENCH_SMOKE") != nullptr;
    return smoke;
}

// full on a real run, small on a smoke run.
inline int64_t sized(int64_t full, int64_t small) { return smokeRun() ? small : full; }

}  // namespace benchsupport
