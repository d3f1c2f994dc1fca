/*
 * Reads settings from PathConfig.xml in the current directory and from the database configuration
 * file that it names. Each public method except GetLanguageSetting runs its body through the
 * context's guarded call, so a thrown Failure ends in the fallback given there: an empty string,
 * an invalid date or false. GetDBParams first asks GetFilePath for the "DBConfig" path, then reads
 * one entry under "Databases". GetLanguageSetting catches errors itself and returns empty without
 * going through the context.
 */
#include "ConfigFiles.h"

#include "AppContext.h"
#include "Cipher.h"
#include "Messages.h"
#include "XmlFiles.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

// Only the first child with that name counts, and later duplicates are ignored. A missing child
// throws a Failure that names both the child and its parent, so the guarded caller gets its
// fallback.
QDomElement requiredChild(const QDomElement& parent, const QString& name) {
    const QDomElement child = parent.firstChildElement(name);
    if (child.isNull())
        throw Failure(
            QStringLiteral("Element \"%1\" not found under \"%2\"").arg(name, parent.tagName()));
    return child;
}

} // namespace

QString ConfigFiles::GetFilePath(const QString& Key) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetFilePath"), 0, QString(), [&] {
        QDomDocument doc;
        XmlFiles::load(QDir::current().filePath(pathFileName()), doc);
        const QDomElement root = doc.documentElement();
        return requiredChild(root, Key).text();
    });
}

QString ConfigFiles::GetLanguageSetting() {
    try {
        QDomDocument doc;
        XmlFiles::load(QDir::current().filePath(pathFileName()), doc);
        return doc.documentElement().firstChildElement(QStringLiteral("Language")).text().trimmed();
    } catch (const std::exception&) {
        return {};
    }
}

bool ConfigFiles::GetDBParams(const QString& Entry, DbEntry& out) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.GetDBParams"), 0, [&] {
        const QString path = GetFilePath(QStringLiteral("DBConfig"));
        QDomDocument doc;
        // A relative path is resolved against the current directory. An empty path is passed on
        // unchanged rather than resolved to the directory itself.
        XmlFiles::load(path.isEmpty() ? path : QDir::current().absoluteFilePath(path), doc);
        const QDomElement entry =
            requiredChild(requiredChild(doc.documentElement(), QStringLiteral("Databases")), Entry);
        Cipher cipher(m_ctx);
        out.Name = requiredChild(entry, QStringLiteral("Name")).text();
        // User, Password and TestTable are stored enciphered, while Name and Driver are read as
        // plain text.
        out.User = cipher.decipherConfigValue(requiredChild(entry, QStringLiteral("User")).text());
        out.Password =
            cipher.decipherConfigValue(requiredChild(entry, QStringLiteral("Password")).text());
        out.TestTable =
            cipher.decipherConfigValue(requiredChild(entry, QStringLiteral("TestTable")).text());
        // Optional: which database system the entry names (SQLite when absent).
        out.Driver = entry.firstChildElement(QStringLiteral("Driver")).text().trimmed();
    });
}

QDate ConfigFiles::GetServerDate() {
    return m_ctx.guarded(QStringLiteral("UUtils.GetServerDate"), 0, QDate(),
                         [&] { return m_ctx.clock().today(); });
}

QString ConfigFiles::GetDBModeStr(const QString& State) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetDBModeStr"), 1, QString(), [&] {
        // Any other state, including an empty one, gives an empty string.
        if (State == QLatin1String("dsInsert"))
            return Msg::text(Msg::Insertion);
        if (State == QLatin1String("dsEdit"))
            return Msg::text(Msg::Edit);
        if (State == QLatin1String("dsBrowse"))
            return Msg::text(Msg::Display);
        return QString();
    });
}

bool ConfigFiles::CanAppendToFile(const QString& Path) {
    return m_ctx.guarded(QStringLiteral("UUtils."), 0, false, [&] {
        // Opening with Append would create a missing file, so checking isFile first keeps the
        // probe from making one and also rejects directories.
        if (Path.isEmpty() || !QFileInfo(Path).isFile())
            return false;
        QFile file(Path);
        const bool ok = file.open(QIODevice::WriteOnly | QIODevice::Append);
        // Nothing is written, since only whether the open succeeded matters.
        file.close();
        return ok;
    });
}
