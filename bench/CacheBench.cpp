// The till's reference-data download (GetSetupData: every table fetched and saved as a file)
// and the memory the cache then holds, for the demo data and for ten times its reference data,
// on SQLite and PostgreSQL. The memory is measured in a fresh process of this program: the
// cache's own count of its bytes, and how far the download raised the peak resident size.
#include "core/AppContext.h"
#include "refdata/RefDataCache.h"
#include "support/BenchDatabase.h"
#include "support/RatioReporter.h"
#include "tools/DemoData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

// The scale of the second data set of each database; main builds scale 1 first and this one
// second, and the memory ratios rely on that order.
constexpr int kLargeScale = 10;
// The first argument that turns this program into the measuring child; measureInChild passes it as
// argv[1].
const char* const kMeasureMemory = "--measure-cache-memory";
// The suffix the benchmark library adds to names registered with MinTime(2) and UseRealTime; the
// ratio lookups must match it, so changing either setting means changing this.
const char* const kSuffix = "/min_time:2.000/real_time";

// A line of /proc/self/status in KiB ("VmHWM", "VmRSS"); -1 when absent.
qint64 statusKiB(const char* field) {
    // Only Linux has this file; elsewhere the open fails and the figure is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The scripted prompt keeps dialogs from blocking, and every file goes under folder; callers
// declare their temporary folder before the context, so it is removed only after the context is
// gone.
std::unique_ptr<AppContext> tillContext(const ConnectionSpec& spec, const QString& folder) {
    AppContext::Options o;
    o.edition = Edition::Tillane;
    o.prompt = std::make_unique<ScriptedPrompt>();
    o.lastOperationFile = QDir(folder).filePath(QStringLiteral("last.ini"));
    auto ctx = std::make_unique<AppContext>(std::move(o));
    ctx->values().WorkingFolder = folder;
    ctx->values().LocalDataFolder = QDir(folder).filePath(QStringLiteral("Data"));
    ctx->setDb(std::make_shared<Db>(spec));
    ctx->setPosCache(std::make_shared<RefDataCache>(*ctx));
    return ctx;
}

// The child process: connects, downloads once and prints "<cache bytes> <peak RSS before, KiB>
// <peak RSS after, KiB>".
int measureMemory(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ConnectionSpec spec;
    // The arguments are the flag, the kind and then a SQLite file path or a PostgreSQL schema; any
    // kind other than "sqlite" takes its connection keywords from MERCANTO_BENCH_PG.
    if (argc >= 4 && std::strcmp(argv[2], "sqlite") == 0) {
        spec.path = QString::fromLocal8Bit(argv[3]);
    } else if (argc >= 4) {
        spec =
            ConnectionSpec::fromKeywords(QString::fromLocal8Bit(std::getenv("MERCANTO_BENCH_PG")));
        spec.schema = QString::fromLocal8Bit(argv[3]);
    } else {
        // A nonzero exit gives the parent no figures.
        return 2;
    }
    QTemporaryDir folder;
    auto ctx = tillContext(spec, folder.path());
    ctx->db().open();
    // VmHWM is a peak, so this reading already includes startup and connecting; the difference
    // shows only how far the download raised the peak, and it is 0 if the download stays below the
    // earlier peak.
    const qint64 before = statusKiB("VmHWM");
    if (!ctx->posCache()->GetSetupData())
        return 1;
    const qint64 after = statusKiB("VmHWM");
    std::printf("%lld %lld %lld\n", static_cast<long long>(ctx->posCache()->memoryBytes()),
                static_cast<long long>(before), static_cast<long long>(after));
    return 0;
}

struct Memory {
    double cacheKiB = 0;
    double peakRiseKiB = 0;
};

Memory measureInChild(const BenchDatabase& db) {
    QProcess child;
    const bool pg = db.spec().kind == DbKind::Postgres;
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(kMeasureMemory),
                 pg ? QStringLiteral("postgres") : QStringLiteral("sqlite"),
                 pg ? db.spec().schema : db.spec().path});
    // The wait is two minutes; a timeout, a nonzero exit or a malformed line leaves every figure
    // at 0.
    if (!child.waitForFinished(120000) || child.exitCode() != 0)
        return {};
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    if (figures.size() != 3)
        return {};
    // 2097152 cache bytes become 2048 KiB; a peak of 40960 KiB before and 51200 KiB after gives a
    // rise of 10240 KiB.
    return {figures[0].toDouble() / 1024, figures[2].toDouble() - figures[1].toDouble()};
}

struct DataSet {
    std::string name; // "sqlite/demo", ...
    std::unique_ptr<BenchDatabase> db;
    int rows = 0; // rows downloaded
    Memory memory;
};

