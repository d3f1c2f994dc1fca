/*
 * Tests configuration reading. PathConfig.xml in the current folder names the other files;
 * ConfigFiles resolves the report folder and database entries through it, and ParamsFile keeps the
 * last seller and customer in a file of its own. Each test switches to its own folder in SetUp and
 * back in TearDown, then writes only the files it needs. The tests check the returned values, what
 * output structures keep on failure, the log lines written and the time the test context records
 * as waited. The last test checks that oversized or deeply nested files are refused with a single
 * log line.
 */
#include "core/ConfigFiles.h"
#include "core/Cipher.h"
#include "core/ParamsFile.h"
#include "core/XmlFiles.h"
#include "support/TestContext.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sys/stat.h>

namespace {

// Runs each test in its own current directory, where PathConfig.xml is looked up.
class ConfigFilesTest : public ::testing::Test {
protected:
    // The relative names used by write and by the code under test resolve against tc.folder(), so
    // tests never see each other's files.
    void SetUp() override {
        m_previous = QDir::currentPath();
        QDir::setCurrent(tc.folder());
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    void write(const QString& name, const QByteArray& content) {
        // Parent folders are created first, so names like "conf/DBConfig.xml" work. A failed
        // ASSERT here ends only this helper, not the calling test.
        QDir().mkpath(QFileInfo(name).path());
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static QByteArray entry(const char* name, const QString& user, const QString& password,
                            const char* extra = "") {
        // Builds one database entry. Name is the element name lowercased plus ".db", so "KELD"
        // gives "keld.db". User, Password and TestTable are enciphered and then HTML-escaped,
        // while extra, such as a Driver element, is appended as it is.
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
    // The database configuration is named by a relative path with a subfolder, resolved from the
    // current folder.
    write("PathConfig.xml", "<Paths><DBConfig>conf/DBConfig.xml</DBConfig>"
                            "<Reports>Reports</Reports></Paths>");
    // The password mixes a quote, a backslash, a semicolon and an accent, to show they come back
    // unchanged through enciphering and XML escaping.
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
    // An entry without a Driver element gives an empty driver, and KELD's empty password reads
    // back empty.
    EXPECT_EQ(m.Driver, "");
    ASSERT_TRUE(files().GetDBParams("KELD", k));
    EXPECT_EQ(k.Password, "");
    EXPECT_EQ(k.Driver, "PostgreSQL");
    // A successful read writes nothing to the log.
    EXPECT_TRUE(tc.logLines().isEmpty());
}

// For each broken setup, GetDBParams fails and its final log line names GetDBParams. The entry
// keeps only the fields read before the failure.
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
    // The files from the previous case are removed first, and empty content means the file is not
    // written at all, so "no path file" really has none. Removing MsgLog.txt starts each case's
    // log afresh.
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
        // nameAfter is whatever was read before the failure. In "missing element keeps earlier
        // ones", Name comes through although User is absent; User stays empty in every case.
        EXPECT_EQ(e.Name, c.nameAfter);
        EXPECT_EQ(e.User, "");
        const QStringList log = tc.logLines();
        ASSERT_FALSE(log.isEmpty());
        // The location is searched for in the whole log, because a failure in GetFilePath is
        // logged before the closing GetDBParams line.
        EXPECT_TRUE(log.join("\n").contains(QLatin1String(c.location)))
            << log.join("\n").toStdString();
        EXPECT_TRUE(log.last().contains("UUtils.GetDBParams 0 1.0 Standard"));
    }
}

// The three dataset modes map to labels and anything else maps to an empty string. The server date
// is the test clock's date, even one second before midnight.
TEST_F(ConfigFilesTest, ModeLabelsAndServerDate) {
    EXPECT_EQ(files().GetDBModeStr("dsInsert"), "Insertion");
    EXPECT_EQ(files().GetDBModeStr("dsEdit"), "Edit");
    EXPECT_EQ(files().GetDBModeStr("dsBrowse"), "Display");
    EXPECT_EQ(files().GetDBModeStr("dsInactive"), "");
    tc.clock().set(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    EXPECT_EQ(files().GetServerDate(), QDate(2024, 2, 29));
}

// A blank parameters file: both records are present, with all their children empty.
const QByteArray kParams =
    "<Params><LastSaler><ContractCode/><Login/><WHCode/><BINCode/><Paydesk/></LastSaler>"
    "<LastClient><ContractCode/><Code/><SaleTransact/></LastClient></Params>";

// Quotes, angle brackets and ampersands in saved values come back unchanged. waitedMs staying 0
// shows that a file which opens at once is never retried.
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

// A record saved reads back as it was given, however often, whatever encoding the installed file
// declares: accents in a file declared ISO-8859-1 (it is written back in UTF-8), and a code
// made only of blanks (which the reader would drop from a plain text).
TEST_F(ConfigFilesTest, ParametersFileGivesBackWhatWasSaved) {
    write("PathConfig.xml", "<P><ParamsFile>Params.xml</ParamsFile></P>");
    // The file declares its own encoding, and the read honours it: the Login bytes come back as
    // the expected text.
    write("Params.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                        "<Params><LastSaler><ContractCode/><Login>Zo\xeb</Login><WHCode/>"
                        "<BINCode/><Paydesk/></LastSaler><LastClient><ContractCode/><Code/>"
                        "<SaleTransact/></LastClient></Params>");
    ParamsFile params(tc.ctx());
    LastSaler s;
    ASSERT_TRUE(params.GetLastSalerContractInfos(s));
    EXPECT_EQ(s.Login, QString::fromUtf8("Zoë"));
    const LastSaler saved{QString::fromUtf8("Zoë"), QString::fromUtf8("Hervé"), "WH1", "PD1",
                          "   "};
    // Two rounds show that a file this code has rewritten is read and rewritten the same way
    // again. The BINCode of three blanks must survive each time.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(params.SaveLastSalerInfos(saved));
        ASSERT_TRUE(params.SaveLastClientInfos({"C1", "CL1", "Cash Sale"}));
        LastSaler back;
        ASSERT_TRUE(params.GetLastSalerContractInfos(back));
        EXPECT_EQ(back.Login, saved.Login);
        EXPECT_EQ(back.ContractCode, saved.ContractCode);
        EXPECT_EQ(back.BINCode, saved.BINCode);
    }
    EXPECT_TRUE(tc.logLines().isEmpty());
}

// Saved after every sale, the parameters file is written again only when what it says changes:
// the same seller and customer leave the file itself alone (a rewrite puts a new file in place).
TEST_F(ConfigFilesTest, ParametersFileIsWrittenOnlyWhenItChanges) {
    write("PathConfig.xml", "<P><ParamsFile>Params.xml</ParamsFile></P>");
    write("Params.xml", kParams);
    ParamsFile params(tc.ctx());
    // The file itself: its inode and the moment it was last written.
    const auto fileId = [] {
        // Identifies the file by inode and modification time to the nanosecond. The result is
        // empty when stat fails, so a missing file never matches.
        struct stat st {};
        if (::stat("Params.xml", &st) != 0)
            return QString();
        return QStringLiteral("%1 %2.%3")
            .arg(st.st_ino)
            .arg(st.st_mtim.tv_sec)
            .arg(st.st_mtim.tv_nsec);
    };
    const LastSaler seller{"QZK", "SAL-01", "WH1", "PD1", "B1"};
    const LastClient customer{"CT1", "C1", "Cash Sale"};
    ASSERT_TRUE(params.SaveLastSalerInfos(seller));
    ASSERT_TRUE(params.SaveLastClientInfos(customer));
    const QString first = fileId();
    ASSERT_FALSE(first.isEmpty());
    // Saving the same records again must keep both inode and time, meaning no rewrite took place.
    ASSERT_TRUE(params.SaveLastSalerInfos(seller));
    ASSERT_TRUE(params.SaveLastClientInfos(customer));
    EXPECT_EQ(fileId(), first);

    // A changed contract code rewrites the file, and the seller record saved earlier is still
    // there afterwards.
    ASSERT_TRUE(params.SaveLastClientInfos({"CT2", "C1", "Cash Sale"}));
    EXPECT_NE(fileId(), first);
    LastClient back;
    ASSERT_TRUE(params.GetLastClientInfos(back));
    EXPECT_EQ(back.ContractCode, "CT2");
    LastSaler sellerBack;
    ASSERT_TRUE(params.GetLastSalerContractInfos(sellerBack));
    EXPECT_EQ(sellerBack.BINCode, "B1");
}

TEST_F(ConfigFilesTest, ParametersFileProblems) {
    write("PathConfig.xml", "<P><ParamsFile>Params.xml</ParamsFile></P>");
    ParamsFile params(tc.ctx());
    // c starts with a contract code, so a failed read can be seen to leave it alone.
    LastClient c{"keep", "", ""};
    // Missing: nothing is restored, no waiting for a file that will not appear.
    EXPECT_FALSE(params.GetLastClientInfos(c));
    EXPECT_EQ(c.ContractCode, "keep");
    EXPECT_EQ(tc.waitedMs(), 0);
    // Present but locked (it cannot be opened for writing): three attempts one second apart,
    // then nothing, silently; the caller is told, keeps its values, and the file keeps what was
    // saved before. A folder in its place cannot be opened for writing by anyone, root included;
    // a read-only file stops everyone but root.
    write("Params.xml", kParams);
    // A first save succeeds, so there is known content to check once the lock is lifted.
    ASSERT_TRUE(params.SaveLastClientInfos({"CT1", "C1", "Cash Sale"}));
    for (const bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder in its place" : "a read-only file");
        if (folder) {
            ASSERT_TRUE(QFile::rename("Params.xml", "Params.saved"));
            ASSERT_TRUE(QDir().mkdir("Params.xml"));
        } else {
            QFile::setPermissions("Params.xml", QFile::ReadOwner);
        }
        // Run as root, the read-only file still opens for appending, and the locked checks are
        // skipped for it; the folder case runs for everyone.
        if (folder || !QFile("Params.xml").open(QIODevice::Append)) {
            const int logged = tc.logLines().size();
            const int waited = tc.waitedMs();
            LastClient kept{"keep", "", ""};
            EXPECT_FALSE(params.SaveLastClientInfos({"a", "b", "c"}));
            // Three attempts one second apart wait 2000 ms in all. The read waits the same again,
            // giving 4000 after both calls, and neither call adds a log line.
            EXPECT_EQ(tc.waitedMs() - waited, 2000);
            EXPECT_FALSE(params.GetLastClientInfos(kept));
            EXPECT_EQ(tc.waitedMs() - waited, 4000);
            EXPECT_EQ(kept.ContractCode, "keep");
            EXPECT_EQ(tc.logLines().size(), logged);
        }
        // Restores the file or its permissions. The read that follows must give back CT1 and C1
        // from before the lock, showing the failed save changed nothing.
        if (folder) {
            ASSERT_TRUE(QDir().rmdir("Params.xml"));
            ASSERT_TRUE(QFile::rename("Params.saved", "Params.xml"));
        } else {
            QFile::setPermissions("Params.xml", QFile::ReadOwner | QFile::WriteOwner);
        }
        LastClient after;
        ASSERT_TRUE(params.GetLastClientInfos(after));
        EXPECT_EQ(after.ContractCode, "CT1");
        EXPECT_EQ(after.Code, "C1");
    }
    // A record element missing: the read stops and is logged.
    write("Params.xml", "<Params><LastSaler/></Params>");
    // A file without a LastClient element fails the read, which is logged under
    // GetLastClientInfos.
    EXPECT_FALSE(params.GetLastClientInfos(c));
    EXPECT_TRUE(tc.logLines().last().contains("UUtils.GetLastClientInfos"));
    // A child missing is skipped.
    write("Params.xml", "<Params><LastClient><Code>C1</Code></LastClient></Params>");
    // A LastClient without ContractCode still reads: Code is taken and ContractCode keeps "keep"
    // from before.
    EXPECT_TRUE(params.GetLastClientInfos(c));
    EXPECT_EQ(c.Code, "C1");
    EXPECT_EQ(c.ContractCode, "keep");
}

// A document with the given root and children, nested depth elements deep in all.
QByteArray nestedTo(const char* root, const QByteArray& children, int depth) {
    // The root counts as one level, so depth 32 adds 31 nested n elements, and depth 33 gives the
    // "33 elements deep" refusal.
    return QByteArray("<") + root + ">" + children + QByteArray("<n>").repeated(depth - 1) +
           QByteArray("</n>").repeated(depth - 1) + "</" + root + ">";
}

// A document with the given root and children, grown by a comment to exactly size bytes.
QByteArray sizedTo(const char* root, const QByteArray& children, qint64 size) {
    const QByteArray head = QByteArray("<") + root + ">" + children + "<!--";
    const QByteArray tail = QByteArray("--></") + root + ">";
    // The filler makes the file exactly size bytes: kMaxSize sits right at the limit and kMaxSize
    // + 1 is one byte over.
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

TEST_F(ConfigFilesTest, HugeOrDeeplyNestedFilesAreRefusedPromptly) {
    // Each case rewrites all three files with ordinary content and then puts its own content into
    // one of them. It reads that file through its own entry point and expects either a clean read
    // or exactly one log line. The parameters children come from kParams.mid(8, size - 17), which
    // strips "<Params>" (8 bytes) and "</Params>" (9 bytes).
    const struct File {
        const char* name;
        const char* root;
        QByteArray children;
        const char* location;
    } pathFile{"PathConfig.xml", "P",
               "<DBConfig>DB.xml</DBConfig><ParamsFile>Params.xml</ParamsFile>",
               "UUtils.GetFilePath"},
        dbConfig{"DB.xml", "C", "<Databases>" + entry("Mercanto", "u", "p") + "</Databases>",
                 "UUtils.GetDBParams"},
        paramsFile{"Params.xml", "Params", kParams.mid(8, kParams.size() - 17),
                   "UUtils.GetLastClientInfos"};
    // Opened and never closed, as a cut or hostile file would be: 600 KB.
    const QByteArray deep = QByteArray("<a>").repeated(200000);
    const qint64 max = XmlFiles::kMaxSize;
    // The open 200000-deep file is 600000 bytes, under the size limit, so it is refused for its
    // depth. The closed one is 200000 × 3 + 200000 × 4 = 1400000 bytes and is reported by its
    // size.
    const struct {
        const char* what;
        const File& file;
        QByteArray content;  // empty: the file's ordinary content
        const char* refusal; // null: the file is read
    } cases[] = {
        {"ordinary path file", pathFile, {}, nullptr},
        {"ordinary database configuration", dbConfig, {}, nullptr},
        {"ordinary parameters file", paramsFile, {}, nullptr},
        {"path file 200000 deep", pathFile, deep, "is 200000 elements deep; at most 32 are read"},
        {"database configuration 200000 deep", dbConfig, deep,
         "is 200000 elements deep; at most 32 are read"},
        {"parameters file 200000 deep", paramsFile, deep,
         "is 200000 elements deep; at most 32 are read"},
        {"32 deep", pathFile, nestedTo(pathFile.root, pathFile.children, 32), nullptr},
        {"33 deep", pathFile, nestedTo(pathFile.root, pathFile.children, 33),
         "is 33 elements deep; at most 32 are read"},
        {"1 MiB", pathFile, sizedTo(pathFile.root, pathFile.children, max), nullptr},
        {"path file over 1 MiB", pathFile, sizedTo(pathFile.root, pathFile.children, max + 1),
         "is 1048577 bytes long; at most 1048576 are read"},
        {"database configuration over 1 MiB", dbConfig,
         sizedTo(dbConfig.root, dbConfig.children, max + 1),
         "is 1048577 bytes long; at most 1048576 are read"},
        {"parameters file over 1 MiB", paramsFile,
         sizedTo(paramsFile.root, paramsFile.children, max + 1),
         "is 1048577 bytes long; at most 1048576 are read"},
        {"200000 deep and closed", dbConfig,
         QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000),
         "is 1400000 bytes long; at most 1048576 are read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove("MsgLog.txt");
        // Every case starts from three ordinary files, so a bad file left by an earlier case
        // cannot affect this one.
        for (const File* f : {&pathFile, &dbConfig, &paramsFile})
            write(f->name, QByteArray("<") + f->root + ">" + f->children + "</" + f->root + ">");
        if (!c.content.isEmpty())
            write(c.file.name, c.content);

        QElapsedTimer timer;
        timer.start();
        bool read = false;
        DbEntry e;
        LastClient client{"keep", "", ""};
        // The case's file picks the reader: GetFilePath for the path file, GetDBParams for the
        // database configuration, and a new ParamsFile for the parameters file.
        if (&c.file == &pathFile)
            read = files().GetFilePath("DBConfig") == "DB.xml";
        else if (&c.file == &dbConfig)
            read = files().GetDBParams("Mercanto", e);
        else
            read = ParamsFile(tc.ctx()).GetLastClientInfos(client);
        // A guard against a hang only: the refusal comes before any document is built.
        EXPECT_LT(timer.elapsed(), 5000);

        const QStringList log = tc.logLines();
        if (!c.refusal) {
            EXPECT_TRUE(read);
            EXPECT_TRUE(log.isEmpty()) << log.join("\n").toStdString();
            continue;
        }
        // On refusal, the outputs keep their prior values: an empty name and "keep".
        EXPECT_FALSE(read);
        EXPECT_EQ(e.Name, "");
        EXPECT_EQ(client.ContractCode, "keep");
        ASSERT_EQ(log.size(), 1);
        // The file name is followed by a quote and then the refusal. The location, 0, 1.0 and
        // Standard close the line, as in every log line.
        const QString expected = QStringLiteral("%1\" %2 %3 0 1.0 Standard")
                                     .arg(QLatin1String(c.file.name), QLatin1String(c.refusal),
                                          QLatin1String(c.file.location));
        EXPECT_TRUE(log[0].contains(expected)) << log[0].toStdString();
    }
}

} // namespace
