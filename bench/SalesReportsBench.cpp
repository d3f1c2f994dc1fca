// The sales reports over two years of trade, on SQLite and PostgreSQL: 100,000 invoices of ten
// lines each (1,000,000 invoice lines), 100,000 day cash sales of which 94,737 were billed (and
// so copied to the billed cash sales). For each of the three lists (sales statement, invoice
// list, cash sale list, billed or not yet billed) and its totals, with the criteria people type
// (one month; a month and a contract, a product or a sales agent; an invoice number or a sale
// reference alone), the builder's statement run to its last row against the statement a DBA
// would write by hand for the same answer, on the same connection. Both give the same rows and
// the same totals (checked before anything is timed).
//
// The data follow a shop's shape: invoice numbers and dates grow together, one contract (a large
// corporate account) holds a fifth of the invoices and cash sales, the rest spread over 1,999
// others; 25 sales agents, 200 products, one day cash sale in nineteen left unbilled.
// PostgreSQL is analysed after the load, as its autovacuum would; SQLite is not (the programs
// never run ANALYZE there), so its planner works from the indexes alone.
#include "core/AppContext.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "reports/SalesReportQueries.h"
#include "support/BenchDatabase.h"
#include "support/RatioReporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Statement = SalesReportQueries::Statement;
using Q = SalesReportQueries;

constexpr int kInvoices = 100'000;
constexpr int kLinesPerInvoice = 10;
constexpr int kCashSales = 100'000;
constexpr int kFirstCashSaleRef = 1'000'000;
constexpr int kDays = 730;
constexpr int kContracts = 2'000;
constexpr int kAgents = 25;
constexpr int kProducts = 200;
const QDate kFirstDay(2023, 4, 1);
// The month asked for, near the end of the history.
const QDate kFrom(2025, 2, 1);
const QDate kTo(2025, 2, 28);
const QString kBigContract = QStringLiteral("CT1000");
const QString kAgent = QStringLiteral("AGT17");
const QString kProduct = QStringLiteral("P1042");
constexpr qint64 kInvoiceNo = 94'321;
constexpr qint64 kSaleRef = kFirstCashSaleRef + 94'321;

// Every benchmark runs kRepetitions times in random interleaved order; its figure is the median.
constexpr int kRepetitions = 3;
constexpr double kMinTime = 0.2;
const char* const kSuffix = "/min_time:0.200/real_time";

std::unique_ptr<AppContext> makeContext(const BenchDatabase& db) {
    AppContext::Options o;
    o.prompt = std::make_unique<ScriptedPrompt>();
    o.clock = std::make_unique<FixedClock>(QDateTime(QDate(2025, 3, 31), QTime(18, 0)));
    o.lastOperationFile = QDir(db.folder()).filePath(QStringLiteral("last.ini"));
    auto ctx = std::make_unique<AppContext>(std::move(o));
    ctx->values().WorkingFolder = db.folder();
    ctx->setDb(db.connect());
    return ctx;
}

// The numbers 1..? as the rows of column i of a table named alias (the limit is bound).
QString numbers(DbKind kind, const QString& alias = QStringLiteral("s")) {
    if (kind == DbKind::Postgres)
        return QStringLiteral("generate_series(1, CAST(? AS INTEGER)) AS %1(i)").arg(alias);
    return QStringLiteral(
               "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
               "SELECT i FROM n) AS %1")
        .arg(alias);
}

// The date of kFirstDay plus a number of days, as the date columns hold it (the first day bound).
QString dayAfter(DbKind kind, const QString& days) {
    if (kind == DbKind::Postgres)
        return QStringLiteral("(CAST(? AS DATE) + (%1))").arg(days);
    return QStringLiteral("date(?, '+' || (%1) || ' days')").arg(days);
}

// The contract of the i-th document: the large account for one in five, else one of the others.
const QString kContractOf = QStringLiteral("CASE WHEN i % 5 = 0 THEN ? ELSE 'CT' || "
                                           "(1001 + i * %1 % (? - 1)) END");

