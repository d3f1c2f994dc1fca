#include "payments/CollectionFees.h"
#include "support/TestContext.h"

namespace {

// Mobile money costs 2 % up to 1000 and 3 % from 1000.01 to 2000; a courier delivery costs 150
// up to 10000 and 300 above; cash costs nothing and has no scheme.
class CollectionFeesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        db().exec("INSERT INTO Collection_Fees VALUES ('MMF', 'Rate', 'MM'), "
                  "('DLV', 'Amount', 'DL'), ('ODD', 'Other', 'OD')");
        db().exec("INSERT INTO CollFees_Details VALUES ('MMF', 1000.01, 2000, 3), "
                  "('MMF', 0, 1000, 2), ('DLV', 10000.01, 99999, 300), ('DLV', 0, 10000, 150), "
                  "('ODD', 0, 1000, 7)");
    }
};

TEST_P(CollectionFeesTest, TheBracketOfTheAmountGivesTheFee) {
    const struct {
        const char* payMode;
        double amount;
        double fee;
    } cases[] = {
        {"MM", 500, 10},      // rate bracket
        {"MM", 1000, 20},     // bounds included
        {"MM", 1500, 45},     // the next bracket
        {"MM", 5000, 150},    // outside every bracket: the one with the highest bounds
        {"MM", -20, -0.6},    // below every bracket: the same rule
        {"DL", 2500, 150},    // amount bracket
        {"DL", 10000.5, 300}, // between the brackets' bounds
        {"CH", 500, 0},       // a pay mode without fees
        {"OD", 500, 0},       // a mode that is neither rate nor amount
        {"MM", 0, 0},
    };
    CollectionFees fees(ctx());
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(fees.GetCollectionFees(c.payMode, c.amount), c.fee)
            << c.payMode << " " << c.amount;
    EXPECT_TRUE(tc().logLines().isEmpty());
}

TEST_P(CollectionFeesTest, NothingIsReadForAZeroAmountAndFailuresGiveZero) {
    db().exec("DROP TABLE CollFees_Details");
    CollectionFees fees(ctx());
    EXPECT_EQ(fees.GetCollectionFees("MM", 0), 0);
    EXPECT_TRUE(tc().logLines().isEmpty());
    EXPECT_EQ(fees.GetCollectionFees("MM", 10), 0);
    ASSERT_FALSE(tc().logLines().isEmpty());
    EXPECT_TRUE(tc().logLines().last().contains("UUtils.GetCollFeesValue"));
    // The scheme's outputs stay as they were for a pay mode without one.
    QString code = "KEEP", mode = "KEEP";
    fees.GetPayModeCollFees("CH", code, mode);
    EXPECT_EQ(code, "KEEP");
    EXPECT_EQ(mode, "KEEP");
}

MERCANTO_BACKENDS(CollectionFeesTest);

} // namespace
