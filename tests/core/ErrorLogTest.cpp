/*
 * Tests the error log. Each WriteErrorLog call appends one CRLF-terminated line to MsgLog.txt in
 * the working folder: date, time, message, location, a number, version and edition, with line
 * breaks and tabs turned into spaces. The date is the session date once it is set, and the clock's
 * date before that. The file is emptied once it reaches 20480 bytes, and database-damage messages
 * also show a prompt. guarded runs a function and logs any Failure it throws.
 */
#include "support/TestContext.h"

#include <QDir>
#include <QFile>

namespace {

TEST(ErrorLogTest, SevenFieldsCrLfAndTheSessionDate) {
    TestContext tc;
    tc.clock().set(QDateTime(QDate(2025, 1, 2), QTime(8, 7, 6)));
    // The context already holds a session date, so the line carries that date rather than the
    // clock's; the time still comes from the clock.
    tc.ctx().log().WriteErrorLog("UUtils.GetUnitPrice", "line one\nline two", "1.0", 1, "Standard");
    QFile f(QDir(tc.folder()).filePath("MsgLog.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              "31/12/2024 08:07:06 line one line two UUtils.GetUnitPrice 1 1.0 Standard\r\n");
}

// CR LF counts as one break and every other break character as one space, so LF CR gives two
// spaces. The same rule applies to the location, version and edition.
TEST(ErrorLogTest, LineBreaksAndTabsInAnyFieldBecomeSingleSpaces) {
    const struct {
        const char* what;
        QString location, message, version, edition;
        QByteArray line; // after the date and time
    } cases[] = {
        {"LF", "L", "a\nb", "1.0", "Standard", "a b L 0 1.0 Standard"},
        {"CR", "L", "a\rb", "1.0", "Standard", "a b L 0 1.0 Standard"},
        {"CR LF is one break", "L", "a\r\nb", "1.0", "Standard", "a b L 0 1.0 Standard"},
        {"LF CR are two", "L", "a\n\rb", "1.0", "Standard", "a  b L 0 1.0 Standard"},
        {"blank line", "L", "a\r\n\r\nb", "1.0", "Standard", "a  b L 0 1.0 Standard"},
        {"tab", "L", "a\tb", "1.0", "Standard", "a b L 0 1.0 Standard"},
        {"at both ends", "L", "\r\na\n", "1.0", "Standard", " a  L 0 1.0 Standard"},
        {"other line ends", "L", QString::fromUtf8("a\vb\fc\u2028d\u2029e\u0085f"), "1.0",
         "Standard", "a b c d e f L 0 1.0 Standard"},
        {"every field", "U\tUtils\n.X", "m", "1.\r\n0", "Stan\rdard",
         "m U Utils .X 0 1. 0 Stan dard"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestContext tc;
        tc.ctx().log().WriteErrorLog(c.location, c.message, c.version, 0, c.edition);
        QFile f(QDir(tc.folder()).filePath("MsgLog.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Each case uses a fresh context, so the file holds only this line; 10:30:00 is the test
        // clock's time.
        EXPECT_EQ(f.readAll(), "31/12/2024 10:30:00 " + c.line + "\r\n");
    }
}

TEST(ErrorLogTest, BeforeStartUpTheLineCarriesTodaysDate) {
    TestContext tc;
    tc.ctx().values().SessionDate = QDate();
    tc.clock().set(QDateTime(QDate(2025, 3, 4), QTime(23, 59, 58)));
    tc.ctx().log().WriteErrorLog("X", "m", "1.0", 0, "Standard");
    // Once start-up has set it, the session date wins over the clock.
    tc.ctx().values().SessionDate = QDate(2025, 3, 3);
    tc.ctx().log().WriteErrorLog("X", "m", "1.0", 0, "Standard");
    EXPECT_EQ(tc.logLines(), QStringList({"04/03/2025 23:59:58 m X 0 1.0 Standard",
                                          "03/03/2025 23:59:58 m X 0 1.0 Standard"}));
}

TEST(ErrorLogTest, EmptiedWhenItReachesTwentyKilobytes) {
    // A 20479-byte file has the line appended to it, while a 20480-byte file is emptied first and
    // ends up holding only the new line.
    for (qint64 size : {qint64(20479), qint64(20480)}) {
        TestContext tc;
        const QString path = QDir(tc.folder()).filePath("MsgLog.txt");
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(size, 'x'));
        }
        tc.ctx().log().WriteErrorLog("L", "new", "1.0", 0, "Standard");
        const QByteArray line = "31/12/2024 10:30:00 new L 0 1.0 Standard\r\n";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.size(), size == 20479 ? size + line.size() : line.size()) << size;
    }
}

TEST(ErrorLogTest, DamagedTableMessagesAskForARepairFirst) {
    TestContext tc;
    ErrorLog& log = tc.ctx().log();
    // Damage is recognised from the message text; a key violation is not counted as damage.
    EXPECT_TRUE(log.IsDatabaseError("List INDEX out of bounds (3)"));
    EXPECT_TRUE(log.IsDatabaseError(QString::fromUtf8("FICHIER .VAL endommagé ou manquant")));
    EXPECT_FALSE(log.IsDatabaseError("Primary or Unique Key violation"));
    // A damaged-index message is both logged and shown once as a prompt.
    log.WriteErrorLog("L", "Index is damaged", "1.0", 0, "Standard");
    ASSERT_EQ(tc.prompt().shown().size(), 1);
    EXPECT_TRUE(tc.prompt().shown()[0].startsWith("           Corrupted Index !\r"));
    EXPECT_EQ(tc.logLines().size(), 1);
    // CheckIndexDestruction turns a key violation into the payment message instead.
    log.CheckIndexDestruction("Primary or Unique Key violation: duplicate");
    EXPECT_EQ(tc.prompt().shown().last(), "Invoice already selected for this Payment !");
}

TEST(ErrorLogTest, AnUnwritableFolderLosesTheLineQuietly) {
    TestContext tc;
    // With the folder missing, nothing is created and no exception escapes the call.
    tc.ctx().values().WorkingFolder = QDir(tc.folder()).filePath("missing/folder");
    tc.ctx().log().WriteErrorLog("L", "m", "1.0", 0, "Standard");
    EXPECT_FALSE(QFile::exists(QDir(tc.folder()).filePath("missing/folder/MsgLog.txt")));
}

TEST(ErrorLogTest, GuardedFunctionsLogTheirLocationAndReturnTheFailureValue) {
    TestContext tc;
    // guarded returns its third argument, -1, when the function throws, and logs the Failure's
    // text with the location and the given number 1.
    const int r =
        tc.ctx().guarded("UUtils.Something", 1, -1, []() -> int { throw Failure("went wrong"); });
    EXPECT_EQ(r, -1);
    EXPECT_EQ(tc.logLines()[0], "31/12/2024 10:30:00 went wrong UUtils.Something 1 1.0 Standard");
}

} // namespace
