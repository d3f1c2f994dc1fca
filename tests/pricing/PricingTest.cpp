#include "pricing/Pricing.h"
#include "pricing/Discounts.h"
#include "pricing/Taxes.h"
#include "refdata/RefDataCache.h"
#include "support/TestContext.h"

namespace {

// A small price list: one product with bands, exceptions and a two-tax group, one product whose
// day category has no row, one product whose tariff has no band; a day category with weekday
// and weekend types, its time bands and a holiday.
class PricingTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ctx().values().DecimalDigits = 2;
        const char* rows[] = {
            "INSERT INTO Products (ProdCode, TariffCode, TaxGroup, BillCode, DayCateg) VALUES "
            "('P1', 'T1', 'G2', 'B1', 'DC1'), ('P2', 'T2', 'G3', 'B1', 'NODC'), "
            "('P3', 'T3', 'NONE', 'B1', 'DC1'), ('P4', 'T1', 'GBAD', 'B1', 'DC1')",
            "INSERT INTO DayCateg (Code, DAY1, DAY2, DAY3, DAY4, DAY5, DAY6, DAY7) VALUES "
            "('DC1', 1, 1, 1, 1, 1, 2, 2)",
            "INSERT INTO Holidays VALUES ('2024-12-25', 'Christmas')",
            "INSERT INTO Contract (ContNo, ContCateg, DefCltCode) VALUES ('C-RET', 'RETAIL', ''), "
            "('C-CORP', 'CORP', 'DIP1'), ('C-OTHER', 'OTHER', NULL)",
            "INSERT INTO Client (Code, ContNo, Nationality) VALUES ('DIP1', 'C-CORP', 'FR'), "
            "('LOC1', 'C-OTHER', 'CM')",
            "INSERT INTO NatGroups_Det VALUES ('FR', 'DIPL'), ('CM', 'CEMAC')",
            "INSERT INTO Tariff_Details VALUES ('T1', 100, 999, 85, 65), ('T1', 1, 9, 100, 80), "
            "('T1', 10, 99, 90, 70), ('T2', 1, 5, 10, 8)",
            "INSERT INTO Tariff_Exception VALUES ('T1', 'RETAIL', 'P1', 50, 40), "
            "('All', 'CORP', 'P1', 66, 33), ('T1', 'All', 'P1', 55, 44)",
            "INSERT INTO Tax (TaxCode, RateValue) VALUES ('T10', 10), ('T5', 5)",
            "INSERT INTO TaxGroup_Det VALUES ('G2', 'T5', 'TAXED', 5, 2), "
            "('G2', 'T10', 'ORIGIN', 10, 1), ('G3', 'T5', 'TAXED', 5, 1), "
            "('GBAD', 'T10', 'origin', 10, 1)",
            "INSERT INTO Tax_Exception VALUES ('T10', 'ALL', 'P1', 'DIPL', 0), "
            "('T10', 'All', 'P1', 'CEMAC', 0)",
            "INSERT INTO Discount VALUES ('D10', 'Rate', 10), ('D30', 'Amount', 30), "
            "('DCAPS', 'RATE', 10)",
        };
        for (const char* sql : rows)
            db().exec(sql);
        // Time bands of DC1: weekdays pick from 06:00, H0 off-pick, H23 an unknown type;
        // weekends off-pick; on holidays only the last hour is pick.
        auto band = [&](int dayType, std::function<int(int)> hour) {
            QVariantList v{QStringLiteral("DC1"), dayType};
            for (int h = 0; h < 24; ++h)
                v << hour(h);
            db().exec(
                "INSERT INTO TimeBand VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?)",
                v);
        };
        band(1, [](int h) { return h == 23 ? 2 : (h >= 6 ? 1 : 0); });
        band(2, [](int) { return 0; });
        band(0, [](int h) { return h == 23 ? 1 : 0; });
        till = std::make_unique<TestContext::Detached>(tc(), Edition::Tillane);
        till->ctx().setPosCache(std::make_shared<RefDataCache>(till->ctx()));
        ASSERT_TRUE(till->ctx().posCache()->GetSetupData());
    }
    // The same question to both builds.
    std::vector<AppContext*> builds() { return {&ctx(), &till->ctx()}; }
    void at(QDate d, QTime t) { tc().clock().set(QDateTime(d, t)); }

    std::unique_ptr<TestContext::Detached> till;
};

const QDate kMonday(2024, 12, 23), kSunday(2024, 12, 22), kHoliday(2024, 12, 25);

