// The open sale without a window, on both databases and in both builds: what it refuses and
// tells the cashier, what a line stores and reserves, and how a sale starts when the
// workstation's files or the database let it down.
#include "sale/SaleCore.h"
#include "core/Messages.h"
#include "data/Numbering.h"
#include "refdata/RefDataCache.h"
#include "stock/SerialRanges.h"
#include "support/ShopFixture.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>

namespace {

class SaleCoreTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        if (IsSkipped())
            return;
        if (ctx().isTillane()) {
            ctx().setPosCache(std::make_shared<RefDataCache>(ctx()));
            ASSERT_TRUE(ctx().posCache()->GetSetupData());
        }
        sale = std::make_unique<SaleCore>(ctx(), "TMainForm");
    }
    void TearDown() override {
        sale.reset();
        ShopTest::TearDown();
    }
    int leftBehind() {
        return count("SELECT COUNT(*) FROM Tmp_Invoice_Det") +
               count("SELECT COUNT(*) FROM Tmp_Invoice_SN") +
               count("SELECT COUNT(*) FROM Tmp_OperTax_Det") +
               count("SELECT SUM(Quantity) FROM Tmp_CashSales_Transfer") + selectedItems() +
               count("SELECT SUM(QtySelected) FROM Stock_Move_Det");
    }
    bool line(const QString& product, const QString& quantity, const QString& firstSerial = {}) {
        const SaleCore::Product p = sale->showProduct(product);
        return sale->addLine(quantity, firstSerial.isNull() ? p.firstSerial : firstSerial);
    }

    std::unique_ptr<SaleCore> sale;
};

