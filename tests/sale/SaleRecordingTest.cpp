// Recording the open sale, on both databases and in both builds: what each kind of sale writes,
// what the payment handed over pays, the stock it moves, the documents printed after it, and a
// recording that fails leaving the database as it was with the sale still open to save again.
#include "core/Messages.h"
#include "core/ParamsFile.h"
#include "printing/ReportTemplates.h"
#include "refdata/RefDataCache.h"
#include "sale/SaleCore.h"
#include "support/ShopFixture.h"
#include "support/TestContext.h"

#include <QDir>
#include <QProcess>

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
    QString pdfText(const QString& name) {
        QProcess p;
        p.start("pdftotext",
                {"-layout", QDir(QDir(tc->folder()).filePath("Documents")).filePath(name), "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xA0), QLatin1Char(' '));
    }
    QStringList documents() {
        return QDir(QDir(tc->folder()).filePath("Documents")).entryList({"*.pdf"}, QDir::Files);
    }
    int sold() { return count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SOLD'"); }
    int temporaryRows() {
        return count("SELECT COUNT(*) FROM Tmp_Invoice_Det") +
               count("SELECT COUNT(*) FROM Tmp_Invoice_SN") +
               count("SELECT COUNT(*) FROM Tmp_OperTax_Det") +
               count("SELECT COUNT(*) FROM Open_Sales");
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
        EXPECT_EQ(
            db().scalar("SELECT Paid FROM DayCshSale_Head WHERE SaleRef = ?", {ref}).toString(),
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
        // The operator's systems are told of the items sold.
        EXPECT_GT(count("SELECT COUNT(*) FROM Tmp_MovedSN WHERE Status = 'SOLD'"), 0);
        soldBefore += 3;
        EXPECT_EQ(sold(), soldBefore);
        EXPECT_EQ(selectedItems(), 0);
        EXPECT_EQ(temporaryRows(), 0);
        QStringList printed = documents();
        for (const QString& d : before)
            printed.removeOne(d);
        ASSERT_EQ(printed.size(), 1) << printed.join(' ').toStdString();
        EXPECT_TRUE(printed.first().contains(c.document)) << printed.first().toStdString();
        // What the customer reads: the sale's total on its ticket, what was paid on its receipt
        // and the sale it pays.
        const QString text = pdfText(printed.first());
        if (c.applied > 0) {
            EXPECT_TRUE(text.contains(QString::number(c.applied, 'f', 2) + " XAF"))
                << text.toStdString();
            EXPECT_TRUE(text.contains(QString("Sale N° %1").arg(ref))) << text.toStdString();
        } else {
            EXPECT_TRUE(text.contains("330.00 XAF")) << text.toStdString();
        }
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
    EXPECT_TRUE(documents().join(' ').contains("ReportCash-IS_Inv"))
        << documents().join(' ').toStdString();
    EXPECT_EQ(sold(), 6);

    // Looked up, the billed sale shows its lines from the billed tables and takes no payment;
    // the proforma takes none either.
    ASSERT_TRUE(sale->lookUp(QString::number(ref)));
    EXPECT_TRUE(sale->SaleBilled());
    ASSERT_EQ(sale->lines().size(), 1);
    EXPECT_EQ(sale->lines().first().quantity, 3);
    EXPECT_FALSE(sale->saved().payable);
    EXPECT_EQ(sale->saved().invoiceNo, billed);
    ASSERT_TRUE(sale->lookUp(QString::number(db().scalar("SELECT SaleRef FROM Invoice_Head WHERE "
                                                         "InvoiceNo = ?",
                                                         {proforma})
                                                 .toInt())));
    EXPECT_FALSE(sale->saved().payable);
    EXPECT_FALSE(sale->canSaveDisplayed());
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
// The next sale of a till shows the seller, customer and transaction of the sale it has just
// recorded as that sale had them, without asking the database again (a sale started from
// nothing shows the same); a sale whose parameters name another customer looks that one up.
TEST_P(SaleRecordingTest, TheNextSaleShowsWhatTheSaleBeforeShowedWithoutAskingAgain) {
    const auto shown = [](const SaleCore& s) {
        return QStringList{s.seller(),          s.sellerName(),    s.warehouse(),       s.bin(),
                           s.bins().join(','),  s.customer(),      s.customerName(),    s.client(),
                           s.clientName(),      s.clientAddress(), s.saleTransaction(), s.payMode(),
                           s.CurrentSaleType(), s.CurrentPaydesk()}
            .join(" | ")
            .toStdString();
    };
    openWithLines();
    sale->setPaydesk("PDK01");
    sale->setPaidAmount(330);
    sale->paidAmountLeft();
    ASSERT_TRUE(sale->validate()) << messages().join(" | ").toStdString();

    quint64 sent = db().statementsSent();
    ASSERT_TRUE(sale->start());
    const quint64 keptStart = db().statementsSent() - sent;
    SaleCore fresh(ctx(), "TMainForm");
    sent = db().statementsSent();
    ASSERT_TRUE(fresh.start());
    const quint64 freshStart = db().statementsSent() - sent;
    EXPECT_EQ(shown(*sale), shown(fresh));
    EXPECT_EQ(sale->customerName(), "Walk-in customers");
    EXPECT_LT(keptStart + 8, freshStart);
    // A line and a recording on the kept values.
    const SaleCore::Product p = sale->showProduct("SIM");
    ASSERT_TRUE(sale->addLine("1", p.firstSerial)) << messages().join(" | ").toStdString();
    sale->setPaidAmount(sale->SaleNet());
    sale->paidAmountLeft();
    ASSERT_TRUE(sale->validate()) << messages().join(" | ").toStdString();
    ASSERT_TRUE(fresh.cancel(false));

    ASSERT_TRUE(ParamsFile(ctx()).SaveLastClientInfos({"NOCLT", "", "Cash Sale"}));
    ASSERT_TRUE(sale->start());
    EXPECT_EQ(sale->customer(), "NOCLT");
    EXPECT_EQ(sale->customerName(), "No client yet");
    EXPECT_EQ(sale->client(), "");
    EXPECT_EQ(sale->sellerName(), "Counter seller");
    ASSERT_TRUE(sale->cancel(false));
}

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

    ASSERT_TRUE(sale->lookUp(QString::number(indirect)))
        << messages().join(" | ").toStdString() << tc->logLines().join("\n").toStdString();
    EXPECT_EQ(sale->CurrentSaleType(), "INV");
    EXPECT_EQ(sale->saved().invoiceNo, invoice);
    sale->setPaydesk("PDK01");
    sale->setPaidAmount(330);
    ASSERT_TRUE(sale->validate()) << messages().join(" | ").toStdString();
    EXPECT_EQ(db().scalar("SELECT Paymt_Status FROM Invoice_Head WHERE InvoiceNo = ?", {invoice})
                  .toString(),
              "CLOSED");
    EXPECT_DOUBLE_EQ(
        db().scalar("SELECT PaidAmount FROM Invoice_Head WHERE InvoiceNo = ?", {invoice})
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

// A failure after the head and the payment are written (the queue of sold items cannot take
// the sale's ranges): nothing of the recording stays.
TEST_P(SaleRecordingTest, AFailureAfterTheHeadLeavesNothingBehind) {
    openWithLines();
    sale->setPaydesk("PDK01");
    sale->setPaidAmount(330);
    db().exec("DROP TABLE Tmp_MovedSN");
    EXPECT_FALSE(sale->validate());
    EXPECT_TRUE(messages().contains(Msg::text(Msg::SaleSaveFailed)));
    EXPECT_TRUE(sale->isOpen());
    for (const char* table : {"DayCshSale_Head", "DayCshSale_Det", "Payments", "InvoicePayment"})
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1").arg(table)), 0) << table;
    EXPECT_EQ(sold(), 0);
    EXPECT_EQ(selectedItems(), 3);
    EXPECT_EQ(count("SELECT Quantity FROM Stock WHERE ProdCode = 'SIM' AND Status = 'AVAILABLE'"),
              30);
}

// A deposit and a debit note are amounts without lines, recorded with their own numbers.
TEST_P(SaleRecordingTest, DepositsAndDebitNotesAreRecordedWithTheirAmount) {
    db().exec("INSERT INTO Sales_Transact (Numb, Description, SaleType, PayModCode) VALUES "
              "(7, 'Debit Note', 'DN', 'CH'), (8, 'Deposit', 'DP', 'CH')");
    db().exec("INSERT INTO GroupsAuth_Trans VALUES ('CASHIERS', 'SALE', 7), "
              "('CASHIERS', 'SALE', 8)");
    if (ctx().isTillane()) {
        ASSERT_TRUE(ctx().posCache()->GetSetupData());
    }
    const struct {
        const char* transaction;
        double net;
        double paid;
        const char* type;
    } cases[] = {{"Debit Note", 500, 0, "DN"}, {"Deposit", 1000, 400, "DP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transaction);
        ASSERT_TRUE(sale->start());
        ASSERT_TRUE(sale->setTransaction(c.transaction)) << messages().join(" | ").toStdString();
        sale->setPaydesk("PDK01");
        sale->setNetAmount(c.net);
        sale->setPaidAmount(c.paid);
        ASSERT_TRUE(sale->validate())
            << messages().join(" | ").toStdString() << tc->logLines().join("\n").toStdString();
        const int invoice = sale->recordedInvoiceNo();
        ASSERT_GT(invoice, 0);
        EXPECT_EQ(db().scalar("SELECT InvoiceType FROM Invoice_Head WHERE InvoiceNo = ?", {invoice})
                      .toString(),
                  c.type);
        EXPECT_DOUBLE_EQ(
            db().scalar("SELECT NetAmount FROM Invoice_Head WHERE InvoiceNo = ?", {invoice})
                .toDouble(),
            c.net);
        EXPECT_FALSE(sale->isOpen());
    }
    EXPECT_EQ(temporaryRows(), 0);

    // A credit note: the amount paid back is its amount, under a receipt.
    ASSERT_TRUE(sale->start());
    ASSERT_TRUE(sale->setTransaction("Credit Note")) << messages().join(" | ").toStdString();
    sale->setPaydesk("PDK01");
    sale->setPaidAmount(110);
    sale->paidAmountLeft();
    ASSERT_TRUE(sale->validate()) << messages().join(" | ").toStdString()
                                  << tc->logLines().join("\n").toStdString();
    EXPECT_DOUBLE_EQ(db().scalar("SELECT NetAmount FROM Invoice_Head WHERE InvoiceNo = ?",
                                 {sale->recordedInvoiceNo()})
                         .toDouble(),
                     -110);
    EXPECT_GT(sale->recordedReceiptNo(), 0);
    EXPECT_EQ(temporaryRows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, SaleRecordingTest,
                         ::testing::Combine(::testing::ValuesIn(allBackends()),
                                            ::testing::Values(Edition::Mercanto, Edition::Tillane)),
                         shopParamName);

} // namespace
