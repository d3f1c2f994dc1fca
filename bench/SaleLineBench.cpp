// The latency of one sale line on the main window's sale tab: from leaving the quantity field
// (pricing, valuation and tax rows, the line stored, its serial items reserved, the cash-sale
// count against the stock issue) through to the refreshed line grid and totals. Lines of 1, 100
// and 10,000 serial items, on SQLite and PostgreSQL, in the full build and in the till build
// (which prices from its in-memory reference data). The reservation alone is measured beside it
// to show where the time of a long line goes. Between iterations the line is given back.
#include "app/MainForm.h"
#include "core/AppContext.h"
#include "data/Db.h"
#include "refdata/RefDataCache.h"
#include "sale/SaleScreen.h"
#include "stock/SerialRanges.h"
#include "support/BenchDatabase.h"
#include "support/BenchShop.h"
#include "support/RatioReporter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Every benchmark runs kRepetitions times in random interleaved order, kMinTime seconds each; its
// figure is the median.
constexpr int kRepetitions = 5;
constexpr double kMinTime = 0.4;
const char* const kSuffix = "/min_time:0.400/real_time";
const QString kProduct = QStringLiteral("SIM");
constexpr qint64 kItems = 12'000;       // the product's items at the counter
constexpr qint64 kOtherItems = 100'000; // other products' items elsewhere
const std::vector<int> kQuantities = {1, 100, 10'000};

QString serialOf(qint64 itemNo) {
    return QString::number(8923701000000000000LL + itemNo);
}

void fillShop(Db& db) {
    addCounterShop(db);
    const char* rows[] = {
        "INSERT INTO Products (ProdCode, TariffCode, TaxGroup, DayCateg, Serialized) VALUES "
        "('SIM', 'T1', 'G1', 'DC1', 'Y')",
        "INSERT INTO Stock VALUES ('SIM', 'W1', 'B1', 'AVAILABLE', 12000)",
        "INSERT INTO Stock_Move_Head (OperNo, MoveType, ContNo, To_WH, To_Bin) VALUES "
        "(500, 'WHS', 'SLR001', 'W1', 'B1'), (501, 'WHS', 'SLR001', 'W1', 'B1')",
        "INSERT INTO Stock_Move_Det (OperNo, ProductCode, Quantity, QtySelected) VALUES "
        "(500, 'SIM', 6000, 0), (501, 'SIM', 6000, 0)",
    };
    for (const char* sql : rows)
        db.exec(QString::fromLatin1(sql));
    // Items: other products first, then the counter's run of SIM cards, delivered in two issues.
    db.transaction([&] {
        QVariantList binds;
        int rows = 0;
        const auto flush = [&] {
            if (rows == 0)
                return;
            QStringList marks;
            for (int i = 0; i < rows; ++i)
                marks << QStringLiteral("(?, ?, ?, ?, ?, ?)");
            db.exec(QStringLiteral("INSERT INTO Stock_SN (ItemNo, ProdCode, WH_Code, Bin_Code, "
                                   "Status, SerialNo) VALUES %1")
                        .arg(marks.join(QLatin1Char(','))),
                    binds);
            binds.clear();
            rows = 0;
        };
        qint64 itemNo = 1;
        const QString others[] = {QStringLiteral("SIM-A"), QStringLiteral("HS-X"),
                                  QStringLiteral("RC-1000")};
        for (qint64 i = 0; i < kOtherItems; ++i, ++itemNo) {
            binds << itemNo << others[i % 3] << QStringLiteral("W9") << QStringLiteral("B9")
                  << QStringLiteral("AVAILABLE") << serialOf(itemNo);
            if (++rows == 500)
                flush();
        }
        for (qint64 i = 0; i < kItems; ++i, ++itemNo) {
            binds << itemNo << kProduct << QStringLiteral("W1") << QStringLiteral("B1")
                  << QStringLiteral("AVAILABLE") << serialOf(itemNo);
            if (++rows == 500)
                flush();
        }
        flush();
    });
    const qint64 first = kOtherItems + 1;
    db.exec(QStringLiteral("INSERT INTO Stock_Move_SN (OperNo, ProductCode, FstSerialNo, "
                           "LastSerialNo, FstItemNo, LastItemNo) VALUES (500, 'SIM', ?, ?, ?, ?), "
                           "(501, 'SIM', ?, ?, ?, ?)"),
            {serialOf(first), serialOf(first + 5999), first, first + 5999, serialOf(first + 6000),
             serialOf(first + 11'999), first + 6000, first + 11'999});
    // A server analyses freshly loaded tables on its own a little later: done now, that work
    // does not fall in the middle of the measurements.
    if (db.kind() == DbKind::Postgres)
        db.exec(QStringLiteral("VACUUM ANALYZE Stock_SN, Stock, Stock_Move_SN, Stock_Move_Det, "
                               "Stock_Move_Head, Products"));
}

// A program's context on the database: the edition, a scripted cashier, a fixed clock.
std::unique_ptr<AppContext> makeContext(const BenchDatabase& db, Edition edition,
                                        ScriptedPrompt*& prompt) {
    AppContext::Options o;
    o.edition = edition;
    auto scripted = std::make_unique<ScriptedPrompt>();
    prompt = scripted.get();
    o.prompt = std::move(scripted);
    o.clock = std::make_unique<FixedClock>(QDateTime(QDate(2025, 6, 11), QTime(10, 30)));
    o.lastOperationFile = QDir(db.folder()).filePath(QStringLiteral("last.ini"));
    auto ctx = std::make_unique<AppContext>(std::move(o));
    ctx->values().WorkingFolder = db.folder();
    ctx->values().LocalDataFolder = QDir(db.folder()).filePath(QStringLiteral("Data"));
    ctx->values().CurrentUserLogin = QStringLiteral("QZK");
    ctx->values().DecimalDigits = 2;
    ctx->values().BaseCurr = QStringLiteral("XAF");
    ctx->setDb(db.connect());
    return ctx;
}

// Gives the sale's lines back as cancelling would: the items of its ranges, its rows and its
// counts against the stock issues.
void giveBackLines(Db& db, int transId) {
    db.transaction([&] {
        QSqlQuery q = db.query(
            QStringLiteral("SELECT FstItemNo, LastItemNo FROM Tmp_Invoice_SN WHERE TransID = ?"),
            {transId});
        QVector<QPair<qint64, qint64>> ranges;
        while (q.next())
            ranges.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
        q.finish();
        for (const auto& [first, last] : ranges)
            db.exec(QStringLiteral("UPDATE Stock_SN SET Status = ? WHERE ItemNo BETWEEN ? AND ? "
                                   "AND Status = ?"),
                    {QStringLiteral("AVAILABLE"), first, last, QStringLiteral("SELECTED")});
        for (const char* table : {"Tmp_Invoice_Det", "Tmp_Invoice_SN", "Tmp_OperTax_Det"})
            db.exec(QStringLiteral("DELETE FROM %1 WHERE TransID = ?").arg(QLatin1String(table)),
                    {transId});
        db.exec(QStringLiteral("DELETE FROM Tmp_CashSales_Transfer WHERE SaleRef = ?"), {transId});
        db.exec(QStringLiteral("UPDATE Stock_Move_Det SET QtySelected = 0"));
    });
}

// What a refused line told the cashier and wrote to the error log.
void tellWhy(const ScriptedPrompt& prompt, const BenchDatabase& db) {
    for (const QString& m : prompt.shown())
        std::fprintf(stderr, "told: %s\n", qPrintable(m));
    QFile log(QDir(db.folder()).filePath(QStringLiteral("MsgLog.txt")));
    if (log.open(QIODevice::ReadOnly))
        std::fprintf(stderr, "%s\n", log.readAll().constData());
}

// One program on the database: its context, its main window and the sale tab's screen.
struct Till {
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TMainForm> form;
    SaleScreen* screen = nullptr;
    ScriptedPrompt* prompt = nullptr;

    Till(const BenchDatabase& db, Edition edition) {
        ctx = makeContext(db, edition, prompt);
        form = std::make_unique<TMainForm>(*ctx);
        if (edition == Edition::Tillane && !ctx->posCache()->GetSetupData())
            std::fprintf(stderr, "the till's reference data could not be downloaded\n");
        screen = form->saleScreen();
        form->DoToolButtonClick(0);
        auto* trans = form->saleTab()->findChild<QComboBox*>(QStringLiteral("CbSaleTrans"));
        trans->setCurrentIndex(trans->findText(QStringLiteral("Cash Sale")));
        screen->CbSaleTransChange();
        screen->sellerField()->setText(QStringLiteral("SLR001"));
        screen->EdSalerContractExit(screen->sellerField());
        form->saleTab()
            ->findChild<QLineEdit*>(QStringLiteral("edSalerWH"))
            ->setText(QStringLiteral("W1"));
        screen->edSalerWHExit();
        // The cashier picks the bin the items are in.
        auto* bin = form->saleTab()->findChild<QComboBox*>(QStringLiteral("CbSalerBin"));
        bin->setCurrentIndex(-1);
        bin->setCurrentIndex(bin->findText(QStringLiteral("B1")));
        auto* contract = form->saleTab()->findChild<QLineEdit*>(QStringLiteral("EdContractNo"));
        contract->setText(QStringLiteral("WALKIN"));
        screen->EdSalerContractExit(contract);
    }

    // The cashier picks the product and types the quantity (not timed).
    void prepare(int quantity) {
        auto* product = form->saleTab()->findChild<QComboBox*>(QStringLiteral("CbProduct"));
        product->setCurrentIndex(product->findText(kProduct));
        screen->CbProductExit();
        form->saleTab()
            ->findChild<QLineEdit*>(QStringLiteral("EdSaleQty"))
            ->setText(QString::number(quantity));
    }
    // Leaving the quantity field (timed).
    void addLine(int) { screen->EdSaleQtyExit(); }
    bool lineShown() const { return screen->lines()->rowCount() == 1; }
    int transId() const { return screen->sale().TransID(); }

    // Gives the line back as cancelling would, and shows the empty sale.
    void giveBack() {
        giveBackLines(ctx->db(), transId());
        screen->DisplaySaleDetail();
        screen->UpdateSaleCumul();
    }
};

// The same sale without any window: the sale core the tab binds its fields to.
struct CoreTill {
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<SaleCore> sale;
    ScriptedPrompt* prompt = nullptr;
    QString firstSerial;

    CoreTill(const BenchDatabase& db, Edition edition) {
        ctx = makeContext(db, edition, prompt);
        if (edition == Edition::Tillane) {
            ctx->setPosCache(std::make_shared<RefDataCache>(*ctx));
            if (!ctx->posCache()->GetSetupData())
                std::fprintf(stderr, "the till's reference data could not be downloaded\n");
        }
        sale = std::make_unique<SaleCore>(*ctx, QStringLiteral("TMainForm"));
        if (!sale->start())
            std::fprintf(stderr, "no sale could be started\n");
        sale->setTransaction(QStringLiteral("Cash Sale"));
        sale->setSeller(QStringLiteral("SLR001"));
        sale->setWarehouse(QStringLiteral("W1"));
        sale->setBin(QStringLiteral("B1"));
        sale->setCustomer(QStringLiteral("WALKIN"));
    }

    // The product scanned; its first serial number is the one the screen would show (not
    // timed).
    void prepare(int) { firstSerial = sale->showProduct(kProduct).firstSerial; }
    void addLine(int quantity) { sale->addLine(QString::number(quantity), firstSerial); }
    bool lineShown() const { return sale->lines().size() == 1; }
    int transId() const { return sale->TransID(); }
    void giveBack() {
        giveBackLines(ctx->db(), transId());
        sale->reload();
    }
};

struct Target {
    std::string name;
    std::string label;
    std::unique_ptr<BenchDatabase> db;
    std::unique_ptr<Till> full;
    std::unique_ptr<Till> till;
    std::unique_ptr<CoreTill> coreFull;
    std::unique_ptr<CoreTill> coreTill;
};

template <class T> void registerLine(const std::string& name, T& till, int quantity) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [&till, quantity](benchmark::State& state) {
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         till.prepare(quantity);
                                         state.ResumeTiming();
                                         till.addLine(quantity);
                                         state.PauseTiming();
                                         const bool ok = till.lineShown();
                                         till.giveBack();
                                         state.ResumeTiming();
                                         if (!ok) {
                                             state.SkipWithError("the line was not recorded");
                                             break;
                                         }
                                     }
                                 })
        ->MinTime(kMinTime)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

