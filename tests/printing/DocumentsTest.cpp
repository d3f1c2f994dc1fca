#include "printing/Documents.h"
#include "printing/ReportRunner.h"
#include "printing/ReportTemplates.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QWidget>

namespace {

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
        reports = QDir(tc().folder()).filePath("Reports");
        ReportTemplates::install(reports);
        ctx().values().ReportFolder = reports;
        ctx().values().DecimalDigits = 2;
        ctx().reportOutput().mode = ReportOutput::Mode::Pdf;
        ctx().reportOutput().documentsFolder = QDir(tc().folder()).filePath("Documents");
        db().exec("INSERT INTO Contract (ContNo, ContCateg, Description, BranchCode) VALUES "
                  "('C<1>', 'RETAIL', 'Shop', 'DLA'), ('C2', 'RETAIL', 'Other', 'YDE')");
        db().exec("INSERT INTO Client (Code, ContNo, FirstName, SecName, LastName, BranchCode) "
                  "VALUES ('CL&1', 'C<1>', 'Awa', 'N.', 'Mbarga', 'BUEA'), "
                  "('CL2', 'C2', 'Jean', '', 'Ekane', 'LIMBE')");
    }
    void invoice(int no, int saleRef, const char* type, double net) {
        db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, ContNo, ClientCode, InvoiceType, "
                  "InvoiceDate, GrossAmount, TaxAmount, DiscAmount, NetAmount, PaidAmount) "
                  "VALUES (?, ?, 'C<1>', 'CL&1', ?, ?, ?, 0, 0, ?, ?)",
                  {no, saleRef, type, QDate(2024, 12, 24), net, net, net});
    }
    QString reports;
};

TEST_P(DocumentsTest, InvoicesAndNotesCarryTheirHeadAndLines) {
    invoice(501, 77, "IS", 11925.5);
    db().exec("INSERT INTO Invoice_Det (SaleRef, ProductCode, UnitPrice, Quantity, NetAmount) "
              "VALUES (77, 'SIM001', 1000, 10, 10000), (77, 'HS0201', 1925.5, 1, 1925.5)");
    invoice(502, 78, "DN", 2500);
    Documents docs(ctx());

    docs.PrintInvoice(501, 2);
    const QString invoiceText = pdfText(docs.lastDocument());
    EXPECT_TRUE(docs.lastDocument().contains("ReportCash-IS_Inv"))
        << docs.lastDocument().toStdString();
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
    docs.PrintInvoice(999, 1);
    EXPECT_EQ(docs.lastDocument(), before);
    EXPECT_TRUE(tc().logLines().isEmpty());
}

TEST_P(DocumentsTest, ReceiptsNameTheirPaymentAndTheCustomerBranch) {
    db().exec(
        "INSERT INTO Payments (ReceiptNo, ContNo, ClientCode, PaymodCode, PaymType, PayDate, "
        "CurrencyCode, PdkCode, PdkBranch, Cashier, HandedAmt, PaidAmount, Change) VALUES "
        "(1, 'C<1>', 'CL&1', 'CH', 'PM', ?, 'XAF', 'PDK01', 'DEF', 'QZK', 15000, 11925.5, 3074.5), "
        "(2, '', 'CL2', 'MM', 'ZZ', ?, 'XAF', 'PDK01', 'DEF', 'QZK', 100, 100, 0)",
        {QDate(2024, 12, 24), QDate(2024, 12, 25)});
    Documents docs(ctx());
    docs.PrintReceipt(1);
    const QString first = pdfText(docs.lastDocument());
    for (const char* expected : {"RECEIPT", "Sale Payment", "CL&1", "Awa N. Mbarga", "DLA",
                                 "11925.50", "3074.50", "PDK01", "QZK", "24/12/2024"})
        EXPECT_TRUE(first.contains(QLatin1String(expected))) << expected << "\n"
                                                             << first.toStdString();
    docs.PrintReceipt(2); // no contract: the client's own branch; unknown type: no label
    const QString second = pdfText(docs.lastDocument());
    EXPECT_TRUE(second.contains("LIMBE"));
    EXPECT_FALSE(second.contains("Sale Payment"));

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
    QFile::remove(QDir(reports).filePath("ReportCash-IS_Inv.rav"));
    docs.PrintInvoice(501, 1);
    EXPECT_TRUE(docs.lastDocument().isEmpty());
    const QString line = tc().logLines().last();
    EXPECT_TRUE(
        line.contains("The following reporting project does not exist: " +
                      QDir::toNativeSeparators(QDir(reports).filePath("ReportCash-IS_Inv.rav"))))
        << line.toStdString();
    EXPECT_TRUE(line.endsWith("UUtils.PrintInvoice 0 1.0 Standard"));

    QFile broken(QDir(reports).filePath("ReportReceipt.rav"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("<meta name=\"report\" content=\"Report1\"><!-- rows X --> never closed");
    broken.close();
    db().exec("INSERT INTO Payments (ReceiptNo, PaymType) VALUES (5, 'PM')");
    docs.PrintReceipt(5);
    EXPECT_TRUE(tc().logLines().last().contains("not closed"));
    EXPECT_FALSE(QDir(ctx().reportOutput().documentsFolder).exists() &&
                 !QDir(ctx().reportOutput().documentsFolder).isEmpty());
}

TEST_P(DocumentsTest, TheReportFolderWorksWithOrWithoutItsTrailingSeparator) {
    for (const QString& folder : {reports, reports + "/"}) {
        ctx().values().ReportFolder = folder;
        EXPECT_EQ(QFileInfo(ReportRunner(ctx()).projectPath("ReportNote.rav")).canonicalFilePath(),
                  QFileInfo(QDir(reports).filePath("ReportNote.rav")).canonicalFilePath());
    }
    // The sale ticket of the sale being entered, on a receipt roll.
    db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, Quantity, NetAmount) "
              "VALUES (42, 'RC1000', 1000, 3, 3000), (43, 'OTHER', 1, 1, 1)");
    Documents docs(ctx());
    docs.PrintSaleTicket("TMainForm", 42, 3000.5, "2024/12/31", "XAF");
    const QString text = pdfText(docs.lastDocument());
    EXPECT_TRUE(text.contains("RC1000"));
    EXPECT_TRUE(text.contains("3000.5 XAF"));
    EXPECT_FALSE(text.contains("OTHER"));
}

// On a desktop the document opens in the preview window; closing it ends the run.
TEST_P(DocumentsTest, ThePreviewWindowOpensAndCloses) {
    ctx().reportOutput().mode = ReportOutput::Mode::Preview;
    invoice(501, 77, "DP", 10);
    QString title;
    QTimer::singleShot(200, [&] {
        if (QWidget* preview = QApplication::activeModalWidget()) {
            title = preview->windowTitle();
            preview->close();
        }
    });
    Documents docs(ctx());
    docs.PrintInvoice(501, 1);
    EXPECT_EQ(title, "ReportNote");
    EXPECT_TRUE(docs.lastDocument().isEmpty());
    EXPECT_TRUE(tc().logLines().isEmpty());
}

MERCANTO_BACKENDS(DocumentsTest);

} // namespace
