// mercanto-setup: prepares a working folder with its configuration files and databases filled
// with the demo data set, prints the DDL of the databases for a database administrator, or gives
// back the open sales of tills that are gone.

#include "DemoData.h"
#include "WorkingFolder.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "data/Connections.h"
#include "data/Db.h"
#include "sale/AbandonedSales.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Prints the message under the tool name and gives back status 1, so callers can return the result
// directly.
int fail(QTextStream& err, const QString& message) {
    err << "mercanto-setup: " << message << Qt::endl;
    return 1;
}

// A command line the tool cannot take: what is wrong, then the usage.
int usageError(QTextStream& err, const QCommandLineParser& parser, const QString& message) {
    // The usage follows the message, and the status is 1, the same as for a failure.
    err << "mercanto-setup: " << message << "\n\n" << parser.helpText() << Qt::flush;
    return 1;
}

// "1 line", "2 lines".
QString count(qint64 n, const char* singular, const char* plural) {
    // %L1 groups the digits by the locale, so 12345 can read "12,345 serial-numbered items". Only
    // exactly 1 takes the singular; 0 takes the plural.
    return QStringLiteral("%L1 %2").arg(n).arg(QLatin1String(n == 1 ? singular : plural));
}

void printSummary(QTextStream& out, const WorkingFolder::Result& r, double seconds) {
    // A table missing from the counts reads as 0, because QMap::value gives a default-constructed
    // value. The keys are the upper-case table names.
    auto n = [&](const char* table) { return r.rows.value(QLatin1String(table)); };
    out << "\nWorking folder " << QDir::toNativeSeparators(r.folder) << ": "
        << ConfigFiles::pathFileName() << ", " << WorkingFolder::dbConfigFileName() << ", "
        << WorkingFolder::paramsFileName() << ", " << WorkingFolder::reportsFolderName() << "/"
        << Qt::endl;
    out << "Main database: " << r.mainDatabase << Qt::endl;
    out << QStringLiteral("  %1 products, %2 tariffs with %3 quantity bands and %4 exception "
                          "prices, %5 taxes in %6 tax groups, %7 holidays")
               .arg(n("PRODUCTS"))
               .arg(n("TARIFF_HEAD"))
               .arg(n("TARIFF_DETAILS"))
               .arg(n("TARIFF_EXCEPTION"))
               .arg(n("TAX"))
               .arg(n("TAXGROUP"))
               .arg(n("HOLIDAYS"))
        << Qt::endl;
    out << QStringLiteral("  %1 contracts, %2 clients, %3 service numbers; %4 users, %5 sales "
                          "and %6 payment transaction codes")
               .arg(n("CONTRACT"))
               .arg(n("CLIENT"))
               .arg(n("SUBSCRIPTIONS"))
               .arg(n("USERS"))
               .arg(n("SALES_TRANSACT"))
               .arg(n("PAYMENT_TRANSACT"))
        << Qt::endl;
    // The three counts fill %3, %4 and %5 in one multi-argument call, so none of their texts is
    // scanned again for placeholders. %L2 groups the available count by the locale.
    out << QStringLiteral("  %1 (%L2 available), %3, %4 with %5")
               .arg(count(n("STOCK_SN"), "serial-numbered item", "serial-numbered items"))
               .arg(r.availableItems)
               .arg(count(n("STOCK"), "stock quantity", "stock quantities"),
                    count(n("STOCK_MOVE_HEAD"), "stock transfer", "stock transfers"),
                    count(n("STOCK_MOVE_DET"), "line", "lines"))
        << Qt::endl;
    out << "Operator stock database: " << r.keldDatabase << Qt::endl;
    // The reason is added only when create put the operator stock database somewhere other than
    // where it was asked for.
    if (!r.keldNote.isEmpty())
        out << "  (an SQLite file in the folder instead, because " << r.keldNote << ")" << Qt::endl;
    out << QStringLiteral("  %1 new items to take over, %2 taken over before")
               .arg(r.keld.fresh)
               .arg(r.keld.takenOver)
        << Qt::endl;
    const LastSaler s = DemoData::demoSeller();
    const LastClient c = DemoData::demoClient();
    // One multi-argument arg fills all eight places, so a code that holds something like "%1" is
    // printed as it stands.
    out << QStringLiteral("A new sale starts with seller %1 (contract %2, warehouse %3, bin %4, "
                          "paydesk %5), customer %6 of contract %7, transaction \"%8\".")
               .arg(s.Login, s.ContractCode, s.WHCode, s.BINCode, s.Paydesk, c.Code, c.ContractCode,
                    c.SaleTransact)
        << Qt::endl;
    // Seconds are shown with one decimal: 12.345 s is printed as 12.3.
    out << QStringLiteral("Done in %1 s.").arg(seconds, 0, 'f', 1) << Qt::endl;
}

