#include "core/ConfigFiles.h"
#include "core/Cipher.h"
#include "core/ParamsFile.h"
#include "support/TestContext.h"

#include <QDir>
#include <QFile>

namespace {

// Runs each test in its own current directory, where PathConfig.xml is looked up.
class ConfigFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = QDir::currentPath();
        QDir::setCurrent(tc.folder());
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    void write(const QString& name, const QByteArray& content) {
        QDir().mkpath(QFileInfo(name).path());
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static QByteArray entry(const char* name, const QString& user, const QString& password,
                            const char* extra = "") {
        return QStringLiteral("<%1><Name>%2.db</Name><User>%3</User><Password>%4</Password>"
                              "<TestTable>%5</TestTable>%6</%1>")
            .arg(QLatin1String(name), QString::fromLatin1(name).toLower(),
                 Cipher::encipherConfigValue(user).toHtmlEscaped(),
                 Cipher::encipherConfigValue(password).toHtmlEscaped(),
                 Cipher::encipherConfigValue("DUAL").toHtmlEscaped(), QLatin1String(extra))
            .toUtf8();
    }
    ConfigFiles files() { return ConfigFiles(tc.ctx()); }

    TestContext tc;
    QString m_previous;
};

TEST_F(ConfigFilesTest, PathFileKeysAndARelativeDatabaseConfiguration) {
    write("PathConfig.xml", "<Paths><DBConfig>conf/DBConfig.xml</DBConfig>"
                            "<Reports>Reports</Reports></Paths>");
    write("conf/DBConfig.xml", "<Config><Databases>" + entry("Mercanto", "shop", "s3cr'et\\;é") +
                                   entry("KELD", "keld", "", "<Driver>PostgreSQL</Driver>") +
                                   "</Databases></Config>");
    EXPECT_EQ(files().GetFilePath("Reports"), "Reports");
    DbEntry m, k;
    ASSERT_TRUE(files().GetDBParams("Mercanto", m));
    EXPECT_EQ(m.Name, "mercanto.db");
    EXPECT_EQ(m.User, "shop");
    EXPECT_EQ(m.Password, QString::fromUtf8("s3cr'et\\;é"));
    EXPECT_EQ(m.TestTable, "DUAL");
    EXPECT_EQ(m.Driver, "");
    ASSERT_TRUE(files().GetDBParams("KELD", k));
    EXPECT_EQ(k.Password, "");
    EXPECT_EQ(k.Driver, "PostgreSQL");
    EXPECT_TRUE(tc.logLines().isEmpty());
}

TEST_F(ConfigFilesTest, BrokenFilesAreLoggedAndLeaveEarlierValues) {
    struct {
        const char* what;
        QByteArray pathFile;
        QByteArray dbConfig;
        const char* location;
        QString nameAfter;
    } cases[] = {
        {"no path file", "", "", "UUtils.GetFilePath", ""},
        {"path file not XML", "DBConfig=x", "", "UUtils.GetFilePath", ""},
        {"empty path file", " ", "", "UUtils.GetFilePath", ""},
        {"misspelt key", "<P><DbConfig>DB.xml</DbConfig></P>", "", "UUtils.GetFilePath", ""},
        {"missing config file", "<P><DBConfig>none.xml</DBConfig></P>", "", "UUtils.GetDBParams",
         ""},
        {"entry in other case", "<P><DBConfig>DB.xml</DBConfig></P>",
         "<C><Databases>" + entry("MERCANTO", "u", "p") + "</Databases></C>", "UUtils.GetDBParams",
         ""},
        {"missing element keeps earlier ones", "<P><DBConfig>DB.xml</DBConfig></P>",
         "<C><Databases><Mercanto><Name>shop.db</Name><Password>x</Password></Mercanto>"
         "</Databases></C>",
         "UUtils.GetDBParams", "shop.db"},
        {"unknown character", "<P><DBConfig>DB.xml</DBConfig></P>",
         "<C><Databases><Mercanto><Name>n</Name><User>\xe4\xb8\xad</User></Mercanto>"
         "</Databases></C>",
         "UUtils.GetDBParams", "n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove("PathConfig.xml");
        QFile::remove("DB.xml");
        QFile::remove("MsgLog.txt");
        if (!c.pathFile.isEmpty())
            write("PathConfig.xml", c.pathFile);
        if (!c.dbConfig.isEmpty())
            write("DB.xml", c.dbConfig);
        DbEntry e;
        EXPECT_FALSE(files().GetDBParams("Mercanto", e));
        EXPECT_EQ(e.Name, c.nameAfter);
        EXPECT_EQ(e.User, "");
        const QStringList log = tc.logLines();
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(log.join("\n").contains(QLatin1String(c.location)))
            << log.join("\n").toStdString();
        EXPECT_TRUE(log.last().contains("UUtils.GetDBParams 0 1.0 Standard"));
    }
}

TEST_F(ConfigFilesTest, ModeLabelsAndServerDate) {
    EXPECT_EQ(files().GetDBModeStr("dsInsert"), "Insertion");
    EXPECT_EQ(files().GetDBModeStr("dsEdit"), "Edit");
    EXPECT_EQ(files().GetDBModeStr("dsBrowse"), "Display");
    EXPECT_EQ(files().GetDBModeStr("dsInactive"), "");
    tc.clock().set(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    EXPECT_EQ(files().GetServerDate(), QDate(2024, 2, 29));
}

const QByteArray kParams =
    "<Params><LastSaler><ContractCode/><Login/><WHCode/><BINCode/><Paydesk/></LastSaler>"
    "<LastClient><ContractCode/><Code/><SaleTransact/></LastClient></Params>";

TEST_F(ConfigFilesTest, ParametersFileRemembersSellerAndCustomer) {
    write("PathConfig.xml", "<P><ParamsFile>Params.xml</ParamsFile></P>");
    write("Params.xml", kParams);
    ParamsFile params(tc.ctx());
    ASSERT_TRUE(params.SaveLastSalerInfos({"QZK", "SAL-01", "WH1", "PD1", "B'1"}));
    ASSERT_TRUE(params.SaveLastClientInfos({"CT<1>", QString::fromUtf8("Cl&é"), "Cash Sale"}));
    LastSaler s;
    LastClient c;
    ASSERT_TRUE(params.GetLastSalerContractInfos(s));
    ASSERT_TRUE(params.GetLastClientInfos(c));
    EXPECT_EQ(s.Login, "QZK");
    EXPECT_EQ(s.ContractCode, "SAL-01");
    EXPECT_EQ(s.WHCode, "WH1");
    EXPECT_EQ(s.Paydesk, "PD1");
    EXPECT_EQ(s.BINCode, "B'1");
    EXPECT_EQ(c.ContractCode, "CT<1>");
    EXPECT_EQ(c.Code, QString::fromUtf8("Cl&é"));
    EXPECT_EQ(c.SaleTransact, "Cash Sale");
    EXPECT_EQ(tc.waitedMs(), 0);
}

TEST_F(ConfigFilesTest, ParametersFileProblems) {
    write("PathConfig.xml", "<P><ParamsFile>Params.xml</ParamsFile></P>");
    ParamsFile params(tc.ctx());
    LastClient c{"keep", "", ""};
    // Missing: nothing is restored, no waiting for a file that will not appear.
    EXPECT_FALSE(params.GetLastClientInfos(c));
    EXPECT_EQ(c.ContractCode, "keep");
    EXPECT_EQ(tc.waitedMs(), 0);
    // Present but not writable: three attempts one second apart, then nothing, silently.
    write("Params.xml", kParams);
    QFile::setPermissions("Params.xml", QFile::ReadOwner);
    if (!QFile("Params.xml").open(QIODevice::Append)) { // root can write anyway
        const int logged = tc.logLines().size();
        EXPECT_FALSE(params.SaveLastClientInfos({"a", "b", "c"}));
        EXPECT_EQ(tc.waitedMs(), 2000);
        EXPECT_EQ(tc.logLines().size(), logged);
    }
    QFile::setPermissions("Params.xml", QFile::ReadOwner | QFile::WriteOwner);
    // A record element missing: the read stops and is logged.
    write("Params.xml", "<Params><LastSaler/></Params>");
    EXPECT_FALSE(params.GetLastClientInfos(c));
    EXPECT_TRUE(tc.logLines().last().contains("UUtils.GetLastClientInfos"));
    // A child missing is skipped.
    write("Params.xml", "<Params><LastClient><Code>C1</Code></LastClient></Params>");
    EXPECT_TRUE(params.GetLastClientInfos(c));
    EXPECT_EQ(c.Code, "C1");
    EXPECT_EQ(c.ContractCode, "keep");
}

} // namespace
