/*
 * Tests the working-folder setup end to end. WorkingFolder::create builds a folder, and then the
 * programs' own readers (ConfigFiles, ParamsFile, Connections) run from inside it to confirm they
 * find the configuration, the saved seller and client records and the demo rows. Each
 * parameterised case runs once per available backend. For PostgreSQL the fixture creates a
 * database with a random name first, and afterwards drops it together with the stock database
 * named after it with a "_keld" suffix. Further cases check two things: an existing folder is kept
 * unless forced, and configuration values the file cannot hold stop the setup before any file is
 * written.
 */
#include "tools/WorkingFolder.h"
#include "core/ConfigFiles.h"
#include "core/ParamsFile.h"
#include "data/Connections.h"
#include "support/TestContext.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstdlib>

namespace {

// The programs read their files from the current directory.
class CurrentDir {
public:
    // The previous directory is read before switching, so the destructor can restore it even when
    // a failed ASSERT returns from the test body early.
    explicit CurrentDir(const QString& dir)
        : m_previous(QDir::currentPath()) {
        QDir::setCurrent(dir);
    }
    // Restoring matters because the current directory is process-wide, and later tests would
    // otherwise run inside a folder that the temporary directory removes.
    ~CurrentDir() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// A file that cannot be opened reads as an empty array, so a missing file compares equal to an
// empty one.
QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A folder prepared by the setup, on SQLite files or in a new PostgreSQL database of its own
// (and its operator stock database beside it), dropped at the end.
class WorkingFolderTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // An unreachable backend is skipped before anything is created, so the database name stays
        // empty and TearDown drops nothing.
        if (!backendAvailable(GetParam()))
            GTEST_SKIP();
        m_folder = QDir(m_temp.path()).filePath("till");
        if (GetParam() == Backend::Postgres) {
            // The admin connection comes from the keywords in MERCANTO_TEST_PG. The test's own
            // server spec is a copy of it pointed at a new database.
            m_admin = ConnectionSpec::fromKeywords(
                QString::fromLocal8Bit(std::getenv("MERCANTO_TEST_PG")));
            m_server = m_admin;
            // A random 32-bit number written in base 36 makes the name differ between runs, so
            // test processes sharing one server do not collide.
            m_server.database = QStringLiteral("mercanto_setup_%1")
                                    .arg(QRandomGenerator::global()->generate(), 0, 36);
            Db(m_admin).exec("CREATE DATABASE " + m_server.database);
        }
    }
    void TearDown() override {
        // SQLite needs nothing here, because its files live in the QTemporaryDir, which removes
        // them. A database that was never named has nothing to drop either.
        if (GetParam() != Backend::Postgres || m_server.database.isEmpty())
            return;
        Db admin(m_admin);
        // Both the main database and the "_keld" stock database that the setup creates beside it
        // are dropped. WITH (FORCE) ends sessions still open on them, which a plain DROP DATABASE
        // would refuse.
        for (const QString& name : {m_server.database, m_server.database + "_keld"})
            admin.exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    }

    WorkingFolder::Options options(qint64 items, bool force = false) const {
        WorkingFolder::Options o;
        o.folder = m_folder;
        o.force = force;
        o.demo.items = items;
        // A fixed date keeps whatever the demo data derives from today the same on every run.
        o.demo.today = QDate(2026, 3, 2);
        if (GetParam() == Backend::Postgres) {
            // The two-argument arg fills %3 and %4 in one call.
            o.pgKeywords = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4")
                               .arg(m_server.host)
                               .arg(m_server.port)
                               .arg(m_server.database, m_server.user);
            // The password keyword is added only when one is set, so no empty value is written.
            if (!m_server.password.isEmpty())
                o.pgKeywords += " password=" + m_server.password;
        }
        return o;
    }

    // The main database as the setup made it.
    std::unique_ptr<Db> mainDb() const {
        if (GetParam() == Backend::Postgres)
            return std::make_unique<Db>(m_server);
        // For SQLite the main database is a file inside the folder, opened by its path.
        ConnectionSpec s;
        s.path = QDir(m_folder).filePath(WorkingFolder::mainDatabaseFileName());
        return std::make_unique<Db>(s);
    }

    QTemporaryDir m_temp;
    QString m_folder;
    ConnectionSpec m_admin;
    ConnectionSpec m_server;
};