// Gives back the open sales that no running till holds, in the database configured in the
// working folder (read as the programs read it, with the folder as current directory) or in the
// PostgreSQL database given. The error log is the folder's (a scratch one without a folder); what
// it gained during the run goes to standard error when the run fails.
int releaseAbandonedSales(QTextStream& out, QTextStream& err, const QString& folder,
                          const QString& pgKeywords) {
    // The scratch folder is made in every case but is used only when no folder is given. It then
    // serves as the working folder, so the log goes to a place that is removed when the function
    // returns.
    QTemporaryDir scratch;
    // A folder that is given but missing is refused before any database is opened. This check also
    // applies when --pg is given as well.
    if (!folder.isEmpty() && !QDir(folder).exists())
        return fail(err,
                    QStringLiteral("No working folder %1").arg(QDir::toNativeSeparators(folder)));
    const QString workingFolder = folder.isEmpty() ? scratch.path() : QDir(folder).absolutePath();
    AppContext::Options options;
    options.prompt = std::make_unique<ScriptedPrompt>();
    AppContext ctx(std::move(options));
    ctx.values().WorkingFolder = workingFolder;
    // The log's size before the run marks where this run's lines begin. A log that does not exist
    // yet counts as 0 bytes.
    const QString logPath = ctx.log().path();
    const qint64 logged = QFileInfo(logPath).size();

    // The value stays -1 when the entry could not be read or the connection failed. A negative
    // count from ReleaseAbandonedSales is treated the same way.
    int released = -1;
    if (!pgKeywords.isEmpty()) {
        // With keywords, the database is opened straight from them and the folder's configuration
        // files are not read, even when --folder is given too.
        ctx.setDb(std::make_shared<Db>(ConnectionSpec::fromKeywords(pgKeywords)));
        released = AbandonedSales(ctx).ReleaseAbandonedSales();
    } else {
        // The configuration is read relative to the current directory. The current directory is
        // therefore switched to the folder for the read and the connection, then set back.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(workingFolder);
        // Reading the entry fills ctx.connections().mercanto before the connection of the same
        // name is opened. If the read fails, no connection is tried.
        if (ConfigFiles(ctx).GetDBParams(QStringLiteral("Mercanto"), ctx.connections().mercanto) &&
            Connections(ctx).TQueryConnectParamProc(Connections::Target::SQLConnect,
                                                    QStringLiteral("Mercanto")))
            released = AbandonedSales(ctx).ReleaseAbandonedSales();
        QDir::setCurrent(previous);
    }
    if (released < 0) {
        QFile log(logPath);
        QString lines;
        if (log.open(QIODevice::ReadOnly)) {
            // Only what this run added is shown: a log of 500 bytes before the run and 620 after
            // shows its last 120 bytes. A log that is now shorter than before is shown whole.
            if (log.size() >= logged)
                log.seek(logged);
            lines = QString::fromLocal8Bit(log.readAll()).trimmed();
        }
        // When the log gained nothing, the message names the log file instead.
        return fail(err, QStringLiteral("The abandoned sales could not be given back: %1")
                             .arg(lines.isEmpty() ? QStringLiteral("see %1").arg(logPath) : lines));
    }
    // For example, "1 abandoned sale given back." or "0 abandoned sales given back.".
    out << count(released, "abandoned sale", "abandoned sales") << " given back." << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("mercanto-setup"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Prepares a working folder for Mercanto and Tillane: PathConfig.xml, the "
                       "database configuration file, the parameters file, the report folder, "
                       "and the main and operator stock databases with a demo data set. Also "
                       "gives back the open sales of tills that are gone."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption folder(
        QStringLiteral("folder"),
        QStringLiteral("The working folder to prepare (or whose database to clean up)."),
        QStringLiteral("DIR"));
    const QCommandLineOption pg(
        QStringLiteral("pg"),
        QStringLiteral("An existing PostgreSQL database, as libpq keywords (\"host=... port=... "
                       "dbname=... user=... [password=...]\"), instead of SQLite files in the "
                       "folder. The operator stock goes into a new database <dbname>_keld. With "
                       "--release-abandoned-sales: the database to clean up."),
        QStringLiteral("KEYWORDS"));
    const QCommandLineOption items(
        QStringLiteral("items"),
        QStringLiteral("Serial-numbered items of the demo stock (default %L1, at most %L2).")
            .arg(DemoData::kDefaultItems)
            .arg(DemoData::kMaxItems),
        QStringLiteral("N"));
    const QCommandLineOption referenceScale(
        QStringLiteral("reference-scale"),
        QStringLiteral("Write the reference data a till downloads (contracts, clients, service "
                       "numbers, products, tariffs) N times over, under codes of their own "
                       "(default 1, at most %1).")
            .arg(DemoData::kMaxReferenceScale),
        QStringLiteral("N"));
    const QCommandLineOption force(
        QStringLiteral("force"),
        QStringLiteral("Replace the configuration files and databases already there."));
    const QCommandLineOption printDdl(
        QStringLiteral("print-ddl"),
        QStringLiteral("Print the DDL of both databases for sqlite or postgresql, and exit."),
        QStringLiteral("SYSTEM"));
    const QCommandLineOption release(
        QStringLiteral("release-abandoned-sales"),
        QStringLiteral("Give back the open sales that no running till holds (their reserved "
                       "items, the quantities selected on their stock issues, their temporary "
                       "rows), in the database configured in the working folder given with "
                       "--folder, or in the database given with --pg, and exit."));
    parser.addOptions({folder, pg, items, referenceScale, force, printDdl, release});

    // parse is used rather than process, so an unknown option gives the message, the usage and
    // status 1.
    if (!parser.parse(QCoreApplication::arguments()))
        return usageError(err, parser, parser.errorText());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        out << parser.helpText() << Qt::flush;
        return 0;
    }
    // The tool takes only options, so any word left over is refused.
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            err, parser,
            QStringLiteral("Unexpected argument \"%1\"").arg(parser.positionalArguments().first()));

    try {
        // The release mode is checked first and accepts neither the preparing options nor the DDL
        // option. --folder and --pg may both be given: the database then comes from --pg, while
        // the folder must still exist and holds the log.
        if (parser.isSet(release)) {
            if (parser.isSet(printDdl) || parser.isSet(items) || parser.isSet(referenceScale) ||
                parser.isSet(force))
                return usageError(err, parser,
                                  QStringLiteral("--release-abandoned-sales takes only --folder "
                                                 "DIR or --pg KEYWORDS"));
            // The values are trimmed, so an option given only blanks counts as absent.
            if (parser.value(folder).trimmed().isEmpty() && parser.value(pg).trimmed().isEmpty())
                return usageError(err, parser,
                                  QStringLiteral("Give the working folder with --folder DIR, or "
                                                 "the database with --pg KEYWORDS"));
            return releaseAbandonedSales(out, err, parser.value(folder).trimmed(),
                                         parser.value(pg).trimmed());
        }
        // The system name is matched without regard to case, so SQLite or POSTGRES also work.
        // Every other option is ignored in this mode, --folder included.
        if (parser.isSet(printDdl)) {
            const QString system = parser.value(printDdl).toLower();
            if (system == QLatin1String("sqlite"))
                out << WorkingFolder::ddl(DbKind::Sqlite);
            else if (system == QLatin1String("postgresql") || system == QLatin1String("postgres"))
                out << WorkingFolder::ddl(DbKind::Postgres);
            else
                return usageError(
                    err, parser,
                    QStringLiteral("--print-ddl takes sqlite or postgresql, not \"%1\"")
                        .arg(parser.value(printDdl)));
            out.flush();
            return 0;
        }
        // Preparing needs a folder. The value is trimmed only for this check and is passed to
        // create as typed.
        if (!parser.isSet(folder) || parser.value(folder).trimmed().isEmpty())
            return usageError(err, parser,
                              QStringLiteral("Give the working folder with --folder DIR"));

        WorkingFolder::Options options;
        options.folder = parser.value(folder);
        // When --pg is absent the keywords stay empty, which means SQLite files in the folder.
        options.pgKeywords = parser.value(pg);
        options.force = parser.isSet(force);
        // A --pg that is given but blank is refused rather than falling back to SQLite.
        if (parser.isSet(pg) && options.pgKeywords.trimmed().isEmpty())
            return usageError(err, parser,
                              QStringLiteral("--pg needs the connection keywords of a database"));
        if (parser.isSet(items)) {
            bool ok = false;
            // toLongLong refuses forms such as "1e6" or "10,000", so only a plain whole number
            // from 0 to kMaxItems passes.
            options.demo.items = parser.value(items).toLongLong(&ok);
            if (!ok || options.demo.items < 0 || options.demo.items > DemoData::kMaxItems)
                return usageError(
                    err, parser,
                    QStringLiteral("--items takes a whole number from 0 to %1, not \"%2\"")
                        .arg(DemoData::kMaxItems)
                        .arg(parser.value(items)));
        }
        if (parser.isSet(referenceScale)) {
            bool ok = false;
            // Any value from 1 up to the maximum passes, and 0 is refused.
            options.demo.referenceScale = parser.value(referenceScale).toInt(&ok);
            if (!ok || options.demo.referenceScale < 1 ||
                options.demo.referenceScale > DemoData::kMaxReferenceScale)
                return usageError(err, parser,
                                  QStringLiteral("--reference-scale takes a whole number from 1 to "
                                                 "%1, not \"%2\"")
                                      .arg(DemoData::kMaxReferenceScale)
                                      .arg(parser.value(referenceScale)));
        }
        // Progress is printed only for 200000 items or more, about every fifth of the total. With
        // 1,000,000 items the step is 200,000, so lines come at about 200,000, 400,000 and so on,
        // and always at a call that reports the total reached.
        const qint64 total = options.demo.items;
        const qint64 step = std::max<qint64>(total / 5, 1);
        qint64 nextReport = step;
        // The callback captures locals of main by reference. options lives in the same scope as
        // those locals, so the callback stored in it cannot outlive them. The second argument is
        // ignored.
        options.demo.progress = [&](qint64 done, qint64) {
            if (total < 200000 || (done < nextReport && done < total))
                return;
            out << QStringLiteral("  %L1 of %L2 items written").arg(done).arg(total) << Qt::endl;
            // The next line waits a full step beyond the count just printed, so calls that come
            // close together do not crowd the output.
            nextReport = done + step;
        };

        QElapsedTimer timer;
        timer.start();
        // Each message create passes to the callback is printed on its own line, ending in "...".
        const WorkingFolder::Result result = WorkingFolder::create(
            options, [&](const QString& text) { out << text << "..." << Qt::endl; });
        // The elapsed milliseconds are turned into seconds for the summary.
        printSummary(out, result, timer.elapsed() / 1000.0);
        return 0;
    } catch (const std::exception& e) {
        // Standard output is flushed first, so the progress already written appears before the
        // error.
        out.flush();
        return fail(err, failureMessage(e));
    } catch (...) {
        out.flush();
        return fail(err, QStringLiteral("Unexpected error"));
    }
}