void fill(Db& db) {
    const DbKind kind = db.kind();
    const QString day = QStringLiteral("(i - 1) * %1 / %2").arg(kDays);
    db.transaction([&] {
        db.exec(QStringLiteral(
                    "INSERT INTO Invoice_Head (InvoiceNo, SaleRef, AcctType, ContNo, ClientCode, "
                    "ServNumber, InvoiceType, Assign_Lvl, UserLogin, InvoiceDate, InvoiceTime, "
                    "GrossAmount, TaxAmount, DiscAmount, NetAmount, PaidAmount, Reserved, "
                    "Valid_Status, Paymt_Status, DueDate, Note) "
                    "SELECT i, i, 'AR', %1, 'CL' || (i * 7919 % ?), 'S' || (i * 7919 % ?), "
                    "CASE WHEN i % 20 < 12 THEN ? WHEN i % 20 < 16 THEN ? WHEN i % 20 = 16 THEN ? "
                    "WHEN i % 20 = 17 THEN ? WHEN i % 20 = 18 THEN ? ELSE ? END, '1', "
                    "'AGT' || (10 + i * 31 % ?), %2, '10:30:00', 1000 + i % 9000, 0, 0, "
                    "1000 + i % 9000, CASE WHEN i % 3 = 0 THEN 0 ELSE 1000 + i % 9000 END, ?, ?, "
                    "CASE WHEN i % 3 = 0 THEN ? ELSE ? END, %3, NULL FROM %4")
                    .arg(kContractOf.arg(7919), dayAfter(kind, day.arg(kInvoices)),
                         dayAfter(kind, day.arg(kInvoices) + QStringLiteral(" + 30")),
                         numbers(kind)),
                {kBigContract, kContracts, kContracts, kContracts, QString(Code::InvIndirectSale),
                 QString(Code::InvCashSale), QString(Code::InvProforma),
                 QString(Code::InvDebitNote), QString(Code::InvDeposit), QString(Code::InvAdvance),
                 kAgents, kFirstDay, QString(Code::ReservedNo), QString(Code::Closed),
                 QString(Code::Open), QString(Code::Closed), kFirstDay, kInvoices});
        // An invoice's lines are written together, one after the other, as a sale writes them.
        db.exec(
            QStringLiteral(
                "INSERT INTO Invoice_Det (SaleRef, ProductCode, UnitPrice, ProdStatus, "
                "Quantity, GrossAmount, TaxGroup, TaxAmount, DiscAmount, NetAmount, "
                "BillCode) "
                "SELECT H.SaleRef, 'P' || (1000 + (H.InvoiceNo * 13 + L.i * 17) % ?), 100, "
                "'AVAILABLE', 1 + (H.InvoiceNo + L.i) % 5, 100 * (1 + (H.InvoiceNo + L.i) % 5), "
                "'G1', 19.25 * (1 + (H.InvoiceNo + L.i) % 5), 0, "
                "119.25 * (1 + (H.InvoiceNo + L.i) % 5), 'BC1' "
                "FROM Invoice_Head H CROSS JOIN %1 ORDER BY H.SaleRef, L.i")
                .arg(numbers(kind, QStringLiteral("L"))),
            {kProducts, kLinesPerInvoice});
        // Day cash sales: each billed one went into one of the cash sale invoices of its days.
        db.exec(
            QStringLiteral(
                "INSERT INTO DayCshSale_Head (SaleDate, SaleRef, ContNo, ClientCode, UserLogin, "
                "PayModCode, GrossAmount, TaxAmount, DiscAmount, NetAmount, PaidAmount, "
                "Valid_Status, Paid, Delivered, Billed, Note, InvoiceNo) "
                "SELECT %1, ? + i, %2, 'CL' || (i * 7907 % ?), 'AGT' || (10 + i * 31 % ?), "
                "'CH', 500 + i % 500, 0, 0, 500 + i % 500, 500 + i % 500, "
                "CASE WHEN i % 38 = 0 THEN ? ELSE ? END, ?, ?, CASE WHEN i % 19 = 0 THEN ? ELSE "
                "? END, NULL, CASE WHEN i % 19 = 0 THEN NULL ELSE 20 * ((i - 1) / 20) + 12 + "
                "(i - 1) % 4 END FROM %3")
                .arg(dayAfter(kind, day.arg(kCashSales)), kContractOf.arg(7907), numbers(kind)),
            {kFirstDay, kFirstCashSaleRef, kBigContract, kContracts, kContracts, kAgents,
             QString(Code::Pending), QString(Code::Closed), QString(Code::Yes), QString(Code::Yes),
             QString(Code::No), QString(Code::Yes), kCashSales});
        db.exec(QStringLiteral(
                    "INSERT INTO CashSales_Head SELECT SaleRef, InvoiceNo, ContNo, ClientCode, "
                    "UserLogin, PayModCode, SaleDate, GrossAmount, TaxAmount, DiscAmount, "
                    "NetAmount, PaidAmount, Valid_Status, Paid, Delivered, Billed, Note FROM "
                    "DayCshSale_Head WHERE Billed = ?"),
                {QString(Code::Yes)});
    });
    if (kind == DbKind::Postgres)
        db.exec(QStringLiteral(
            "VACUUM ANALYZE Invoice_Head, Invoice_Det, DayCshSale_Head, CashSales_Head"));
}

