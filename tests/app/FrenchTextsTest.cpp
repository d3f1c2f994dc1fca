// With the French translation installed the screen speaks French, while every value the
// database stores or compares stays the code it always was.
#include "access/AccessControl.h"
#include "core/CodeLists.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "core/Translations.h"
#include "payments/CollectionFees.h"
#include "pricing/Discounts.h"
#include "stock/SerialRanges.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QComboBox>
#include <QTranslator>

namespace {

class FrenchTextsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(m_french.load(QStringLiteral("mercanto_fr"), QStringLiteral(":/translations")));
        QCoreApplication::installTranslator(&m_french);
    }
    void TearDown() override { QCoreApplication::removeTranslator(&m_french); }

    QString status(qint64 itemNo) {
        return db().scalar("SELECT Status FROM Stock_SN WHERE ItemNo = ?", {itemNo}).toString();
    }

private:
    QTranslator m_french;
};

// Every text of the string table has its French translation: a text added without one shows up
// here, not in a shop.
TEST(TranslationsTest, EveryTextIsTranslated) {
    QTranslator french;
    ASSERT_TRUE(french.load(QStringLiteral("mercanto_fr"), QStringLiteral(":/translations")));
    for (int id = 0; id < Msg::Count; ++id)
        EXPECT_FALSE(french.translate("Messages", Msg::source(Msg::Id(id))).isEmpty())
            << Msg::source(Msg::Id(id));
}

TEST(TranslationsTest, LanguageFromTheSettingElseTheSystem) {
    const struct {
        const char* setting;
        const char* system;
        const char* language;
    } cases[] = {{"fr", "en_US", "fr"}, {"fr_CM", "en_US", "fr"}, {" FR-fr ", "en_US", "fr"},
                 {"", "fr_CM", "fr"},   {"", "en_GB", "en"},      {"en", "fr_FR", "en"},
                 {"", "C", "c"}};
    for (const auto& c : cases)
        EXPECT_EQ(Translations::chooseLanguage(c.setting, QLocale(QString::fromLatin1(c.system))),
                  c.language)
            << c.setting << " / " << c.system;
    EXPECT_TRUE(Translations::available().contains("fr"));
    EXPECT_FALSE(Translations::install(*QCoreApplication::instance(), "xx")); // no such language
    EXPECT_TRUE(Translations::install(*QCoreApplication::instance(), "en"));  // nothing to load
}

TEST_P(FrenchTextsTest, TheScreenIsFrenchAndTheStoredValuesAreNot) {
    // The texts on screen are translated, the stored statuses among them.
    for (Msg::Id id : {Msg::Yes, Msg::No, Msg::StatusAvailable, Msg::StatusSold, Msg::CashSale,
                       Msg::SaleSaveFailed}) {
        SCOPED_TRACE(Msg::source(id));
        EXPECT_NE(Msg::text(id), QString::fromLatin1(Msg::source(id)));
    }

    // Serial items: taken for a line, then sold, under their stored statuses.
    for (int i = 0; i < 3; ++i)
        db().exec("INSERT INTO Stock_SN (ItemNo, ProdCode, WH_Code, Bin_Code, Status, SerialNo) "
                  "VALUES (?, 'SIM', 'W1', 'B1', ?, ?)",
                  {100 + i, Code::Available, QString::number(5000 + i)});
    bool ok = true;
    SerialRanges ranges(ctx());
    ranges.SaveSaleSerialNo(7, Code::CashSale, "SIM", "5000", Code::Available, "W1", "B1", 2, 10,
                            ok);
    ASSERT_TRUE(ok) << tc().logLines().join('\n').toStdString();
    EXPECT_EQ(status(100), Code::Selected);
    EXPECT_EQ(status(102), Code::Available);
    ranges.SoldItems(7, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(status(101), Code::Sold);
    EXPECT_TRUE(ranges.CancelSaleReservation(8));

    // Discounts and collection fees read their stored modes.
    db().exec("INSERT INTO Discount (DiscCode, DiscMode, Discount) VALUES ('D10', ?, 10)",
              {Code::Rate});
    QString mode;
    double value = 0;
    Discounts discounts(ctx());
    discounts.GetDiscountInfos("D10", mode, value);
    EXPECT_EQ(mode, Code::Rate);
    EXPECT_DOUBLE_EQ(discounts.CalculateDiscount(mode, 500, value), 50);
    db().exec("INSERT INTO Collection_Fees (CollFeesCode, CollFeesMode, PayModCode) "
              "VALUES ('F1', ?, 'MM')",
              {Code::Amount});
    db().exec("INSERT INTO CollFees_Details VALUES ('F1', 0, 1000, 25)");
    EXPECT_DOUBLE_EQ(CollectionFees(ctx()).GetCollectionFees("MM", 300), 25);

    // Amount limits count the unbilled day cash sales and answer with a stored status.
    tc().clock().set(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    db().exec("INSERT INTO Groups_Members VALUES ('ANNA', 'CASH')");
    db().exec("INSERT INTO GroupAmt_Limit VALUES ('CASH', 'CS', 500, 0, 0)");
    db().exec("INSERT INTO DayCshSale_Head (SaleDate, SaleRef, UserLogin, NetAmount, Billed) "
              "VALUES (?, 1, 'ANNA', 450, ?)",
              {QDate(2024, 3, 31), Code::No});
    AccessControl access(ctx());
    EXPECT_DOUBLE_EQ(access.GetUserCSAmt("DAY", "ANNA"), 450);
    EXPECT_EQ(access.UserCanValidateOper(Code::CashSale, "ANNA", 10), Code::Closed);
    EXPECT_EQ(access.UserCanValidateOper(Code::CashSale, "ANNA", 100), Code::Pending);

    // A fixed list shows French words and gives back the stored codes.
    QComboBox delivered;
    CodeLists(ctx()).FillCombo("YESNO", &delivered);
    ASSERT_EQ(delivered.count(), 2);
    EXPECT_EQ(delivered.itemText(1), Msg::text(Msg::Yes));
    delivered.setCurrentIndex(1);
    EXPECT_EQ(CodeLists::currentCode(&delivered), Code::Yes);
    CodeLists::setCurrentCode(&delivered, Code::No);
    EXPECT_EQ(delivered.currentIndex(), 0);
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

MERCANTO_BACKENDS(FrenchTextsTest);

} // namespace