void registerReservation(const std::string& name, Till& till, int quantity) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [&till, quantity](benchmark::State& state) {
                                     SerialRanges ranges(*till.ctx);
                                     const QString first = serialOf(kOtherItems + 1);
                                     for (auto _ : state) {
                                         bool ok = true;
                                         ranges.SaveSaleSerialNo(
                                             till.transId(), QStringLiteral("CSH"), kProduct, first,
                                             QStringLiteral("AVAILABLE"), QStringLiteral("W1"),
                                             QStringLiteral("B1"), quantity, 100.0, ok);
                                         state.PauseTiming();
                                         till.giveBack();
                                         state.ResumeTiming();
                                         if (!ok) {
                                             state.SkipWithError("not reserved");
                                             break;
                                         }
                                     }
                                 })
        ->MinTime(kMinTime)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

// Both builds record the same line, through the tab and through the core alone: the net to pay
// of a line of 100 items is printed for each.
template <class T, class NetToPay>
bool checkLine(const Target& t, T& till, const char* through, NetToPay netToPay) {
    till.prepare(100);
    till.addLine(100);
    std::printf("%s, %s, %s: a line of 100 items: %d line(s), net to pay %s\n", t.label.c_str(),
                till.ctx->isTillane() ? "Tillane" : "Mercanto", through, till.lineShown() ? 1 : 0,
                qPrintable(netToPay()));
    if (!till.lineShown()) {
        tellWhy(*till.prompt, *t.db);
        return false;
    }
    till.giveBack();
    return true;
}

