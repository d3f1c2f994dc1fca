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
    QStringList values = QCoreApplication::arguments().mid(1);
    if (values.isEmpty() || values.first() == QLatin1String("--help") ||
        values.first() == QLatin1String("-h")) {
        (values.isEmpty() ? err : out) << kUsage;
        return values.isEmpty() ? 1 : 0;
    }
    if (values.first() == QLatin1String("--"))
        values.removeFirst();
    else if (values == QStringList{QStringLiteral("-")}) {
        values.clear();
        QTextStream in(stdin);
        QString line;
        while (in.readLineInto(&line))
            values << line;
    }

    int failures = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        try {
            out << WorkingFolder::configElementText(values.at(i)) << Qt::endl;
        } catch (const std::exception& e) {
            ++failures;
            out.flush();
            err << "mercanto-encipher: value " << (i + 1) << " cannot be stored in "
                << WorkingFolder::dbConfigFileName() << ": " << failureMessage(e) << Qt::endl;
        }
    }
    return failures == 0 ? 0 : 1;
}
