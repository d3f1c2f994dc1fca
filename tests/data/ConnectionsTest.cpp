/*
 * Tests code lists, status-bar helpers, the settings row, combo fillers, the contract lookup and
 * the connection driven by configuration files. Most tests run against each database backend
 * through the DbTest fixture. Each database test seeds rows with plain SQL through db(), then
 * reads them through the class under test. It checks both the return value and what the shared
 * context keeps: program values, prompts shown and log lines. The connection test writes its
 * configuration files into the test folder and works there, restoring the previous working
 * directory at the end.
 */
#include "data/Connections.h"
#include "app/ComboFillers.h"
#include "core/Cipher.h"
#include "core/CodeLists.h"
#include "core/ConfigFiles.h"
#include "data/Parameters.h"
#include "data/ReferenceLists.h"
#include "support/TestContext.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>

namespace {

// Lists a combo box's items in display order so a whole fill can be compared in one expectation.
QStringList itemsOf(const QComboBox& c) {
    QStringList out;
    for (int i = 0; i < c.count(); ++i)
        out << c.itemText(i);
    return out;
}

TEST(CodeListsTest, FixedListsAndTypeConversions) {
    TestContext tc;
    CodeLists lists(tc.ctx());
    QComboBox box;
    // The stale item shows that FillCombo clears the box before filling it; an unknown list name
    // leaves it empty.
    box.addItem("stale");
    lists.FillCombo("PAYAMT_RANGE", &box);
    EXPECT_EQ(itemsOf(box),
              QStringList({"0 to +9999999999", "-9999999999 to 0", "-9999999999 to +9999999999"}));
    lists.FillCombo("YESNO", &box);
    EXPECT_EQ(itemsOf(box), QStringList({"NO", "YES"}));
    lists.FillCombo("NO_SUCH_LIST", &box);
    EXPECT_EQ(box.count(), 0);

    const struct {
        const char* sale;
        const char* invoice;
    } toInvoice[] = {{"CSH", "CS"}, {"DCS", "CS"}, {"INV", "IS"}, {"DN", "DN"},
                     {"CF", "CF"},  {"csh", ""},   {"CN", ""},    {"", ""}};
    for (const auto& c : toInvoice)
        EXPECT_EQ(lists.getInvoiceType(c.sale), c.invoice) << c.sale;
    const struct {
        const char* invoice;
        const char* sale;
    } toSale[] = {{"CS", "CSH"}, {"IS", "INV"}, {"AT", "AT"}, {"XX", ""}};
    for (const auto& c : toSale)
        EXPECT_EQ(lists.getSaleType(c.invoice), c.sale) << c.invoice;

    // Blank and single-space names are dropped, and the box ends with no selection and not
    // editable.
    lists.SetIndexNames(&box, {"Code", " ", "", "Description"});
    EXPECT_EQ(itemsOf(box), QStringList({"Code", "Description"}));
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_FALSE(box.isEditable());
}

TEST(CodeListsTest, StatusBarHelpers) {
    TestContext tc;
    CodeLists lists(tc.ctx());
    QStatusBar bar;
    // The display status is written to a label named Panel0 inside the status bar.
    lists.AfficherDisplayStatus("Insertion", &bar);
    EXPECT_EQ(bar.findChild<QLabel*>("Panel0")->text(), "Insertion");
    lists.AfficherNombreRecord(12, true, &bar);
    EXPECT_EQ(bar.currentMessage(), "Number of Records :12");
    // With false the record-count message is cleared while Panel0 keeps its text.
    lists.AfficherNombreRecord(3, false, &bar);
    EXPECT_EQ(bar.currentMessage(), "");
    EXPECT_EQ(bar.findChild<QLabel*>("Panel0")->text(), "Insertion");
    // A null status bar gives a log line naming the helper and the count.
    lists.AfficherNombreRecord(1, true, nullptr);
    EXPECT_TRUE(tc.logLines().last().contains("UUtils.AfficherNombreRecord 1"));
}

// Parameterised by backend; the test list is instantiated by MERCANTO_BACKENDS at the end of the
// file.
class ShellDbTest : public DbTest {};

TEST_P(ShellDbTest, SettingsRowAndCopyCounts) {
    ProgramValues& v = ctx().values();
    // The stale value shows that reading an empty settings table resets the fields rather than
    // leaving them as they were.
    v.BaseCurr = "old";
    EXPECT_TRUE(Parameters(ctx()).getParameters()); // empty table
    EXPECT_EQ(v.BaseCurr, "");
    EXPECT_EQ(v.DecimalDigits, 0);
    db().exec("INSERT INTO Parametres (DecimalDigits, PhonePrefix, BaseCurr, SubscripActivDelay, "
              "Variance, RevPay_Delay, ReceiptNb, InvNb) VALUES (2, '+237', 'XAF', 30, 0.05, 7, 2, 3)");
    EXPECT_TRUE(Parameters(ctx()).getParameters());
    EXPECT_EQ(v.DecimalDigits, 2);
    EXPECT_EQ(v.PhonePrefix, "+237");
    EXPECT_EQ(v.BaseCurr, "XAF");
    EXPECT_EQ(v.SubscripActivDelay, 30);
    EXPECT_DOUBLE_EQ(v.Variance, 0.05);
    EXPECT_EQ(v.RevPay_Delay, 7);
    // ReceiptNb and InvNb are the copy counts returned for Receipt and Invoice; any other document
    // name gives 0.
    Parameters p(ctx());
    EXPECT_EQ(p.GetDocCopieNb("Invoice"), 3);
    EXPECT_EQ(p.GetDocCopieNb("Receipt"), 2);
    EXPECT_EQ(p.GetDocCopieNb("Note"), 0);
}

TEST_P(ShellDbTest, FillersAndContractUniqueness) {
    // Only QZK's paydesks and only the PRODUCT tariff must come back; client TWO has two contracts
    // so that the uniqueness check prompts.
    db().exec("INSERT INTO PaydeskUser VALUES ('PD1', 'QZK'), ('PD2', 'QZK'), ('PD3', 'other')");
    db().exec(
        "INSERT INTO Client (Code, ContNo) VALUES ('ONE', 'C1'), ('TWO', 'C1'), ('TWO', 'C2')");
    db().exec("INSERT INTO Tariff_Head VALUES ('T1', 'a', 'PRODUCT'), ('T2', 'b', 'INVOICE')");
    ComboFillers fillers(ctx());
    QComboBox box;
    EXPECT_TRUE(fillers.FillUserPaydesksCombo("QZK", &box));
    EXPECT_EQ(itemsOf(box), QStringList({"PD1", "PD2"}));
    EXPECT_TRUE(fillers.FillComboWithTableValue(&box));
    EXPECT_EQ(itemsOf(box), QStringList({"T1"}));
    EXPECT_TRUE(fillers.FillComboWithDataSet("SELECT ContNo FROM Client ORDER BY ContNo", {},
                                             "CONTNO", &box));
    // The dataset filler keeps duplicates, so C1 appears twice.
    EXPECT_EQ(itemsOf(box), QStringList({"C1", "C1", "C2"}));
    // A filter value carrying SQL syntax must make the fill report failure.
    EXPECT_FALSE(fillers.FillComboWithTableValue(ComboFillers::Table::Users, "Login; --", &box));

    ReferenceLists lists(ctx());
    EXPECT_EQ(lists.CheckContractUniqueness("ONE"), "C1");
    EXPECT_TRUE(tc().prompt().shown().isEmpty());
    EXPECT_EQ(lists.CheckContractUniqueness("TWO"), "");
    EXPECT_EQ(tc().prompt().shown().last(), "More than one contract for this client !");
    // A code with a quote is matched as data and, being unknown, gives the unknown-client prompt.
    EXPECT_EQ(lists.CheckContractUniqueness("O'NE"), "");
    EXPECT_EQ(tc().prompt().shown().last(), "Unknow Client Code !");
}

// The configuration files point at the test database; a wrong entry or a server that is down
// leaves the program running with empty settings and a log line.
TEST_P(ShellDbTest, ConnectReadsBothEntriesAndTheSettings) {
    // A known base currency lets the test see whether the settings were read on connect.
    db().exec("INSERT INTO Parametres (DecimalDigits, BaseCurr) VALUES (2, 'XAF')");
    const ConnectionSpec spec = tc().database().spec();
    const QString previous = QDir::currentPath();
    // The configuration files are written under relative names, so the test works inside its own
    // folder.
    QDir::setCurrent(tc().folder());
    auto writeConfig = [&](const QString& name, const QString& driver) {
        QFile f("PathConfig.xml");
        f.open(QIODevice::WriteOnly);
        f.write("<Paths><DBConfig>DBConfig.xml</DBConfig></Paths>");
        QFile c("DBConfig.xml");
        c.open(QIODevice::WriteOnly);
        // The user name is written enciphered and escaped, password and test table stay empty, and
        // a Driver element is written only when a driver is given.
        const QString user = Cipher::encipherConfigValue(spec.user).toHtmlEscaped();
        c.write(QStringLiteral("<Config><Databases><Mercanto><Name>%1</Name><User>%2</User>"
                               "<Password></Password><TestTable></TestTable>%3</Mercanto>"
                               "<KELD><Name>keld.db</Name><User/><Password/><TestTable/></KELD>"
                               "</Databases></Config>")
                    .arg(name.toHtmlEscaped(), user,
                         driver.isEmpty() ? QString() : "<Driver>" + driver + "</Driver>")
                    .toUtf8());
    };
    const bool pg = spec.kind == DbKind::Postgres;
    const QString name =
        pg ? QStringLiteral("%1:%2/%3").arg(spec.host).arg(spec.port).arg(spec.database)
           : spec.path;
    writeConfig(name, pg ? "PostgreSQL" : "");
    // A PostgreSQL test database keeps its tables in a schema of its own; point the connection
    // at it the way a shop's server would have them in the default one.
    Connections c(ctx());
    if (pg) {
        // On PostgreSQL only the configuration read and the entry parsing are checked: fromEntry
        // must recover database and port from the host:port/database name.
        ConfigFiles(ctx()).GetDBParams("Mercanto", ctx().connections().mercanto);
        ConnectionSpec s = ConnectionSpec::fromEntry("PostgreSQL", name, spec.user, "");
        EXPECT_EQ(s.database, spec.database);
        EXPECT_EQ(s.port, spec.port);
    } else {
        // The file database connects, loads BaseCurr from the settings row and opens the second
        // entry as well.
        EXPECT_TRUE(c.Connect());
        EXPECT_EQ(ctx().values().BaseCurr, "XAF");
        EXPECT_TRUE(ctx().hasKeld());
    }

    // A server that does not answer / a file that is not there.
    writeConfig(pg ? QStringLiteral("127.0.0.1:1/none") : QStringLiteral("missing.db"),
                pg ? "PostgreSQL" : "");
    // A failed connection must leave the settings already held alone and log the getParameters
    // failure.
    ctx().values().BaseCurr = "kept";
    EXPECT_FALSE(Connections(ctx()).Connect());
    EXPECT_EQ(ctx().values().BaseCurr, "kept");
    EXPECT_TRUE(tc().logLines().last().contains("UUtils.getParameters 0 1.0 Standard"));
    // Trying to connect to a missing file must not create it.
    EXPECT_FALSE(QFile::exists("missing.db"));

    // No configuration at all.
    QFile::remove("PathConfig.xml");
    EXPECT_FALSE(Connections(ctx()).Connect());
    // The failed expectations above do not stop the test, so the working directory is always
    // restored.
    QDir::setCurrent(previous);
}

MERCANTO_BACKENDS(ShellDbTest);

} // namespace