TEST_P(PricingTest, TheMomentOfPricingChoosesPickOrOffPick) {
    const struct {
        QDate date;
        QTime time;
        const char* product;
        double price;
    } cases[] = {
        {kMonday, QTime(9, 30), "P4", 100},   // H9, weekday: pick
        {kMonday, QTime(0, 10), "P4", 80},    // H0: off-pick
        {kMonday, QTime(23, 59), "P4", 0},    // H23 holds time type 2: no price
        {kSunday, QTime(12, 0), "P4", 80},    // DAY7: weekend type, off-pick
        {kHoliday, QTime(23, 59), "P4", 100}, // a Wednesday, but a holiday: its H23 is pick
        {kHoliday, QTime(12, 0), "P4", 80},
        {kMonday, QTime(9, 30), "P2", 8}, // no day-category row: as a holiday, no band row
    };
    for (AppContext* build : builds()) {
        for (const auto& c : cases) {
            at(c.date, c.time);
            const QString tariff = c.product == QString("P4") ? "T1" : "T2";
            EXPECT_DOUBLE_EQ(Pricing(*build).GetUnitPrice(c.product, tariff, "C-OTHER", 1), c.price)
                << build->editionName().toStdString() << " " << c.date.toString().toStdString()
                << " " << c.time.toString().toStdString() << " " << c.product;
        }
    }
}

TEST_P(PricingTest, QuantityBandsAndTheirFallback) {
    at(kMonday, QTime(10, 0));
    const struct {
        const char* tariff;
        int quantity;
        double pick, offPick;
    } cases[] = {
        {"T1", 1, 100, 80}, {"T1", 9, 100, 80},  {"T1", 10, 90, 70},
        {"T1", 99, 90, 70}, {"T1", 100, 85, 65}, {"T1", 5000, 85, 65}, // last band
        {"T1", 0, 85, 65},  {"T3", 5, 0, 0},                           // a tariff without any band
    };
    for (AppContext* build : builds()) {
        for (const auto& c : cases) {
            double pick = -1, offPick = -1;
            Pricing(*build).GetRightPrice(c.tariff, c.quantity, pick, offPick);
            EXPECT_DOUBLE_EQ(pick, c.pick)
                << build->editionName().toStdString() << " " << c.quantity;
            EXPECT_DOUBLE_EQ(offPick, c.offPick) << build->editionName().toStdString();
            // A line of a product without an exception price at that moment (pick) and at night
            // (off-pick) takes the same band.
            if (QString(c.tariff) == "T1") {
                EXPECT_DOUBLE_EQ(Pricing(*build).GetUnitPrice("P4", "T1", "C-OTHER", c.quantity),
                                 c.pick)
                    << build->editionName().toStdString() << " " << c.quantity;
                at(kMonday, QTime(0, 10));
                EXPECT_DOUBLE_EQ(Pricing(*build).GetUnitPrice("P4", "T1", "C-OTHER", c.quantity),
                                 c.offPick)
                    << build->editionName().toStdString() << " " << c.quantity;
                at(kMonday, QTime(10, 0));
            }
        }
    }
}

TEST_P(PricingTest, ExceptionPricesFromTheMostSpecific) {
    at(kMonday, QTime(10, 0));
    const struct {
        const char* contract;
        double price;
    } cases[] = {
        {"C-RET", 50},   // exact tariff and category
        {"C-CORP", 55},  // (tariff, All) comes before (All, category)
        {"C-OTHER", 55}, // (tariff, All)
        {"NOBODY", 55},  // no category: still (tariff, All)
    };
    for (AppContext* build : builds()) {
        for (const auto& c : cases)
            EXPECT_DOUBLE_EQ(Pricing(*build).GetUnitPrice("P1", "T1", c.contract, 500), c.price)
                << build->editionName().toStdString() << " " << c.contract;
    }
    // Only the till ignores letter case in its lookups.
    EXPECT_EQ(Pricing(ctx()).GetContractCateg("c-ret"), "");
    EXPECT_EQ(Pricing(till->ctx()).GetContractCateg("c-ret"), "RETAIL");
    EXPECT_DOUBLE_EQ(Pricing(till->ctx()).GetUnitPrice("p1", "t1", "c-ret", 1), 50);
}

TEST_P(PricingTest, ProductLookupsLogAMissingProduct) {
    for (AppContext* build : builds()) {
        Pricing p(*build);
        EXPECT_EQ(p.GetProductTariff("P1"), "T1");
        EXPECT_EQ(p.GetProductTaxGroup("P2"), "G3");
        EXPECT_EQ(p.GetProductBillCode("P3"), "B1");
        EXPECT_EQ(p.GetProductTariff("NOPE"), "");
    }
    const QStringList log = tc().logLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].contains("NOPE: Record not found ! UUTils.GetProductTariff 0 1.0 Standard"));
}

