#pragma once
// `make test` runs every benchmark once (QUILLORY_BENCH_SMOKE set) so that none stops building or
// working unseen; `make bench` runs them as many times as each asks.
#include <cstdlib>

namespace ql::bench {

inline bool SmokeRun()
{
    const char* value = std::getenv("QUILLORY_BENCH_SMOKE");
    return value && *value;
}

// A benchmark's fixed number of runs, or one in a smoke run.
inline int Runs(int runs) { return SmokeRun() ? 1 : runs; }

}  // namespace ql::bench
