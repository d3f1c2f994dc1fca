/*
 * Checks that Documents prints invoices, notes, receipts and sale tickets through report templates
 * installed into a Reports folder inside each test's own folder. SetUp selects PDF output into a
 * Documents folder, so every successful print writes a file whose path lastDocument() returns;
 * pdfText turns that file into text and the checks search it. Contract and client codes carry '<'
 * and '&' to show they reach the page as written. Other tests cover missing and broken templates,
 * the report folder path, where ticket lines are read from, an older template spelling and the
 * preview window.
 */
#include "printing/Documents.h"
#include "printing/ReportRunner.h"
#include "printing/ReportTemplates.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

namespace {

// Runs pdftotext with -layout, writing to standard output ("-"), and waits up to 30 seconds.
// No-break spaces become plain spaces so expectations written with ordinary spaces still match. If
// the tool cannot run, the text is empty and every contains check fails.
QString pdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xA0), QLatin1Char(' '));
}

class DocumentsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // Templates are installed afresh for each test, so a test that deletes or overwrites one
        // leaves the others intact.
        reports = QDir(tc().folder()).filePath("Reports");
        ReportTemplates::install(reports);
        ctx().values().ReportFolder = reports;
        ctx().values().DecimalDigits = 2;
        // PDF output writes a file instead of opening a preview, so the result can be read back.
        ctx().reportOutput().mode = ReportOutput::Mode::Pdf;
        ctx().reportOutput().documentsFolder = QDir(tc().folder()).filePath("Documents");
        // Branch DLA of contract C<1> and LIMBE of client CL2 are the branches the receipt test
        // expects to see.
        db().exec("INSERT INTO Contract (ContNo, ContCateg, Description, BranchCode) VALUES "
                  "('C<1>', 'RETAIL', 'Shop', 'DLA'), ('C2', 'RETAIL', 'Other', 'YDE')");
        db().exec("INSERT INTO Client (Code, ContNo, FirstName, SecName, LastName, BranchCode) "
                  "VALUES ('CL&1', 'C<1>', 'Awa', 'N.', 'Mbarga', 'BUEA'), "
                  "('CL2', 'C2', 'Jean', '', 'Ekane', 'LIMBE')");
    }
    // Every invoice head uses contract C<1>, client CL&1, the date 24/12/2024, no tax and no
    // discount, and sets gross, net and paid all to the given amount.
    void invoice(int no, int saleRef, const char* type, double net) {
        db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, ContNo, ClientCode, InvoiceType, "
                  "InvoiceDate, GrossAmount, TaxAmount, DiscAmount, NetAmount, PaidAmount) "
                  "VALUES (?, ?, 'C<1>', 'CL&1', ?, ?, ?, 0, 0, ?, ?)",
                  {no, saleRef, type, QDate(2024, 12, 24), net, net, net});
    }
    QString reports;
};

TEST_P(DocumentsTest, InvoicesAndNotesCarryTheirHeadAndLines) {
    // Type "IS" prints with template ReportCash-IS_Inv and "DN" with ReportNote, as the document
    // paths checked below show.
    invoice(501, 77, "IS", 11925.5);
    db().exec("INSERT INTO Invoice_Det (SaleRef, ProductCode, UnitPrice, Quantity, NetAmount) "
              "VALUES (77, 'SIM001', 1000, 10, 10000), (77, 'HS0201', 1925.5, 1, 1925.5)");
    invoice(502, 78, "DN", 2500);
    Documents docs(ctx());

    docs.PrintInvoice(501, 2);
    const QString invoiceText = pdfText(docs.lastDocument());
    EXPECT_TRUE(docs.lastDocument().contains("ReportCash-IS_Inv"))
        << docs.lastDocument().toStdString();
    // The amounts print with two decimals and the date as day/month/year.
    for (const char* expected : {"INVOICE", "501", "C<1>", "CL&1", "11925.50", "24/12/2024",
                                 "SIM001", "HS0201", "1925.50", "10000.00"})
        EXPECT_TRUE(invoiceText.contains(QLatin1String(expected))) << expected << "\n"
                                                                   << invoiceText.toStdString();

    docs.PrintInvoice(502, 1);
    const QString noteText = pdfText(docs.lastDocument());
    EXPECT_TRUE(docs.lastDocument().contains("ReportNote"));
    EXPECT_TRUE(noteText.contains("Debit Note"));
    EXPECT_TRUE(noteText.contains("2500.00"));

    // An invoice number without a head prints nothing and logs nothing.
    const QString before = docs.lastDocument();
    // The print runs without error, but lastDocument keeps its previous value and nothing is
    // logged.
    docs.PrintInvoice(999, 1);
    EXPECT_EQ(docs.lastDocument(), before);
    EXPECT_TRUE(tc().logLines().isEmpty());
}

