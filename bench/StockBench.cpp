// Two costs of the stock and serial-number work, on SQLite and PostgreSQL.
//
// 1. Reserving the items of a sale line: SaveSaleSerialNo takes a run of consecutive items with
//    one conditional update per range, against the straightforward way that updates the items one
//    by one (read the candidates, one UPDATE per item, one range row), in one transaction too.
//    Lines of 1, 100 and 10,000 items; the items are made available again between iterations.
// 2. The stock reports over the demo data with 1,000,000 serial-numbered items: the quantity list
//    and the total, without a filter and for one product, and the first page of the items list
//    of a range that spans every item (what the items window reads when it opens).
#include "core/AppContext.h"
#include "data/Db.h"
#include "data/Numbering.h"
#include "stock/ItemsSNModel.h"
#include "stock/SerialRanges.h"
#include "stock/StockReportsWindow.h"
#include "support/BenchDatabase.h"
#include "support/RatioReporter.h"
#include "tools/DemoData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every reservation and every inventory listing uses this transaction id, and release() and the
// clean-up delete only the rows that carry it.
constexpr int kTransID = 4242;
// Every benchmark runs kRepetitions times in random interleaved order; its figure is the median.
// A reservation runs kReserveMinTime seconds each time.
constexpr int kRepetitions = 5;
// Google Benchmark adds "/min_time:0.400" to the name of a run with this minimum time; kLongSuffix
// has to match that text.
constexpr double kReserveMinTime = 0.4;
// UseRealTime adds "/real_time" to every name; run() picks the suffix to rebuild the names the
// reporter knows.
const char* const kSuffix = "/real_time";
const char* const kLongSuffix = "/min_time:0.400/real_time";
const QString kProduct = QStringLiteral("SIM-B");
const QString kAvailable = QStringLiteral("AVAILABLE");
const QString kWarehouse = QStringLiteral("CENTRAL");
const QString kBin = QStringLiteral("MAIN");
// 12,000 items, so the largest line of 10,000 fits in the run with 2,000 to spare.
constexpr qint64 kLineItems = 12'000;   // consecutive items of the reserved product
// Half of these come before the run and half after; the second half shares the warehouse and bin
// of the run but belongs to other products.
constexpr qint64 kOtherItems = 100'000; // other products, in other places
const std::vector<int> kQuantities = {1, 100, 10'000};

// The serial is a fixed base plus the item number, so consecutive items have consecutive serials:
// item 50,001 gives 8923701000000050001, which still fits in a qint64.
QString serialOf(qint64 itemNo) {
    return QString::number(8923701000000000000LL + itemNo);
}

// Each database gets its own context, with a fixed clock, a last-operation file and a working
// folder inside that database's folder.
std::unique_ptr<AppContext> makeContext(const BenchDatabase& db) {
    AppContext::Options o;
    o.prompt = std::make_unique<ScriptedPrompt>();
    o.clock = std::make_unique<FixedClock>(QDateTime(QDate(2025, 6, 11), QTime(10, 30)));
    o.lastOperationFile = QDir(db.folder()).filePath(QStringLiteral("last.ini"));
    auto ctx = std::make_unique<AppContext>(std::move(o));
    ctx->values().WorkingFolder = db.folder();
    ctx->setDb(db.connect());
    return ctx;
}

// The reserved product's run of items, and other products' items around them, written in
// batches of several rows per statement.
void fillItems(Db& db) {
    // 500 rows of six values means 3,000 bound values per INSERT.
    constexpr int kRowsPerStatement = 500;
    QVariantList binds;
    int rows = 0;
    const auto flush = [&] {
        // The empty case matters: 112,000 rows make exactly 224 full batches, so the final flush()
        // finds nothing to write and must not send an INSERT with no rows.
        if (rows == 0)
            return;
        // One group of six placeholders per buffered row, in the same column order in which add()
        // appends the six values.
        QStringList marks;
        for (int i = 0; i < rows; ++i)
            marks << QStringLiteral("(?, ?, ?, ?, ?, ?)");
        db.exec(QStringLiteral("INSERT INTO Stock_SN (ItemNo, ProdCode, WH_Code, Bin_Code, Status, "
                               "SerialNo) VALUES %1")
                    .arg(marks.join(QLatin1Char(','))),
                binds);
        // The buffer and the count are reset after each statement, so the next batch starts empty.
        binds.clear();
        rows = 0;
    };
    const auto add = [&](qint64 itemNo, const QString& product, const QString& wh,
                         const QString& bin) {
        binds << itemNo << product << wh << bin << kAvailable << serialOf(itemNo);
        if (++rows == kRowsPerStatement)
            flush();
    };
    db.transaction([&] {
        const QString products[] = {QStringLiteral("SIM-A"), QStringLiteral("SIM-C"),
                                    QStringLiteral("HS-X"), QStringLiteral("RC-1000")};
        // Item numbers run 1 to 50,000 for other products at SHOP/COUNTER, 50,001 to 62,000 for
        // the reserved product, then 62,001 to 112,000 for other products in CENTRAL/MAIN, with
        // the products taken in turn by i % 4.
        qint64 itemNo = 1;
        for (qint64 i = 0; i < kOtherItems / 2; ++i, ++itemNo)
            add(itemNo, products[i % 4], QStringLiteral("SHOP"), QStringLiteral("COUNTER"));
        for (qint64 i = 0; i < kLineItems; ++i, ++itemNo)
            add(itemNo, kProduct, kWarehouse, kBin);
        for (qint64 i = 0; i < kOtherItems / 2; ++i, ++itemNo)
            add(itemNo, products[i % 4], kWarehouse, kBin);
        flush();
    });
    // Only the reserved product gets a Stock row, holding the 12,000 items of its run; it is
    // written outside the transaction.
    db.exec(QStringLiteral("INSERT INTO Stock (ProdCode, WH_Code, Bin_Code, Status, Quantity) "
                           "VALUES (?, ?, ?, ?, ?)"),
            {kProduct, kWarehouse, kBin, kAvailable, kLineItems});
}

// With the fill above this is 50,001, but it is read from the table rather than assumed.
qint64 firstItemNo(Db& db) {
    return db
        .scalar(QStringLiteral("SELECT MIN(ItemNo) FROM Stock_SN WHERE ProdCode = ?"), {kProduct})
        .toLongLong();
}

// The straightforward reservation: the candidate items, then each item on its own.
bool reservePerItem(Db& db, const QString& firstSerial, qint64 quantity) {
    return db.transaction([&] {
        // The start item is found by its serial in the subquery; from there, at most quantity
        // available items of the product in that warehouse and bin are read in item order.
        QSqlQuery q = db.query(
            QStringLiteral("SELECT ItemNo, SerialNo FROM Stock_SN WHERE ProdCode = ? AND "
                           "Status = ? AND WH_Code = ? AND Bin_Code = ? AND ItemNo >= (SELECT "
                           "ItemNo FROM Stock_SN WHERE ProdCode = ? AND SerialNo = ?) ORDER BY "
                           "ItemNo LIMIT ?"),
            {kProduct, kAvailable, kWarehouse, kBin, kProduct, firstSerial, quantity});
        QVector<SerialRanges::Item> items;
        while (q.next())
            items.append({q.value(0).toLongLong(), q.value(1).toString()});
        // The read is finished before any update is sent on the same connection.
        q.finish();
        // Too few candidates fail the reservation before any item is changed.
        if (items.size() < quantity)
            return false;
        for (const SerialRanges::Item& item : items) {
            // Each update must hit exactly one row; any other count fails the whole reservation.
            if (db.exec(QStringLiteral("UPDATE Stock_SN SET Status = 'SELECTED' WHERE ItemNo = ?"),
                        {item.ItemNo}) != 1)
                return false;
        }
        // One range row from the first to the last item taken, with range code 1 and the count as
        // Quantity, so the result can be compared with what SaveSaleSerialNo leaves.
        db.exec(QStringLiteral("INSERT INTO Tmp_Invoice_SN (TransID, ProductCode, UnitPrice, "
                               "SNRangeCode, ProdStatus, FstItemNo, FstSerialNo, Quantity, "
                               "LastItemNo, LastSerialNo) VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?)"),
                {kTransID, kProduct, 1000.0, kAvailable, items.first().ItemNo,
                 items.first().SerialNo, qint64(items.size()), items.last().ItemNo,
                 items.last().SerialNo});
        return true;
    });
}

// Gives the items back. On SQLite the write-ahead log is then copied into the database, so that
// every reservation starts from the same state and none pays for the copy of another's pages.
void release(Db& db) {
    // Every SELECTED item of the reserved product becomes available again, and the range rows of
    // kTransID are deleted.
    db.exec(QStringLiteral("UPDATE Stock_SN SET Status = ? WHERE ProdCode = ? AND Status = ?"),
            {kAvailable, kProduct, QStringLiteral("SELECTED")});
    db.exec(QStringLiteral("DELETE FROM Tmp_Invoice_SN WHERE TransID = ?"), {kTransID});
    if (db.kind() == DbKind::Sqlite)
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// What a reservation left: the items taken and the range rows written.
QPair<int, int> reserved(Db& db) {
    // The first count takes SELECTED items of every product, not only the reserved one.
    return {db.scalar(QStringLiteral("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SELECTED'"))
                .toInt(),
            db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tmp_Invoice_SN WHERE TransID = ?"),
                      {kTransID})
                .toInt()};
}

// Each database kind gets two databases: one filled by fillItems for the reservations, and one
// with demo data for the reports. Benchmarks keep references into a Target, so the vector must not
// grow once registration has begun.
struct Target {
    std::string name;  // sqlite, postgres
    std::string label; // SQLite, PostgreSQL
    std::unique_ptr<BenchDatabase> lines;
    std::unique_ptr<AppContext> linesCtx;
    std::unique_ptr<BenchDatabase> demo;
    std::unique_ptr<AppContext> demoCtx;
};

void registerReservations(Target& t) {
    Db& db = t.linesCtx->db();
    // The serial is worked out once; release() makes the same items available again, so every
    // iteration starts from this item.
    const QString firstSerial = serialOf(firstItemNo(db));
    for (int quantity : kQuantities) {
        const std::string n = std::to_string(quantity);
        benchmark::RegisterBenchmark(
            ("Reserve/" + t.name + "/ranges/" + n).c_str(),
            [&t, &db, firstSerial, quantity](benchmark::State& state) {
                // The SerialRanges object is built once per run, outside the timed loop.
                SerialRanges ranges(*t.linesCtx);
                for (auto _ : state) {
                    bool ok = true;
                    // ok starts true and is read after the call to tell whether the line was
                    // reserved.
                    ranges.SaveSaleSerialNo(kTransID, QStringLiteral("CSH"), kProduct, firstSerial,
                                            kAvailable, kWarehouse, kBin, quantity, 1000.0, ok);
                    // The check and the release are paused, so only the reservation is timed.
                    state.PauseTiming();
                    if (!ok)
                        state.SkipWithError("the line could not be reserved");
                    release(db);
                    state.ResumeTiming();
                    // The loop is left only after the timer has resumed, so it ends in the running
                    // state that the library expects.
                    if (!ok)
                        break;
                }
                // Items per run: 30 iterations of a 10,000-item line count as 300,000 items,
                // giving a rate per item.
                state.SetItemsProcessed(state.iterations() * quantity);
            })
            ->MinTime(kReserveMinTime)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Reserve/" + t.name + "/per-item/" + n).c_str(),
                                     [&db, firstSerial, quantity](benchmark::State& state) {
                                         for (auto _ : state) {
                                             const bool ok =
                                                 reservePerItem(db, firstSerial, quantity);
                                             state.PauseTiming();
                                             if (!ok)
                                                 state.SkipWithError("not reserved");
                                             release(db);
                                             state.ResumeTiming();
                                             if (!ok)
                                                 break;
                                         }
                                         state.SetItemsProcessed(state.iterations() * quantity);
                                     })
            ->MinTime(kReserveMinTime)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    // The floor of a 10,000-item line: the one conditional update that takes the items, alone.
    const qint64 first = firstItemNo(db);
    // first to first + 9,999 is exactly 10,000 items (50,001 to 60,000 with the fill above), taken
    // with no candidate read and no range row.
    benchmark::RegisterBenchmark(
        ("Reserve/" + t.name + "/one-update/10000").c_str(),
        [&db, first](benchmark::State& state) {
            for (auto _ : state) {
                db.transaction([&] {
                    db.exec(QStringLiteral("UPDATE Stock_SN SET Status = 'SELECTED' WHERE ItemNo "
                                           "BETWEEN ? AND ? AND ProdCode = ? AND WH_Code = ? AND "
                                           "Bin_Code = ? AND Status = ?"),
                            {first, first + 9'999, kProduct, kWarehouse, kBin, kAvailable});
                });
                state.PauseTiming();
                release(db);
                state.ResumeTiming();
            }
        })
        ->MinTime(kReserveMinTime)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// Runs a statement of the stock reports and reads every row.
qint64 readAll(Db& db, const TFStockReports::Statement& s) {
    // Every row is fetched and counted, so the cost of reading the whole result is included, and
    // the count goes to DoNotOptimize.
    QSqlQuery q = db.query(s.sql, s.binds);
    qint64 rows = 0;
    while (q.next())
        ++rows;
    return rows;
}

void registerReports(Target& t, const QString& product) {
    Db& db = t.demoCtx->db();
    // The "all" and "product" statements differ only in their first argument.
    const struct {
        const char* name;
        TFStockReports::Statement statement;
    } statements[] = {
        {"list/all", TFStockReports::listStatement({}, {}, {})},
        {"total/all", TFStockReports::totalStatement({}, {}, {})},
        {"list/product", TFStockReports::listStatement(product, {}, {})},
        {"total/product", TFStockReports::totalStatement(product, {}, {})},
    };
    for (const auto& s : statements) {
        benchmark::RegisterBenchmark(("StockReport/" + t.name + "/" + s.name).c_str(),
                                     [&db, statement = s.statement](benchmark::State& state) {
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(readAll(db, statement));
                                     })
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    // "SN Range" on the stock row with the most items: their ranges written, then cleared.
    QSqlQuery largest = db.query(QStringLiteral("SELECT ProdCode, Status, WH_Code, SUM(Quantity) "
                                                "FROM Stock GROUP BY ProdCode, Status, WH_Code "
                                                "ORDER BY SUM(Quantity) DESC, ProdCode LIMIT 1"));
    largest.next();
    const QStringList row{largest.value(0).toString(), largest.value(1).toString(),
                          largest.value(2).toString()};
    // The query is finished before anything else runs on the connection.
    largest.finish();
    benchmark::RegisterBenchmark(
        ("SNRange/" + t.name + "/largest-row").c_str(),
        [&t, row](benchmark::State& state) {
            // Numbering is used only to clear the temporary tables after each iteration.
            Numbering numbering(*t.demoCtx);
            SerialRanges ranges(*t.demoCtx);
            qint64 listed = 0;
            for (auto _ : state) {
                bool ok = true;
                ranges.SaveInventorySerialNo(kTransID, QStringLiteral("INVENTORY"), row[0], row[1],
                                             row[2], ok);
                state.PauseTiming();
                // Rows are counted before they are cleared; the count from the last iteration
                // becomes the "ranges" counter.
                listed = t.demoCtx->db()
                             .scalar(QStringLiteral("SELECT COUNT(*) FROM Tmp_Stock_Move_SN"))
                             .toLongLong();
                // The temporary tables are cleared while the timer is paused, so every iteration
                // starts with them empty.
                numbering.DeleteInventorysTempTablesRecords(kTransID);
                if (!ok)
                    state.SkipWithError("not listed");
                state.ResumeTiming();
                if (!ok)
                    break;
            }
            state.counters["ranges"] = double(listed);
        })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    // This line is printed at registration time, before any benchmark runs.
    std::printf("%s: the largest stock row is %s %s %s\n", t.label.c_str(), qPrintable(row[0]),
                qPrintable(row[1]), qPrintable(row[2]));
    benchmark::RegisterBenchmark(("ItemsList/" + t.name + "/open-all-items").c_str(),
                                 [&t](benchmark::State& state) {
                                     // The model is built once; each iteration sets the range
                                     // again and reads the row count.
                                     ItemsSNModel model(*t.demoCtx,
                                                        QStringLiteral("TFItemsSN.FromShow"));
                                     for (auto _ : state) {
                                         model.setRange(0, 1'000'000'000);
                                         benchmark::DoNotOptimize(model.rowCount());
                                     }
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// "Reserve/sqlite/ranges/100" becomes "Reserve/sqlite/ranges/100/min_time:0.400/real_time", while
// "StockReport/sqlite/list/all" becomes "StockReport/sqlite/list/all/real_time"; rfind at position
// 0 tests the prefix.
std::string run(const std::string& name) {
    return name + (name.rfind("Reserve/", 0) == 0 ? kLongSuffix : kSuffix);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<Target> targets;
    // SQLite is always measured, PostgreSQL only when it can be reached. Both entries are added
    // before any benchmark keeps a reference to a Target.
    targets.push_back({"sqlite", "SQLite", {}, {}, {}, {}});
    if (BenchDatabase::postgresAvailable())
        targets.push_back({"postgres", "PostgreSQL", {}, {}, {}, {}});

    DemoData::Options demo;
    demo.items = 1'000'000;
    demo.today = QDate(2025, 6, 11);
    const QString reportProduct = QStringLiteral("SIM-PRE");
    for (Target& t : targets) {
        // The kind follows from the target's name: "sqlite" or else PostgreSQL.
        const DbKind kind = t.name == "sqlite" ? DbKind::Sqlite : DbKind::Postgres;
        t.lines = std::make_unique<BenchDatabase>(kind);
        t.linesCtx = makeContext(*t.lines);
        fillItems(t.linesCtx->db());

        // Both ways leave the same thing behind: the items taken, one range.
        Db& db = t.linesCtx->db();
        const QString firstSerial = serialOf(firstItemNo(db));
        bool ok = true;
        SerialRanges(*t.linesCtx)
            .SaveSaleSerialNo(kTransID, QStringLiteral("CSH"), kProduct, firstSerial, kAvailable,
                              kWarehouse, kBin, 10'000, 1000.0, ok);
        const auto byRanges = reserved(db);
        // Releasing between the two ways lets the one-by-one reservation start from the same
        // available items.
        release(db);
        const bool perItemOk = reservePerItem(db, firstSerial, 10'000);
        const auto byItems = reserved(db);
        release(db);
        std::printf("%s: 10,000 items reserved by ranges: %d items, %d range(s); one by one: %d "
                    "items, %d range(s)\n",
                    t.label.c_str(), byRanges.first, byRanges.second, byItems.first,
                    byItems.second);
        // The range way must take exactly 10,000 items and write one range, and the one-by-one way
        // must leave the same counts; otherwise the program exits with 1 before any benchmark
        // runs.
        if (!ok || !perItemOk || byRanges != qMakePair(10'000, 1) || byItems != byRanges) {
            std::fprintf(stderr, "%s: the two reservations differ\n", t.label.c_str());
            return 1;
        }

        t.demo = std::make_unique<BenchDatabase>(kind);
        // The timer covers only the generation of the demo data.
        QElapsedTimer built;
        built.start();
        DemoData::generate(*t.demo->connect(), demo);
        t.demoCtx = makeContext(*t.demo);
        Db& large = t.demoCtx->db();
        std::printf("%s: demo data with %lld items built in %.1f s; Stock holds %lld rows, %lld "
                    "of them for %s\n",
                    t.label.c_str(),
                    large.scalar(QStringLiteral("SELECT COUNT(*) FROM Stock_SN")).toLongLong(),
                    built.elapsed() / 1000.0,
                    large.scalar(QStringLiteral("SELECT COUNT(*) FROM Stock")).toLongLong(),
                    large
                        .scalar(QStringLiteral("SELECT COUNT(*) FROM Stock WHERE ProdCode = ?"),
                                {reportProduct})
                        .toLongLong(),
                    qPrintable(reportProduct));
        // Flushed so that these lines come out before the reporter's output.
        std::fflush(stdout);
        registerReservations(t);
        registerReports(t, reportProduct);
    }

    RatioReporter::Arguments arguments(argc, argv, kRepetitions);
    // The library is initialised from the argument list that Arguments builds, not from the raw
    // argc and argv.
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<RatioReporter::Ratio> ratios;
    for (const Target& t : targets) {
        for (int quantity : kQuantities) {
            const std::string n = std::to_string(quantity);
            // For each line size, the one-by-one time is set against the range time, the way built
            // on the same items.
            ratios.push_back({t.label + ", line of " + n + ": one by one / by ranges (time)",
                              run("Reserve/" + t.name + "/per-item/" + n),
                              run("Reserve/" + t.name + "/ranges/" + n), false});
        }
        // The range way for 10,000 items is compared with its single conditional update alone.
        ratios.push_back({t.label + ", line of 10000: by ranges / its one UPDATE alone (time)",
                          run("Reserve/" + t.name + "/ranges/10000"),
                          run("Reserve/" + t.name + "/one-update/10000"), false});
        // For each filter, reading the full list is set against the total.
        for (const char* filter : {"all", "product"}) {
            ratios.push_back({t.label + ", stock report (" + filter + "): list / total (time)",
                              run("StockReport/" + t.name + "/list/" + filter),
                              run("StockReport/" + t.name + "/total/" + filter), false});
        }
    }
    reporter.printRatios(ratios);
    benchmark::Shutdown();
    return 0;
}
