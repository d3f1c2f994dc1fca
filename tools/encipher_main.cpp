// mercanto-encipher: enciphers user names, passwords and test table names for the database
// configuration file, one output line per value.

#include "WorkingFolder.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

namespace {

const char* const kUsage =
    "Usage: mercanto-encipher VALUE...\n"
    "       mercanto-encipher -        (the values on standard input, one per line)\n"
    "       mercanto-encipher -- VALUE...   (values that begin with \"-\")\n"
    "       mercanto-encipher -h | --help\n"
    "\n"
    "Prints each value enciphered as it is written into the User, Password or TestTable\n"
    "element of the database configuration file (DBConfig.xml), one line per value.\n"
    "The output is plain ASCII: XML specials and other characters are written as\n"
    "references. A value the file cannot hold is reported on standard error and the exit\n"
    "status is 1.\n";

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments().mid(1);
    // With no argument at all the usage goes to standard error and the status is 1, the same as
    // for an unknown option.
    if (args.isEmpty()) {
        err << kUsage;
        return 1;
    }
    // Every argument in front of "--" that begins with "-" is an option; "-" alone is a value
    // (on its own, it means standard input). The only option is the help.
    const qsizetype end =
        args.contains(QLatin1String("--")) ? args.indexOf(QLatin1String("--")) : args.size();
    // Options are looked for only in front of the first "--", so a "-h" after it is enciphered as
    // a value. A "-h" or "--help" in front of it wins over every value: the usage is printed with
    // status 0 and nothing is enciphered.
    bool help = false;
    for (qsizetype i = 0; i < end; ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            help = true;
        } else if (a.size() > 1 && a.startsWith(QLatin1Char('-'))) {
            err << "mercanto-encipher: unknown option \"" << a << "\"\n\n" << kUsage;
            return 1;
        }
    }
    if (help) {
        out << kUsage;
        return 0;
    }
    // Example: a b -- -c gives the values a, b and -c, because only the first "--" is removed.
    // Standard input is read only when "-" is the sole argument, so "- x" enciphers "-" and "x".
    QStringList values = args;
    if (end < args.size())
        values.removeAt(end);
    else if (values == QStringList{QStringLiteral("-")}) {
        values.clear();
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line))
            values << line;
    }

    // A value that cannot be stored does not stop the others. Its position, counted from 1, goes
    // to standard error and the status becomes 1.
    int failures = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        try {
            out << WorkingFolder::configElementText(values.at(i)) << Qt::endl;
        } catch (const std::exception& e) {
            ++failures;
            // Flushing first keeps the lines already enciphered ahead of the error text when both
            // streams share a terminal.
            out.flush();
            err << "mercanto-encipher: value " << (i + 1) << " cannot be stored in "
                << WorkingFolder::dbConfigFileName() << ": " << failureMessage(e) << Qt::endl;
        }
    }
    return failures == 0 ? 0 : 1;
}
