// mercanto-sample-reports OUTDIR: prepares a demo folder in a temporary place, records a few
// documents in it (an invoiced sale, a debit note, a payment), and writes each of the eight
// reports as a PDF into OUTDIR, so that their layout can be looked at.
#include "WorkingFolder.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "data/Connections.h"
#include "data/Db.h"
#include "printing/Documents.h"
#include "printing/ReportRunner.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Records one invoiced sale with its payment and one unpaid debit note, so each report has rows to
// lay out. The numbers agree with each other: lines of 75000 and 107500 make the gross 182500,
// their taxes 14437.5 and 20693.75 make 35131.25, and 182500 + 35131.25 - 2500 discount gives the
// net 215131.25.
void recordDocuments(Db& db) {
    db.transaction([&] {
        const QDate day(2025, 6, 11);
        // Invoice 9001 is paid in full and closed, and falls due 30 days after the sale. 9002 is a
        // debit note of 25000 with nothing paid and its payment status open, due after 15 days.
        // The bound values fill the four ? in order: day, due date, day, due date.
        db.exec(
            QStringLiteral(
                "INSERT INTO Invoice_Head (InvoiceNo, SaleRef, AcctType, ContNo, ClientCode, "
                "InvoiceType, UserLogin, InvoiceDate, InvoiceTime, GrossAmount, TaxAmount, "
                "DiscAmount, NetAmount, PaidAmount, Reserved, Valid_Status, Paymt_Status, DueDate) "
                "VALUES (9001, 5001, 'AR', 'CORP001', 'CORP001-01', 'IS', 'QZK', ?, '10:42:07', "
                "182500, 35131.25, 2500, 215131.25, 215131.25, 'N', 'CLOSED', 'CLOSED', ?), "
                "(9002, 5002, 'AR', 'CORP001', 'CORP001-01', 'DN', 'QZK', ?, '11:05:00', 25000, 0, "
                "0, 25000, 0, 'N', 'CLOSED', 'OPEN', ?)"),
            {day, day.addDays(30), day, day.addDays(15)});
        db.exec(QStringLiteral(
            "INSERT INTO Invoice_Det (SaleRef, ProductCode, UnitPrice, ProdStatus, Quantity, "
            "FstSerialNo, GrossAmount, TaxGroup, TaxAmount, DiscCode, DiscMode, Discount, "
            "DiscAmount, NetAmount, BillCode) VALUES "
            "(5001, 'SIM001', 1500, 'AVAILABLE', 50, '8923701000000000101', 75000, 'TVA', "
            "14437.5, '', '', 0, 0, 89437.5, 'SIM'), "
            "(5001, 'HS0201', 107500, 'AVAILABLE', 1, '356938035643809', 107500, 'TVA', "
            "20693.75, 'D5', 'Amount', 2500, 2500, 125693.75, 'HSET')"));
        // The payment settles invoice 9001: 220000 handed over for 215131.25 leaves 4868.75 in
        // change.
        db.exec(QStringLiteral(
                    "INSERT INTO Payments (ReceiptNo, ContNo, ClientCode, PaymodCode, PaymType, "
                    "PayDate, CurrencyCode, PdkCode, PdkBranch, Cashier, HandedAmt, PaidAmount, "
                    "Change) VALUES (7001, 'CORP001', 'CORP001-01', 'CH', 'PM', ?, 'XAF', 'PDK01', "
                    "'DEF', 'QZK', 220000, 215131.25, 4868.75)"),
                {day});
        // Copies the detail lines of sale 5001 into the temporary detail table under the same sale
        // reference. This is the sale the ticket below is printed for.
        db.exec(QStringLiteral("INSERT INTO Tmp_Invoice_Det SELECT 5001, ProductCode, UnitPrice, "
                               "ProdStatus, Quantity, FstSerialNo, GrossAmount, TaxGroup, "
                               "TaxAmount, DiscCode, DiscMode, Discount, DiscAmount, NetAmount, "
                               "BillCode FROM Invoice_Det WHERE SaleRef = 5001"));
    });
}

} // namespace