TEST_P(DocumentsTest, ReceiptsNameTheirPaymentAndTheCustomerBranch) {
    // Receipt 1 has a contract, type PM and pay mode CH with a name. Receipt 2 has no contract, an
    // unknown type ZZ and a pay mode MM without a PayMode row.
    db().exec(
        "INSERT INTO Payments (ReceiptNo, ContNo, ClientCode, PaymodCode, PaymType, PayDate, "
        "CurrencyCode, PdkCode, PdkBranch, Cashier, HandedAmt, PaidAmount, Change) VALUES "
        "(1, 'C<1>', 'CL&1', 'CH', 'PM', ?, 'XAF', 'PDK01', 'DEF', 'QZK', 15000, 11925.5, 3074.5), "
        "(2, '', 'CL2', 'MM', 'ZZ', ?, 'XAF', 'PDK01', 'DEF', 'QZK', 100, 100, 0)",
        {QDate(2024, 12, 24), QDate(2024, 12, 25)});
    db().exec("INSERT INTO PayMode (PayModeCode, Description) VALUES ('CH', 'Cheque')");
    Documents docs(ctx());
    docs.PrintReceipt(1);
    // simplified() collapses the layout's runs of spaces and line breaks, so a label and its value
    // match with a single space between them.
    const QString first = pdfText(docs.lastDocument()).simplified();
    for (const char* expected : {"RECEIPT", "Sale Payment", "CL&1", "Awa N. Mbarga", "DLA",
                                 "11925.50", "3074.50", "PDK01", "QZK", "24/12/2024",
                                 "Pay mode Cheque", "Paid 11925.50 XAF"})
        EXPECT_TRUE(first.contains(QLatin1String(expected))) << expected << "\n"
                                                             << first.toStdString();
    docs.PrintReceipt(2); // no contract: the client's own branch; unknown type: no label
    const QString second = pdfText(docs.lastDocument()).simplified();
    EXPECT_TRUE(second.contains("LIMBE"));
    EXPECT_FALSE(second.contains("Sale Payment"));
    EXPECT_TRUE(second.contains("Pay mode MM")); // a mode without a name shows its code

    // The labels are matched case by case: "pm" in lower case and the empty type both get no
    // label.
    const struct {
        const char* type;
        const char* label;
    } labels[] = {{"PM", "Sale Payment"},
                  {"RV", "Reverse Payment"},
                  {"AC", "Advance Payment"},
                  {"RF", "Refund Payment"},
                  {"DP", "Deposit"},
                  {"CN", "Credit Note"},
                  {"pm", ""},
                  {"", ""}};
    for (const auto& l : labels)
        EXPECT_EQ(docs.GetAllocDescript(l.type), l.label) << l.type;
}

