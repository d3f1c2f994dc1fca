// Recording the open sale, on both databases and in both builds: what each kind of sale writes,
// what the payment handed over pays, the stock it moves, the documents printed after it, and a
// recording that fails leaving the database as it was with the sale still open to save again.
#include "core/Messages.h"
#include "printing/ReportTemplates.h"
#include "refdata/RefDataCache.h"
#include "sale/SaleCore.h"
#include "support/ShopFixture.h"
#include "support/TestContext.h"

#include <QDir>

namespace {

class SaleRecordingTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        if (IsSkipped())
            return;
        if (ctx().isTillane()) {
            ctx().setPosCache(std::make_shared<RefDataCache>(ctx()));
            ASSERT_TRUE(ctx().posCache()->GetSetupData());
        }
        db().exec("INSERT INTO Paydesk (PaydeskCode, BranchCode) VALUES ('PDK01', 'DLA')");
        db().exec("INSERT INTO PaydeskUser (PaydeskCode, UserLogin) VALUES ('PDK01', 'QZK')");
        const QString reports = QDir(tc->folder()).filePath("Reports");
        ReportTemplates::install(reports);
        ctx().values().ReportFolder = reports;
        ctx().reportOutput().mode = ReportOutput::Mode::Pdf;
        ctx().reportOutput().documentsFolder = QDir(tc->folder()).filePath("Documents");
        sale = std::make_unique<SaleCore>(ctx(), "TMainForm");
    }
    void TearDown() override {
        sale.reset();
        ShopTest::TearDown();
    }
    // A sale of the given transaction with 3 SIM cards (300, tax 30: 330 to pay).
    void openWithLines(const char* transaction = "Cash Sale") {
        ASSERT_TRUE(sale->start()) << messages().join(" | ").toStdString();
        ASSERT_TRUE(sale->setTransaction(transaction));
        if (QString(transaction) == "Indirect Sale") {
            ASSERT_TRUE(sale->chooseTransfer("500"));
        }
        const SaleCore::Product p = sale->showProduct("SIM");
        ASSERT_TRUE(sale->addLine("3", p.firstSerial)) << messages().join(" | ").toStdString();
        ASSERT_DOUBLE_EQ(sale->SaleNet(), 330);
    }
    QStringList documents() {
        return QDir(QDir(tc->folder()).filePath("Documents")).entryList({"*.pdf"}, QDir::Files);
    }
    int sold() { return count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SOLD'"); }
    int temporaryRows() {
        return count("SELECT COUNT(*) FROM Tmp_Invoice_Det") +
               count("SELECT COUNT(*) FROM Tmp_Invoice_SN") +
               count("SELECT COUNT(*) FROM Tmp_OperTax_Det") + count("SELECT COUNT(*) FROM Open_Sales");
    }

    std::unique_ptr<SaleCore> sale;
};

// A cash sale as the cashier takes it: the handed amount decides what the payment applies, the
// head's paid state and the document printed; the items are sold and the stock moved whatever
// was paid.
TEST_P(SaleRecordingTest, ACashSaleIsRecordedWithWhatWasPaid) {
    const struct {
        const char* what;
        double handed;
        bool paydesk;
        double applied; // -1: no payment
        const char* paid;
        const char* document;
    } cases[] = {
        {"paid in full", 330, true, 330, "YES", "ReportReceipt"},
        {"change given", 500, true, 330, "YES", "ReportReceipt"},
        {"paid in part", 100, true, 100, "NO", "ReportReceipt"},
        {"nothing paid", 0, true, -1, "NO", "ReportSaleTicket"},
        {"no paydesk", 330, false, -1, "NO", "ReportSaleTicket"},
    };
    int soldBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tc->prompt().clear();
        openWithLines();
        sale->setPaydesk(c.paydesk ? "PDK01" : "");
        sale->setPaidAmount(c.handed);
        sale->paidAmountLeft();
        const int ref = sale->TransID();
        const QStringList before = documents();
        ASSERT_TRUE(sale->validate()) << messages().join(" | ").toStdString();
        EXPECT_FALSE(sale->isOpen());
        EXPECT_EQ(sale->recordedSaleRef(), ref);
        EXPECT_EQ(sale->recordedInvoiceNo(), -1);
        EXPECT_EQ(db().scalar("SELECT Paid FROM DayCshSale_Head WHERE SaleRef = ?", {ref})
                      .toString(),
                  c.paid);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Det WHERE SaleRef = ?", {ref}), 1);
        if (c.applied < 0) {
            EXPECT_EQ(sale->recordedReceiptNo(), 0);
            EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment WHERE SaleRef = ?", {ref}), 0);
        } else {
            EXPECT_GT(sale->recordedReceiptNo(), 0);
            EXPECT_DOUBLE_EQ(db().scalar("SELECT PaidAmount FROM Payments WHERE ReceiptNo = ?",
                                         {sale->recordedReceiptNo()})
                                 .toDouble(),
                             c.applied);
            EXPECT_DOUBLE_EQ(db().scalar("SELECT PaidAmount FROM DayCshSale_Head WHERE "
                                         "SaleRef = ?",
                                         {ref})
                                 .toDouble(),
                             c.applied);
        }
        EXPECT_EQ(messages().contains(Msg::text(Msg::UserNotAllowToCollect)), !c.paydesk);
        soldBefore += 3;
        EXPECT_EQ(sold(), soldBefore);
        EXPECT_EQ(selectedItems(), 0);
        EXPECT_EQ(temporaryRows(), 0);
        QStringList printed = documents();
        for (const QString& d : before)
            printed.removeOne(d);
        ASSERT_EQ(printed.size(), 1) << printed.join(' ').toStdString();
        EXPECT_TRUE(printed.first().contains(c.document)) << printed.first().toStdString();
    }
    EXPECT_EQ(count("SELECT Quantity FROM Stock WHERE ProdCode = 'SIM' AND Status = 'AVAILABLE'"),
              30 - soldBefore);
    EXPECT_EQ(count("SELECT Quantity FROM Stock WHERE ProdCode = 'SIM' AND Status = 'SOLD'"),
              soldBefore);
}

