#pragma once

#include "DemoData.h"
#include "core/ParamsFile.h"
#include "data/Db.h"

#include <QDir>
#include <QMap>
#include <QString>

#include <functional>

// The working folder the programs start in: the path file PathConfig.xml, the database
// configuration file, the parameters file of the last seller and customer, the report folder,
// and (by default) the SQLite files of the main and the operator stock databases.
class WorkingFolder {
public:
    static QString dbConfigFileName() { return QStringLiteral("DBConfig.xml"); }
    static QString paramsFileName() { return QStringLiteral("Params.xml"); }
    static QString reportsFolderName() { return QStringLiteral("Reports"); }
    static QString mainDatabaseFileName() { return QStringLiteral("mercanto.db"); }
    static QString keldDatabaseFileName() { return QStringLiteral("keld.db"); }
    // The operator stock database made beside a PostgreSQL main database: <dbname>_keld.
    static QString keldDatabaseSuffix() { return QStringLiteral("_keld"); }

    // One entry of the database configuration file, in plain text. An empty driver means
    // SQLite, whose name is a file path relative to the folder.
    struct Entry {
        QString name;
        QString user;
        QString password;
        QString testTable;
        QString driver;
    };

    struct Options {
        QString folder;
        // libpq keywords of an existing PostgreSQL database; empty for SQLite files in the folder.
        QString pgKeywords;
        // Replace existing configuration files and databases instead of refusing.
        bool force = false;
        DemoData::Options demo;
    };

    struct Result {
        QString folder;       // absolute
        QString mainDatabase; // described for people
        QString keldDatabase;
        QString keldNote;           // why the operator stock database is not where it was asked for
        QMap<QString, qint64> rows; // rows per table of the main database (upper case)
        qint64 availableItems = 0;
        DemoData::OperatorStockCounts keld;
    };

    using Say = std::function<void(const QString&)>;

    explicit WorkingFolder(const QString& dir);
    QString dir() const { return m_dir.absolutePath(); }
    QString filePath(const QString& name) const { return m_dir.absoluteFilePath(name); }

    // The three files and the report folder; each throws a Failure when it cannot be written.
    void writePathConfig() const;
    void writeDbConfig(const Entry& mercanto, const Entry& keld) const;
    void writeParams(const LastSaler& seller, const LastClient& client) const;
    // Creates the report folder and puts the report templates into it.
    void installReports() const;

    // Prepares a folder: its databases with the schema and the demo data, then its files.
    // Refuses (a Failure, nothing changed) when the folder already holds configuration files or
    // databases, or the PostgreSQL database already has the tables, unless options.force.
    // Throws a Failure or a DbError whose message is meant for the user.
    static Result create(const Options& options, const Say& say = {});

    // The DDL of both databases for one database system: statements ending with ";",
    // separated by blank lines, under a comment naming the database.
    static QString ddl(DbKind kind);

    // A configuration value enciphered as it is typed into an element of the database
    // configuration file: XML specials and every character outside printable ASCII written as
    // references, checked to read back as the value. Throws a Failure saying why a value
    // cannot be stored.
    static QString configElementText(const QString& plain);

private:
    QDir m_dir;
};
