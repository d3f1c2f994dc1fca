#include "RatioReporter.h"

#include <cstdio>

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        double perSecond = 0;
        auto it = run.counters.find("items_per_second");
        if (it != run.counters.end())
            perSecond = it->second;
        m_figures[run.benchmark_name()] = {perSecond, run.GetAdjustedRealTime()};
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::printRatios(const std::vector<Ratio>& ratios) const {
    std::printf("\nRatios (same run):\n");
    for (const auto& ratio : ratios) {
        auto n = m_figures.find(ratio.numerator);
        auto d = m_figures.find(ratio.denominator);
        if (n == m_figures.end() || d == m_figures.end()) {
            std::printf("  %-72s not measured\n", ratio.label.c_str());
            continue;
        }
        const double num = ratio.perSecond ? n->second.first : n->second.second;
        const double den = ratio.perSecond ? d->second.first : d->second.second;
        std::printf("  %-72s %.3f\n", ratio.label.c_str(), den > 0 ? num / den : 0.0);
    }
    std::fflush(stdout);
}