TEST_P(PricingTest, LineValuationWithCompoundTaxesAndDiscounts) {
    const struct {
        const char* product;
        int quantity;
        double price;
        const char* discount;
        double gross, disc, tax, net;
    } cases[] = {
        {"P1", 1, 100, "", 100, 0, 15.5, 115.5},       // 10 % ORIGIN 10.00 + 5 % TAXED 5.50
        {"P2", 3, 0.1, "", 0.3, 0, 0.02, 0.32},        // 3 x 0.1; a TAXED tax first is ORIGIN
        {"P1", 1, 250, "D10", 250, 25, 34.88, 259.88}, // 22.50 + 12.38
        {"P1", 1, 20, "D30", 20, 30, -1.55, -11.55},   // discount above the gross
        {"P1", 1, 100, "DCAPS", 100, 0, 15.5, 115.5},  // mode in capitals: no discount
        {"P1", 1, 100, "NONE", 100, 0, 15.5, 115.5},
        {"P3", 2, 50, "", 100, 0, 0, 100},  // a group without taxes
        {"P4", 1, 100, "", 100, 0, 0, 100}, // a base neither ORIGIN nor TAXED
    };
    int trans = 100;
    for (AppContext* build : builds()) {
        for (const auto& c : cases) {
            Taxes::LineValue v;
            ++trans;
            const QString group = Pricing(*build).GetProductTaxGroup(c.product);
            ASSERT_TRUE(Taxes(*build).ValoriseStockIssueLine(
                trans, c.quantity, c.product, c.price, "C-OTHER", "LOC1", group, c.discount, v));
            const std::string what =
                build->editionName().toStdString() + " " + c.product + " " + c.discount;
            EXPECT_DOUBLE_EQ(v.GrossAmount, c.gross) << what;
            EXPECT_DOUBLE_EQ(v.DiscAmount, c.disc) << what;
            EXPECT_DOUBLE_EQ(v.TaxAmount, c.tax) << what;
            EXPECT_DOUBLE_EQ(v.NetAmount, c.net) << what;
            EXPECT_DOUBLE_EQ(db().scalar("SELECT COALESCE(SUM(TaxAmount), 0) FROM Tmp_OperTax_Det "
                                         "WHERE TransID = ?",
                                         {trans})
                                 .toDouble(),
                             c.tax)
                << what;
        }
    }
    // The compound group's detail rows, in the order the taxes apply.
    auto q = db().query("SELECT TaxCode, Base, TaxRate, TaxAmount FROM Tmp_OperTax_Det "
                        "WHERE TransID = 101 ORDER BY TaxAmount DESC");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "T10");
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 10);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "TAXED");
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 5.5);
}

// The full build replaces a tax's rate by an exception for the client's nationality group; the
// till has no exceptions.
TEST_P(PricingTest, TaxExceptionsOfTheFullBuild) {
    const struct {
        const char* contract;
        const char* client;
        double tax;
    } cases[] = {
        {"C-CORP", "DIP1", 5},     // ("ALL", P1, DIPL): VAT 0, then 5 % of 100
        {"C-CORP", "", 5},         // no client: the contract's default client decides
        {"C-OTHER", "LOC1", 15.5}, // an exception written "All" does not match
        {"C-OTHER", "", 15.5},     // no default client: no group, no exception
    };
    for (const auto& c : cases) {
        Taxes::LineValue v;
        ASSERT_TRUE(Taxes(ctx()).ValoriseStockIssueLine(7, 1, "P1", 100, c.contract, c.client, "G2",
                                                        "", v));
        EXPECT_DOUBLE_EQ(v.TaxAmount, c.tax) << c.contract << " " << c.client;
        ASSERT_TRUE(
            Taxes(till->ctx())
                .ValoriseStockIssueLine(8, 1, "P1", 100, c.contract, c.client, "G2", "", v));
        EXPECT_DOUBLE_EQ(v.TaxAmount, 15.5);
    }
}

TEST_P(PricingTest, DiscountsOfEachMode) {
    for (AppContext* build : builds()) {
        Discounts d(*build);
        QString mode = "keep";
        double value = -1;
        d.GetDiscountInfos("D10", mode, value);
        EXPECT_EQ(mode, "Rate");
        EXPECT_DOUBLE_EQ(d.CalculateDiscount(mode, 250, value), 25);
        EXPECT_DOUBLE_EQ(d.CalculateDiscount("Amount", 20, 30), 30);
        EXPECT_DOUBLE_EQ(d.CalculateDiscount("RATE", 250, 10), 0);
    }
    QString mode = "keep";
    double value = 5;
    Discounts(ctx()).GetDiscountInfos("", mode, value);
    EXPECT_EQ(mode, "");
    EXPECT_DOUBLE_EQ(value, 0);
    // The till finds a code whatever its letter case, and leaves the outputs alone otherwise.
    Discounts(till->ctx()).GetDiscountInfos("d30", mode, value);
    EXPECT_EQ(mode, "Amount");
    Discounts(till->ctx()).GetDiscountInfos("NOPE", mode, value);
    EXPECT_EQ(mode, "Amount");
}

// The till prices a sale line from memory: with the database gone it still answers.
TEST_P(PricingTest, TheTillPricesWithoutTheDatabase) {
    at(kMonday, QTime(9, 30));
    till->ctx().setDb(std::make_shared<Db>(ConnectionSpec::fromEntry("", "/no/such.db", "", "")));
    Pricing p(till->ctx());
    EXPECT_DOUBLE_EQ(p.GetUnitPrice("P1", "T1", "C-RET", 3), 50);
    EXPECT_DOUBLE_EQ(p.GetUnitPrice("P1", "T1", "C-OTHER", 10), 55);
    at(kHoliday, QTime(23, 59));
    EXPECT_DOUBLE_EQ(p.GetUnitPrice("P2", "T2", "C-OTHER", 1), 8);
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join("\n").toStdString();
}

MERCANTO_BACKENDS(PricingTest);

} // namespace
