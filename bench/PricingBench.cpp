// The cost of pricing and valuing one sale line (GetUnitPrice, then ValoriseStockIssueLine) in
// the full build, whose lookups are SQL statements, against the till build, whose lookups read
// the reference-data cache; on SQLite and PostgreSQL, filled with the demo data. The till's
// valuation still writes its tax detail rows, the one statement left in its path: it is also
// measured without them, and the rows alone.
#include "core/AppContext.h"
#include "pricing/Discounts.h"
#include "pricing/Pricing.h"
#include "pricing/Taxes.h"
#include "refdata/RefDataCache.h"
#include "support/BenchDatabase.h"
#include "support/RatioReporter.h"
#include "tools/DemoData.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kQuantity = 3;
constexpr int kTransID = 4242;
const char* const kSuffix = "/min_time:1.000/real_time";

// One sale line: a handset whose tax group applies a local tax, then VAT on the taxed amount;
// its contract has an exception price or not.
struct Line {
    const char* name;
    QString product;
    QString contract;
    QString client; // the contract's default client, as the sale screen passes it
    QString tariff;
    QString taxGroup;
};

std::unique_ptr<AppContext> makeContext(Edition edition, const BenchDatabase& db,
                                        const QString& folder) {
    AppContext::Options o;
    o.edition = edition;
    o.prompt = std::make_unique<ScriptedPrompt>();
    // A Wednesday morning: pick hours, no holiday.
    o.clock = std::make_unique<FixedClock>(QDateTime(QDate(2025, 6, 11), QTime(10, 30)));
    o.lastOperationFile = QDir(folder).filePath(QStringLiteral("last.ini"));
    auto ctx = std::make_unique<AppContext>(std::move(o));
    ctx->values().WorkingFolder = folder;
    ctx->values().LocalDataFolder = QDir(folder).filePath(QStringLiteral("Data"));
    ctx->values().DecimalDigits = 2;
    ctx->setDb(db.connect());
    if (edition == Edition::Tillane) {
        ctx->setPosCache(std::make_shared<RefDataCache>(*ctx));
        if (!ctx->posCache()->GetSetupData())
            return nullptr;
    }
    return ctx;
}

// The till's valuation without its tax detail rows: the unit price, the discount and the taxes
// of the group from the cache, rounded as ValoriseStockIssueLine rounds them. The net amount.
double valueWithoutTaxRows(AppContext& ctx, const Line& line) {
    Pricing pricing(ctx);
    Discounts discounts(ctx);
    Taxes taxes(ctx);
    const double price = pricing.GetUnitPrice(line.product, line.tariff, line.contract, kQuantity);
    const double gross = kQuantity * price;
    QString mode;
    double value = 0;
    discounts.GetDiscountInfos(QString(), mode, value);
    const double afterDiscount = gross - discounts.CalculateDiscount(mode, gross, value);
    const CachedTable& det = ctx.posCache()->table(QStringLiteral("TaxGroupDetCDS"));
    const int base = det.column(QStringLiteral("Base"));
    const int rate = det.column(QStringLiteral("RateValue"));
    double soFar = 0;
    for (int r : det.rowsWhere({QStringLiteral("TaxGroup")}, {line.taxGroup}))
        soFar += taxes.rounded(taxes.CalculateTax(det.value(r, base).toString(), afterDiscount,
                                                  soFar, det.value(r, rate).toDouble()));
    return taxes.rounded(afterDiscount + soFar);
}

double valueLine(AppContext& ctx, const Line& line, bool& ok) {
    Pricing pricing(ctx);
    Taxes taxes(ctx);
    const double price = pricing.GetUnitPrice(line.product, line.tariff, line.contract, kQuantity);
    Taxes::LineValue out;
    ok = price > 0 &&
         taxes.ValoriseStockIssueLine(kTransID, kQuantity, line.product, price, line.contract,
                                      line.client, line.taxGroup, QString(), out);
    return out.NetAmount;
}

struct Target {
    std::string name; // sqlite, postgres
    std::unique_ptr<BenchDatabase> db;
    std::unique_ptr<AppContext> full;
    std::unique_ptr<AppContext> till;
};

