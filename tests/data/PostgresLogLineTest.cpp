#include "support/TestContext.h"

#include <QRegularExpression>

namespace {

// A database error reported by a business function makes exactly one line of MsgLog.txt, even
// when the driver's message spreads over several lines (PostgreSQL's DETAIL part, or the LINE
// and caret lines of a syntax error).
class PostgresLogLineTest : public DbTest {};

TEST_P(PostgresLogLineTest, OneLinePerDatabaseError) {
    db().exec("INSERT INTO Currency (CurCode) VALUES ('EUR')");
    const struct {
        const char* what;
        const char* sql;
        const char* text;         // in the message of both databases
        const char* postgresText; // and in PostgreSQL's further lines
    } cases[] = {
        {"unique key", "INSERT INTO Currency (CurCode) VALUES ('EUR')",
         "Primary or Unique Key violation", "already exists"},
        {"syntax error", "SELECT CurCode\n\tFROM Currency\n\tWHERE ORDER", "syntax error",
         "LINE 3:"},
        {"unknown table", "SELECT no_such_column FROM no_such_table", "no_such_table", "LINE 1:"},
    };
    const bool postgres = GetParam() == Backend::Postgres;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = tc().logLines().size();
        QString driverText;
        const bool ok = ctx().guarded("UUtils.Something", 0, false, [&] {
            try {
                db().exec(c.sql);
            } catch (const DbError& e) {
                driverText = e.message();
                throw;
            }
            return true;
        });
        EXPECT_FALSE(ok);
        ASSERT_FALSE(driverText.isEmpty());
        if (postgres) { // the driver's message spreads over several lines
            EXPECT_TRUE(driverText.contains(QLatin1Char('\n'))) << driverText.toStdString();
        }

        const QStringList log = tc().logLines();
        ASSERT_EQ(log.size(), before + 1) << log.join("|").toStdString();
        const QString& line = log.last();
        for (QChar ch : {QChar('\r'), QChar('\n'), QChar('\t')})
            EXPECT_FALSE(line.contains(ch)) << line.toStdString();
        EXPECT_TRUE(line.endsWith(" UUtils.Something 0 1.0 Standard")) << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(c.text))) << line.toStdString();
        if (postgres) {
            EXPECT_TRUE(line.contains(QLatin1String(c.postgresText))) << line.toStdString();
        }
        // Nothing of the database's text is lost: each of its lines is in the log line.
        for (const QString& part :
             driverText.split(QRegularExpression("[\r\n\t]+"), Qt::SkipEmptyParts))
            EXPECT_TRUE(line.contains(part)) << part.toStdString();
    }
}

MERCANTO_BACKENDS(PostgresLogLineTest);

} // namespace
