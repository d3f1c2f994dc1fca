#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Prints Google Benchmark's console table, keeps every run's figures, and at the end prints the
// ratios asked for: "<label>: <numerator> / <denominator> = <ratio>", measured in the same run.
// When benchmarks are repeated, a benchmark's figure is the median of its repetitions, and the
// table shows the median and the coefficient of variation of each.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string label;
        std::string numerator;   // benchmark name (as printed, without an aggregate's suffix)
        std::string denominator; // benchmark name
        bool perSecond;          // compare items per second (else real time per iteration)
    };
    RatioReporter()
        : ConsoleReporter(OO_Tabular) {}
    // The machine is described once, however many times benchmarks are run.
    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void printRatios(const std::vector<Ratio>& ratios) const;

    // Arguments for benchmark::Initialize: the program's own, after defaults that repeat every
    // benchmark a few times in random interleaved order, so that a machine whose load drifts
    // during the run weighs on every benchmark alike (a flag given on the command line wins).
    class Arguments {
    public:
        Arguments(int argc, char** argv, int repetitions);
        int& argc() { return m_argc; }
        char** argv() { return m_pointers.data(); }

    private:
        std::vector<std::string> m_texts;
        std::vector<char*> m_pointers;
        int m_argc = 0;
    };

private:
    std::map<std::string, std::pair<double, double>> m_figures; // name -> (items/s, real ns)
    std::set<std::string> m_medians;                            // figures that are medians
    bool m_described = false;
};
