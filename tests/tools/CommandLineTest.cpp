/*
 * Runs the built setup, encipher and sample-report tools as child processes and checks their exit
 * status, their standard output and error, and what they leave on disk. Every test goes through
 * run, which starts a program with arguments, optional standard input and an optional working
 * folder, then collects the status and both streams as UTF-8 text. The setup tests prepare a
 * folder inside a temporary directory and open its database directly between runs, to plant rows
 * or inspect them. The encipher test reads each printed line back through Cipher and compares the
 * result with the value that went in.
 */
#include "core/Cipher.h"
#include "data/Schema.h"
#include "support/TestContext.h"

#include <QDomDocument>
#include <QProcess>

namespace {

// What a tool run left behind. exitCode stays -1 when the program never started, is -2 when it
// ended abnormally, and is otherwise the program's own status.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Feeds input to standard input when there is any, then closes that channel and waits up to 60 s
// for the program to finish. Both streams are read only after the wait, so they hold what the
// program wrote by then.
Outcome run(const char* program, const QStringList& args, const QByteArray& input = {},
            const QString& workingFolder = {}) {
    QProcess p;
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(QString::fromUtf8(program), args);
    // A program that cannot start within 10 s gives the default Outcome: exitCode -1 and empty
    // streams. Every status check below then fails, whether it expects 0, a value above 0, or
    // exactly 1.
    if (!p.waitForStarted(10000))
        return {};
    if (!input.isEmpty())
        p.write(input);
    // The channel is closed even when no input was given, so a tool that reads standard input to
    // its end sees the end instead of blocking until the wait runs out.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    Outcome r;
    // A crash becomes -2, so it can pass neither as success (0) nor as a refused command line
    // (above 0).
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Each tool answers its help with the usage on standard output, and an option it does not know
// or a command line it cannot take with the usage on standard error and a failure status; in
// either case it makes nothing in the folder it runs in.
TEST(ToolsCommandLineTest, HelpAndWrongOptionsPrintTheUsageAndMakeNothing) {
    const char* const setup = MERCANTO_SETUP_EXE;
    const char* const encipher = MERCANTO_ENCIPHER_EXE;
    const char* const samples = MERCANTO_SAMPLE_REPORTS_EXE;
    // help decides which stream must carry the usage and which status is expected. mentions must
    // appear in that same stream, for example the name of the unknown option on a refused line.
    const struct {
        const char* program;
        QStringList args;
        bool help;
        const char* mentions; // in the usage, or in the complaint about the command line
    } cases[] = {
        {setup, {"--help"}, true, "--folder"},
        {setup, {"-h"}, true, "--print-ddl"},
        {setup, {"--bogus", "--folder", "till"}, false, "bogus"},
        {setup, {"-x"}, false, "'x'"},
        {setup, {"--folder"}, false, "--folder"},
        {setup, {"--folder", "till", "--items", "many"}, false, "--items"},
        {encipher, {"--help"}, true, "VALUE"},
        {encipher, {"-h"}, true, "VALUE"},
        {encipher, {"secret", "--help"}, true, "VALUE"},
        {encipher, {"--bogus", "secret"}, false, "--bogus"},
        {encipher, {"secret", "-x"}, false, "-x"},
        {encipher, {}, false, "VALUE"},
        {samples, {"--help"}, true, "OUTDIR"},
        {samples, {"-h"}, true, "OUTDIR"},
        {samples, {"--bogus", "pdf"}, false, "bogus"},
        {samples, {"pdf", "more"}, false, "more"},
        {samples, {}, false, "OUTDIR"},
    };
    for (const auto& c : cases) {
        // The usage must name the tool by its file name, so the full program path is cut down to
        // that name first.
        const QString name = QFileInfo(QString::fromUtf8(c.program)).fileName();
        SCOPED_TRACE((name + ' ' + c.args.join(' ')).toStdString());
        // Each case gets a fresh empty working folder, so the last check below can show the run
        // created nothing there, hidden entries included.
        QTemporaryDir cwd;
        const Outcome r = run(c.program, c.args, {}, cwd.path());
        // With help the usage is looked for on standard output; for a refused command line it is
        // looked for on standard error. The other stream is checked in the branches below.
        const QString& usage = c.help ? r.out : r.err;
        EXPECT_TRUE(usage.contains("Usage:") && usage.contains(name)) << usage.toStdString();
        EXPECT_TRUE(usage.contains(c.mentions)) << usage.toStdString();
        if (c.help) {
            EXPECT_EQ(r.exitCode, 0);
            EXPECT_FALSE(r.err.contains("Usage:")) << r.err.toStdString();
        } else {
            // Any status above 0 is accepted here; the setup test below pins its wrong invocations
            // to exactly 1.
            EXPECT_GT(r.exitCode, 0);
            EXPECT_EQ(r.out, QString());
        }
        // Hidden entries count toward emptiness, but the failure message lists only the visible
        // ones.
        EXPECT_TRUE(
            QDir(cwd.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << QDir(cwd.path())
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                   .join(' ')
                   .toStdString();
    }
}

// Wrong invocations end with status 1 and say what is wrong, having made nothing.
TEST(SetupCommandLineTest, WrongInvocationsFailWithAMessage) {
    // The test never creates dir itself, so if dir exists after a run, setup made it before
    // failing.
    QTemporaryDir temp;
    const QString dir = QDir(temp.path()).filePath("till");
    // The cases are a missing --folder, a non-numeric and a negative item count, an unsupported
    // DDL dialect, unknown and surplus arguments, a connection on port 1 that cannot be reached,
    // and a connection string without dbname.
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{}, "--folder"},
        {{"--folder", dir, "--items", "many"}, "--items"},
        {{"--folder", dir, "--items", "-5"}, "--items"},
        {{"--print-ddl", "mysql"}, "sqlite or postgresql"},
        {{"--bogus"}, "bogus"},
        {{"--folder", dir, "surplus"}, "surplus"},
        {{"--folder", dir, "--pg", "host=127.0.0.1 port=1 dbname=nowhere user=nobody"},
         "Cannot connect"},
        {{"--folder", dir, "--pg", "host=127.0.0.1 port=1 user=nobody"}, "dbname"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome r = run(MERCANTO_SETUP_EXE, c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir));
    }
}

// The first run with 200 items must leave all five files. A second run on the same folder is
// refused with status 1 and names --force, and a run with --force prepares the folder again with
// the new count of 300.
TEST(SetupCommandLineTest, PreparesAFolderOnceAndAgainOnlyWithForce) {
    QTemporaryDir temp;
    const QString dir = QDir(temp.path()).filePath("till");
    const Outcome first = run(MERCANTO_SETUP_EXE, {"--folder", dir, "--items", "200"});
    EXPECT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("200 serial-numbered items")) << first.out.toStdString();
    for (const char* file :
         {"PathConfig.xml", "DBConfig.xml", "Params.xml", "mercanto.db", "keld.db"})
        EXPECT_TRUE(QFileInfo::exists(QDir(dir).filePath(file))) << file;

    const Outcome second = run(MERCANTO_SETUP_EXE, {"--folder", dir});
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains("--force")) << second.err.toStdString();

