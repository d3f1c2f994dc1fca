#pragma once

#include "ProgramValues.h"

#include <QDate>
#include <QString>

class AppContext;

// The path file PathConfig.xml (read from the current directory), the database configuration
// file it names, and the small helpers around them.
class ConfigFiles {
public:
    static QString pathFileName() { return QStringLiteral("PathConfig.xml"); }

    explicit ConfigFiles(AppContext& ctx)
        : m_ctx(ctx) {}

    // The text of the root's child element named Key in PathConfig.xml; empty on failure.
    QString GetFilePath(const QString& Key);
    // One entry of the database configuration file. Outputs are assigned as their elements are
    // read, so a failure part-way leaves the earlier ones filled. False on failure (logged).
    bool GetDBParams(const QString& Entry, DbEntry& out);
    // The optional element "Language" of PathConfig.xml ("fr", "en", …): empty when there is
    // none or the file cannot be read (the system's language then applies; a broken file is
    // logged by the readers that need it).
    QString GetLanguageSetting();
    // The workstation's date (no server is asked).
    QDate GetServerDate();
    // "dsInsert" -> "Insertion", "dsEdit" -> "Edit", "dsBrowse" -> "Display", else empty.
    QString GetDBModeStr(const QString& State);
    // True when the file exists and can be opened for appending.
    bool CanAppendToFile(const QString& Path);

private:
    AppContext& m_ctx;
};