// A list run to its last row: how many rows, each row's first value read.
qint64 readAll(QSqlQuery& q) {
    qint64 rows = 0;
    while (q.next()) {
        benchmark::DoNotOptimize(q.value(0));
        ++rows;
    }
    return rows;
}

struct Answer {
    qint64 rows = -1;
    Q::Totals totals{0, 0, 0};
};

// One report asked one way: its list and its totals, each run on its own.
struct Way {
    std::function<qint64()> list;
    std::function<Q::Totals()> totals;
};

// One question: the builder's way and the hand-written one.
struct Case {
    std::string name; // statement/month, invoices/number, ...
    Way builder;
    Way dba;
};

struct Target {
    std::string name;  // sqlite, postgres
    std::string label; // SQLite, PostgreSQL
    std::unique_ptr<BenchDatabase> database;
    std::unique_ptr<AppContext> ctx;
    std::vector<Case> cases;
};

// The builder's statements, as the reports window runs them: built, the list opened and read
// to its end, the totals run.
Way builderWay(AppContext& ctx, std::function<void(Q&, Statement&, Statement&)> build) {
    const QString location = QStringLiteral("TFSalesReports.BtnQueryClick");
    return {[&ctx, build, location] {
                Q q(ctx);
                Statement list, totals;
                build(q, list, totals);
                auto open = q.openList(list, location);
                return open ? readAll(*open) : qint64(-1);
            },
            [&ctx, build, location] {
                Q q(ctx);
                Statement list, totals;
                build(q, list, totals);
                return q.runTotals(totals, location).value_or(Q::Totals{-1, -1, -1});
            }};
}

// A hand-written list and totals over the same rows: one WHERE clause and its values. They reach
// the database as the builder's do (the list prepared for its run, the totals kept prepared), so
// that the two differ by their text alone.
Way dbaWay(Db& db, const QString& listHead, const QString& totalsHead, const QString& where,
           const QString& orderBy, const QVariantList& binds) {
    const QString list = listHead + QStringLiteral(" WHERE ") + where + orderBy;
    const QString totals = totalsHead + QStringLiteral(" WHERE ") + where;
    return {[&db, list, binds] {
                QSqlQuery q = db.query(list, binds);
                return readAll(q);
            },
            [&db, totals, binds] {
                const QVariantList row = db.row(totals, binds);
                Q::Totals sums{0, 0, 0};
                for (int i = 0; i < 3 && i < row.size(); ++i)
                    sums[i] = row.at(i).toDouble();
                return sums;
            }};
}

