#pragma once
// The main of a benchmark program that needs the toolkit and a display: wx is started without a
// main loop of its own, the benchmarks run with their ratios printed, and wx ends.
#include "bench/support/RatioReport.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ql::bench {

class WxBenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

using RatioPairs = std::vector<std::pair<std::string, std::string>>;

struct WxBenchSetup {
    // Registers what needs the toolkit up and gives the pairs whose ratio is printed.
    std::function<RatioPairs()> setUp;
    std::function<void()> afterRuns;  // before the toolkit ends
    bool activeLoop = false;          // an event loop for windows that post their events to one
};

inline int RunWxBenchmarks(int argc, char** argv, const WxBenchSetup& setup)
{
    wxApp::SetInstance(new WxBenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start wx (is there a display?)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    {
        std::optional<wxEventLoop> loop;
        std::optional<wxEventLoopActivator> active;
        if (setup.activeLoop) {
            loop.emplace();
            active.emplace(&*loop);
        }
        benchmark::Initialize(&argc, argv);
        RatioReporter report(setup.setUp ? setup.setUp() : RatioPairs{});
        benchmark::RunSpecifiedBenchmarks(&report);
        if (setup.afterRuns)
            setup.afterRuns();
        benchmark::Shutdown();
    }
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}

}  // namespace ql::bench