TEST_P(DocumentsTest, AMissingOrBrokenTemplateIsLoggedAndNothingIsPrinted) {
    invoice(501, 77, "CS", 10);
    Documents docs(ctx());
    // A "CS" invoice also uses ReportCash-IS_Inv, so removing that file leaves the print without a
    // template.
    QFile::remove(QDir(reports).filePath("ReportCash-IS_Inv.rav"));
    docs.PrintInvoice(501, 1);
    EXPECT_TRUE(docs.lastDocument().isEmpty());
    const QString line = tc().logLines().last();
    // The message names the missing file with native separators, and the line ends with the method
    // that logged it.
    EXPECT_TRUE(
        line.contains("The following reporting project does not exist: " +
                      QDir::toNativeSeparators(QDir(reports).filePath("ReportCash-IS_Inv.rav"))))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith("UUtils.PrintInvoice 0 1.0 Standard"));

    QFile broken(QDir(reports).filePath("ReportReceipt.rav"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A rows block is opened but its end marker never comes, so parsing the template fails.
    broken.write("<meta name=\"report\" content=\"Report1\"><!-- rows X --> never closed");
    broken.close();
    // A receipt row with only a number and type is enough to reach the template step.
    db().exec("INSERT INTO Payments (ReceiptNo, PaymType) VALUES (5, 'PM')");
    docs.PrintReceipt(5);
    EXPECT_TRUE(tc().logLines().last().contains("not closed"));
    // No partly written document is left behind: the Documents folder is either absent or empty.
    EXPECT_FALSE(QDir(ctx().reportOutput().documentsFolder).exists() &&
                 !QDir(ctx().reportOutput().documentsFolder).isEmpty());
}

TEST_P(DocumentsTest, TheReportFolderWorksWithOrWithoutItsTrailingSeparator) {
    // The path is resolved the same way with or without the trailing '/'. Comparing canonical
    // paths ignores doubled separators.
    for (const QString& folder : {reports, reports + "/"}) {
        ctx().values().ReportFolder = folder;
        EXPECT_EQ(QFileInfo(ReportRunner(ctx()).projectPath("ReportNote.rav")).canonicalFilePath(),
                  QFileInfo(QDir(reports).filePath("ReportNote.rav")).canonicalFilePath());
    }
    // The sale ticket of the sale being entered, on a receipt roll.
    db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, Quantity, NetAmount) "
              "VALUES (42, 'RC1000', 1000, 3, 3000), (43, 'OTHER', 1, 1, 1)");
    Documents docs(ctx());
    // Only TransID 42 is printed, so row 43 (OTHER) must not appear. The total 3000.5 is shown
    // with two decimals as "3000.50 XAF".
    docs.PrintSaleTicket("TMainForm", 42, 3000.5, "2024/12/31", "XAF");
    const QString text = pdfText(docs.lastDocument());
    EXPECT_TRUE(text.contains("RC1000"));
    EXPECT_TRUE(text.contains("3000.50 XAF"));
    EXPECT_FALSE(text.contains("OTHER"));
}

// A ticket printed after the sale is recorded, when the temporary rows are gone: its lines come
// from the day cash sale, each with its serial ranges, and the discount and tax lines add up to
// the total. The shop's particulars come from the settings row.
TEST_P(DocumentsTest, ARecordedSaleTicketShowsLinesSerialsTaxesAndPayment) {
    // The settings row supplies the shop's name, address and tax number printed at the top of the
    // ticket.
    db().exec("INSERT INTO Parametres (DecimalDigits, BaseCurr, ShopName, ShopAddress, ShopTaxNo) "
              "VALUES (2, 'XAF', 'Phone Corner', '12 Rue Joss, Douala', 'M0123456789')");
    db().exec("INSERT INTO Products (ProdCode, Description) VALUES ('HS01', 'Handset Nova 5'), "
              "('SIM01', 'SIM card prepaid')");
    db().exec("INSERT INTO TaxGroup (TaxGroup, Description) VALUES ('VAT', 'Value added tax')");
    db().exec("INSERT INTO DayCshSale_Head (SaleRef, ContNo, ClientCode, UserLogin) VALUES "
              "(60, 'C<1>', 'CL&1', 'SELLER')");
    // Subtotal 50000 + 3000 = 53000; discount 5000; tax 8662.5 + 577.5 = 9240. Then 53000 - 5000 +
    // 9240 = 57240, which equals the total passed to PrintSaleTicket, so no fees line is expected.
    db().exec("INSERT INTO DayCshSale_Det (SaleRef, ProductCode, UnitPrice, Quantity, GrossAmount, "
              "DiscAmount, TaxGroup, TaxAmount, NetAmount) VALUES "
              "(60, 'HS01', 50000, 1, 50000, 5000, 'VAT', 8662.5, 53662.5), "
              "(60, 'SIM01', 1000, 3, 3000, 0, 'VAT', 577.5, 3577.5)");
    // A range of one serial is expected to print alone, while a range of three prints as "first -
    // last (3)".
    db().exec("INSERT INTO DayCshSale_SN (SaleRef, ProductCode, UnitPrice, FstSerialNo, "
              "LastSerialNo, Quantity) VALUES (60, 'HS01', 50000, '356938035643809', "
              "'356938035643809', 1), (60, 'SIM01', 1000, '8923701000000000011', "
              "'8923701000000000013', 3)");
    db().exec("INSERT INTO PayMode (PayModeCode, Description) VALUES ('CH', 'Cash')");
    // Receipt 9 is linked to sale 60 through InvoicePayment: handed 60000, paid 57240, change
    // 60000 - 57240 = 2760.
    db().exec("INSERT INTO Payments (ReceiptNo, PaymodCode, PaymType, Cashier, HandedAmt, "
              "PaidAmount, Change) VALUES (9, 'CH', 'PM', 'QZK', 60000, 57240, 2760)");
    db().exec("INSERT INTO InvoicePayment (SaleRef, ReceiptNo, PaidAmount) VALUES (60, 9, 57240)");
    // Another sale's temporary rows must not be read.
    db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, Quantity, NetAmount) "
              "VALUES (61, 'OTHER', 1, 1, 1)");
    Documents docs(ctx());
    // The date is passed as year/month/day and is expected to print as 11/06/2025.
    docs.PrintSaleTicket("TMainForm", 60, 57240, "2025/06/11", "XAF");
    const QString text = pdfText(docs.lastDocument()).simplified();
    for (const char* expected :
         {"Phone Corner", "12 Rue Joss, Douala", "M0123456789", "11/06/2025",
          "Handset Nova 5", "SIM card prepaid", "1 x 50000.00", "3 x 1000.00",
          "356938035643809", "8923701000000000011 - 8923701000000000013 (3)",
          "Subtotal 53000.00 XAF", "Discount -5000.00 XAF", "+9240.00 XAF",
          "TOTAL 57240.00 XAF", "Paid (Cash) 60000.00 XAF", "Change 2760.00 XAF",
          "Cashier QZK", "Awa N. Mbarga"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n"
                                                            << text.toStdString();
    EXPECT_FALSE(text.contains("OTHER"));
    // The serial range sits under its own line, not under the other one.
    EXPECT_LT(text.indexOf("356938035643809"), text.indexOf("SIM card prepaid"));
    EXPECT_GT(text.indexOf("8923701000000000011"), text.indexOf("SIM card prepaid"));
    // No fees line when the lines add up to the total.
    EXPECT_FALSE(text.contains("Fees"));
    // A roll is one page, however long the ticket.
    QProcess info;
    // pdfinfo reports the page count; the ticket must come out as exactly one page.
    info.start(QStringLiteral("pdfinfo"), {docs.lastDocument()});
    info.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression("Pages:\\s+1\\n")));
    EXPECT_TRUE(tc().logLines().isEmpty());
}