    const Outcome forced = run(MERCANTO_SETUP_EXE, {"--folder", dir, "--items", "300", "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_TRUE(forced.out.contains("300 serial-numbered items")) << forced.out.toStdString();
}

// The printed DDL is the schema, statement by statement, and runs as printed.
TEST(SetupCommandLineTest, PrintsTheDdlOfBothDatabases) {
    // The printed DDL for each dialect must equal the main statements followed by the operator
    // stock statements, in that order.
    for (DbKind kind : {DbKind::Sqlite, DbKind::Postgres}) {
        const Outcome r = run(MERCANTO_SETUP_EXE,
                              {"--print-ddl", kind == DbKind::Sqlite ? "sqlite" : "postgresql"});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QStringList statements;
        // Statements are recovered by splitting on a semicolon followed by a blank line, so a
        // statement is expected to hold no such sequence inside it.
        for (QString block : r.out.split(";\n\n", Qt::SkipEmptyParts)) {
            // Leading comment lines and blank lines are dropped one line at a time. For example
            // "-- stock\nCREATE TABLE ..." becomes "CREATE TABLE ...", and a block of comments
            // only ends empty and is skipped.
            while (block.startsWith("--") || block.startsWith('\n'))
                block = block.section('\n', 1);
            if (!block.trimmed().isEmpty())
                statements << block;
        }
        EXPECT_EQ(statements, Schema::mainStatements(kind) + Schema::operatorStockStatements(kind));
        // Only SQLite statements are executed, on a database created without the schema. STOCKS
        // appearing in sqlite_master shows the operator stock part ran as printed.
        if (kind == DbKind::Sqlite) {
            TestDatabase database(Backend::Sqlite, /*withSchema*/ false);
            auto db = database.connect();
            for (const QString& s : statements)
                db->exec(s);
            EXPECT_TRUE(db->exists("SELECT 1 FROM sqlite_master WHERE name = ?", {"STOCKS"}));
        }
    }
}

// A sale left open in a prepared folder by a till that is gone is given back by the tool, once;
// the help lists the option, and a release that would also prepare the folder is refused.
TEST(SetupCommandLineTest, GivesBackTheAbandonedSalesOfAFolder) {
    QTemporaryDir temp;
    const QString dir = QDir(temp.path()).filePath("till");
    const Outcome setup = run(MERCANTO_SETUP_EXE, {"--folder", dir, "--items", "200"});
    ASSERT_EQ(setup.exitCode, 0) << setup.err.toStdString();
    // To simulate a sale left open, one available item is marked SELECTED. Its serial line and its
    // detail line are stored under TransID 9001, and an Open_Sales row names that sale.
    ConnectionSpec spec;
    spec.path = QDir(dir).filePath("mercanto.db");
    {
        // This block ends db's lifetime before the tool runs on the same file.
        Db db(spec);
        const qint64 item =
            db.scalar("SELECT MIN(ItemNo) FROM Stock_SN WHERE Status = 'AVAILABLE'").toLongLong();
        db.exec("UPDATE Stock_SN SET Status = 'SELECTED' WHERE ItemNo = ?", {item});
        db.exec("INSERT INTO Tmp_Invoice_SN (TransID, ProductCode, UnitPrice, SNRangeCode, "
                "FstItemNo, LastItemNo, Quantity) SELECT 9001, ProdCode, 10, 1, ItemNo, ItemNo, 1 "
                "FROM Stock_SN WHERE ItemNo = ?",
                {item});
        db.exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode, UnitPrice, Quantity) SELECT "
                "9001, ProdCode, 10, 1 FROM Stock_SN WHERE ItemNo = ?",
                {item});
        db.exec("INSERT INTO Open_Sales (TransID, SaleType) VALUES (9001, 'CSH')");
    }
    // The runs go in order and each depends on the one before. Help must list the option, and
    // adding --force is refused with status 1. The first release gives back the one planted sale,
    // and the second finds none left.
    const struct {
        QStringList args;
        int exitCode;
        const char* says;
    } runs[] = {
        {{"--help"}, 0, "--release-abandoned-sales"},
        {{"--release-abandoned-sales", "--folder", dir, "--force"}, 1, "only --folder"},
        {{"--release-abandoned-sales", "--folder", dir}, 0, "1 abandoned sale given back"},
        {{"--release-abandoned-sales", "--folder", dir}, 0, "0 abandoned sales given back"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.args.join(' ').toStdString());
        QTemporaryDir cwd;
        const Outcome o = run(MERCANTO_SETUP_EXE, r.args, {}, cwd.path());
        EXPECT_EQ(o.exitCode, r.exitCode) << o.err.toStdString();
        // A successful run's message is looked for on standard output, and a refusal's message on
        // standard error.
        EXPECT_TRUE((r.exitCode == 0 ? o.out : o.err).contains(r.says))
            << o.out.toStdString() << o.err.toStdString();
    }
    // After the runs no item is still SELECTED and all three temporary tables are empty; the
    // item's new status itself is not checked.
    Db db(spec);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SELECTED'").toInt(), 0);
    for (const char* table : {"Tmp_Invoice_SN", "Tmp_Invoice_Det", "Open_Sales"})
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0)
            << table;
}

