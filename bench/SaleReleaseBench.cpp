// Giving back a whole open sale (a cancel, or the clean-up of a sale whose till is gone) against
// giving back one line, over a history of 1,000,000 sold items, on SQLite and PostgreSQL.
//
// The sale is an indirect sale against one stock issue: 10 lines of 100 serial items, each line
// of its own product, taken with SaveSaleSerialNo, stored with SaveSaleDetToTmptable and counted
// on the issue with UpdateStockTransferQty. It is opened again, untimed, before each iteration.
//   whole sale:  AbandonedSales::giveBack (items, quantities selected, temporary rows, log row,
//                registration), one transaction.
//   one line:    the line's quantity off its issue, DeleteSalesItemsSerie, DeleteSalesDetails
//                and its tax rows, one transaction; a line of 1,000 items (the sale's size) and a
//                line of 100 (one of the sale's lines).
// Giving back the whole sale should cost about what one line of the same number of items costs,
// whatever the history holds.
#include "core/AppContext.h"
#include "data/Db.h"
#include "sale/AbandonedSales.h"
#include "stock/SerialRanges.h"
#include "stock/StockMovements.h"
#include "support/BenchDatabase.h"
#include "support/RatioReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTransID = 7001;
constexpr int kIssue = 500;
constexpr int kProducts = 10;
constexpr qint64 kHistory = 1'000'000; // sold items, in deliveries of 1,000 per product
constexpr qint64 kAvailablePerProduct = 2'000;
constexpr int kSaleLines = 10;
constexpr int kLineItems = 100;
const QString kWarehouse = QStringLiteral("W1");
const QString kBin = QStringLiteral("B1");
const char* const kSuffix = "/real_time";

QString product(int p) {
    return QStringLiteral("P%1").arg(p);
}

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

// The history (sold items, a product per delivery of 1,000), then each product's available
// items in the seller's bin, the products and the stock issue the sale draws on.
void fill(Db& db) {
    db.transaction([&] {
        db.exec(QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO Stock_SN (ItemNo, ProdCode, WH_Code, Bin_Code, Status, SerialNo) "
                    "SELECT i, 'P' || CAST((i / 1000) % ? AS VARCHAR(4)), 'SHOP', 'COUNTER', "
                    "'SOLD', CAST(8923701000000000000 + i AS VARCHAR(30)) FROM n"),
                {kHistory, kProducts});
        for (int p = 0; p < kProducts; ++p) {
            const qint64 first = kHistory + 1 + p * kAvailablePerProduct;
            db.exec(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT CAST(? AS INTEGER) UNION ALL SELECT i + 1 FROM "
                    "n WHERE i < ?) INSERT INTO Stock_SN (ItemNo, ProdCode, "
                    "WH_Code, Bin_Code, Status, SerialNo) SELECT i, ?, ?, ?, "
                    "'AVAILABLE', CAST(8923701000000000000 + i AS VARCHAR(30)) "
                    "FROM n"),
                {first, first + kAvailablePerProduct - 1, product(p), kWarehouse, kBin});
            db.exec(QStringLiteral("INSERT INTO Products (ProdCode, Serialized) VALUES (?, 'Y')"),
                    {product(p)});
            db.exec(QStringLiteral("INSERT INTO Stock_Move_Det (OperNo, ProductCode, Quantity, "
                                   "QtySelected) VALUES (?, ?, 100000, 0)"),
                    {kIssue, product(p)});
        }
        db.exec(QStringLiteral("INSERT INTO Stock_Move_Head (OperNo, MoveType, To_WH, To_Bin) "
                               "VALUES (?, 'WHS', ?, ?)"),
                {kIssue, kWarehouse, kBin});
    });
    if (db.kind() == DbKind::Postgres)
        db.exec(QStringLiteral("ANALYZE"));
}

