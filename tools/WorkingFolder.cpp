/*
 * Sets up a working folder for the programs: the path, database configuration and parameters XML
 * files, the report templates, and a main and an operator-stock database filled with demo data.
 * create() first looks at the folder and any PostgreSQL server and refuses to replace what it
 * finds without force. It then checks that the configuration values encipher and read back,
 * creates the schemas, runs DemoData::generate and then generateOperatorStock, counts rows, and
 * writes the configuration files only at the end. The operator stock goes into a database on the
 * same server when it can, otherwise into a SQLite file in the folder. Enciphered values are
 * checked by deciphering them through a ConfigReader, the way the programs read them, and SQLite
 * files made by a failed run are removed again.
 */
#include "WorkingFolder.h"

#include "printing/ReportTemplates.h"

#include "core/AppContext.h"
#include "core/Cipher.h"
#include "core/ConfigFiles.h"
#include "core/UserPrompt.h"
#include "data/Schema.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Reads enciphered values back the way the programs do.
class ConfigReader {
public:
    // Builds its AppContext with a ScriptedPrompt in place of an interactive one and a sleep that
    // returns at once, so reading back runs unattended.
    ConfigReader()
        : m_ctx(options()) {}
    // Each call makes a new Cipher over the one context the reader holds.
    QString decipher(const QString& elementText) {
        return Cipher(m_ctx).decipherConfigValue(elementText);
    }

private:
    static AppContext::Options options() {
        AppContext::Options o;
        o.prompt = std::make_unique<ScriptedPrompt>();
        o.sleep = [](int) {};
        return o;
    }
    AppContext m_ctx;
};

// The XML declaration is added as the first child, ahead of the root element, so serialization
// writes it first.
QDomDocument newDocument(const QString& rootName) {
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    doc.appendChild(doc.createElement(rootName));
    return doc;
}

// An empty text leaves the element without a text node, so it reads back as an empty string.
QDomElement addElement(QDomDocument& doc, QDomElement parent, const QString& name,
                       const QString& text = {}) {
    QDomElement e = doc.createElement(name);
    if (!text.isEmpty())
        e.appendChild(doc.createTextNode(text));
    parent.appendChild(e);
    return e;
}