// Every enciphered value is printed as element text that reads back as the value; values the
// file cannot hold are named on standard error.
TEST(EncipherCommandLineTest, PrintsElementTextThatReadsBack) {
    // The values cover XML special characters, accented letters with a euro sign, and leading and
    // trailing spaces.
    const QStringList values{"mercanto",
                             "p&ss<w>rd\"'",
                             QString::fromUtf8("Zoë Dürr €"),
                             " x ",
                             QString::fromUtf8("ÏÆÕ"), // enciphers to three blanks
                             "sa"};
    // Each value is passed once as an argument and once as a line of standard input after "-".
    // Both ways must print one line per value, in the same order.
    for (bool fromInput : {false, true}) {
        SCOPED_TRACE(fromInput ? "standard input" : "arguments");
        const Outcome r = fromInput
                              ? run(MERCANTO_ENCIPHER_EXE, {"-"}, values.join('\n').toUtf8() + '\n')
                              : run(MERCANTO_ENCIPHER_EXE, values);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // Empty lines are dropped, so a trailing newline adds no line; a value printed as an empty
        // line would make the counts differ.
        const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), values.size()) << r.out.toStdString();
        TestContext tc;
        Cipher cipher(tc.ctx());
        for (int i = 0; i < values.size(); ++i) {
            // Every printed character must be printable ASCII (0x20 to 0x7E), so the line can go
            // into an XML file as it is.
            for (QChar c : lines[i])
                EXPECT_TRUE(c.unicode() >= 0x20 && c.unicode() < 0x7F) << lines[i].toStdString();
            // The line is parsed as the text of a User element under DBConfig, so any entity
            // escaping is undone, and deciphering that text must give back the original value.
            QDomDocument doc;
            ASSERT_TRUE(doc.setContent("<DBConfig><User>" + lines[i] + "</User></DBConfig>"))
                << lines[i].toStdString();
            EXPECT_EQ(
                cipher.decipherConfigValue(doc.documentElement().firstChildElement("User").text()),
                values[i]);
        }
    }

    // A refused value ends the run with status 1 and an error that names the value's position,
    // counted from 1. An empty command line gets the usage instead.
    const struct {
        QStringList args;
        const char* message;
    } refused[] = {
        {{QString::fromUtf8("中")}, "value 1 cannot be stored"},
        {{"ok", QString::fromUtf8("°C")}, "value 2 cannot be stored"}, // a control byte
        {{QString::fromUtf8("Ã©")}, "value 1 cannot be stored"},       // reads back as "é"
        {{}, "Usage"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome r = run(MERCANTO_ENCIPHER_EXE, c.args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

} // namespace