void registerDownload(DataSet& set) {
    // The lambda holds set by reference, so sets must not move after registration; main fills the
    // whole vector before registering any benchmark.
    benchmark::RegisterBenchmark(("Download/" + set.name).c_str(),
                                 [&set](benchmark::State& state) {
                                     QTemporaryDir folder;
                                     auto ctx = tillContext(set.db->spec(), folder.path());
                                     for (auto _ : state) {
                                         if (!ctx->posCache()->GetSetupData()) {
                                             state.SkipWithError("the download failed");
                                             break;
                                         }
                                     }
                                     // Rows counted once in main times the iterations, e.g. 50 ×
                                     // 3000 = 150000 items, give the rows-per-second figure.
                                     state.SetItemsProcessed(state.iterations() * set.rows);
                                     // These counters only attach the child's figures; nothing in
                                     // the timed loop measures memory.
                                     state.counters["cache_KiB"] = set.memory.cacheKiB;
                                     state.counters["peak_RSS_rise_KiB"] = set.memory.peakRiseKiB;
                                 })
        ->MinTime(2)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    // Tested before any QCoreApplication exists, since measureMemory creates its own.
    if (argc >= 2 && std::strcmp(argv[1], kMeasureMemory) == 0)
        return measureMemory(argc, argv);
    QCoreApplication app(argc, argv);

    std::vector<DataSet> sets;
    std::vector<DbKind> kinds = {DbKind::Sqlite};
    if (BenchDatabase::postgresAvailable())
        kinds.push_back(DbKind::Postgres);
    for (DbKind kind : kinds) {
        for (int scale : {1, kLargeScale}) {
            DataSet set;
            set.name = std::string(kind == DbKind::Sqlite ? "sqlite" : "postgres") +
                       (scale == 1 ? "/demo" : "/large");
            set.db = std::make_unique<BenchDatabase>(kind);
            DemoData::Options demo;
            demo.items = 200;
            // A fixed date keeps the generated data the same from run to run.
            demo.today = QDate(2025, 6, 11);
            demo.referenceScale = scale;
            DemoData::generate(*set.db->connect(), demo);

            QTemporaryDir folder;
            auto ctx = tillContext(set.db->spec(), folder.path());
            // This first download checks that the database works and fills the cache so its rows
            // can be counted.
            if (!ctx->posCache()->GetSetupData()) {
                std::fprintf(stderr, "%s: the download failed\n", set.name.c_str());
                return 1;
            }
            for (const RefDataCache::Spec& spec : RefDataCache::specs())
                set.rows += ctx->posCache()->table(QLatin1String(spec.dataset)).rowCount();
            // Measured after the data is generated, so the child downloads the same rows.
            set.memory = measureInChild(*set.db);
            std::printf("%s: %d rows in %zu tables; cache %.0f KiB, peak resident size +%.0f "
                        "KiB\n",
                        set.name.c_str(), set.rows, RefDataCache::specs().size(),
                        set.memory.cacheKiB, set.memory.peakRiseKiB);
            sets.push_back(std::move(set));
        }
    }
    for (DataSet& set : sets)
        registerDownload(set);

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<RatioReporter::Ratio> ratios;
    for (DbKind kind : kinds) {
        const std::string db = kind == DbKind::Sqlite ? "sqlite" : "postgres";
        const std::string label = kind == DbKind::Sqlite ? "SQLite" : "PostgreSQL";
        // The two entries for each database differ only in label and in the last field.
        ratios.push_back({label + ": download, 10x reference data / demo (time)",
                          "Download/" + db + "/large" + kSuffix,
                          "Download/" + db + "/demo" + kSuffix, false});
        ratios.push_back({label + ": download, 10x reference data / demo (rows per second)",
                          "Download/" + db + "/large" + kSuffix,
                          "Download/" + db + "/demo" + kSuffix, true});
    }
    reporter.printRatios(ratios);
    // The memory figures come from the child processes, not from the benchmark runs.
    std::printf("\nMemory ratios (same run):\n");
    // Sets come in pairs per database, demo then large, so stepping by 2 pairs them: 0 and 1 for
    // SQLite, 2 and 3 for PostgreSQL.
    for (std::size_t i = 0; i + 1 < sets.size(); i += 2) {
        const DataSet& demo = sets[i];
        const DataSet& large = sets[i + 1];
        const std::string label =
            demo.name.substr(0, demo.name.find('/')) == "sqlite" ? "SQLite" : "PostgreSQL";
        // A zero denominator, as after a failed child, prints 0 instead of dividing.
        const auto ratio = [](double n, double d) { return d > 0 ? n / d : 0.0; };
        std::printf("  %-72s %.3f\n", (label + ": cache bytes, 10x reference data / demo").c_str(),
                    ratio(large.memory.cacheKiB, demo.memory.cacheKiB));
        std::printf("  %-72s %.3f\n",
                    (label + ": peak resident size rise, 10x reference data / demo").c_str(),
                    ratio(large.memory.peakRiseKiB, demo.memory.peakRiseKiB));
        std::printf("  %-72s %.3f\n", (label + ": rows, 10x reference data / demo").c_str(),
                    ratio(large.rows, demo.rows));
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    return 0;
}
