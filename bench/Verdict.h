// Verdict tables for the benchmarks: every goal compares the median of our benchmark over its
// repetitions with the median of the reference measured in the same run.
//
// The reporter keeps the time per iteration and the user counters of every run. With
// --benchmark_repetitions it takes the median of the repetitions (or the "median" aggregate
// when only aggregates are reported); without, the single run is its own median.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchverdict {

class TVerdictReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            Keep(run);
        ConsoleReporter::ReportRuns(runs);
    }

    // Median seconds per iteration of the benchmark named Name; 0 when it did not run.
    double Seconds(const std::string& name) const { return MedianOf(name, "", true); }
    // Median of one of its user counters (bytes_per_second, items_per_second, ...).
    double Counter(const std::string& name, const std::string& counter) const {
        return MedianOf(name, counter, false);
    }

  private:
    struct TSamples {
        std::vector<double> seconds;
        std::map<std::string, std::vector<double>> counters;
    };

    static double PerIteration(const Run& run) {
        return run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }

    void Keep(const Run& run) {
        if (run.error_occurred)
            return;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        if (run.run_type == Run::RT_Aggregate && !median)
            return;
        TSamples& s = (median ? aggregates_ : samples_)[run.run_name.str()];
        s.seconds.push_back(PerIteration(run));
        for (const auto& [name, counter] : run.counters)
            s.counters[name].push_back(double(counter));
    }

    static double Median(std::vector<double> v) {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        const size_t mid = v.size() / 2;
        return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
    }

    double MedianOf(const std::string& name, const std::string& counter, bool seconds) const {
        for (const auto* source : {&aggregates_, &samples_}) {
            const auto it = source->find(name);
            if (it == source->end())
                continue;
            if (seconds)
                return Median(it->second.seconds);
            const auto c = it->second.counters.find(counter);
            if (c != it->second.counters.end())
                return Median(c->second);
        }
        return 0;
    }

    std::map<std::string, TSamples> samples_;    // one entry per repetition
    std::map<std::string, TSamples> aggregates_; // the median aggregates, when reported
};

// One goal: Ours against Reference, both in Unit; the ratio Ours / Reference must reach Target
// (at least, or at most when AtMost).
struct TGoal {
    std::string name;
    double ours = 0;
    double reference = 0;
    std::string unit;
    double target = 1;
    bool atMost = false;
};

inline bool Measured(const TGoal& g) {
    return g.ours > 0 && g.reference > 0;
}

inline bool Met(const TGoal& g) {
    if (!Measured(g))
        return false;
    const double ratio = g.ours / g.reference;
    return g.atMost ? ratio <= g.target : ratio >= g.target;
}

// Prints the table under a "verdict:" line that tools/bench.sh looks for; returns the number of
// goals not met.
inline int PrintVerdicts(const char* title, const std::vector<TGoal>& goals) {
    std::printf("\nverdict: %s\n", title);
    std::printf("%-40s %14s %14s %-9s %8s %8s  %s\n", "goal", "ours (median)", "reference", "unit",
                "ratio", "target", "verdict");
    int failed = 0;
    for (const TGoal& g : goals) {
        const bool met = Met(g);
        failed += !met;
        const double ratio = Measured(g) ? g.ours / g.reference : 0.0;
        std::printf("%-40s %14.4g %14.4g %-9s %8.2f %2s %5.2f  %s\n", g.name.c_str(), g.ours,
                    g.reference, g.unit.c_str(), ratio, g.atMost ? "<=" : ">=", g.target,
                    Measured(g) ? (met ? "met" : "not met") : "not measured");
    }
    return failed;
}

} // namespace benchverdict