int main(int argc, char** argv) {
    // The GUI application needs a platform to start without a display. Offscreen is only the
    // default, so a platform the caller sets is kept. It has to be set before the QApplication is
    // built.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mercanto-sample-reports"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prepares a demo folder in a temporary place, records a few documents in "
                       "it and writes each of the eight reports as a PDF into OUTDIR (created "
                       "when missing), to look at their layout."));
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("OUTDIR"),
                                 QStringLiteral("The folder the PDF files are written to."));
    // parse is used instead of process, so a bad command line ends here with status 2 and the
    // usage.
    const bool parsed = parser.parse(QCoreApplication::arguments());
    // --help-all, which addHelpOption also accepts, prints the same text as --help.
    if (parsed && (parser.isSet(help) || parser.isSet(QStringLiteral("help-all")))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    // Examples: no folder gives "Give the folder for the PDF files.", and two folders name the
    // second one. An unknown option keeps the parser's own error text.
    if (!parsed || parser.positionalArguments().size() != 1) {
        QString problem = parser.errorText();
        if (parsed && parser.positionalArguments().isEmpty())
            problem = QStringLiteral("Give the folder for the PDF files.");
        else if (parsed)
            problem = QStringLiteral("Unexpected argument \"%1\".")
                          .arg(parser.positionalArguments().at(1));
        std::fprintf(stderr, "mercanto-sample-reports: %s\n\n%s", qPrintable(problem),
                     qPrintable(parser.helpText()));
        return 2;
    }
    // The path is made absolute before the current directory moves to the temporary folder. A
    // relative OUTDIR therefore still names a folder under the directory the tool was started
    // from.
    const QString out = QDir(parser.positionalArguments().first()).absolutePath();
    try {
        // The temporary folder is removed when the try block is left, after a failure as well. The
        // objects declared after it, the context among them, are destroyed first.
        QTemporaryDir dir;
        WorkingFolder::Options options;
        options.folder = dir.path();
        // With the default options this writes SQLite files and the default demo set. The folder
        // is new and empty, so force is not needed.
        WorkingFolder::create(options);
        // The programs read their configuration files from the current directory, so the folder
        // becomes the current directory before the context connects.
        QDir::setCurrent(dir.path());

        AppContext::Options o;
        o.prompt = std::make_unique<ScriptedPrompt>();
        // Each document and report is written as a PDF into OUTDIR.
        o.reportOutput.mode = ReportOutput::Mode::Pdf;
        o.reportOutput.documentsFolder = out;
        AppContext ctx(std::move(o));
        ctx.values().WorkingFolder = dir.path();
        ctx.values().SessionDate = QDate::currentDate();
        // The report folder is looked up by ConfigFiles after the current directory has moved to
        // the new folder.
        ctx.values().ReportFolder = ConfigFiles(ctx).GetFilePath(QStringLiteral("Reports"));
        // A connection that does not open becomes a Failure, which the handler below reports with
        // status 1.
        if (!Connections(ctx).Connect())
            throw Failure(QStringLiteral("The demo database did not open"));
        recordDocuments(ctx.db());

        Documents docs(ctx);
        // Invoice 9001, debit note 9002 and receipt 7001 are the documents recorded above. The
        // ticket is for sale 5001 at its net of 215131.25.
        docs.PrintInvoice(9001, 1);
        docs.PrintInvoice(9002, 1);
        docs.PrintReceipt(7001);
        docs.PrintSaleTicket(QStringLiteral("TMainForm"), 5001, 215131.25,
                             QStringLiteral("2025/06/11"), QStringLiteral("XAF"));

        ReportRunner runner(ctx);
        Db& db = ctx.db();
        QSqlQuery invoices =
            db.query(QStringLiteral("SELECT * FROM Invoice_Head ORDER BY InvoiceNo"));
        // The totals passed agree with the two invoices: gross 182500 + 25000 = 207500, due
        // 215131.25 + 25000 = 240131.25, and paid 215131.25 from invoice 9001 alone.
        runner.run(QStringLiteral("ReportInvoices.rav"),
                   {{QStringLiteral("Contract"), QStringLiteral("CORP001")},
                    {QStringLiteral("Status"), QStringLiteral("All")},
                    {QStringLiteral("Client"), QString()},
                    {QStringLiteral("GrossAmt"), QStringLiteral("207500.00")},
                    {QStringLiteral("DueAmt"), QStringLiteral("240131.25")},
                    {QStringLiteral("PaidAmt"), QStringLiteral("215131.25")},
                    {QStringLiteral("FromDate"), QStringLiteral("2025/06/01")},
                    {QStringLiteral("ToDate"), QStringLiteral("2025/06/30")}},
                   {ReportRunner::connection(QStringLiteral("RvDSCInvoices"), invoices)});
        // This is an inner join of heads and detail lines on the sale reference, so an invoice
        // with no lines under its sale reference gives no row.
        QSqlQuery statement = db.query(QStringLiteral(
            "SELECT H.InvoiceNo, H.ContNo, D.ProductCode, H.UserLogin, H.InvoiceDate, D.Quantity, "
            "D.GrossAmount, D.TaxAmount, D.DiscAmount, D.NetAmount FROM Invoice_Head H, "
            "Invoice_Det D WHERE H.SaleRef = D.SaleRef ORDER BY H.InvoiceNo"));
        runner.run(QStringLiteral("ReportSalesStatment.rav"),
                   {{QStringLiteral("Contract"), QString()},
                    {QStringLiteral("Status"), QString()},
                    {QStringLiteral("Client"), QString()},
                    {QStringLiteral("Product"), QString()},
                    {QStringLiteral("Saler"), QStringLiteral("QZK")},
                    {QStringLiteral("SaleType"), QStringLiteral("All Sales")},
                    {QStringLiteral("FromDate"), QStringLiteral("2025/06/01")},
                    {QStringLiteral("ToDate"), QStringLiteral("2025/06/30")}},
                   {ReportRunner::connection(QStringLiteral("RvDSCSalesStament"), statement)});
        // Quantities are summed per product, warehouse and status, one row per group, in that
        // order.
        QSqlQuery inventory = db.query(QStringLiteral(
            "SELECT ProdCode, WH_Code, Status, SUM(Quantity) AS Quantity FROM Stock "
            "GROUP BY ProdCode, WH_Code, Status ORDER BY ProdCode, WH_Code, Status"));
        runner.run(QStringLiteral("ReportInventory.rav"),
                   {{QStringLiteral("ProdCode"), QStringLiteral("All")},
                    {QStringLiteral("Status"), QStringLiteral("All")},
                    {QStringLiteral("Warehouse"), QStringLiteral("All")}},
                   {ReportRunner::connection(QStringLiteral("RvDSCInventory"), inventory)});
        // Only the items of the product code that sorts first are listed, at most 120 of them, so
        // the list stays short whatever the size of the demo stock.
        QSqlQuery items = db.query(QStringLiteral(
            "SELECT * FROM Stock_SN WHERE ProdCode = (SELECT MIN(ProdCode) FROM Stock_SN) "
            "ORDER BY ItemNo LIMIT 120"));
        // The connection is built before the run because its rows also give the parameters.
        // ProdCode comes from the second column of the first row, and ProdQt is the row count, at
        // most 120. With no rows, ProdCode is empty and ProdQt is 0.
        ReportConnection itemRows =
            ReportRunner::connection(QStringLiteral("RvDSCStock_SN"), items);
        runner.run(QStringLiteral("ReportItemSerialNo.rav"),
                   {{QStringLiteral("ProdCode"),
                     itemRows.rows.isEmpty() ? QString() : itemRows.rows.first().at(1).toString()},
                    {QStringLiteral("ProdQt"), QString::number(itemRows.rows.size())}},
                   {itemRows});
        // Every PDF in OUTDIR is listed, including any left there by earlier runs.
        const QStringList written = QDir(out).entryList({QStringLiteral("*.pdf")});
        for (const QString& f : written)
            std::printf("%s\n", qPrintable(QDir(out).filePath(f)));
        // A message log in the temporary folder counts as a failure even when the PDFs were
        // written. Its text goes to standard error and the status is 1.
        if (QFile::exists(QDir(dir.path()).filePath(QStringLiteral("MsgLog.txt")))) {
            QFile log(QDir(dir.path()).filePath(QStringLiteral("MsgLog.txt")));
            log.open(QIODevice::ReadOnly);
            std::fprintf(stderr, "%s", log.readAll().constData());
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        // Any exception ends with its message and status 1, which is kept apart from the status 2
        // for a wrong command line.
        std::fprintf(stderr, "mercanto-sample-reports: %s\n", qPrintable(failureMessage(e)));
        return 1;
    }
}