TEST_P(SaleCoreTest, RefusedLinesTellTheCashierWhyAndLeaveNothing) {
    const QString range = Msg::text(Msg::QuantityOutOfRange).arg(SaleCore::kMaxQuantity);
    const struct {
        const char* what;
        const char* transaction; // null: the remembered cash sale
        const char* customer;    // null: the remembered walk-in customer
        const char* product;
        const char* quantity;
        QString message;
    } cases[] = {
        {"indirect sale without a transfer", "Indirect Sale", nullptr, "SIM", "2",
         Msg::text(Msg::NoTransferChosen)},
        {"serial items under a credit note", "Credit Note", nullptr, "SIM", "1",
         Msg::text(Msg::NoLinesForThisSaleType)},
        {"a quantity beyond any line", nullptr, nullptr, "SIM", "3000000000", range},
        {"a proforma quantity beyond any line", "Proforma", nullptr, "SIM", "3000000000", range},
        {"zero", nullptr, nullptr, "HEADSET", "0", range},
        {"an unknown product", nullptr, nullptr, "NOPE", "1",
         Msg::text(Msg::UnknownProduct).arg("NOPE")},
        {"an unknown customer", nullptr, "GHOST", "HEADSET", "1",
         Msg::text(Msg::CustomerContractFirst)},
        {"more than the bin holds", nullptr, nullptr, "SIM", "31", Msg::text(Msg::NotEnoughItem)},
        // Found while the line's unit holds its locks: told once, not once more for the unit
        // run again.
        {"fewer items from that one on", nullptr, nullptr, "SIM", "5",
         Msg::text(Msg::AvailableQtyNotEnough)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(sale->start());
        if (c.transaction) {
            ASSERT_TRUE(sale->setTransaction(c.transaction));
        }
        if (c.customer) {
            EXPECT_FALSE(sale->setCustomer(c.customer));
        }
        tc->prompt().clear();
        const bool near = QByteArray(c.what).startsWith("fewer");
        EXPECT_FALSE(line(c.product, c.quantity, near ? QString("0028") : QString()));
        if (near) {
            EXPECT_EQ(messages().count(c.message), 1) << messages().join(" | ").toStdString();
        } else {
            EXPECT_TRUE(messages().contains(c.message)) << messages().join(" | ").toStdString();
        }
        EXPECT_TRUE(sale->lines().isEmpty());
        EXPECT_EQ(leftBehind(), 0);
        EXPECT_EQ(sale->SaleNet(), 0);
        ASSERT_TRUE(sale->cancel(false));
    }
}

// A second handset of a model whose serial number does not follow the first joins its line:
// one line, its quantity, value and taxes grown, its items in two ranges.
TEST_P(SaleCoreTest, AProductAgainAtItsPriceAddsToItsLine) {
    ASSERT_TRUE(sale->start());
    ASSERT_TRUE(line("SIM", "2", "0001"));
    ASSERT_TRUE(line("SIM", "1", "0020"));
    ASSERT_EQ(sale->lines().size(), 1) << messages().join(" | ").toStdString();
    const SaleCore::Line& l = sale->lines().first();
    EXPECT_EQ(l.quantity, 3);
    EXPECT_DOUBLE_EQ(l.gross, 300);
    EXPECT_DOUBLE_EQ(l.tax, 30);
    EXPECT_DOUBLE_EQ(sale->SaleNet(), 330);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_SN WHERE TransID = ?", {sale->TransID()}), 2);
    EXPECT_EQ(
        count("SELECT SUM(TaxAmount) FROM Tmp_OperTax_Det WHERE TransID = ?", {sale->TransID()}),
        30);
    EXPECT_EQ(selectedItems(), 3);
    // Removing it gives all three back.
    EXPECT_TRUE(sale->removeLine(0, false));
    EXPECT_EQ(leftBehind(), 0);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();
}

// Items numbered as plain numbers: a line whose serial numbers follow each other is taken as
// one run; one that crosses a gap in them (a second box of the model) is taken range by range
// in the same line, with nothing of the first attempt left behind.
TEST_P(SaleCoreTest, ALineAcrossAGapInTheSerialNumbersIsTakenRangeByRange) {
    db().exec("UPDATE Stock_SN SET SerialNo = CAST(CAST(? AS BIGINT) + ItemNo AS VARCHAR(30)) "
              "WHERE ProdCode = 'SIM'",
              {QStringLiteral("356000000000000")});
    db().exec("UPDATE Stock_SN SET SerialNo = CAST(CAST(? AS BIGINT) + ItemNo AS VARCHAR(30)) "
              "WHERE ProdCode = 'SIM' AND ItemNo > 5",
              {QStringLiteral("357000000000000")});
    ASSERT_TRUE(sale->start());
    ASSERT_TRUE(line("SIM", "3", "356000000000001")) << messages().join(" | ").toStdString();
    ASSERT_TRUE(line("SIM", "4", "356000000000004")) << messages().join(" | ").toStdString();
    ASSERT_EQ(sale->lines().size(), 1);
    EXPECT_EQ(sale->lines().first().quantity, 7);
    EXPECT_EQ(selectedItems(), 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SELECTED' AND ItemNo > 7"), 0);
    EXPECT_TRUE(tc->logLines().isEmpty()) << tc->logLines().join("\n").toStdString();
    // 1-3, then 4-5 continuing it, and 6-7: two ranges.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_SN WHERE TransID = ?", {sale->TransID()}), 2);
    EXPECT_TRUE(sale->removeLine(0, false));
    EXPECT_EQ(leftBehind(), 0);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();
}

// A listing drawn meanwhile (the stock reports' serial ranges) takes its own identifier: the
// sale's lines still go away with their items.
TEST_P(SaleCoreTest, AnotherOperationMeanwhileLeavesTheSaleItsOwn) {
    ASSERT_TRUE(sale->start());
    ASSERT_TRUE(line("SIM", "2"));
    const int listing = Numbering(ctx()).GetOperationID("PAYMENT", "QZK", "");
    bool ok = true;
    SerialRanges(ctx()).SaveInventorySerialNo(listing, "INVENTORY", "SIM", "AVAILABLE", "W1", ok);
    EXPECT_TRUE(sale->removeLine(0, false));
    EXPECT_TRUE(sale->lines().isEmpty());
    EXPECT_EQ(sale->SaleNet(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_Det"), 0);
    EXPECT_EQ(selectedItems(), 0);
}

// A remembered proforma stays a proforma: priced only, even for a product out of stock, no
// serial number invented, nothing reserved.
TEST_P(SaleCoreTest, ARememberedProformaQuotesWithoutTouchingTheStock) {
    rememberCounterAndWalkIn(*tc, "Proforma");
    db().exec("UPDATE Stock_SN SET Status = 'SOLD'");
    db().exec("UPDATE Stock SET Quantity = 0");
    ASSERT_TRUE(sale->start());
    EXPECT_TRUE(sale->ProformaMode());
    EXPECT_EQ(sale->CurrentSaleType(), "PF");
    EXPECT_TRUE(line("SIM", "40", "")) << messages().join(" | ").toStdString();
    ASSERT_EQ(sale->lines().size(), 1);
    EXPECT_EQ(sale->lines().first().firstSerial, "");
    EXPECT_DOUBLE_EQ(sale->SaleGross(), 3600);
    EXPECT_EQ(selectedItems(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_SN"), 0);
}

// The workstation's parameters file cannot be read: the cashier is told which file, the
// support desk finds a log line, and the sale starts without the remembered people.
TEST_P(SaleCoreTest, AnUnreadableParametersFileIsToldAndTheSaleStarts) {
    const QString params = QDir(tc->folder()).filePath("Params.xml");
    for (const char* how : {"a folder in its place", "truncated", "missing"}) {
        SCOPED_TRACE(how);
        QFile::remove(params);
        QDir(tc->folder()).rmdir("Params.xml");
        if (QString(how) == "a folder in its place")
            QDir(tc->folder()).mkdir("Params.xml");
        else if (QString(how) == "truncated") {
            QFile f(params);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("<Params><LastSal");
        }
        tc->prompt().clear();
        ASSERT_TRUE(sale->start());
        EXPECT_GT(sale->TransID(), 0);
        EXPECT_EQ(sale->seller(), "");
        ASSERT_EQ(messages().size(), 1) << messages().join(" | ").toStdString();
        EXPECT_TRUE(messages().first().contains(QDir::toNativeSeparators(params)))
            << messages().first().toStdString();
        EXPECT_TRUE(tc->logLines().join('\n').contains("Params.xml"));
        ASSERT_TRUE(sale->cancel(false));
    }
}

// The database does not answer: one clear message, and no sale (no identifier drawn).
TEST(SaleCoreStartTest, NoSaleOnADatabaseThatIsNotThere) {
    TestContext tc(Edition::Mercanto);
    ConnectionSpec gone;
    gone.kind = DbKind::Sqlite;
    gone.path = QDir(tc.folder()).filePath("no-such.db");
    tc.ctx().setDb(std::make_shared<Db>(gone));
    SaleCore sale(tc.ctx(), "TMainForm");
    EXPECT_FALSE(sale.start());
    EXPECT_EQ(sale.TransID(), 0);
    EXPECT_FALSE(sale.isOpen());
    EXPECT_EQ(tc.prompt().shown(), QStringList{Msg::text(Msg::DatabaseUnavailable)});
    EXPECT_FALSE(sale.addLine("1", ""));
}

INSTANTIATE_TEST_SUITE_P(Db, SaleCoreTest,
                         ::testing::Combine(::testing::ValuesIn(allBackends()),
                                            ::testing::Values(Edition::Mercanto, Edition::Tillane)),
                         shopParamName);

} // namespace