// QSaveFile writes into a temporary file and replaces the target only on commit, so a failed write
// leaves any earlier file as it was.
void saveDocument(const QDomDocument& doc, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(doc.toByteArray(2)) < 0 || !file.commit())
        throw Failure(QStringLiteral("Cannot write \"%1\": %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
}

// Indexed in parallel with kEncipheredNames (for messages) and plainValue (for the values): 0 is
// the user, 1 the password, 2 the test table.
const char* const kEnciphered[] = {"User", "Password", "TestTable"};
const char* const kEncipheredNames[] = {"user", "password", "test table"};

// Any index other than 0 or 1 gives the test table.
QString plainValue(const WorkingFolder::Entry& e, int i) {
    return i == 0 ? e.user : i == 1 ? e.password : e.testTable;
}

// The database configuration file, checked to give every value back once read as the
// programs read it.
QDomDocument dbConfigDocument(const WorkingFolder::Entry& mercanto,
                              const WorkingFolder::Entry& keld) {
    // Databases holds Mercanto then KELD, each with Name, the three enciphered values, and Driver
    // only when one is set, as for PostgreSQL entries.
    QDomDocument doc = newDocument(QStringLiteral("DBConfig"));
    QDomElement databases = addElement(doc, doc.documentElement(), QStringLiteral("Databases"));
    const std::pair<QString, const WorkingFolder::Entry*> entries[] = {
        {QStringLiteral("Mercanto"), &mercanto}, {QStringLiteral("KELD"), &keld}};
    for (const auto& [entryName, entry] : entries) {
        QDomElement e = addElement(doc, databases, entryName);
        addElement(doc, e, QStringLiteral("Name"), entry->name);
        for (int i = 0; i < 3; ++i) {
            const QString plain = plainValue(*entry, i);
            QDomElement v = addElement(doc, e, QLatin1String(kEnciphered[i]));
            // An enciphering failure is thrown again with the value's name and the entry, so the
            // message says which setting cannot be stored.
            try {
                Cipher::writeElementText(doc, v, Cipher::encipherConfigValue(plain));
            } catch (const Failure& f) {
                throw Failure(QStringLiteral("The %1 of the database entry \"%2\" cannot be stored "
                                             "in %3: %4")
                                  .arg(QLatin1String(kEncipheredNames[i]), entryName,
                                       WorkingFolder::dbConfigFileName(), f.message()));
            }
        }
        if (!entry->driver.isEmpty())
            addElement(doc, e, QStringLiteral("Driver"), entry->driver);
    }

    // Serialized with the same indentation saveDocument uses and parsed again, so the check sees
    // the text exactly as the file will hold it.
    QDomDocument back;
    if (!back.setContent(doc.toByteArray(2)))
        throw Failure(QStringLiteral("The database configuration cannot be written as XML"));
    // One reader serves all six values.
    ConfigReader reader;
    const QDomElement backDatabases =
        back.documentElement().firstChildElement(QStringLiteral("Databases"));
    for (const auto& [entryName, entry] : entries) {
        const QDomElement e = backDatabases.firstChildElement(entryName);
        for (int i = 0; i < 3; ++i) {
            const QString text = e.firstChildElement(QLatin1String(kEnciphered[i])).text();
            // A single value that deciphers differently refuses the whole document, before
            // anything is written.
            if (reader.decipher(text) != plainValue(*entry, i))
                throw Failure(QStringLiteral("The %1 of the database entry \"%2\" cannot be "
                                             "stored in %3: it would not read back unchanged")
                                  .arg(QLatin1String(kEncipheredNames[i]), entryName,
                                       WorkingFolder::dbConfigFileName()));
        }
    }
    return doc;
}

// Embedded quotes are doubled: my"db becomes "my""db".
QString quoteIdentifier(QString name) {
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The tables of the list that exist in the connection's current schema (PostgreSQL).
QStringList existingTables(Db& db, const QStringList& names) {
    // Names are compared in upper case, so a listed table matches whichever case the server stored
    // it in; the result keeps the spelling and order of the list.
    QSqlQuery q = db.query(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                          "WHERE table_schema = current_schema()"));
    QStringList present;
    while (q.next())
        present << q.value(0).toString().toUpper();
    QStringList found;
    for (const QString& name : names) {
        if (present.contains(name.toUpper()))
            found << name;
    }
    return found;
}

// The database file with the write-ahead log, shared-memory and rollback-journal files SQLite may
// keep beside it.
QStringList sqliteFiles(const QString& path) {
    return {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"),
            path + QStringLiteral("-journal")};
}

// Absent files are skipped; the first one that cannot be removed throws.
void removeSqliteFiles(const QString& path) {
    for (const QString& f : sqliteFiles(path)) {
        if (QFileInfo::exists(f) && !QFile::remove(f))
            throw Failure(QStringLiteral("Cannot remove \"%1\"").arg(QDir::toNativeSeparators(f)));
    }
}

// A new empty SQLite database file in place of any old one.
void newSqliteFile(const QString& path) {
    // The companion files go too, so no old journal or log lies beside the new file. The
    // zero-length file that follows is what SQLite opens as an empty database.
    removeSqliteFiles(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(QStringLiteral("Cannot create \"%1\": %2")
                          .arg(QDir::toNativeSeparators(path), file.errorString()));
}

// For example host db, port 5432 and database shop give "db:5432/shop".
QString serverName(const ConnectionSpec& spec) {
    return QStringLiteral("%1:%2/%3").arg(spec.host).arg(spec.port).arg(spec.database);
}

// PostgreSQL limits identifiers to 63 bytes and would shorten a longer database name.
constexpr int kMaxIdentifierBytes = 63;

} // namespace

// Kept absolute, so the paths built from it do not depend on the current directory.
WorkingFolder::WorkingFolder(const QString& dir)
    : m_dir(QFileInfo(dir).absoluteFilePath()) {}

// Names the other three files and the reports folder, written under the name
// ConfigFiles::pathFileName() gives.
void WorkingFolder::writePathConfig() const {
    QDomDocument doc = newDocument(QStringLiteral("PathConfig"));
    QDomElement root = doc.documentElement();
    addElement(doc, root, QStringLiteral("DBConfig"), dbConfigFileName());
    addElement(doc, root, QStringLiteral("Reports"), reportsFolderName());
    addElement(doc, root, QStringLiteral("ParamsFile"), paramsFileName());
    saveDocument(doc, filePath(ConfigFiles::pathFileName()));
}

// dbConfigDocument throws before anything is saved when a value does not read back, so the file on
// disk is either a checked document or left as it was.
void WorkingFolder::writeDbConfig(const Entry& mercanto, const Entry& keld) const {
    saveDocument(dbConfigDocument(mercanto, keld), filePath(dbConfigFileName()));
}

// The seller's and client's fields go in as given; an empty field gives an empty element.
void WorkingFolder::writeParams(const LastSaler& seller, const LastClient& client) const {
    QDomDocument doc = newDocument(QStringLiteral("Params"));
    QDomElement s = addElement(doc, doc.documentElement(), QStringLiteral("LastSaler"));
    addElement(doc, s, QStringLiteral("ContractCode"), seller.ContractCode);
    addElement(doc, s, QStringLiteral("Login"), seller.Login);
    addElement(doc, s, QStringLiteral("WHCode"), seller.WHCode);
    addElement(doc, s, QStringLiteral("BINCode"), seller.BINCode);
    addElement(doc, s, QStringLiteral("Paydesk"), seller.Paydesk);
    QDomElement c = addElement(doc, doc.documentElement(), QStringLiteral("LastClient"));
    addElement(doc, c, QStringLiteral("ContractCode"), client.ContractCode);
    addElement(doc, c, QStringLiteral("Code"), client.Code);
    addElement(doc, c, QStringLiteral("SaleTransact"), client.SaleTransact);
    saveDocument(doc, filePath(paramsFileName()));
}

void WorkingFolder::installReports() const {
    ReportTemplates::install(filePath(reportsFolderName()));
}

// A script of both schemas for creating the databases by hand: each block starts with a title line
// such as "-- Main database, configuration entry "Mercanto" (SQLite)", and each statement ends
// with ";" and a blank line.
QString WorkingFolder::ddl(DbKind kind) {
    const QString system =
        kind == DbKind::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
    QString out;
    auto block = [&](const QString& title, const QStringList& statements) {
        out += QStringLiteral("-- %1 (%2)\n\n").arg(title, system);
        for (const QString& s : statements)
            out += s + QStringLiteral(";\n\n");
    };
    block(QStringLiteral("Main database, configuration entry \"Mercanto\""),
          Schema::mainStatements(kind));
    block(QStringLiteral("Operator stock database, configuration entry \"KELD\""),
          Schema::operatorStockStatements(kind));
    return out;
}

QString WorkingFolder::configElementText(const QString& plain) {
    const QString enciphered = Cipher::encipherConfigValue(plain);
    // Plain ASCII apart from references, so that the text survives any editor.
    QString text;
    // For example a tab in the enciphered text becomes "&#x9;", a "<" becomes "&lt;", and a blank
    // at either end becomes "&#x20;" while inner blanks stay as they are.
    for (qsizetype i = 0; i < enciphered.size(); ++i) {
        const QChar c = enciphered.at(i);
        const char16_t u = c.unicode();
        const bool edgeBlank = u == ' ' && (i == 0 || i == enciphered.size() - 1);
        if (c == QLatin1Char('&'))
            text += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            text += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            text += QStringLiteral("&gt;");
        else if (u < 0x20 || u >= 0x7F || edgeBlank)
            text += QStringLiteral("&#x%1;").arg(QString::number(u, 16).toUpper());
        else
            text += c;
    }
    ConfigReader reader;
    // Wraps a candidate in a User element, parses it and deciphers its text as the programs would;
    // text that does not parse counts as not reading back.
    auto readsBack = [&](const QString& elementXml) {
        QDomDocument doc;
        if (!doc.setContent(QStringLiteral("<User>%1</User>").arg(elementXml)))
            return false;
        return reader.decipher(doc.documentElement().text()) == plain;
    };
    if (readsBack(text))
        return text;
    // A text made only of blanks is kept by the reader inside a CDATA section only.
    const QString cdata = QStringLiteral("<![CDATA[%1]]>").arg(enciphered);
    // A CDATA section ends at the first "]]>", so enciphered text holding that sequence cannot use
    // one and reaches the failure below.
    if (!enciphered.contains(QStringLiteral("]]>")) && readsBack(cdata))
        return cdata;
    throw Failure(QStringLiteral("it would not read back unchanged from the file"));
}

WorkingFolder::Result WorkingFolder::create(const Options& options, const Say& sayFn) {
    // Without a callback the progress messages are dropped.
    auto say = [&](const QString& text) {
        if (sayFn)
            sayFn(text);
    };
    if (options.folder.trimmed().isEmpty())
        throw Failure(QStringLiteral("No working folder given"));
    const QFileInfo info(options.folder);
    if (info.exists() && !info.isDir())
        throw Failure(QStringLiteral("\"%1\" exists and is not a folder")
                          .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    const WorkingFolder folder(info.absoluteFilePath());
    Result result;
    result.folder = folder.dir();

    // Look at what is there before anything changes.
    QStringList existing;
    // Everything found here goes into one refusal message, so the user sees all that would be
    // replaced at once.
    for (const QString& name :
         {ConfigFiles::pathFileName(), dbConfigFileName(), paramsFileName()}) {
        if (QFileInfo::exists(folder.filePath(name)))
            existing << name;
    }
    // A non-blank keyword string selects PostgreSQL for the main database; otherwise the main
    // database is a SQLite file in the folder.
    const bool pg = !options.pgKeywords.trimmed().isEmpty();
    ConnectionSpec mainSpec;
    ConnectionSpec keldSpec;
    bool keldOnServer = false;
    bool keldDatabaseExists = false;
    QStringList oldTables;
    if (pg) {
        mainSpec = ConnectionSpec::fromKeywords(options.pgKeywords);
        if (mainSpec.database.isEmpty())
            throw Failure(
                QStringLiteral("No database name (dbname=...) in \"%1\"").arg(options.pgKeywords));
        Db main(mainSpec);
        // Only the "does not exist" error gets a hint with the CREATE DATABASE statement for the
        // quoted name; any other error is thrown again unchanged.
        try {
            main.open();
        } catch (const DbError& e) {
            if (!e.message().contains(QLatin1String("does not exist")))
                throw;
            throw Failure(e.message() +
                          QStringLiteral(" (the database must exist; its owner creates it with "
                                         "CREATE DATABASE %1)")
                              .arg(quoteIdentifier(mainSpec.database)));
        }
        // Main tables already present count as existing and are dropped later, only when force is
        // given.
        oldTables = existingTables(main, Schema::mainTables());
        if (!oldTables.isEmpty())
            existing << QStringLiteral("%1 tables of the %2")
                            .arg(oldTables.size())
                            .arg(mainSpec.describe());
        // The operator stock database takes the main database's server and credentials, with
        // keldDatabaseSuffix() added to the name.
        keldSpec = mainSpec;
        keldSpec.database += keldDatabaseSuffix();
        // Measured in UTF-8 bytes; a name over the limit leaves keldOnServer false, so the stock
        // goes into a SQLite file and keldNote says why.
        if (keldSpec.database.toUtf8().size() > kMaxIdentifierBytes) {
            result.keldNote =
                QStringLiteral("the name \"%1\" is too long for a PostgreSQL database")
                    .arg(keldSpec.database);
        } else {
            // An existing database is used as it is; only its STOCKS table counts as something to
            // replace.
            keldDatabaseExists = main.exists(
                QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {keldSpec.database});
            if (keldDatabaseExists) {
                keldOnServer = true;
                Db keld(keldSpec);
                if (!existingTables(keld, {QStringLiteral("STOCKS")}).isEmpty())
                    existing << QStringLiteral("table STOCKS of the %1").arg(keldSpec.describe());
            } else {
                // A new database needs a role with CREATEDB or superuser rights; without them the
                // stock falls back to a SQLite file.
                keldOnServer =
                    main.scalar(QStringLiteral("SELECT rolcreatedb OR rolsuper FROM pg_roles "
                                               "WHERE rolname = current_user"))
                        .toBool();
                if (!keldOnServer)
                    result.keldNote =
                        QStringLiteral("user \"%1\" may not create the database \"%2\"")
                            .arg(mainSpec.user, keldSpec.database);
            }
        }
    } else {
        mainSpec.kind = DbKind::Sqlite;
        mainSpec.path = folder.filePath(mainDatabaseFileName());
        if (QFileInfo::exists(mainSpec.path))
            existing << mainDatabaseFileName();
    }
    const QString keldFile = folder.filePath(keldDatabaseFileName());
    // The SQLite stock file only counts when the stock will not go to the server.
    if (!keldOnServer && QFileInfo::exists(keldFile))
        existing << keldDatabaseFileName();
    // Refuses before any change unless force is set; the message lists each item found.
    if (!existing.isEmpty() && !options.force)
        throw Failure(
            QStringLiteral("\"%1\" already holds %2. Nothing was changed; run again with "
                           "--force to replace them.")
                .arg(QDir::toNativeSeparators(folder.dir()), existing.join(QStringLiteral(", "))));

    // The configuration values must be storable before any work is done.
    const QString mainTest = QStringLiteral("PARAMETRES");
    const QString keldTest = QStringLiteral("STOCKS");
    // A SQLite entry carries only the file name: no credentials and no driver.
    const Entry mainEntry = pg ? Entry{serverName(mainSpec), mainSpec.user, mainSpec.password,
                                       mainTest, QStringLiteral("PostgreSQL")}
                               : Entry{mainDatabaseFileName(), {}, {}, mainTest, {}};
    // A lambda because keldOnServer can still turn false when CREATE DATABASE fails below; each
    // call reflects where the stock ends up.
    auto keldEntry = [&] {
        return keldOnServer ? Entry{serverName(keldSpec), keldSpec.user, keldSpec.password,
                                    keldTest, QStringLiteral("PostgreSQL")}
                            : Entry{keldDatabaseFileName(), {}, {}, keldTest, {}};
    };
    // The document is discarded: the call only makes sure every value enciphers and reads back,
    // throwing before the folder or any database is touched.
    dbConfigDocument(mainEntry, keldEntry());

    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder.dir()))
        throw Failure(QStringLiteral("Cannot create the folder \"%1\"")
                          .arg(QDir::toNativeSeparators(folder.dir())));

    // SQLite files made by this run go again when it fails, so that it can simply be repeated.
    QStringList madeFiles;
    try {
        if (!pg) {
            newSqliteFile(mainSpec.path);
            madeFiles << mainSpec.path;
        }
        Db main(mainSpec);
        if (!oldTables.isEmpty()) {
            say(QStringLiteral("Dropping the old tables of the %1").arg(mainSpec.describe()));
            // The drops run in one transaction, so either all old tables go or none; CASCADE
            // removes objects that depend on them.
            main.transaction([&] {
                for (const QString& table : oldTables)
                    main.exec(QStringLiteral("DROP TABLE IF EXISTS %1 CASCADE").arg(table));
            });
        }
        say(QStringLiteral("Creating the tables of the %1").arg(mainSpec.describe()));
        Schema::create(main, Schema::mainStatements(main.kind()));
        say(QStringLiteral("Writing the demo data with %L1 serial-numbered items")
                .arg(options.demo.items));
        DemoData::generate(main, options.demo);
        result.mainDatabase = mainSpec.describe();

        // CREATE DATABASE is sent over the main connection once the main data is written; its
        // failure is not fatal and sends the stock to a SQLite file, with the reason in keldNote.
        if (keldOnServer && !keldDatabaseExists) {
            try {
                main.exec(
                    QStringLiteral("CREATE DATABASE %1").arg(quoteIdentifier(keldSpec.database)));
            } catch (const DbError& e) {
                keldOnServer = false;
                result.keldNote = QStringLiteral("the database \"%1\" cannot be created: %2")
                                      .arg(keldSpec.database, e.message());
            }
        }
        if (!keldOnServer) {
            // Checked again because the earlier check skipped this file while the stock was meant
            // for the server.
            if (QFileInfo::exists(keldFile) && !options.force)
                throw Failure(QStringLiteral("\"%1\" already exists; run again with --force to "
                                             "replace it.")
                                  .arg(QDir::toNativeSeparators(keldFile)));
            // A fresh spec, so no server fields remain with the SQLite path.
            keldSpec = ConnectionSpec();
            keldSpec.kind = DbKind::Sqlite;
            keldSpec.path = keldFile;
            newSqliteFile(keldSpec.path);
            madeFiles << keldSpec.path;
        }
        {
            // The block closes the stock connection before the main tables are counted.
            Db keld(keldSpec);
            // An existing server database is kept; only its STOCKS table is replaced.
            if (keldDatabaseExists && keldOnServer)
                keld.exec(QStringLiteral("DROP TABLE IF EXISTS STOCKS"));
            say(QStringLiteral("Creating the operator stock in the %1").arg(keldSpec.describe()));
            Schema::create(keld, Schema::operatorStockStatements(keld.kind()));
            // Reads the items generate() wrote to the main database, so it must come after that
            // call.
            result.keld = DemoData::generateOperatorStock(keld, main, options.demo.seed);
            result.keldDatabase = keldSpec.describe();
        }

        // Counts are keyed by the upper-case table name.
        for (const QString& table : Schema::mainTables())
            result.rows[table.toUpper()] =
                main.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
        result.availableItems =
            main.scalar(QStringLiteral("SELECT COUNT(*) FROM STOCK_SN WHERE Status = ?"),
                        {QStringLiteral("AVAILABLE")})
                .toLongLong();
        main.close();

        // The configuration files come last, so they are written only once both databases are
        // filled.
        say(QStringLiteral("Writing the configuration files"));
        folder.writePathConfig();
        folder.writeDbConfig(mainEntry, keldEntry());
        folder.writeParams(DemoData::demoSeller(), DemoData::demoClient());
        folder.installReports();
    } catch (...) {
        // Removal errors are swallowed and the original exception is thrown again unchanged.
        for (const QString& file : madeFiles) {
            try {
                removeSqliteFiles(file);
            } catch (const Failure&) {
                // The original error matters more than a file left behind.
            }
        }
        throw;
    }
    return result;
}