// Where the sale's lines are read from, in order: the temporary rows of the sale still being
// closed, the day cash sale, the invoice.
TEST_P(DocumentsTest, TheTicketReadsTheLinesFromWhereTheSaleIsNow) {
    // Sale 70 has rows in all three sources and sale 71 only in Invoice_Det, so each case shows
    // which source wins.
    db().exec("INSERT INTO Invoice_Det (SaleRef, ProductCode, UnitPrice, Quantity, NetAmount) "
              "VALUES (70, 'FROMINV', 10, 1, 10), (71, 'ONLYINV', 10, 1, 10)");
    db().exec("INSERT INTO DayCshSale_Det (SaleRef, ProductCode, UnitPrice, Quantity, NetAmount) "
              "VALUES (70, 'FROMDAY', 10, 1, 10)");
    db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, Quantity, NetAmount) "
              "VALUES (70, 'FROMTMP', 10, 1, 10)");
    Documents docs(ctx());
    const struct {
        int ref;
        const char* wanted;
        const char* absent;
    } cases[] = {{70, "FROMTMP", "FROMDAY"}, {71, "ONLYINV", "FROMTMP"}};
    for (const auto& c : cases) {
        docs.PrintSaleTicket("TFSales", c.ref, 10, "2025/06/11", "XAF");
        const QString text = pdfText(docs.lastDocument());
        EXPECT_TRUE(text.contains(c.wanted)) << c.ref << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(c.absent)) << c.ref;
    }
    // Once the temporary rows are gone, the day cash sale comes before the invoice.
    db().exec("DELETE FROM Tmp_Invoice_Det WHERE TransID = 70");
    docs.PrintSaleTicket("TFSales", 70, 10, "2025/06/11", "XAF");
    EXPECT_TRUE(pdfText(docs.lastDocument()).contains("FROMDAY"));
}

