#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

// Prints Google Benchmark's console table, keeps every run's figures, and at the end prints the
// ratios asked for: "<label>: <numerator> / <denominator> = <ratio>", measured in the same run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string label;
        std::string numerator;   // benchmark name (as printed)
        std::string denominator; // benchmark name
        bool perSecond;          // compare items per second (else real time per iteration)
    };
    RatioReporter()
        : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override;
    void printRatios(const std::vector<Ratio>& ratios) const;

private:
    std::map<std::string, std::pair<double, double>> m_figures; // name -> (items/s, real ns)
};