// Opens the sale again: lines of `items` items of the first `lines` products, as a till takes
// and stores them.
bool openSale(AppContext& ctx, int lines, int items) {
    Db& db = ctx.db();
    SerialRanges ranges(ctx);
    StockMovements moves(ctx);
    for (int p = 0; p < lines; ++p) {
        const QString code = product(p);
        const QString first =
            QString::number(8923701000000000000LL + kHistory + 1 + p * kAvailablePerProduct);
        bool ok = true;
        const double price = 10 + p;
        ranges.SaveSaleSerialNo(kTransID, QStringLiteral("INV"), code, first,
                                QStringLiteral("AVAILABLE"), kWarehouse, kBin, items, price, ok);
        StockMovements::SaleLine line;
        line.ProductCode = code;
        line.ProdStatus = QStringLiteral("AVAILABLE");
        line.FstSerialNo = first;
        line.Quantity = items;
        line.UnitPrice = price;
        line.NetAmount = price * items;
        ok = ok && moves.SaveSaleDetToTmptable(kTransID, line);
        moves.UpdateStockTransferQty(QString::number(kIssue), code, QStringLiteral("QtySelected"),
                                     QStringLiteral("ADD"), items, ok);
        db.exec(QStringLiteral("INSERT INTO Tmp_OperTax_Det (TransID, ProductCode, TaxCode, "
                               "TaxAmount) VALUES (?, ?, 'VAT', 1)"),
                {kTransID, code});
        if (!ok)
            return false;
    }
    db.exec(QStringLiteral("INSERT INTO Transactions (TransID, MvmtCode) VALUES (?, 'INV')"),
            {kTransID});
    db.exec(QStringLiteral("INSERT INTO Open_Sales (TransID, SaleType, StockIssue) VALUES (?, "
                           "'INV', ?)"),
            {kTransID, QString::number(kIssue)});
    return true;
}

// Whatever an iteration left of the sale, so that the next one starts from the same stock.
void clear(Db& db) {
    db.exec(QStringLiteral("UPDATE Stock_SN SET Status = 'AVAILABLE' WHERE ItemNo > ? AND "
                           "Status = 'SELECTED'"),
            {kHistory});
    for (const char* table :
         {"Tmp_Invoice_SN", "Tmp_Invoice_Det", "Tmp_OperTax_Det", "Transactions", "Open_Sales"})
        db.exec(QStringLiteral("DELETE FROM %1 WHERE TransID = ?").arg(QLatin1String(table)),
                {kTransID});
    db.exec(QStringLiteral("UPDATE Stock_Move_Det SET QtySelected = 0 WHERE OperNo = ?"), {kIssue});
}

// What is left of the sale after a give-back: items still taken, temporary rows, quantities.
qint64 leftOver(Db& db) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Stock_SN WHERE ItemNo > ? AND "
                                    "Status = 'SELECTED'"),
                     {kHistory})
               .toLongLong() +
           db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tmp_Invoice_SN WHERE TransID = ?"),
                     {kTransID})
               .toLongLong() +
           db.scalar(QStringLiteral("SELECT COUNT(*) FROM Tmp_Invoice_Det WHERE TransID = ?"),
                     {kTransID})
               .toLongLong() +
           db.scalar(QStringLiteral("SELECT COALESCE(SUM(QtySelected), 0) FROM Stock_Move_Det"))
               .toLongLong();
}

// The line give-back of the sale screen, without the tax recomputation of the product's other
// lines (it has none here).
bool giveBackLine(AppContext& ctx, int p, int items) {
    Db& db = ctx.db();
    return ctx.guarded(QStringLiteral("bench"), 0, false, [&] {
        return db.transaction([&] {
            bool ok = true;
            StockMovements moves(ctx);
            moves.UpdateStockTransferQty(QString::number(kIssue), product(p),
                                         QStringLiteral("QtySelected"), QStringLiteral("REMOVE"),
                                         items, ok);
            ok = ok && SerialRanges(ctx).DeleteSalesItemsSerie(kTransID, product(p), 10 + p) &&
                 moves.DeleteSalesDetails(kTransID, product(p), 10 + p);
            db.exec(QStringLiteral("DELETE FROM Tmp_OperTax_Det WHERE TransID = ? AND "
                                   "ProductCode = ?"),
                    {kTransID, product(p)});
            if (!ok)
                throw Failure(QStringLiteral("the line was not given back"));
            return true;
        });
    });
}

