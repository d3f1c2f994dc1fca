// The payment tab of the main window on a database: a customer paying on account, typed in the
// tab's fields, with the figures, open invoices and receipt number the cashier sees and the rows
// the database then holds.
#include "ConfiguredDatabase.h"
#include "app/MainForm.h"
#include "core/Cipher.h"
#include "core/ConfigFiles.h"
#include "core/Messages.h"
#include "printing/ReportTemplates.h"
#include "support/TestContext.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

// Looks up a named descendant of the window. When it is absent, it records a non-fatal failure
// naming the control and returns null, so the test runs on and the log shows which control is
// missing.
template <class T> T* child(const QObject& w, const char* name) {
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no control " << name;
    return found;
}

// Runs inside a folder and comes back.
class InFolder {
public:
    explicit InFolder(const QString& folder)
        : m_previous(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    // Restoring the saved folder on destruction ties the folder switch to scope. At 111 the test
    // folder stays current until the test ends, so every relative path in between resolves there.
    ~InFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// PathConfig.xml and DBConfig.xml in the current folder, naming the given database.
void writeConfiguration(const ConnectionSpec& spec) {
    // A PostgreSQL database is named as host:port/database, e.g. host "db", port 5432, database
    // "m" gives "db:5432/m". Any other kind is named by its file path.
    const bool pg = spec.kind == DbKind::Postgres;
    const QString name =
        pg ? QStringLiteral("%1:%2/%3").arg(spec.host).arg(spec.port).arg(spec.database)
           : spec.path;
    // The paths file names DBConfig.xml and the Reports/ folder, both relative to the current
    // folder that InFolder sets.
    QFile paths(ConfigFiles::pathFileName());
    ASSERT_TRUE(paths.open(QIODevice::WriteOnly));
    paths.write("<Paths><DBConfig>DBConfig.xml</DBConfig><Reports>Reports/</Reports></Paths>");
    QFile config("DBConfig.xml");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // The user and password are passed through Cipher before being escaped. A Driver element is
    // added only for PostgreSQL. The second entry names keld.db with empty credentials. Both
    // ASSERT_TRUE calls above leave this function early on failure, but not the test.
    config.write(QStringLiteral("<Config><Databases><Mercanto><Name>%1</Name><User>%2</User>"
                                "<Password>%3</Password><TestTable></TestTable>%4</Mercanto>"
                                "<KELD><Name>keld.db</Name><User/><Password/><TestTable/></KELD>"
                                "</Databases></Config>")
                     .arg(name.toHtmlEscaped(),
                          Cipher::encipherConfigValue(spec.user).toHtmlEscaped(),
                          Cipher::encipherConfigValue(spec.password).toHtmlEscaped(),
                          pg ? QStringLiteral("<Driver>PostgreSQL</Driver>") : QString())
                     .toUtf8());
}

// Each row's cells are joined with '|', so an empty cell appears as "||". For example,
// "11|IS|30.00|0.00||30.00|31/10/2024".
QStringList rowsOf(const QTableView* grid) {
    QStringList out;
    const QAbstractItemModel* m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join('|');
    }
    return out;
}

// Types a text into a field and leaves it with Enter, as the cashier does.
void typeAndEnter(QLineEdit* field, const QString& text) {
    // Focus plus select-all makes the typed keys replace what the field holds. The Return key then
    // runs the field's enter handling.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

class PaymentTabTest : public DbTest {};

// Contract K1 (customer C1) owes invoices 11 (30, due in October) and 12 (50, 10 paid, due in
// November). 1,000.5 is more than both: they are settled and 930.5 is left over.
TEST_P(PaymentTabTest, CustomerPaysOnAccount) {
    ConfiguredDatabase database(tc().database().spec());
    Db& db = database.db();
    db.exec("INSERT INTO Parametres (DecimalDigits, BaseCurr) VALUES (2, 'XAF')");
    db.exec("INSERT INTO PayMode (PayModeCode) VALUES ('CH'), ('MM')");
    db.exec("INSERT INTO Currency (CurCode) VALUES ('XAF')");
    db.exec("INSERT INTO ContractCateg (Code) VALUES ('RETAIL')");
    db.exec("INSERT INTO Contract (ContNo, ContCateg, Description) VALUES "
            "('K1', 'RETAIL', 'Jean Mbarga')");
    db.exec("INSERT INTO Client (Code, ContNo) VALUES ('C1', 'K1')");
    db.exec("INSERT INTO Paydesk (PaydeskCode, BranchCode) VALUES ('PDK01', 'DEF')");
    db.exec("INSERT INTO PaydeskUser (PaydeskCode, UserLogin) VALUES ('PDK01', 'QZK')");
    // Invoice 12 is inserted before 11, yet the grid at 150 lists 11 first, so the grid's order
    // does not follow insertion. Sale references come out as 1012 and 1011.
    for (const auto& [no, due, net, paid] : {std::tuple{12, QDate(2024, 11, 30), 50.0, 10.0},
                                             std::tuple{11, QDate(2024, 10, 31), 30.0, 0.0}})
        db.exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, InvoiceType, AcctType, ContNo, "
                "ClientCode, InvoiceDate, NetAmount, PaidAmount, Valid_Status, Paymt_Status, "
                "DueDate) VALUES (?, ?, 'IS', 'AR', 'K1', 'C1', ?, ?, ?, 'CLOSED', 'OPEN', ?)",
                {no, 1000 + no, QDate(2024, 9, 1), net, paid, due});
    // This must come before writeConfiguration, which writes its files into the current folder,
    // where the window then reads them.
    InFolder folder(tc().folder());
    writeConfiguration(database.spec());

    // Reports go into the Reports folder that the paths file names. Output is set to PDF in
    // Documents so that the printed receipt can be read back at 191.
    TestContext fresh(Edition::Mercanto);
    ReportTemplates::install(QDir(tc().folder()).filePath("Reports"));
    const QString documents = QDir(tc().folder()).filePath("Documents");
    fresh.ctx().reportOutput().mode = ReportOutput::Mode::Pdf;
    fresh.ctx().reportOutput().documentsFolder = documents;
    TMainForm w(fresh.ctx());
    w.resize(1000, 700);
    w.show();
    auto* mode = child<QComboBox>(w, "CbPayAllocMode");
    // The combo box fills after show(), so the loop runs up to 20 event passes until it has items.
    // The expected 2 are the pay modes CH and MM. On failure, the context's log lines are printed.
    for (int i = 0; i < 20 && mode->count() == 0; ++i)
        QApplication::processEvents();
    ASSERT_EQ(mode->count(), 2) << tc().logLines().join('\n').toStdString();
    w.pageControl()->setCurrentWidget(child<QWidget>(w, "TSPayment"));

    auto* contract = child<QLineEdit>(w, "EdPayContNo");
    auto* save = child<QPushButton>(w, "BtnPaySave");
    auto* grid = child<QTableView>(w, "DBGPayDistrib");
    EXPECT_EQ(contract->text(), "");
    EXPECT_FALSE(save->isEnabled());

    // A contract nobody knows is told and shows no account.
    typeAndEnter(contract, "K9");
    // An unknown contract gives exactly one prompt, leaves the balance empty and keeps save
    // disabled.
    EXPECT_EQ(fresh.prompt().shown(), QStringList{Msg::text(Msg::UnknowContractCode)});
    EXPECT_EQ(child<QLineEdit>(w, "EdTotalBalance")->text(), "");
    EXPECT_FALSE(save->isEnabled());
    fresh.prompt().clear();

    typeAndEnter(contract, "K1");
    EXPECT_EQ(child<QLineEdit>(w, "EdPayClientCode")->text(), "C1");
    // Billed due is 30+50=80, paid is 0+10=10, and the balance is 80−10=70. The whole balance
    // shows as past due and nothing is unbilled.
    const std::pair<const char*, const char*> figures[] = {
        {"EdBilledDue", "80.00"},    {"EdBilledPaid", "10.00"}, {"EdBilledBal", "70.00"},
        {"EdPastDue", "70.00"},      {"EdUnbilledDue", "0.00"}, {"EdUnbilledBal", "0.00"},
        {"EdTotalBalance", "70.00"},
    };
    for (const auto& [name, shown] : figures)
        EXPECT_EQ(child<QLineEdit>(w, name)->text(), shown) << name;
    // Before the save, the fifth column is empty and the sixth holds what each invoice still owes:
    // 30 for invoice 11 and 50−10=40 for invoice 12.
    EXPECT_EQ(rowsOf(grid), QStringList({"11|IS|30.00|0.00||30.00|31/10/2024",
                                         "12|IS|50.00|10.00||40.00|30/11/2024"}));
    EXPECT_TRUE(save->isEnabled());

    // The pay mode is chosen before the amount is entered.
    mode->setCurrentText("CH");
    // Not an amount: told once, nothing paid.
    typeAndEnter(child<QLineEdit>(w, "EdPayAmount"), "12a");
    EXPECT_EQ(fresh.prompt().shown(),
              QStringList{Msg::text(Msg::PaymentAmountInvalid).arg("12a")});
    fresh.prompt().clear();
    // More than the invoices owe: the rest is kept as a reserved advance, and the cashier told.
    child<QCheckBox>(w, "ChkbReserveAdvance")->setChecked(true);
    // "1,000.5" is taken with its group separator as 1000.5. Invoice 11 receives 30 and invoice 12
    // receives 40, so 70 is allocated and 1000.5−70=930.5 is left.
    typeAndEnter(child<QLineEdit>(w, "EdPayAmount"), "1,000.5");
    QTest::mouseClick(save, Qt::LeftButton);

    const QString receipt = child<QLineEdit>(w, "EdPayReceiptNo")->text();
    // On failure, the message lists every prompt shown, which explains a missing receipt number.
    EXPECT_GT(receipt.toInt(), 0) << fresh.prompt().shown().join('|').toStdString();
    EXPECT_EQ(child<QLineEdit>(w, "EdPayAllocated")->text(), "70.00");
    EXPECT_EQ(child<QLineEdit>(w, "EdPayDistBalance")->text(), "930.50");
    // The advance is money the shop holds for the customer.
    EXPECT_EQ(child<QLineEdit>(w, "EdBilledBal")->text(), "-930.50");
    // The grid shows what the payment gave each invoice.
    EXPECT_EQ(rowsOf(grid), QStringList({"11|IS|30.00|30.00|30.00|0.00|31/10/2024",
                                         "12|IS|50.00|50.00|40.00|0.00|30/11/2024"}));
    // The amount field is emptied once the payment is saved.
    EXPECT_EQ(child<QLineEdit>(w, "EdPayAmount")->text(), "");
    // The prompt names the left-over 930.50 and invoice 13, the row that holds the advance.
    EXPECT_EQ(fresh.prompt().shown(), QStringList{Msg::text(Msg::AdvanceKept).arg("930.50").arg(13)});

    // The payment row keeps the full 1000.5 tendered, not the 70 allocated.
    EXPECT_DOUBLE_EQ(db.scalar("SELECT PaidAmount FROM Payments WHERE ReceiptNo = ? AND "
                               "ContNo = 'K1' AND ClientCode = 'C1' AND PaymodCode = 'CH'",
                               {receipt.toInt()})
                         .toDouble(),
                     1000.5);
    auto q = db.query("SELECT InvoiceNo, PaidAmount, Paymt_Status FROM Invoice_Head "
                      "ORDER BY InvoiceNo");
    QStringList heads;
    while (q.next())
        heads << q.value(0).toString() + " " + QString::number(q.value(1).toDouble()) + " " +
                     q.value(2).toString();
    // Invoices 11 and 12 are closed with paid equal to net. Invoice 13 is a new row with nothing
    // paid, still open.
    EXPECT_EQ(heads, QStringList({"11 30 CLOSED", "12 50 CLOSED", "13 0 OPEN"}));

    // The receipt handed over, read back from the document printed.
    const QStringList printed = QDir(documents).entryList({"*.pdf"}, QDir::Files);
    // Exactly one PDF is expected. More than one would make first() ambiguous.
    ASSERT_EQ(printed.size(), 1) << printed.join(' ').toStdString();
    QProcess text;
    // With -layout and "-" as the output, pdftotext writes the page text to standard output. The
    // wait gives up after 30 seconds.
    text.start("pdftotext", {"-layout", QDir(documents).filePath(printed.first()), "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString receiptText = QString::fromUtf8(text.readAllStandardOutput());
    // The amount appears with two decimals and the base currency. The cashier is QZK, the login
    // given the paydesk PDK01.
    for (const QString& expected :
         {QString("RECEIPT N° ") + receipt, QString("K1"), QString("C1"), QString("Sale Payment"),
          QString("1000.50 XAF"), QString("cashier QZK")})
        EXPECT_TRUE(receiptText.contains(expected))
            << expected.toStdString() << " not in:\n" << receiptText.toStdString();
    auto advance = db.query("SELECT InvoiceType, NetAmount, Reserved, Assign_Lvl FROM Invoice_Head "
                            "WHERE InvoiceNo = 13");
    ASSERT_TRUE(advance.next());
    // The advance is an AC invoice whose net amount is the negative left-over. It is marked
    // reserved because the checkbox was ticked at 161.
    EXPECT_EQ(advance.value(0).toString() + " " + QString::number(advance.value(1).toDouble()) +
                  " " + advance.value(2).toString() + " " + advance.value(3).toString(),
              "AC -930.5 Y 01");
    // Three links are recorded under the receipt: one each for invoices 11, 12 and 13.
    EXPECT_EQ(
        db.scalar("SELECT COUNT(*) FROM InvoicePayment WHERE ReceiptNo = ?", {receipt.toInt()})
            .toInt(),
        3);
}

MERCANTO_BACKENDS(PaymentTabTest);

} // namespace
