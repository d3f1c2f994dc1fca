// Day cash sale billing on both databases: a sale billed into its invoice with its lines, ranges,
// payments and statuses, moved to the billed cash sales and cleaned from the day tables; sales
// that do not exist or cannot be billed refused with nothing written; a failure half-way leaving
// the database as it was; the billing inside the sale recording printing only after its commit;
// the same sale billed from two tills at once giving one invoice; and the list of the sales not
// billed yet.
#include "billing/Billing.h"
#include "DayCashSaleFixture.h"
#include "core/Messages.h"
#include "payments/SaleHeads.h"

#include <QThread>
#include <QtConcurrent>

namespace {

class BillingTest : public DayCashSaleTest {};

// A paid day cash sale becomes an invoice of its amounts, lines and ranges, its payments and head
// carry the invoice number, it moves to the billed cash sales and leaves the day tables with the
// abandoned sales, while another till's unbilled sale stays. The invoice is printed.
TEST_P(BillingTest, BillsADayCashSaleIntoItsInvoice) {
    paidSale(71);
    const QStringList lines = dayLines(71);
    const QStringList ranges = dayRanges(71);
    ASSERT_EQ(lines.size(), 2);
    // A line left under the sale's TransID is not billed with the sale's own.
    db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, Quantity) VALUES "
              "(71, 'SIM', 100, 2)");
    daySale(72, "NO", "NO", 50, 0); // abandoned
    dayLine(72, "SIM", 50, 1, "8003");
    dayRange(72, "SIM", 50, 3, 3);
    daySale(73, "NO", "YES", 80, 0); // delivered, not billed: stays
    dayLine(73, "HS", 80, 1, "");
    db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, InvoiceType) VALUES (40, 5, 'IS')");

    bool ok = true;
    int invoiceNo = -1;
    ASSERT_TRUE(Billing(ctx()).BilledCashSale(71, invoiceNo, ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(invoiceNo, 41);

    const QVariantList head =
        db().row("SELECT SaleRef, InvoiceType, AcctType, ContNo, ClientCode, GrossAmount, "
                 "TaxAmount, DiscAmount, NetAmount, PaidAmount, Valid_Status, Paymt_Status, "
                 "Reserved, Note, InvoiceDate, DueDate, UserLogin FROM Invoice_Head "
                 "WHERE InvoiceNo = 41");
    ASSERT_EQ(head.size(), 17);
    EXPECT_EQ(head.at(0).toInt(), 71);
    EXPECT_EQ(head.at(1).toString(), "CS");
    EXPECT_EQ(head.at(2).toString(), "AR");
    EXPECT_EQ(head.at(3).toString(), "CT1");
    EXPECT_EQ(head.at(4).toString(), "C1");
    EXPECT_DOUBLE_EQ(head.at(5).toDouble(), 325);
    EXPECT_DOUBLE_EQ(head.at(6).toDouble(), 31.5);
    EXPECT_DOUBLE_EQ(head.at(7).toDouble(), 10);
    EXPECT_DOUBLE_EQ(head.at(8).toDouble(), 315);
    EXPECT_DOUBLE_EQ(head.at(9).toDouble(), 315);
    EXPECT_EQ(head.at(10).toString(), "CLOSED");
    EXPECT_EQ(head.at(11).toString(), "CLOSED"); // fully paid
    EXPECT_EQ(head.at(12).toString(), "N");
    EXPECT_EQ(head.at(13).toString(), "Day Cash Sales Declaration");
    EXPECT_EQ(Db::toDate(head.at(14)), kToday);
    EXPECT_EQ(Db::toDate(head.at(15)), kToday);
    EXPECT_EQ(head.at(16).toString(), "QZK");

    // Every column of every line and range, in the invoice and in the billed cash sale.
    EXPECT_EQ(linesOf("Invoice_Det", 71), lines);
    EXPECT_EQ(rangesOf("Invoice_SN", 71), ranges);
    EXPECT_EQ(linesOf("CashSales_Det", 71), lines);
    EXPECT_EQ(rangesOf("CashSales_SN", 71), ranges);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SalesTax_Det"), 0);

    EXPECT_EQ(rowsOf("SELECT InvoiceNo, ReceiptNo FROM InvoicePayment WHERE SaleRef = 71"),
              QStringList{"41|971"});
    EXPECT_EQ(rowsOf("SELECT SaleRef, InvoiceNo, ContNo, ClientCode, PayModCode, NetAmount, "
                     "PaidAmount, Valid_Status, Paid, Delivered, Billed, Note FROM "
                     "CashSales_Head"),
              QStringList{"71|41|CT1|C1|CSH|315|315|CLOSED|YES|NO|YES|at the counter"});
    EXPECT_EQ(Db::toDate(value("SELECT SaleDate FROM CashSales_Head")), kSaleDay);

    // The billed and the abandoned sale are gone from the day tables; the delivered one stays.
    EXPECT_EQ(rowsOf("SELECT SaleRef FROM DayCshSale_Head"), QStringList{"73"});
    EXPECT_EQ(rowsOf("SELECT DISTINCT SaleRef FROM DayCshSale_Det"), QStringList{"73"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_SN"), 0);
    // The sale's temporary rows and log row are gone, another operation's log row stays.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_Det") +
                  count("SELECT COUNT(*) FROM Tmp_Invoice_SN"),
              0);
    EXPECT_EQ(rowsOf("SELECT TransID FROM Transactions"), QStringList({"72", "73"}));

    EXPECT_EQ(printed(), 1);
    EXPECT_TRUE(tc().prompt().shown().isEmpty());
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

// The invoice's payment status and the sale's Paid flag follow the balance; a sale that does not
// exist, is already billed, still open, or neither paid nor delivered is refused with nothing
// written, OK and the invoice number left as they were.
TEST_P(BillingTest, BillsOnlyWhatCanBeBilled) {
    const struct {
        const char* name;
        bool exists;
        const char* paid;
        const char* delivered;
        double paidAmount; // of a net of 100
        const char* billed;
        const char* valid;
        bool bills;
        const char* paymentStatus; // of the invoice
        const char* paidFlag;      // of the billed cash sale
    } cases[] = {
        {"paid in full", true, "YES", "NO", 100, "NO", "CLOSED", true, "CLOSED", "YES"},
        {"delivered, partly paid", true, "NO", "YES", 40, "NO", "CLOSED", true, "OPEN", "NO"},
        {"delivered, flag says paid", true, "YES", "YES", 40, "NO", "PENDING", true, "OPEN", "NO"},
        {"not there", false, "", "", 0, "", "", false, "", ""},
        {"neither paid nor delivered", true, "NO", "NO", 0, "NO", "CLOSED", false, "", ""},
        {"still open", true, "YES", "YES", 100, "NO", "OPEN", false, "", ""},
        {"already billed", true, "YES", "YES", 100, "YES", "CLOSED", false, "", ""},
    };
    int ref = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++ref;
        if (c.exists) {
            daySale(ref, c.paid, c.delivered, 100, c.paidAmount, c.billed, c.valid);
            dayLine(ref, "HS", 100, 1, "");
        }
        payment(ref, 900 + ref, c.paidAmount);
        tc().prompt().clear();
        const QStringList before = snapshot();
        const int printedBefore = printed();

        bool ok = true;
        int invoiceNo = -1;
        EXPECT_EQ(Billing(ctx()).BilledCashSale(ref, invoiceNo, ok), c.bills);
        EXPECT_TRUE(ok);
        if (!c.bills) {
            EXPECT_EQ(invoiceNo, -1);
            EXPECT_EQ(tc().prompt().shown(), QStringList{Msg::text(Msg::SaleBillingFailed)});
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(printed(), printedBefore);
            continue;
        }
        EXPECT_GT(invoiceNo, 0);
        EXPECT_TRUE(tc().prompt().shown().isEmpty());
        EXPECT_EQ(value("SELECT Paymt_Status FROM Invoice_Head WHERE InvoiceNo = ?", {invoiceNo})
                      .toString(),
                  c.paymentStatus);
        EXPECT_EQ(value("SELECT Paid FROM CashSales_Head WHERE SaleRef = ?", {ref}).toString(),
                  c.paidFlag);
        EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head WHERE SaleRef = ?", {ref}), 0);
        EXPECT_EQ(printed(), printedBefore + 1);
    }
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();

    // What a sale that is not there reads as can never pass for a billable one.
    Billing billing(ctx());
    Billing::SaleInfos infos;
    infos.Paid = "YES";
    infos.NetAmount = 5;
    EXPECT_FALSE(billing.GetSaleInfos(999, infos));
    EXPECT_TRUE(infos.Paid.isEmpty());
    EXPECT_EQ(infos.NetAmount, 0);
    EXPECT_FALSE(
        billing.SaleCanbeBilled(infos.Billed, infos.Valid_Status, infos.Paid, infos.Delivered));
}

// A failure at any step undoes the whole billing: the invoice and its number, the statuses, the
// payments' links, the billed flag, the copy, the temporary rows and the clean-up of the other
// sales. Nothing is printed and OK is cleared; once the fault is gone the sale bills.
TEST_P(BillingTest, AFailureHalfWayLeavesTheDatabaseAsItWas) {
    paidSale(81);
    daySale(82, "NO", "NO", 20, 0); // abandoned: the clean-up would delete it
    db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, Quantity) VALUES "
              "(81, 'SIM', 100, 2)");
    const struct {
        const char* step;
        const char* table;      // the table taken away to make that step fail
        const char* loggedPart; // the part that logs its own failure first
    } cases[] = {
        {"the invoice ranges", "Invoice_SN", "UUtils.SaveNewInvoice"},
        {"the copy of the ranges", "CashSales_SN", "UUtils.TransferBilledCshSale"},
        {"the log row", "Transactions", ".DeleteSaleTempTablesRecords"},
    };
    const QStringList before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO Gone").arg(c.table));
        bool ok = true;
        int invoiceNo = -1;
        const bool billed = Billing(ctx()).BilledCashSale(81, invoiceNo, ok);
        db().exec(QStringLiteral("ALTER TABLE Gone RENAME TO %1").arg(c.table));
        EXPECT_FALSE(billed);
        EXPECT_FALSE(ok);
        EXPECT_EQ(invoiceNo, -1);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(printed(), 0);
        const QStringList log = tc().logLines();
        ASSERT_GE(log.size(), 2);
        EXPECT_TRUE(log.at(log.size() - 2).contains(c.loggedPart)) << log.join('\n').toStdString();
        EXPECT_TRUE(log.last().contains("UUtils.BilledCashSale 0 1.0 Standard"));
    }
    EXPECT_TRUE(tc().prompt().shown().isEmpty());

    bool ok = true;
    int invoiceNo = -1;
    EXPECT_TRUE(Billing(ctx()).BilledCashSale(81, invoiceNo, ok));
    EXPECT_EQ(invoiceNo, 1);
    EXPECT_EQ(linesOf("Invoice_Det", 81).size(), 2);
    EXPECT_EQ(rowsOf("SELECT SaleRef FROM DayCshSale_Head"), QStringList());
}