TEST_P(DocumentsTest, AnInvoiceShowsTheCustomerAddressDueDateSerialsAndTaxSummary) {
    db().exec("UPDATE Client SET Address = 'BP 4410 Bonapriso' WHERE Code = 'CL&1'");
    db().exec("INSERT INTO Products (ProdCode, Description) VALUES ('HS01', 'Handset Nova 5')");
    db().exec("INSERT INTO TaxGroup (TaxGroup, Description) VALUES ('VAT', 'Value added tax'), "
              "('EXO', 'Exempt')");
    invoice(501, 77, "IS", 60000);
    db().exec("UPDATE Invoice_Head SET DueDate = ? WHERE InvoiceNo = 501", {QDate(2025, 1, 23)});
    db().exec("INSERT INTO Invoice_Det (SaleRef, ProductCode, UnitPrice, Quantity, GrossAmount, "
              "DiscAmount, TaxGroup, TaxAmount, NetAmount) VALUES "
              "(77, 'HS01', 20000, 2, 40000, 0, 'VAT', 7700, 47700), "
              "(77, 'RC1', 1000, 4, 4000, 0, 'VAT', 770, 4770), "
              "(77, 'SIM01', 500, 2, 1000, 0, 'EXO', 0, 1000)");
    // Only HS01 has serials, so the range must appear under that line alone.
    db().exec("INSERT INTO Invoice_SN (SaleRef, ProductCode, UnitPrice, FstSerialNo, "
              "LastSerialNo, Quantity) VALUES (77, 'HS01', 20000, '35693800001', "
              "'35693800002', 2)");
    Documents docs(ctx());
    docs.PrintInvoice(501, 1);
    const QString text = pdfText(docs.lastDocument()).simplified();
    // The VAT summary adds its two lines: bases 40000 + 4000 = 44000, taxes 7700 + 770 = 8470. EXO
    // keeps base 1000 and tax 0.
    for (const char* expected :
         {"Awa N. Mbarga", "BP 4410 Bonapriso", "Due date: 23/01/2025", "Handset Nova 5",
          "35693800001 - 35693800002 (2)", "Tax summary", "VAT Value added tax 44000.00 8470.00",
          "EXO Exempt 1000.00 0.00"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n"
                                                            << text.toStdString();
}

// A template a shop edited in the older spelling (row comments, no shop tags) still prints.
TEST_P(DocumentsTest, AShopEditedOldStyleTemplateStillPrints) {
    QFile old(QDir(reports).filePath("ReportSaleTicket.rav"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Replaces the installed ticket template with the older form. {{NetAmt}} has no money filter
    // here, so the total prints as passed, "3000.5", while {{NetAmount|money}} gives "3000.00".
    old.write("<meta name=\"report\" content=\"Report1\"><meta name=\"page\" content=\"receipt 80\">"
              "<p>MY SHOP ticket {{Numb}}</p><table><!-- rows RvDSCTmpInvoiceDet --><tr><td>"
              "{{ProductCode}}</td><td>{{NetAmount|money}}</td></tr><!-- end rows --></table>"
              "<p>TOTAL {{NetAmt}} {{Currency}}</p>");
    old.close();
    db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, Quantity, NetAmount) "
              "VALUES (42, 'RC1000', 1000, 3, 3000)");
    Documents docs(ctx());
    docs.PrintSaleTicket("TMainForm", 42, 3000.5, "2024/12/31", "XAF");
    const QString text = pdfText(docs.lastDocument()).simplified();
    EXPECT_TRUE(text.contains("MY SHOP ticket 42")) << text.toStdString();
    EXPECT_TRUE(text.contains("RC1000 3000.00"));
    EXPECT_TRUE(text.contains("TOTAL 3000.5 XAF"));
}

// On a desktop the document opens in the preview window; closing it ends the run.
TEST_P(DocumentsTest, ThePreviewWindowOpensAndCloses) {
    // In preview mode no file is written, so lastDocument stays empty.
    ctx().reportOutput().mode = ReportOutput::Mode::Preview;
    invoice(501, 77, "DP", 10);
    QString title;
    // PrintInvoice blocks while the preview is open. The timer fires 200 ms later inside that
    // modal loop, records the window title and closes the window, which lets PrintInvoice return.
    QTimer::singleShot(200, [&] {
        if (QWidget* preview = QApplication::activeModalWidget()) {
            title = preview->windowTitle();
            preview->close();
        }
    });
    Documents docs(ctx());
    docs.PrintInvoice(501, 1);
    // A "DP" invoice opens with the ReportNote template, like a debit note.
    EXPECT_EQ(title, "ReportNote");
    EXPECT_TRUE(docs.lastDocument().isEmpty());
    EXPECT_TRUE(tc().logLines().isEmpty());
}

MERCANTO_BACKENDS(DocumentsTest);

} // namespace