// An indirect sale takes an invoice number and declares its quantities on its transfer; a
// proforma takes one too but no payment, no stock and keeps no lines; a cash sale ticked
// "Billed" is billed in its recording and its invoice printed.
TEST_P(SaleRecordingTest, EachKindOfSaleWritesItsOwnRecords) {
    openWithLines("Indirect Sale");
    sale->setPaydesk("PDK01");
    sale->setPaidAmount(330);
    ASSERT_TRUE(sale->validate()) << messages().join(" | ").toStdString();
    const int invoice = sale->recordedInvoiceNo();
    EXPECT_GT(invoice, 0);
    EXPECT_EQ(db().scalar("SELECT Paymt_Status FROM Invoice_Head WHERE InvoiceNo = ?", {invoice})
                  .toString(),
              "CLOSED");
    EXPECT_EQ(count("SELECT QtyDeclared FROM Stock_Move_Det WHERE OperNo = 500"), 3);
    EXPECT_EQ(count("SELECT QtySelected FROM Stock_Move_Det WHERE OperNo = 500"), 0);
    EXPECT_EQ(sold(), 3);

    openWithLines("Proforma");
    sale->setPaydesk("PDK01");
    sale->setPaidAmount(330);
    ASSERT_TRUE(sale->validate()) << messages().join(" | ").toStdString();
    const int proforma = sale->recordedInvoiceNo();
    EXPECT_GT(proforma, invoice);
    EXPECT_EQ(db().scalar("SELECT InvoiceType FROM Invoice_Head WHERE InvoiceNo = ?", {proforma})
                  .toString(),
              "PF");
    EXPECT_EQ(sale->recordedReceiptNo(), 0);
    EXPECT_EQ(sold(), 3);
    EXPECT_EQ(temporaryRows(), 0);

    openWithLines();
    sale->setPaydesk("PDK01");
    sale->setPaidAmount(330);
    sale->setBillNow(true);
    const int ref = sale->TransID();
    ASSERT_TRUE(sale->validate()) << messages().join(" | ").toStdString();
    const int billed = sale->recordedInvoiceNo();
    EXPECT_GT(billed, proforma);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CashSales_Head WHERE SaleRef = ?", {ref}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head WHERE SaleRef = ?", {ref}), 0);
    EXPECT_EQ(db().scalar("SELECT InvoiceType FROM Invoice_Head WHERE InvoiceNo = ?", {billed})
                  .toString(),
              "CS");
    EXPECT_TRUE(documents().join(' ').contains("ReportCash-IS_Inv")) << documents().join(' ').toStdString();
    EXPECT_EQ(sold(), 6);
}

// Nothing to record: no lines, no customer or no seller; nothing is told or written.
TEST_P(SaleRecordingTest, AnIncompleteSaleIsNotRecorded) {
    ASSERT_TRUE(sale->start());
    EXPECT_FALSE(sale->SaleCorrect()); // no lines
    EXPECT_FALSE(sale->validate());
    EXPECT_TRUE(sale->isOpen());
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head"), 0);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();
}

