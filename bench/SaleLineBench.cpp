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
#include "support/RatioReporter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QStandardItemModel>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

const char* const kSuffix = "/min_time:1.000/real_time";
const QString kProduct = QStringLiteral("SIM");
constexpr qint64 kItems = 12'000;       // the product's items at the counter
constexpr qint64 kOtherItems = 100'000; // other products' items elsewhere
const std::vector<int> kQuantities = {1, 100, 10'000};

QString serialOf(qint64 itemNo) {
    return QString::number(8923701000000000000LL + itemNo);
}

void fillShop(Db& db) {
    const char* rows[] = {
        "INSERT INTO Parametres (DecimalDigits, BaseCurr) VALUES (2, 'XAF')",
        "INSERT INTO PayMode VALUES ('CH', 'Cash')",
        "INSERT INTO Currency (CurCode) VALUES ('XAF')",
        "INSERT INTO Products (ProdCode, TariffCode, TaxGroup, DayCateg, Serialized) VALUES "
        "('SIM', 'T1', 'G1', 'DC1', 'Y')",
        "INSERT INTO Tariff_Head VALUES ('T1', 'Retail', 'PRODUCT')",
        "INSERT INTO Tariff_Details VALUES ('T1', 1, 9, 100, 80), ('T1', 10, 99999, 90, 70)",
        "INSERT INTO DayCateg VALUES ('DC1', 'Every day', 1, 1, 1, 1, 1, 1, 1)",
        "INSERT INTO Tax (TaxCode, RateValue) VALUES ('VAT', 19.25), ('LOC', 2)",
        "INSERT INTO TaxGroup_Det VALUES ('G1', 'VAT', 'ORIGIN', 19.25, 1), "
        "('G1', 'LOC', 'TAXED', 2, 2)",
        "INSERT INTO Warehouse VALUES ('W1', 'Counter')",
        "INSERT INTO Bin (WH_Code, Bin_Code) VALUES ('W1', 'B1')",
        "INSERT INTO Contract (ContNo, ContCateg, Description) VALUES "
        "('SLR001', 'STAFF', 'Counter seller'), ('WALKIN', 'RETAIL', 'Walk-in customers')",
        "INSERT INTO Client (Code, ContNo, FirstName, Address) VALUES "
        "('CASH', 'WALKIN', 'Walk-in', 'Akwa')",
        "INSERT INTO Sales_Transact (Numb, Description, SaleType, PayModCode) VALUES "
        "(1, 'Cash Sale', 'CS', 'CH')",
        "INSERT INTO Groups_Members VALUES ('QZK', 'CASHIERS')",
        "INSERT INTO GroupsAuth_Trans VALUES ('CASHIERS', 'SALE', 1)",
        "INSERT INTO Stock VALUES ('SIM', 'W1', 'B1', 'AVAILABLE', 12000)",
        "INSERT INTO Stock_Move_Head (OperNo, MoveType, ContNo, To_WH, To_Bin) VALUES "
        "(500, 'WHS', 'SLR001', 'W1', 'B1'), (501, 'WHS', 'SLR001', 'W1', 'B1')",
        "INSERT INTO Stock_Move_Det (OperNo, ProductCode, Quantity, QtySelected) VALUES "
        "(500, 'SIM', 6000, 0), (501, 'SIM', 6000, 0)",
    };
    for (const char* sql : rows)
        db.exec(QString::fromLatin1(sql));
    QVariantList band{QStringLiteral("DC1"), 1};
    for (int h = 0; h < 24; ++h)
        band << 1;
    db.exec(QStringLiteral("INSERT INTO TimeBand VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            band);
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
}

// One program on the database: its context, its main window and the sale tab's screen.
struct Till {
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<TMainForm> form;
    SaleScreen* screen = nullptr;

    Till(const BenchDatabase& db, Edition edition) {
        AppContext::Options o;
        o.edition = edition;
        o.prompt = std::make_unique<ScriptedPrompt>();
        o.clock = std::make_unique<FixedClock>(QDateTime(QDate(2025, 6, 11), QTime(10, 30)));
        o.lastOperationFile = QDir(db.folder()).filePath(QStringLiteral("last.ini"));
        ctx = std::make_unique<AppContext>(std::move(o));
        ctx->values().WorkingFolder = db.folder();
        ctx->values().LocalDataFolder = QDir(db.folder()).filePath(QStringLiteral("Data"));
        ctx->values().CurrentUserLogin = QStringLiteral("QZK");
        ctx->values().DecimalDigits = 2;
        ctx->values().BaseCurr = QStringLiteral("XAF");
        ctx->setDb(db.connect());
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
    bool lineShown() const { return screen->lines()->rowCount() == 1; }

    // Gives the line back as cancelling would, and shows the empty sale.
    void giveBack() {
        Db& db = ctx->db();
        const int id = screen->sale().TransID();
        db.transaction([&] {
            db.exec(QStringLiteral("UPDATE Stock_SN SET Status = 'AVAILABLE' WHERE Status = "
                                   "'SELECTED'"));
            for (const char* table : {"Tmp_Invoice_Det", "Tmp_Invoice_SN", "Tmp_OperTax_Det"})
                db.exec(
                    QStringLiteral("DELETE FROM %1 WHERE TransID = ?").arg(QLatin1String(table)),
                    {id});
            db.exec(QStringLiteral("DELETE FROM Tmp_CashSales_Transfer WHERE SaleRef = ?"), {id});
            db.exec(QStringLiteral("UPDATE Stock_Move_Det SET QtySelected = 0"));
        });
        screen->DisplaySaleDetail();
        screen->UpdateSaleCumul();
    }
};

struct Target {
    std::string name;
    std::string label;
    std::unique_ptr<BenchDatabase> db;
    std::unique_ptr<Till> full;
    std::unique_ptr<Till> till;
};

void registerLine(const std::string& name, Till& till, int quantity) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [&till, quantity](benchmark::State& state) {
                                     for (auto _ : state) {
                                         state.PauseTiming();
                                         till.prepare(quantity);
                                         state.ResumeTiming();
                                         till.screen->EdSaleQtyExit();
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
        ->MinTime(1)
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
                                             till.screen->sale().TransID(), QStringLiteral("CSH"),
                                             kProduct, first, QStringLiteral("AVAILABLE"),
                                             QStringLiteral("W1"), QStringLiteral("B1"), quantity,
                                             100.0, ok);
                                         state.PauseTiming();
                                         till.giveBack();
                                         state.ResumeTiming();
                                         if (!ok) {
                                             state.SkipWithError("not reserved");
                                             break;
                                         }
                                     }
                                 })
        ->MinTime(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

std::string run(const std::string& name) {
    return name + kSuffix;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<Target> targets;
    targets.push_back({"sqlite", "SQLite", {}, {}, {}});
    if (BenchDatabase::postgresAvailable())
        targets.push_back({"postgres", "PostgreSQL", {}, {}, {}});
    for (Target& t : targets) {
        t.db =
            std::make_unique<BenchDatabase>(t.name == "sqlite" ? DbKind::Sqlite : DbKind::Postgres);
        fillShop(*t.db->connect());
        t.full = std::make_unique<Till>(*t.db, Edition::Mercanto);
        t.till = std::make_unique<Till>(*t.db, Edition::Tillane);
        // Both builds record the same line.
        for (Till* till : {t.full.get(), t.till.get()}) {
            till->prepare(100);
            till->screen->EdSaleQtyExit();
            auto* net = till->form->saleTab()->findChild<QLineEdit*>(QStringLiteral("EdNetToPay"));
            std::printf("%s, %s: a line of 100 items: %d line(s), net to pay %s\n", t.label.c_str(),
                        till->ctx->isTillane() ? "Tillane" : "Mercanto",
                        till->screen->lines()->rowCount(), qPrintable(net->text()));
            if (!till->lineShown())
                return 1;
            till->giveBack();
        }
        std::fflush(stdout);
        for (int quantity : kQuantities) {
            const std::string n = std::to_string(quantity);
            registerLine("Line/" + t.name + "/Mercanto/" + n, *t.full, quantity);
            registerLine("Line/" + t.name + "/Tillane/" + n, *t.till, quantity);
            registerReservation("Reserve/" + t.name + "/" + n, *t.full, quantity);
        }
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<RatioReporter::Ratio> ratios;
    for (const Target& t : targets) {
        for (int quantity : kQuantities) {
            const std::string n = std::to_string(quantity);
            ratios.push_back({t.label + ", line of " + n + ": Mercanto / Tillane (time)",
                              run("Line/" + t.name + "/Mercanto/" + n),
                              run("Line/" + t.name + "/Tillane/" + n), false});
            ratios.push_back({t.label + ", line of " + n + ": whole line / its reservation (time)",
                              run("Line/" + t.name + "/Mercanto/" + n),
                              run("Reserve/" + t.name + "/" + n), false});
        }
    }
    if (targets.size() > 1) {
        for (int quantity : kQuantities) {
            const std::string n = std::to_string(quantity);
            ratios.push_back({"Mercanto, line of " + n + ": PostgreSQL / SQLite (time)",
                              run("Line/postgres/Mercanto/" + n), run("Line/sqlite/Mercanto/" + n),
                              false});
        }
    }
    reporter.printRatios(ratios);
    benchmark::Shutdown();
    return 0;
}
