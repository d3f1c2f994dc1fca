// One till of a load run, and the set-up and checks around such runs.
//
//   till_load DB --setup [--size P,C,T]
//       creates the schema and the shop (P products, C counter items and T stock-transfer items of
//       each; 3,120,40 by default)
//   till_load DB --folder DIR --out FILE (--orders N | --seconds T) [--seed S] [--till K]
//             [--size P,C,T] [--kind mixed|cash|billed|indirect]
//       sells orders picked at random from the shop's stock, a line to FILE when each starts
//       and one when it ends (LoadChecks), each written out at once; at the end one summary line on
//       standard output. MERCANTO_KILL_AT makes the till die at that point of its first sale that
//       reaches it (AppContext).
//   till_load DB --release [--folder DIR]
//       gives back the sales whose till is gone; prints how many (its log in DIR, else here)
//   till_load DB --check [--cleaned] OUTCOME_FILE...
//       prints every rule the books break, one per line; exit status 1 when any. The sales of
//       tills that died in their middle may be recorded or not, but whole.
//
// DB is --sqlite FILE or --pg KEYWORDS [--schema NAME].
#include "LoadChecks.h"
#include "LoadShop.h"
#include "core/AppContext.h"
#include "data/Db.h"
#include "data/Schema.h"
#include "sale/AbandonedSales.h"
#include "support/TillDriver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>

namespace {

int usage(const char* why) {
    std::fprintf(stderr, "till_load: %s (see the head of till_load_main.cpp)\n", why);
    return 2;
}

int sell(const ConnectionSpec& target, const QCommandLineParser& args, const LoadShop::Size& size) {
    if (args.value(QStringLiteral("folder")).isEmpty() ||
        args.value(QStringLiteral("out")).isEmpty())
        return usage("--folder and --out are needed to sell");
    const QString folder = QFileInfo(args.value(QStringLiteral("folder"))).absoluteFilePath();
    const QString out = QFileInfo(args.value(QStringLiteral("out"))).absoluteFilePath();
    LoadShop::Kind kind = LoadShop::Kind::Mixed;
    if (args.isSet(QStringLiteral("kind")) &&
        !LoadShop::parseKind(args.value(QStringLiteral("kind")), kind))
        return usage("unknown --kind");
    const int orders = args.value(QStringLiteral("orders")).toInt();
    const int seconds = args.value(QStringLiteral("seconds")).toInt();
    if (orders <= 0 && seconds <= 0)
        return usage("--orders or --seconds is needed to sell");
    QDir().mkpath(folder);
    // The sale screen remembers the seller and customer in files of the current folder.
    if (!QDir::setCurrent(folder) || !TillDriver::writeWorkstationFiles(folder))
        return usage("the till's folder cannot be written");
    std::FILE* file = std::fopen(QFile::encodeName(out).constData(), "a");
    if (!file)
        return usage("the outcome file cannot be written");

    ScriptedPrompt* prompt = nullptr;
    const auto ctx = LoadShop::tillContext(target, folder, prompt);
    TillDriver till(*ctx, *prompt);
    const auto write = [file](const QString& text) {
        const QByteArray line = (text + QLatin1Char('\n')).toUtf8();
        std::fwrite(line.constData(), 1, size_t(line.size()), file);
        std::fflush(file);
    };
    till.onStart = [&](int TransID) { write(LoadChecks::openLine(TransID)); };
    QRandomGenerator rng(args.value(QStringLiteral("seed")).toUInt());
    const QDeadlineTimer deadline = seconds > 0 ? QDeadlineTimer(qint64(seconds) * 1000)
                                                : QDeadlineTimer(QDeadlineTimer::Forever);
    QElapsedTimer clock;
    clock.start();
    int counts[3] = {0, 0, 0};
    quint64 savedStatements = 0, recordingStatements = 0;
    for (int n = 0; orders <= 0 || n < orders; ++n) {
        if (deadline.hasExpired())
            break;
        const TillDriver::Outcome outcome = till.sell(LoadShop::randomOrder(rng, size, kind));
        ++counts[int(outcome.result)];
        if (outcome.saved()) {
            savedStatements += outcome.statements;
            recordingStatements += outcome.recordingStatements;
        }
        write(LoadChecks::outcomeLine(outcome));
    }
    std::fclose(file);
    const int saved = counts[int(TillDriver::Result::Saved)];
    std::printf("till %s: %d saved, %d refused, %d failed in %.3f s; a sale saved took %.0f "
                "statements, %.0f of them in its recording\n",
                qPrintable(args.value(QStringLiteral("till"))), saved,
                counts[int(TillDriver::Result::Refused)], counts[int(TillDriver::Result::Failed)],
                double(clock.elapsed()) / 1000.0, saved ? double(savedStatements) / saved : 0.0,
                saved ? double(recordingStatements) / saved : 0.0);
    return 0;
}

int check(const ConnectionSpec& target, const QCommandLineParser& args) {
    QVector<TillDriver::Outcome> outcomes;
    QSet<int> inDoubt;
    for (const QString& path : args.positionalArguments()) {
        if (!LoadChecks::readOutcomes(path, outcomes, inDoubt))
            return usage("an outcome file cannot be read");
    }
    Db db(target);
    const QStringList broken = LoadChecks::violations(db, outcomes,
                                                      args.isSet(QStringLiteral("cleaned"))
                                                          ? LoadChecks::Stage::CleanedUp
                                                          : LoadChecks::Stage::TillsEnded,
                                                      inDoubt);
    for (const QString& b : broken)
        std::printf("%s\n", qPrintable(b));
    return broken.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    const auto value = [](const char* name) {
        return QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("VALUE"));
    };
    const auto flag = [](const char* name) {
        return QCommandLineOption(QString::fromLatin1(name));
    };
    args.addOptions({value("sqlite"), value("pg"), value("schema"), value("size"), flag("setup"),
                     value("folder"), value("out"), value("orders"), value("seconds"),
                     value("seed"), value("till"), value("kind"), flag("release"), flag("check"),
                     flag("cleaned")});
    args.process(app);

