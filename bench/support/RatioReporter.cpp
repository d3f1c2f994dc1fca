/*
 * Extends the console reporter so that later batches of benchmarks get their own table under a
 * single machine description. It also records per-name figures for ratios printed at the end.
 * ReportRuns keeps errors, medians, cv aggregates and plain runs, and drops other aggregates. It
 * stores items per second and adjusted real time by run name, with a median taking precedence over
 * plain runs. Arguments builds an argv that places default flags before the caller's.
 */
#include "RatioReporter.h"

#include <cstdio>

bool RatioReporter::ReportContext(const Context& context) {
    if (!m_described) {
        m_described = true;
        return ConsoleReporter::ReportContext(context);
    }
    // A table of its own for the benchmarks run now, under the description already printed.
    name_field_width_ = context.name_field_width;
    prev_counters_.clear();
    printed_header_ = false;
    std::printf("\n");
    return true;
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    std::vector<Run> shown;
    for (const Run& run : runs) {
        if (run.error_occurred) {
            shown.push_back(run);
            continue;
        }
        const bool aggregate = run.run_type == Run::RT_Aggregate;
        // Mean and stddev aggregates are dropped from both the table and the figures; cv is shown
        // but never recorded.
        if (aggregate && run.aggregate_name != "median") {
            if (run.aggregate_name == "cv")
                shown.push_back(run);
            continue;
        }
        shown.push_back(run);
        const std::string name = run.run_name.str();
        // Once a median is stored for a name, later plain runs of that name cannot overwrite it. A
        // plain run stored earlier is replaced when its median arrives.
        if (!aggregate && m_medians.count(name))
            continue;
        if (aggregate)
            m_medians.insert(name);
        double perSecond = 0;
        auto it = run.counters.find("items_per_second");
        if (it != run.counters.end())
            perSecond = it->second;
        m_figures[name] = {perSecond, run.GetAdjustedRealTime()};
    }
    ConsoleReporter::ReportRuns(shown);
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
        // A zero denominator prints 0.000 instead of dividing. For example, 500 items/s over 250
        // items/s prints 2.000.
        std::printf("  %-72s %.3f\n", ratio.label.c_str(), den > 0 ? num / den : 0.0);
    }
    std::fflush(stdout);
}

RatioReporter::Arguments::Arguments(int argc, char** argv, int repetitions) {
    m_texts = {argv[0], "--benchmark_repetitions=" + std::to_string(repetitions),
               "--benchmark_enable_random_interleaving=true",
               "--benchmark_report_aggregates_only=true"};
    for (int i = 1; i < argc; ++i)
        m_texts.emplace_back(argv[i]);
    // Pointers are taken only after m_texts is complete, because growing the vector could move its
    // strings.
    for (std::string& text : m_texts)
        m_pointers.push_back(text.data());
    m_argc = int(m_texts.size());
    // The trailing null pointer mirrors a real argv; m_argc does not count it.
    m_pointers.push_back(nullptr);
}