struct Target {
    std::string name;  // sqlite, postgres
    std::string label; // SQLite, PostgreSQL
    std::unique_ptr<BenchDatabase> database;
    std::unique_ptr<AppContext> ctx;
};

// One benchmark: the sale opened (untimed), then given back (timed); what is left checked.
void registerRelease(Target& t, const std::string& what, int lines, int items,
                     std::function<bool(AppContext&)> giveBack) {
    benchmark::RegisterBenchmark(("Release/" + t.name + "/" + what).c_str(),
                                 [&t, lines, items, giveBack](benchmark::State& state) {
                                     AppContext& ctx = *t.ctx;
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         clear(ctx.db());
                                         const bool opened = openSale(ctx, lines, items);
                                         state.ResumeTiming();
                                         const bool given = opened && giveBack(ctx);
                                         state.PauseTiming();
                                         const qint64 left = leftOver(ctx.db());
                                         state.ResumeTiming();
                                         if (!opened || !given || left != 0) {
                                             state.SkipWithError(
                                                 !opened  ? "the sale could not be opened"
                                                 : !given ? "the sale was not given back"
                                                          : "something of the sale was left");
                                             break;
                                         }
                                     }
                                     state.SetItemsProcessed(state.iterations() * lines * items);
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

std::string run(const std::string& name) {
    return name + kSuffix;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<Target> targets;
    targets.push_back({"sqlite", "SQLite", {}, {}});
    if (BenchDatabase::postgresAvailable())
        targets.push_back({"postgres", "PostgreSQL", {}, {}});

    for (Target& t : targets) {
        const DbKind kind = t.name == "sqlite" ? DbKind::Sqlite : DbKind::Postgres;
        t.database = std::make_unique<BenchDatabase>(kind);
        t.ctx = makeContext(*t.database);
        QElapsedTimer built;
        built.start();
        {
            // A million rows take longer than the bound of an ordinary statement.
            ConnectionSpec spec = t.database->spec();
            spec.statementTimeoutMs = spec.callTimeoutMs = spec.unitTimeoutMs = 600'000;
            Db filler(spec);
            fill(filler);
        }
        std::printf(
            "%s: %lld serial items (%lld sold) written in %.1f s\n", t.label.c_str(),
            t.ctx->db().scalar(QStringLiteral("SELECT COUNT(*) FROM Stock_SN")).toLongLong(),
            kHistory, built.elapsed() / 1000.0);
        std::fflush(stdout);
        const std::string sale =
            "whole-sale/" + std::to_string(kSaleLines) + "x" + std::to_string(kLineItems);
        registerRelease(t, sale, kSaleLines, kLineItems, [](AppContext& ctx) {
            return AbandonedSales(ctx).giveBack(kTransID, QStringLiteral("INV"),
                                                QString::number(kIssue));
        });
        for (int items : {kSaleLines * kLineItems, kLineItems}) {
            registerRelease(t, "one-line/" + std::to_string(items), 1, items,
                            [items](AppContext& ctx) { return giveBackLine(ctx, 0, items); });
        }
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<RatioReporter::Ratio> ratios;
    const std::string sale =
        "whole-sale/" + std::to_string(kSaleLines) + "x" + std::to_string(kLineItems);
    const std::string all = std::to_string(kSaleLines * kLineItems);
    const std::string one = std::to_string(kLineItems);
    for (const Target& t : targets) {
        ratios.push_back({t.label + ", give back: sale of " + std::to_string(kSaleLines) +
                              " lines (" + all + " items) / one line of " + all + " items (time)",
                          run("Release/" + t.name + "/" + sale),
                          run("Release/" + t.name + "/one-line/" + all), false});
        ratios.push_back({t.label + ", give back: sale of " + std::to_string(kSaleLines) +
                              " lines / one of its lines (" + one + " items) (time)",
                          run("Release/" + t.name + "/" + sale),
                          run("Release/" + t.name + "/one-line/" + one), false});
    }
    reporter.printRatios(ratios);
    benchmark::Shutdown();
    return 0;
}