    ConnectionSpec target;
    if (args.isSet(QStringLiteral("pg"))) {
        target = ConnectionSpec::fromKeywords(args.value(QStringLiteral("pg")));
        target.schema = args.value(QStringLiteral("schema"));
    } else if (args.isSet(QStringLiteral("sqlite"))) {
        target.kind = DbKind::Sqlite;
        target.path = QFileInfo(args.value(QStringLiteral("sqlite"))).absoluteFilePath();
    } else {
        return usage("--sqlite FILE or --pg KEYWORDS is needed");
    }
    LoadShop::Size size;
    if (args.isSet(QStringLiteral("size")) && !size.parse(args.value(QStringLiteral("size"))))
        return usage("--size is P,C,T");

    try {
        if (args.isSet(QStringLiteral("setup"))) {
            if (target.kind == DbKind::Sqlite)
                QFile(target.path).open(QIODevice::WriteOnly); // an empty file is an empty database
            Db db(target);
            Schema::create(db, Schema::mainStatements(db.kind()));
            LoadShop::create(db, size);
            return 0;
        }
        if (args.isSet(QStringLiteral("release"))) {
            ScriptedPrompt* prompt = nullptr;
            const QString folder = args.isSet(QStringLiteral("folder"))
                                       ? args.value(QStringLiteral("folder"))
                                       : QDir::currentPath();
            const auto ctx = LoadShop::tillContext(target, folder, prompt);
            const int released = AbandonedSales(*ctx).ReleaseAbandonedSales();
            std::printf("%d\n", released);
            return released < 0 ? 1 : 0;
        }
        if (args.isSet(QStringLiteral("check")))
            return check(target, args);
        return sell(target, args, size);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "till_load: %s\n", e.what());
        return 1;
    }
}