void registerFor(Target& t, const Line& line) {
    const std::string prefix = "LineValuation/" + t.name + "/";
    const auto valuation = [&t, &line](AppContext* ctx) {
        return [ctx, &t, &line](benchmark::State& state) {
            bool ok = true;
            for (auto _ : state) {
                benchmark::DoNotOptimize(valueLine(*ctx, line, ok));
                if (!ok) {
                    state.SkipWithError("the line could not be valued");
                    break;
                }
            }
            t.db->connect()->exec(QStringLiteral("DELETE FROM Tmp_OperTax_Det"));
        };
    };
    benchmark::RegisterBenchmark((prefix + "full/" + line.name).c_str(), valuation(t.full.get()))
        ->MinTime(1)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((prefix + "till/" + line.name).c_str(), valuation(t.till.get()))
        ->MinTime(1)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((prefix + "till-no-tax-rows/" + line.name).c_str(),
                                 [&t, &line](benchmark::State& state) {
                                     for (auto _ : state)
                                         benchmark::DoNotOptimize(
                                             valueWithoutTaxRows(*t.till, line));
                                 })
        ->MinTime(1)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

// The tax detail rows of one line alone: two inserts, as the till writes them.
void registerTaxRows(Target& t) {
    benchmark::RegisterBenchmark(
        ("TaxDetailRows/" + t.name).c_str(),
        [&t](benchmark::State& state) {
            Taxes taxes(*t.till);
            for (auto _ : state) {
                taxes.SaveOperTaxDetail(kTransID, QStringLiteral("HS-TEC-T301"),
                                        QStringLiteral("TVA-TL"), QStringLiteral("LTX"),
                                        QStringLiteral("ORIGIN"), 10, 2970);
                taxes.SaveOperTaxDetail(kTransID, QStringLiteral("HS-TEC-T301"),
                                        QStringLiteral("TVA-TL"), QStringLiteral("VAT"),
                                        QStringLiteral("TAXED"), 19.25, 6289);
            }
            t.db->connect()->exec(QStringLiteral("DELETE FROM Tmp_OperTax_Det"));
        })
        ->MinTime(1)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

std::string run(const std::string& name) {
    return name + kSuffix;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DemoData::Options demo;
    demo.items = 200;
    demo.today = QDate(2025, 6, 11);

    std::vector<Target> targets;
    targets.push_back({"sqlite", std::make_unique<BenchDatabase>(DbKind::Sqlite), {}, {}});
    if (BenchDatabase::postgresAvailable())
        targets.push_back({"postgres", std::make_unique<BenchDatabase>(DbKind::Postgres), {}, {}});
    std::vector<Line> lines = {
        {"exception-price", "HS-TEC-T301", "CRP001", {}, {}, {}},
        {"tariff-price", "HS-TEC-T301", "C100001", {}, {}, {}},
    };
    for (Target& t : targets) {
        DemoData::generate(*t.db->connect(), demo);
        const QString folder = t.db->folder();
        t.full = makeContext(Edition::Mercanto, *t.db, folder);
        t.till = makeContext(Edition::Tillane, *t.db, folder);
        if (!t.till) {
            std::fprintf(stderr, "%s: the reference data could not be downloaded\n",
                         t.name.c_str());
            return 1;
        }
    }
    // The line's codes as the sale screen has them when the quantity is left.
    Db& first = targets.front().full->db();
    for (Line& line : lines) {
        Pricing pricing(*targets.front().full);
        line.tariff = pricing.GetProductTariff(line.product);
        line.taxGroup = pricing.GetProductTaxGroup(line.product);
        line.client =
            first
                .scalar(QStringLiteral("SELECT DefCltCode FROM Contract WHERE ContNo = ?"),
                        {line.contract})
                .toString();
    }
    // Both ways of valuing in the till give the same amounts. The full build may differ: it
    // applies the tax exceptions (a corporate contract's local tax), which the till has not.
    for (Target& t : targets) {
        for (const Line& line : lines) {
            bool fullOk = false;
            bool tillOk = false;
            const double full = valueLine(*t.full, line, fullOk);
            const double till = valueLine(*t.till, line, tillOk);
            const double bare = valueWithoutTaxRows(*t.till, line);
            std::printf("%s %s: net amount %.2f (full build), %.2f (till), %.2f (till, no rows)\n",
                        t.name.c_str(), line.name, full, till, bare);
            if (!fullOk || !tillOk || till != bare) {
                std::fprintf(stderr, "the line could not be valued, or not the same way\n");
                return 1;
            }
        }
        t.db->connect()->exec(QStringLiteral("DELETE FROM Tmp_OperTax_Det"));
        for (const Line& line : lines)
            registerFor(t, line);
        registerTaxRows(t);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<RatioReporter::Ratio> ratios;
    for (const Target& t : targets) {
        const std::string db = t.name == "sqlite" ? "SQLite" : "PostgreSQL";
        const std::string base = "LineValuation/" + t.name + "/";
        for (const Line& line : lines) {
            const std::string l = line.name;
            ratios.push_back({db + ", " + l + ": full build / till build (time per line)",
                              run(base + "full/" + l), run(base + "till/" + l), false});
            ratios.push_back({db + ", " + l + ": full build / till without tax rows (time)",
                              run(base + "full/" + l), run(base + "till-no-tax-rows/" + l), false});
            ratios.push_back({db + ", " + l + ": till / till without tax rows (time)",
                              run(base + "till/" + l), run(base + "till-no-tax-rows/" + l), false});
        }
        ratios.push_back({db + ": tax detail rows alone / till valuation (time)",
                          run("TaxDetailRows/" + t.name), run(base + "till/tariff-price"), false});
    }
    reporter.printRatios(ratios);
    benchmark::Shutdown();
    return 0;
}
