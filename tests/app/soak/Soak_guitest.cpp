// A soak of the real program: seeded, reproducible sequences of what a user and the desktop do to
// it (clips handed over one at a time and in bursts, Save homepage answered or left open, the
// editor worked through its window, drags from real browsers, a disk that fails for a while,
// SIGTERM and SIGKILL at any step, restarts), with the invariants checked after every step. The
// suite runs the seeds of tests/app/soak/seeds; `make soak SEED=n MINUTES=m` runs one seed for
// longer and names the seed and step of a failure so that it can be replayed.
#include "tests/app/soak/SoakBrowsers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

// Last: it brings the X11 headers, whose macros clash with names in other headers.
#include "tests/app/soak/SoakRun.h"

namespace ql::test {
namespace {

using namespace std::chrono_literals;

// One seed a line, "seed steps"; '#' starts a comment.
std::vector<std::pair<unsigned, int>> FixedSeeds()
{
    std::vector<std::pair<unsigned, int>> seeds;
    std::ifstream in(QUILLORY_SOAK_SEEDS);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line.substr(0, line.find('#')));
        unsigned seed = 0;
        int steps = 0;
        if (fields >> seed >> steps)
            seeds.emplace_back(seed, steps);
    }
    return seeds;
}

TEST(Soak, SeededSequencesKeepEveryClipTheSendersWereToldWasTaken)
{
    ASSERT_TRUE(WindowManagerRunning()) << "the soak runs under a window manager";
    SoakBrowsers browsers;  // started at their first drags, for every seed
    const char* seed = std::getenv("QUILLORY_SOAK_SEED");
    const char* minutes = std::getenv("QUILLORY_SOAK_MINUTES");
    if (seed && *seed) {
        const auto until = SoakClock::now() + std::chrono::minutes(minutes && *minutes ? std::atoi(minutes) : 5);
        SoakRun run(static_cast<unsigned>(std::strtoul(seed, nullptr, 10)), &browsers);
        EXPECT_TRUE(run.Walk(1 << 30, until)) << run.Failure();
        std::printf("soak: seed %s, %d steps (%s)\n", seed, run.Steps(), run.Kinds().c_str());
        return;
    }
    const auto seeds = FixedSeeds();
    ASSERT_FALSE(seeds.empty()) << "no seeds in " << QUILLORY_SOAK_SEEDS;
    int steps = 0;
    for (const auto& [s, count] : seeds) {
        SoakRun run(s, &browsers);
        EXPECT_TRUE(run.Walk(count, SoakClock::now() + 60s)) << run.Failure();
        steps += run.Steps();
        std::printf("soak: seed %u, %d steps (%s)\n", s, run.Steps(), run.Kinds().c_str());
    }
    std::printf("soak: %zu seeds, %d steps\n", seeds.size(), steps);
}

}  // namespace
}  // namespace ql::test