std::string run(const std::string& name) {
    return name + kSuffix;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<Target> targets;
    targets.push_back({"sqlite", "SQLite", {}, {}, {}, {}, {}});
    if (BenchDatabase::postgresAvailable())
        targets.push_back({"postgres", "PostgreSQL", {}, {}, {}, {}, {}});
    for (Target& t : targets) {
        t.db =
            std::make_unique<BenchDatabase>(t.name == "sqlite" ? DbKind::Sqlite : DbKind::Postgres);
        fillShop(*t.db->connect());
        t.full = std::make_unique<Till>(*t.db, Edition::Mercanto);
        t.till = std::make_unique<Till>(*t.db, Edition::Tillane);
        t.coreFull = std::make_unique<CoreTill>(*t.db, Edition::Mercanto);
        t.coreTill = std::make_unique<CoreTill>(*t.db, Edition::Tillane);
        for (Till* till : {t.full.get(), t.till.get()}) {
            auto* net = till->form->saleTab()->findChild<QLineEdit*>(QStringLiteral("EdNetToPay"));
            if (!checkLine(t, *till, "tab", [net] { return net->text(); }))
                return 1;
        }
        for (CoreTill* core : {t.coreFull.get(), t.coreTill.get()}) {
            if (!checkLine(t, *core, "core",
                           [core] { return QString::number(core->sale->SaleNet(), 'f', 2); }))
                return 1;
        }
        // What one line costs in statements, each a round trip to a server, against the
        // reservation alone.
        {
            const auto sentBy = [](Db& db, auto&& step) {
                const quint64 before = db.statementsSent();
                step();
                return db.statementsSent() - before;
            };
            quint64 core[2] = {};
            int i = 0;
            for (CoreTill* till : {t.coreFull.get(), t.coreTill.get()}) {
                till->prepare(1);
                core[i++] = sentBy(till->ctx->db(), [&] { till->addLine(1); });
                till->giveBack();
            }
            SerialRanges ranges(*t.full->ctx);
            const quint64 reserve = sentBy(t.full->ctx->db(), [&] {
                bool ok = true;
                ranges.SaveSaleSerialNo(t.full->transId(), QStringLiteral("CSH"), kProduct,
                                        serialOf(kOtherItems + 1), QStringLiteral("AVAILABLE"),
                                        QStringLiteral("W1"), QStringLiteral("B1"), 1, 100.0, ok);
            });
            t.full->giveBack();
            std::printf("%s: statements of a one-item line through the core: Mercanto %llu, "
                        "Tillane %llu; of its reservation alone: %llu\n",
                        t.label.c_str(), static_cast<unsigned long long>(core[0]),
                        static_cast<unsigned long long>(core[1]),
                        static_cast<unsigned long long>(reserve));
        }
        std::fflush(stdout);
        for (int quantity : kQuantities) {
            const std::string n = std::to_string(quantity);
            registerLine("Line/" + t.name + "/Mercanto/" + n, *t.full, quantity);
            registerLine("Line/" + t.name + "/Tillane/" + n, *t.till, quantity);
            registerLine("Core/" + t.name + "/Mercanto/" + n, *t.coreFull, quantity);
            registerLine("Core/" + t.name + "/Tillane/" + n, *t.coreTill, quantity);
            registerReservation("Reserve/" + t.name + "/" + n, *t.full, quantity);
        }
    }

    RatioReporter::Arguments arguments(argc, argv, kRepetitions);
    benchmark::Initialize(&arguments.argc(), arguments.argv());
    RatioReporter reporter;
    // The lines of one length at a time: the items a long line takes and gives back leave the
    // database work to catch up with (row versions to clear) that would weigh on the shorter
    // lines measured after them. A filter given on the command line runs as given.
    const std::string filter = benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "." || filter == "all") {
        for (int quantity : kQuantities)
            benchmark::RunSpecifiedBenchmarks(&reporter,
                                              "/" + std::to_string(quantity) + "/min_time");
    } else {
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    std::vector<RatioReporter::Ratio> ratios;
    for (const Target& t : targets) {
        for (int quantity : kQuantities) {
            const std::string n = std::to_string(quantity);
            const std::string line = t.label + ", line of " + n + ": ";
            for (const char* build : {"Mercanto", "Tillane"}) {
                ratios.push_back({line + "tab / core, " + build + " (time)",
                                  run("Line/" + t.name + "/" + build + "/" + n),
                                  run("Core/" + t.name + "/" + build + "/" + n), false});
            }
            ratios.push_back({line + "tab / its reservation, Mercanto (time)",
                              run("Line/" + t.name + "/Mercanto/" + n),
                              run("Reserve/" + t.name + "/" + n), false});
            ratios.push_back({line + "core / its reservation, Mercanto (time)",
                              run("Core/" + t.name + "/Mercanto/" + n),
                              run("Reserve/" + t.name + "/" + n), false});
            ratios.push_back({line + "core / its reservation, Tillane (time)",
                              run("Core/" + t.name + "/Tillane/" + n),
                              run("Reserve/" + t.name + "/" + n), false});
            ratios.push_back({line + "Mercanto / Tillane, tab (time)",
                              run("Line/" + t.name + "/Mercanto/" + n),
                              run("Line/" + t.name + "/Tillane/" + n), false});
            ratios.push_back({line + "Mercanto / Tillane, core (time)",
                              run("Core/" + t.name + "/Mercanto/" + n),
                              run("Core/" + t.name + "/Tillane/" + n), false});
        }
    }
    if (targets.size() > 1) {
        for (int quantity : kQuantities) {
            const std::string n = std::to_string(quantity);
            for (const char* kind : {"Line", "Core"}) {
                ratios.push_back({std::string("Mercanto, line of ") + n +
                                      ": PostgreSQL / SQLite, " +
                                      (kind == std::string("Line") ? "tab" : "core") + " (time)",
                                  run(std::string(kind) + "/postgres/Mercanto/" + n),
                                  run(std::string(kind) + "/sqlite/Mercanto/" + n), false});
            }
        }
    }
    reporter.printRatios(ratios);
    benchmark::Shutdown();
    return 0;
}
