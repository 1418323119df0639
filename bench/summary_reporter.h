// The console table of a benchmark run, then the benchmark's own summary lines: a subclass prints
// them from summary(), reading each run's time with timeOf.
#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

namespace vexo::bench {

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs)
            if (r.run_type == Run::RT_Iteration)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        summary();
    }

protected:
    virtual void summary() = 0;
    // The real time, in the benchmark's display unit, of the first run whose name begins with
    // `prefix`; 0 when none ran (a filter left it out).
    double timeOf(const std::string &prefix) const
    {
        for (const auto &[name, t] : m_times)
            if (name.rfind(prefix, 0) == 0)
                return t;
        return 0;
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace vexo::bench
