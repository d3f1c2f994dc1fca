// Identifiers drawn per second by four tills at once, against the bare counter statement on the
// same server: what the identifier issue (counter, transaction log row, last-operation record)
// costs over the single atomic update it rests on.
#include "core/AppContext.h"
#include "data/Numbering.h"
#include "support/BenchDatabase.h"
#include "support/RatioReporter.h"

#include <QCoreApplication>
#include <QDir>

#include <memory>

namespace {

// Builds one till's context on the shared database. The thread index gives each till its own
// last-operation file (thread 2 writes last2.ini), so the four tills running at once never share
// that file.
std::unique_ptr<AppContext> tillContext(BenchDatabase& db, int thread) {
    AppContext::Options o;
    o.prompt = std::make_unique<ScriptedPrompt>();
    o.lastOperationFile = QDir(db.folder()).filePath(QStringLiteral("last%1.ini").arg(thread));
    auto ctx = std::make_unique<AppContext>(std::move(o));
    ctx->values().WorkingFolder = db.folder();
    ctx->setDb(db.connect());
    return ctx;
}

// Each benchmark body runs once per thread: every till has its own context and connection.
void registerFor(BenchDatabase& db, const std::string& suffix) {
    // Appends the database to each name, e.g. "GetOperationID/sqlite", so the same benchmark
    // registered for both databases keeps distinct names that run() can rebuild.
    const auto name = [&](const char* n) { return std::string(n) + "/" + suffix; };
    benchmark::RegisterBenchmark(name("GetOperationID").c_str(),
                                 [&db](benchmark::State& state) {
                                     // The context and its connection are made before the timed
                                     // loop, so their setup is not counted in the rate.
                                     auto ctx = tillContext(db, state.thread_index());
                                     Numbering numbering(*ctx);
                                     for (auto _ : state)
                                         benchmark::DoNotOptimize(numbering.GetOperationID(
                                             QStringLiteral("CSH"), QStringLiteral("QZK"), {}));
                                     // Each iteration draws one identifier, so counting iterations
                                     // as items makes the reported rate identifiers per second.
                                     state.SetItemsProcessed(state.iterations());
                                 })
        ->Threads(4)
        ->UseRealTime()
        ->MinTime(2);
    benchmark::RegisterBenchmark(name("GetLastOperationID").c_str(),
                                 [&db](benchmark::State& state) {
                                     auto ctx = tillContext(db, state.thread_index());
                                     Numbering numbering(*ctx);
                                     for (auto _ : state)
                                         benchmark::DoNotOptimize(numbering.GetLastOperationID());
                                     state.SetItemsProcessed(state.iterations());
                                 })
        ->Threads(4)
        ->UseRealTime()
        ->MinTime(2);
    benchmark::RegisterBenchmark(
        name("BareUpdateReturning").c_str(),
        [&db](benchmark::State& state) {
            // A bare connection with no context: only the counter statement itself is timed. All
            // four threads update the same 'BARE' row, so the figure includes their contention on
            // it.
            auto conn = db.connect();
            const QString sql = QStringLiteral(
                "UPDATE MoveSequence SET SeqNo = SeqNo + 1 WHERE Code = 'BARE' RETURNING SeqNo");
            for (auto _ : state)
                benchmark::DoNotOptimize(conn->scalar(sql));
            state.SetItemsProcessed(state.iterations());
        })
        ->Threads(4)
        ->UseRealTime()
        ->MinTime(2);
}

// Rebuilds the name the library gives a run with the options above, e.g. run("GetOperationID",
// "postgres") gives "GetOperationID/postgres/min_time:2.000/real_time/threads:4". It must follow
// MinTime(2), UseRealTime and Threads(4), or the ratio finds no result.
std::string run(const char* bench, const char* suffix) {
    return std::string(bench) + "/" + suffix + "/min_time:2.000/real_time/threads:4";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    BenchDatabase sqlite(DbKind::Sqlite);
    std::unique_ptr<BenchDatabase> pg;
    // PostgreSQL is measured only when a server is available; otherwise pg stays null.
    if (BenchDatabase::postgresAvailable())
        pg = std::make_unique<BenchDatabase>(DbKind::Postgres);
    for (BenchDatabase* db : {&sqlite, pg.get()}) {
        // Skips the null pg, so only SQLite is registered when no server is available.
        if (!db)
            continue;
        // Seeds both counter rows at zero on each database before its benchmarks are registered.
        db->connect()->exec(
            QStringLiteral("INSERT INTO MoveSequence (Code, SeqNo) VALUES ('ID', 0), ('BARE', 0)"));
        registerFor(*db, db == pg.get() ? "postgres" : "sqlite");
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each ratio sets an identifier rate against the bare update's rate on the same database.
    reporter.printRatios({
        {"PostgreSQL, 4 tills: GetOperationID / bare UPDATE..RETURNING (ids/s)",
         run("GetOperationID", "postgres"), run("BareUpdateReturning", "postgres"), true},
        {"PostgreSQL, 4 tills: GetLastOperationID / bare UPDATE..RETURNING (ids/s)",
         run("GetLastOperationID", "postgres"), run("BareUpdateReturning", "postgres"), true},
        {"SQLite, 4 tills: GetOperationID / bare UPDATE..RETURNING (ids/s)",
         run("GetOperationID", "sqlite"), run("BareUpdateReturning", "sqlite"), true},
    });
    benchmark::Shutdown();
    return 0;
}