// A recording that fails half-way (its head cannot be written) leaves the database as before
// and the sale open with its lines and items; once the cause is gone the same sale is recorded.
// A second validation of a recorded sale does nothing.
TEST_P(SaleRecordingTest, AFailedRecordingLeavesNothingAndCanBeSavedAgain) {
    openWithLines();
    sale->setPaydesk("PDK01");
    sale->setPaidAmount(330);
    const int ref = sale->TransID();
    // Another head under the sale's reference: the head's key refuses the recording.
    db().exec("INSERT INTO DayCshSale_Head (SaleRef, NetAmount) VALUES (?, 1)", {ref});
    EXPECT_FALSE(sale->validate());
    EXPECT_EQ(messages(), QStringList{Msg::text(Msg::SaleSaveFailed)});
    EXPECT_TRUE(sale->isOpen());
    EXPECT_EQ(sale->lines().size(), 1);
    EXPECT_EQ(selectedItems(), 3);
    EXPECT_EQ(sold(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Det"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_Det WHERE TransID = ?", {ref}), 1);
    EXPECT_EQ(count("SELECT Quantity FROM Stock WHERE ProdCode = 'SIM' AND Status = 'AVAILABLE'"),
              30);

    db().exec("DELETE FROM DayCshSale_Head WHERE SaleRef = ?", {ref});
    tc->prompt().clear();
    ASSERT_TRUE(sale->validate()) << messages().join(" | ").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head WHERE SaleRef = ?", {ref}), 1);
    EXPECT_EQ(sold(), 3);
    EXPECT_FALSE(sale->validate());
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 1);
}

// A recorded sale called back by its reference shows its customer, amounts and lines, and takes
// what it still lacks: the rest of its payment (which reaches an invoice's own paid amount and
// status), a cash sale's delivery. Once complete it takes nothing more.
TEST_P(SaleRecordingTest, ARecordedSaleIsLookedUpAndCompleted) {
    openWithLines();
    sale->setPaydesk("PDK01");
    sale->setPaidAmount(100);
    sale->setDelivered("NO");
    const int cash = sale->TransID();
    ASSERT_TRUE(sale->validate());
    openWithLines("Indirect Sale");
    const int indirect = sale->TransID();
    ASSERT_TRUE(sale->validate()); // nothing paid
    const int invoice = sale->recordedInvoiceNo();

    tc->prompt().clear();
    ASSERT_TRUE(sale->lookUp(QString::number(cash)));
    EXPECT_EQ(sale->CurrentSaleType(), "CSH");
    EXPECT_EQ(sale->customer(), "WALKIN");
    EXPECT_DOUBLE_EQ(sale->SaleNet(), 330);
    EXPECT_DOUBLE_EQ(sale->balance(), 230);
    ASSERT_EQ(sale->lines().size(), 1);
    EXPECT_EQ(sale->lines().first().quantity, 3);
    EXPECT_TRUE(sale->saved().payable);
    EXPECT_TRUE(sale->saved().deliverable);
    sale->setPaydesk("PDK01");
    sale->setPaidAmount(230);
    sale->setDelivered("YES");
    ASSERT_TRUE(sale->validate()) << messages().join(" | ").toStdString();
    EXPECT_GT(sale->recordedReceiptNo(), 0);
    EXPECT_EQ(db().scalar("SELECT Paid || ' ' || Delivered FROM DayCshSale_Head WHERE SaleRef = ?",
                          {cash})
                  .toString(),
              "YES YES");
    ASSERT_TRUE(sale->lookUp(QString::number(cash)));
    EXPECT_FALSE(sale->canSaveDisplayed());
    EXPECT_FALSE(sale->validate());

    ASSERT_TRUE(sale->lookUp(QString::number(indirect))) << messages().join(" | ").toStdString() << tc->logLines().join("\n").toStdString();
    EXPECT_EQ(sale->CurrentSaleType(), "INV");
    EXPECT_EQ(sale->saved().invoiceNo, invoice);
    sale->setPaydesk("PDK01");
    sale->setPaidAmount(330);
    ASSERT_TRUE(sale->validate()) << messages().join(" | ").toStdString();
    EXPECT_EQ(db().scalar("SELECT Paymt_Status FROM Invoice_Head WHERE InvoiceNo = ?", {invoice})
                  .toString(),
              "CLOSED");
    EXPECT_DOUBLE_EQ(db().scalar("SELECT PaidAmount FROM Invoice_Head WHERE InvoiceNo = ?",
                                 {invoice})
                         .toDouble(),
                     330);
    EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment WHERE InvoiceNo = ?", {invoice}), 1);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();

    // References that name no sale.
    EXPECT_FALSE(sale->lookUp("999999"));
    EXPECT_EQ(messages(), QStringList{Msg::text(Msg::UnknownSaleReference)});
    tc->prompt().clear();
    EXPECT_FALSE(sale->lookUp("12a"));
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_FALSE(sale->saved().shown);
}

INSTANTIATE_TEST_SUITE_P(Db, SaleRecordingTest,
                         ::testing::Combine(::testing::ValuesIn(allBackends()),
                                            ::testing::Values(Edition::Mercanto, Edition::Tillane)),
                         shopParamName);

} // namespace
