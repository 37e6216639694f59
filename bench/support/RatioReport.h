#pragma once
// The console report of a benchmark program followed by, for each benchmark, the minimum, median
// and maximum of its repetitions' wall times, and each measure's ratio to its anchor (the
// median of each), e.g. the program's export beside `cp -r` of the same files in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ql::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Pairs of (measure, anchor), benchmark names as reported.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
                millis_[run.run_name.function_name + Args(run.run_name.args)].push_back(
                    run.real_accumulated_time * 1e3 / static_cast<double>(run.iterations));
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n%-44s %10s %10s %10s  (ms per run, wall clock)\n", "benchmark", "min", "median", "max");
        for (auto& [name, times] : millis_) {
            std::sort(times.begin(), times.end());
            std::printf("%-44s %10.1f %10.1f %10.1f\n", name.c_str(), times.front(), Median(times), times.back());
        }
        for (const auto& [measure, anchor] : ratios_) {
            const auto m = millis_.find(measure), a = millis_.find(anchor);
            if (m == millis_.end() || a == millis_.end() || Median(a->second) <= 0)
                std::printf("ratio %s / %s: not measured\n", measure.c_str(), anchor.c_str());
            else
                std::printf("ratio %s / %s = %.2f\n", measure.c_str(), anchor.c_str(),
                            Median(m->second) / Median(a->second));
        }
        std::fflush(stdout);
    }

private:
    static std::string Args(const std::string& args) { return args.empty() ? args : "/" + args; }
    static double Median(const std::vector<double>& sorted)
    {
        const std::size_t n = sorted.size();
        return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }

    std::vector<std::pair<std::string, std::string>> ratios_;
    std::map<std::string, std::vector<double>> millis_;
};

}  // namespace ql::bench