// Ticked "Billed" on the sale screen: the sale is recorded and billed in the recording's
// transaction, from the lines the screen left in the temporary tables. Nothing is printed before
// that transaction commits, and a recording rolled back takes its billing with it.
TEST_P(BillingTest, BilledWithinTheSaleRecording) {
    auto record = [&](int ref) {
        db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, ProdStatus, "
                  "Quantity, FstSerialNo, GrossAmount, TaxGroup, TaxAmount, DiscCode, DiscMode, "
                  "Discount, DiscAmount, NetAmount, BillCode) VALUES (?, 'SIM', 100, 'SOLD', 1, "
                  "'8001', 100, 'TVA', 10, 'D5', 'Rate', 5, 5, 105, 'B1')",
                  {ref});
        db().exec("INSERT INTO Tmp_Invoice_SN (TransID, ProductCode, UnitPrice, SNRangeCode, "
                  "ProdStatus, FstItemNo, FstSerialNo, Quantity, LastItemNo, LastSerialNo) "
                  "VALUES (?, 'SIM', 100, 1, 'SOLD', 1, '8001', 1, 1, '8001')",
                  {ref});
        bool ok = true;
        QString invoiceType;
        SaleHeads(ctx()).SaveNewInvoice(ref, -1, "CSH", ok, invoiceType, false, "", "AR", "YES", "",
                                        0, 105, 5, 10, 110, "CLOSED", "CSH", kToday, "", "C1",
                                        "CT1");
        if (!ok)
            throw Failure("the sale was not recorded");
    };

    int invoiceNo = -1;
    db().transaction([&] {
        record(91);
        bool ok = true;
        ASSERT_TRUE(Billing(ctx()).BilledCashSale(91, invoiceNo, ok));
        EXPECT_TRUE(ok);
        EXPECT_EQ(printed(), 0);
    });
    EXPECT_EQ(invoiceNo, 1);
    EXPECT_EQ(printed(), 0);
    Billing(ctx()).PrintBilledInvoice(invoiceNo);
    EXPECT_EQ(printed(), 1);
    const QStringList recorded = linesOf("CashSales_Det", 91);
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_TRUE(recorded.first().startsWith("91|SIM|100|SOLD|1|8001|100|TVA|10|D5|Rate|5|5|105|B1"))
        << recorded.first().toStdString();
    EXPECT_EQ(linesOf("Invoice_Det", 91), recorded);
    EXPECT_EQ(rangesOf("Invoice_SN", 91).size(), 1);
    EXPECT_EQ(value("SELECT Delivered FROM CashSales_Head WHERE SaleRef = 91").toString(), "YES");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_Det"), 0);

    const QStringList before = snapshot();
    try {
        db().transaction([&] {
            record(92);
            bool ok = true;
            int no = -1;
            EXPECT_TRUE(Billing(ctx()).BilledCashSale(92, no, ok));
            throw Failure("the recording failed after the billing");
        });
    } catch (const Failure&) {
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

// The same sale billed from two tills at once gives one invoice with the sale's lines once: the
// second till waits for the first to commit, then finds the sale billed and is refused.
TEST_P(BillingTest, TwoTillsBillingTheSameSaleGiveOneInvoice) {
    // The other tills bill inside a transaction of their own, as the sale recording does, so
    // that no invoice is printed off the main thread.
    auto billOn = [](AppContext& till, int ref) {
        bool ok = true;
        int no = -1;
        const bool billed =
            till.db().transaction([&] { return Billing(till).BilledCashSale(ref, no, ok); });
        EXPECT_TRUE(ok) << ref;
        return billed;
    };

    // One till bills and holds its transaction open while another tries.
    paidSale(61);
    std::atomic<bool> committed{false};
    std::atomic<bool> otherBilled{true};
    std::atomic<bool> otherWaited{false};
    QFuture<void> other;
    db().transaction([&] {
        bool ok = true;
        int no = -1;
        EXPECT_TRUE(Billing(ctx()).BilledCashSale(61, no, ok));
        other = QtConcurrent::run([&]() {
            TestContext::Detached t(tc());
            otherBilled = billOn(t.ctx(), 61);
            otherWaited = committed.load();
        });
        QThread::msleep(500);
        committed = true;
    });
    other.waitForFinished();
    EXPECT_FALSE(otherBilled);
    EXPECT_TRUE(otherWaited) << "the other till went on before the first committed";

    // Tills racing on the same sales.
    constexpr int kSales = 6;
    for (int ref = 62; ref < 62 + kSales; ++ref)
        paidSale(ref);
    auto till = [&]() {
        TestContext::Detached t(tc());
        int billed = 0;
        for (int ref = 62; ref < 62 + kSales; ++ref)
            billed += billOn(t.ctx(), ref) ? 1 : 0;
        return billed;
    };
    auto a = QtConcurrent::run(till);
    auto b = QtConcurrent::run(till);
    EXPECT_EQ(a.result() + b.result(), kSales);

    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head"), 1 + kSales);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT SaleRef) FROM Invoice_Head"), 1 + kSales);
    EXPECT_EQ(count("SELECT COUNT(*) FROM CashSales_Head"), 1 + kSales);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Det"), 2 * (1 + kSales));
    EXPECT_EQ(count("SELECT COUNT(*) FROM CashSales_SN"), 1 + kSales);
    EXPECT_EQ(count("SELECT COUNT(*) FROM DayCshSale_Head"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM InvoicePayment p WHERE NOT EXISTS (SELECT 1 FROM "
                    "Invoice_Head i WHERE i.InvoiceNo = p.InvoiceNo AND i.SaleRef = p.SaleRef)"),
              0);
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

// The sales not billed yet of a contract and a period, by date then reference whatever order
// they were recorded in, each with what the billing needs to know and whether it can be billed.
TEST_P(BillingTest, ListsTheUnbilledSalesOfAContractAndPeriod) {
    const QDate d28(2024, 12, 28), d29(2024, 12, 29), d30(2024, 12, 30);
    daySale(15, "YES", "NO", 100, 100, "NO", "CLOSED", d30, "CT1");
    daySale(12, "NO", "YES", 1234.5, 200, "NO", "CLOSED", d29, "CT1");
    daySale(14, "YES", "YES", 80, 80, "NO", "OPEN", d29, "CT1");   // still open
    daySale(11, "NO", "NO", 60, 0, "NO", "CLOSED", d28, "CT1");    // abandoned
    daySale(13, "YES", "NO", 70, 70, "YES", "CLOSED", d29, "CT1"); // billed: never listed
    daySale(16, "YES", "NO", 90, 90, "NO", "CLOSED", d29, "CT2");  // another contract
    daySale(17, "YES", "NO", 50, 50, "NO", "CLOSED", kToday, "CT1");

    const struct {
        const char* name;
        const char* contract;
        QDate from;
        QDate to;
        const char* refs;
    } cases[] = {
        {"every contract, no bounds", "", {}, {}, "11,12,14,16,15,17"},
        {"one contract", "CT1", {}, {}, "11,12,14,15,17"},
        {"contract typed with blanks", " CT2 ", {}, {}, "16"},
        {"both ends included", "CT1", d29, d30, "12,14,15"},
        {"one day", "", d29, d29, "12,14,16"},
        {"from a day on", "CT1", d30, {}, "15,17"},
        {"up to a day", "", {}, d28, "11"},
        {"period the wrong way round", "", d30, d28, ""},
        {"unknown contract", "CT9", {}, {}, ""},
    };
    Billing billing(ctx());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList refs;
        for (const Billing::UnbilledSale& s : billing.unbilledSales(c.contract, c.from, c.to))
            refs << QString::number(s.SaleRef);
        EXPECT_EQ(refs.join(','), QString::fromLatin1(c.refs));
    }

    // Every field of a row; only the validated sales that were paid or delivered can be billed.
    QStringList rows;
    for (const Billing::UnbilledSale& s : billing.unbilledSales("CT1", d28, d29))
        rows << QStringList{QString::number(s.SaleRef),
                            s.SaleDate.toString(Qt::ISODate),
                            s.ContNo,
                            s.ClientCode,
                            QString::number(s.NetAmount),
                            QString::number(s.PaidAmount),
                            s.Paid,
                            s.Delivered,
                            s.Valid_Status,
                            s.Billable ? "billable" : "not billable"}
                    .join('|');
    EXPECT_EQ(rows, QStringList({"11|2024-12-28|CT1|C1|60|0|NO|NO|CLOSED|not billable",
                                 "12|2024-12-29|CT1|C1|1234.5|200|NO|YES|CLOSED|billable",
                                 "14|2024-12-29|CT1|C1|80|80|YES|YES|OPEN|not billable"}));
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();

    // A failure lists nothing and is logged.
    db().exec("ALTER TABLE DayCshSale_Head RENAME TO Gone");
    EXPECT_TRUE(billing.unbilledSales("", {}, {}).isEmpty());
    db().exec("ALTER TABLE Gone RENAME TO DayCshSale_Head");
    ASSERT_EQ(tc().logLines().size(), 1);
    EXPECT_TRUE(tc().logLines().last().endsWith("Billing.unbilledSales 0 1.0 Standard"))
        << tc().logLines().last().toStdString();
}

MERCANTO_BACKENDS(BillingTest);

} // namespace