TEST_P(WorkingFolderTest, TheProgramsReadTheFolder) {
    const WorkingFolder::Result result = WorkingFolder::create(options(300));
    EXPECT_EQ(result.rows.value("STOCK_SN"), 300);
    EXPECT_TRUE(result.keldNote.isEmpty()) << result.keldNote.toStdString();

    TestContext tc;
    // Held to the end of the test, so ConfigFiles, ParamsFile and Connections below all resolve
    // their files inside the new folder.
    CurrentDir here(m_folder);
    ConfigFiles files(tc.ctx());
    DbEntry mercanto;
    DbEntry keld;
    ASSERT_TRUE(files.GetDBParams("Mercanto", mercanto));
    ASSERT_TRUE(files.GetDBParams("KELD", keld));
    EXPECT_EQ(mercanto.TestTable, "PARAMETRES");
    EXPECT_EQ(keld.TestTable, "STOCKS");
    // PostgreSQL entries name the database as host:port/name. The stock database is the main one's
    // name with "_keld" appended.
    if (GetParam() == Backend::Postgres) {
        const QString server = QStringLiteral("%1:%2/").arg(m_server.host).arg(m_server.port);
        EXPECT_EQ(mercanto.Name, server + m_server.database);
        EXPECT_EQ(keld.Name, server + m_server.database + "_keld");
        for (const DbEntry* e : {&mercanto, &keld}) {
            EXPECT_EQ(e->Driver, "PostgreSQL");
            EXPECT_EQ(e->User, m_server.user);
            EXPECT_EQ(e->Password, m_server.password);
        }
    } else {
        // SQLite entries name their files relative to the folder and leave the driver empty.
        EXPECT_EQ(mercanto.Name, "mercanto.db");
        EXPECT_EQ(keld.Name, "keld.db");
        EXPECT_EQ(mercanto.Driver, "");
    }
    EXPECT_EQ(files.GetFilePath("Reports"), "Reports");
    EXPECT_TRUE(QDir("Reports").exists());

    ParamsFile params(tc.ctx());
    LastSaler seller;
    LastClient client;
    ASSERT_TRUE(params.GetLastSalerContractInfos(seller));
    ASSERT_TRUE(params.GetLastClientInfos(client));
    const LastSaler s = DemoData::demoSeller();
    const LastClient c = DemoData::demoClient();
    EXPECT_EQ(QStringList({seller.Login, seller.ContractCode, seller.WHCode, seller.BINCode,
                           seller.Paydesk}),
              QStringList({"QZK", s.ContractCode, s.WHCode, s.BINCode, s.Paydesk}));
    EXPECT_EQ(QStringList({client.ContractCode, client.Code, client.SaleTransact}),
              QStringList({c.ContractCode, c.Code, c.SaleTransact}));
    // The program writes the records back after a sale.
    seller.BINCode = "STORE";
    // Writing the seller record back must succeed on the file the setup wrote, as the program does
    // after a sale.
    EXPECT_TRUE(params.SaveLastSalerInfos(seller));

    // Connecting loads the program values from the main database. The expected ones are those of
    // the single settings row the demo data writes.
    ASSERT_TRUE(Connections(tc.ctx()).Connect());
    const ProgramValues& v = tc.ctx().values();
    EXPECT_EQ(v.BaseCurr, "XAF");
    EXPECT_EQ(v.DecimalDigits, 2);
    EXPECT_EQ(v.PhonePrefix, "+237");
    EXPECT_DOUBLE_EQ(v.Variance, 0.5);
    // Stock rows taken over from the main database carry a flag in Flex_Fld3, while fresh
    // deliveries leave it NULL. The NULL count must therefore equal the fresh count the setup
    // reported.
    EXPECT_EQ(
        tc.ctx().keld().scalar("SELECT COUNT(*) FROM STOCKS WHERE Flex_Fld3 IS NULL").toLongLong(),
        result.keld.fresh);
    EXPECT_TRUE(tc.logLines().isEmpty()) << tc.logLines().join("\n").toStdString();
}

TEST_P(WorkingFolderTest, RefusesToReplaceAFolderWithoutForce) {
    WorkingFolder::create(options(100));
    // A currency row the setup never writes marks the existing database, so the checks below can
    // tell whether the refused setup touched it.
    mainDb()->exec("INSERT INTO CURRENCY (CurCode, Description) VALUES (?, ?)", {"NGN", "Naira"});
    const QString paramsPath = QDir(m_folder).filePath(WorkingFolder::paramsFileName());
    // The parameters file is kept byte for byte to compare after the refusal.
    const QByteArray params = contentOf(paramsPath);

    try {
        // A second setup with a different item count and no force must throw before changing
        // anything.
        WorkingFolder::create(options(200));
        FAIL() << "a second setup without --force went through";
    } catch (const Failure& e) {
        EXPECT_TRUE(e.message().contains("--force")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(WorkingFolder::paramsFileName()))
            << e.message().toStdString();
    }
    // After the refusal, the parameters file, the marker row and the 100 items must all be as they
    // were.
    EXPECT_EQ(contentOf(paramsPath), params);
    EXPECT_TRUE(mainDb()->exists("SELECT 1 FROM CURRENCY WHERE CurCode = ?", {"NGN"}));
    EXPECT_EQ(mainDb()->scalar("SELECT COUNT(*) FROM STOCK_SN").toInt(), 100);

    // With force the folder is rebuilt: the marker disappears and the item count becomes the new
    // one.
    const WorkingFolder::Result again = WorkingFolder::create(options(200, /*force*/ true));
    EXPECT_FALSE(mainDb()->exists("SELECT 1 FROM CURRENCY WHERE CurCode = ?", {"NGN"}));
    EXPECT_EQ(mainDb()->scalar("SELECT COUNT(*) FROM STOCK_SN").toInt(), 200);
    EXPECT_GT(again.keld.fresh, 0);
}

// Each backend from allBackends becomes its own case, named by backendName.
INSTANTIATE_TEST_SUITE_P(Db, WorkingFolderTest, ::testing::ValuesIn(allBackends()), backendName);

// Values the database configuration file cannot hold are refused before anything is made.
TEST(WorkingFolderFilesTest, ConfigurationValuesThatCannotBeStored) {
    QTemporaryDir temp;
    WorkingFolder folder(temp.path());
    // The stock entry is valid, so any failure below comes from the main entry.
    const WorkingFolder::Entry keld{"keld.db", {}, {}, "STOCKS", {}};
    // Each call puts one unstorable value into a different field of the main entry, and each must
    // throw Failure.
    EXPECT_THROW(
        folder.writeDbConfig({"mercanto.db", QString::fromUtf8("中"), {}, "PARAMETRES", {}}, keld),
        Failure);
    // Windows-1252 bytes that happen to be valid UTF-8 would read back as another text.
    EXPECT_THROW(
        folder.writeDbConfig({"mercanto.db", {}, QString::fromUtf8("Ã©"), "PARAMETRES", {}}, keld),
        Failure);
    // Both refusals happen before writing: no database configuration file exists afterwards.
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(WorkingFolder::dbConfigFileName())));
}

} // namespace