void addCases(Target& t) {
    AppContext& ctx = *t.ctx;
    Db& db = ctx.db();
    const QString none;

    // Sales statement, all sales (indirect and cash): one row per invoice line.
    const QString lines = QStringLiteral(
        "SELECT H.InvoiceNo, H.ContNo, D.ProductCode, H.UserLogin, H.InvoiceDate, D.Quantity, "
        "D.GrossAmount, D.TaxAmount, D.DiscAmount, D.NetAmount FROM Invoice_Det D JOIN "
        "Invoice_Head H ON H.SaleRef = D.SaleRef");
    const QString lineSums = QStringLiteral(
        "SELECT SUM(D.Quantity), SUM(D.GrossAmount), SUM(D.NetAmount) FROM Invoice_Det D JOIN "
        "Invoice_Head H ON H.SaleRef = D.SaleRef");
    const QString sold = QStringLiteral("H.InvoiceType IN (?, ?) AND H.InvoiceDate >= ? AND "
                                        "H.InvoiceDate <= ?");
    const QVariantList soldBinds{QString(Code::InvIndirectSale), QString(Code::InvCashSale), kFrom,
                                 kTo};
    const QString byInvoice = QStringLiteral(" ORDER BY H.InvoiceNo DESC");
    const struct {
        const char* name;
        int mask;
        QString contract, product, agent;
        QString where;
        QVariant value;
    } statements[] = {
        {"month", 0, none, none, none, {}, {}},
        {"month+contract", Q::kStatContract, kBigContract, none, none,
         QStringLiteral(" AND H.ContNo = ?"), kBigContract},
        {"month+product", Q::kStatProduct, none, kProduct, none,
         QStringLiteral(" AND D.ProductCode = ?"), kProduct},
        {"month+agent", Q::kStatSalesAgent, none, none, kAgent,
         QStringLiteral(" AND H.UserLogin = ?"), kAgent},
    };
    for (const auto& s : statements) {
        QVariantList binds = soldBinds;
        if (s.value.isValid())
            binds << s.value;
        t.cases.push_back({std::string("statement/") + s.name,
                           builderWay(ctx,
                                      [s](Q& q, Statement& list, Statement& totals) {
                                          q.GetSaleQueryText(QString(Code::AllUpper), s.mask, list,
                                                             totals, false, kTo, kFrom, s.agent, {},
                                                             s.product, {}, s.contract);
                                      }),
                           dbaWay(db, lines, lineSums, sold + s.where, byInvoice, binds)});
    }

    // Invoice list: invoice heads of every type.
    const QString heads = QStringLiteral("SELECT * FROM Invoice_Head");
    const QString headSums =
        QStringLiteral("SELECT SUM(GrossAmount), SUM(NetAmount), SUM(PaidAmount) FROM ");
    const QString newestInvoice = QStringLiteral(" ORDER BY InvoiceNo DESC");
    const QString invoicePeriod = QStringLiteral("InvoiceDate >= ? AND InvoiceDate <= ?");
    t.cases.push_back({"invoices/month",
                       builderWay(ctx,
                                  [](Q& q, Statement& l, Statement& s) {
                                      q.getInvoicesQueryText(0, -1, l, s, kTo, kFrom, {}, {}, {},
                                                             {});
                                  }),
                       dbaWay(db, heads, headSums + QStringLiteral("Invoice_Head"), invoicePeriod,
                              newestInvoice, {kFrom, kTo})});
    t.cases.push_back({"invoices/month+contract",
                       builderWay(ctx,
                                  [](Q& q, Statement& l, Statement& s) {
                                      q.getInvoicesQueryText(Q::kInvContract, -1, l, s, kTo, kFrom,
                                                             {}, {}, {}, kBigContract);
                                  }),
                       dbaWay(db, heads, headSums + QStringLiteral("Invoice_Head"),
                              QStringLiteral("ContNo = ? AND ") + invoicePeriod, newestInvoice,
                              {kBigContract, kFrom, kTo})});
    t.cases.push_back({"invoices/number",
                       builderWay(ctx,
                                  [](Q& q, Statement& l, Statement& s) {
                                      // The contract and the period are ignored.
                                      q.getInvoicesQueryText(Q::kInvNumber, kInvoiceNo, l, s, kTo,
                                                             kFrom, {}, {}, {}, kBigContract);
                                  }),
                       dbaWay(db, heads, headSums + QStringLiteral("Invoice_Head"),
                              QStringLiteral("InvoiceNo = ?"), newestInvoice, {kInvoiceNo})});

    // Cash sale lists: billed, and day cash sales not billed yet.
    const QString newestSale = QStringLiteral(" ORDER BY SaleRef DESC");
    const QString salePeriod = QStringLiteral("SaleDate >= ? AND SaleDate <= ?");
    for (const QString& view : {Q::kBilledView, Q::kUnbilledView}) {
        const bool billed = view == Q::kBilledView;
        const QString table =
            billed ? QStringLiteral("CashSales_Head") : QStringLiteral("DayCshSale_Head");
        const QString all = QStringLiteral("SELECT * FROM ") + table;
        const QString sums = headSums + table;
        const QString unbilled = billed ? QString() : QStringLiteral("Billed = ? AND ");
        const QVariantList unbilledBinds =
            billed ? QVariantList{} : QVariantList{QString(Code::No)};
        const std::string prefix = billed ? "billed/" : "unbilled/";
        t.cases.push_back({prefix + "month",
                           builderWay(ctx,
                                      [view](Q& q, Statement& l, Statement& s) {
                                          q.getCashSaleQueryText(view, 0, l, s, {}, kTo, kFrom, {},
                                                                 {}, -1);
                                      }),
                           dbaWay(db, all, sums, unbilled + salePeriod, newestSale,
                                  unbilledBinds + QVariantList{kFrom, kTo})});
        t.cases.push_back(
            {prefix + "month+contract",
             builderWay(ctx,
                        [view](Q& q, Statement& l, Statement& s) {
                            q.getCashSaleQueryText(view, Q::kCshContract, l, s, {}, kTo, kFrom, {},
                                                   kBigContract, -1);
                        }),
             dbaWay(db, all, sums, unbilled + QStringLiteral("ContNo = ? AND ") + salePeriod,
                    newestSale, unbilledBinds + QVariantList{kBigContract, kFrom, kTo})});
        if (billed)
            t.cases.push_back(
                {prefix + "sale-ref",
                 builderWay(ctx,
                            [view](Q& q, Statement& l, Statement& s) {
                                q.getCashSaleQueryText(view, Q::kCshSaleRef, l, s, {}, kTo, kFrom,
                                                       {}, {}, kSaleRef);
                            }),
                 dbaWay(db, all, sums, QStringLiteral("SaleRef = ? AND ") + salePeriod, newestSale,
                        {kSaleRef, kFrom, kTo})});
    }
}

Answer answerOf(const Way& way) {
    return {way.list(), way.totals()};
}

bool same(const Answer& a, const Answer& b) {
    if (a.rows != b.rows || a.rows < 0)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(a.totals[i] - b.totals[i]) > 1e-6 * (1 + std::abs(b.totals[i])))
            return false;
    return true;
}

std::string benchName(const Target& t, const Case& c, const char* way, const char* part) {
    return std::string(way) + "/" + t.name + "/" + c.name + "/" + part;
}

void registerCases(Target& t) {
    for (const Case& c : t.cases) {
        for (const char* part : {"list", "totals"}) {
            const bool list = part[0] == 'l';
            const std::pair<const char*, const Way*> ways[] = {{"builder", &c.builder},
                                                               {"dba", &c.dba}};
            for (const auto& [way, w] : ways) {
                const std::function<void()> run =
                    list ? std::function<void()>([w] { benchmark::DoNotOptimize(w->list()); })
                         : std::function<void()>([w] { benchmark::DoNotOptimize(w->totals()); });
                benchmark::RegisterBenchmark(benchName(t, c, way, part).c_str(),
                                             [run](benchmark::State& state) {
                                                 for (auto _ : state)
                                                     run();
                                             })
                    ->MinTime(kMinTime)
                    ->UseRealTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<Target> targets;
    targets.push_back({"sqlite", "SQLite", {}, {}, {}});
    if (BenchDatabase::postgresAvailable())
        targets.push_back({"postgres", "PostgreSQL", {}, {}, {}});

    for (Target& t : targets) {
        const DbKind kind = t.name == "sqlite" ? DbKind::Sqlite : DbKind::Postgres;
        t.database = std::make_unique<BenchDatabase>(kind);
        QElapsedTimer built;
        built.start();
        {
            // A million rows take longer than the bound of an ordinary statement.
            ConnectionSpec spec = t.database->spec();
            spec.statementTimeoutMs = spec.callTimeoutMs = spec.unitTimeoutMs = 600'000;
            Db filler(spec);
            fill(filler);
        }
        t.ctx = makeContext(*t.database);
        Db& db = t.ctx->db();
        std::printf("%s: %lld invoices, %lld invoice lines, %lld day cash sales (%lld billed) "
                    "written in %.1f s\n",
                    t.label.c_str(),
                    db.scalar(QStringLiteral("SELECT COUNT(*) FROM Invoice_Head")).toLongLong(),
                    db.scalar(QStringLiteral("SELECT COUNT(*) FROM Invoice_Det")).toLongLong(),
                    db.scalar(QStringLiteral("SELECT COUNT(*) FROM DayCshSale_Head")).toLongLong(),
                    db.scalar(QStringLiteral("SELECT COUNT(*) FROM CashSales_Head")).toLongLong(),
                    built.elapsed() / 1000.0);
        addCases(t);
        // Both ways give the same answer; the figures say how large each answer is.
        for (const Case& c : t.cases) {
            const Answer b = answerOf(c.builder);
            const Answer d = answerOf(c.dba);
            std::printf("%s, %-26s %6lld rows, totals %.2f / %.2f / %.2f\n", t.label.c_str(),
                        (c.name + ":").c_str(), b.rows, b.totals[0], b.totals[1], b.totals[2]);
            if (!same(b, d)) {
                std::fprintf(stderr,
                             "%s, %s: the builder gives %lld rows (%.2f / %.2f / %.2f), the "
                             "hand-written statement %lld rows (%.2f / %.2f / %.2f)\n",
                             t.label.c_str(), c.name.c_str(), b.rows, b.totals[0], b.totals[1],
                             b.totals[2], d.rows, d.totals[0], d.totals[1], d.totals[2]);
                return 1;
            }
        }
        std::fflush(stdout);
        registerCases(t);
    }

    RatioReporter::Arguments arguments(argc, argv, kRepetitions);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<RatioReporter::Ratio> ratios;
    for (const Target& t : targets) {
        for (const Case& c : t.cases) {
            for (const char* part : {"list", "totals"}) {
                ratios.push_back(
                    {t.label + ", " + c.name + " " + part + ": builder / hand-written (time)",
                     benchName(t, c, "builder", part) + kSuffix,
                     benchName(t, c, "dba", part) + kSuffix, false});
            }
        }
    }
    reporter.printRatios(ratios);
    benchmark::Shutdown();
    return 0;
}
