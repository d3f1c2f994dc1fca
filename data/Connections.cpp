/*
 * Builds the database connections from the configuration entries. Connect reads both entries into
 * the context, configures the main connection, then a second main connection when
 * m_ctx.isTillane() and otherwise one from the second entry stored with setKeld, reads the
 * settings and upgrades the schema. TQueryConnectParamProc turns one entry into a ConnectionSpec
 * and a Db, which connects on first use, and stores it in the context slot its target names.
 */
#include "Connections.h"

#include "Db.h"
#include "Parameters.h"
#include "Schema.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"

#include <QDir>

bool Connections::Connect() {
    // Both entries are read into the context before any connection is configured, since
    // TQueryConnectParamProc takes its entry from there.
    ConfigFiles files(m_ctx);
    files.GetDBParams(QStringLiteral("Mercanto"), m_ctx.connections().mercanto);
    files.GetDBParams(QStringLiteral("KELD"), m_ctx.connections().keld);
    TQueryConnectParamProc(Target::SQLConnect, QStringLiteral("Mercanto"));
    if (m_ctx.isTillane())
        TQueryConnectParamProc(Target::SQLPOSConnect, QStringLiteral("Mercanto"));
    else
        TQueryConnectParamProc(Target::KELDConnect, QStringLiteral("KELD"));
    // When reading the settings fails, Connect returns false and the schema is not upgraded.
    if (!Parameters(m_ctx).getParameters())
        return false;
    // A database made by an earlier version gets the tables it lacks.
    m_ctx.guardedVoid(QStringLiteral("UUtils.UpgradeSchema"), 0,
                      [&] { Schema::upgrade(m_ctx.db()); });
    return true;
}

bool Connections::TQueryConnectParamProc(Target Connection, const QString& Entry) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.TQueryConnectParamProc"), 0, [&] {
        const DbEntry* entry = nullptr;
        if (Entry == QLatin1String("Mercanto"))
            entry = &m_ctx.connections().mercanto;
        else if (Entry == QLatin1String("KELD"))
            entry = &m_ctx.connections().keld;
        else
            return;
        ConnectionSpec spec =
            ConnectionSpec::fromEntry(entry->Driver, entry->Name, entry->User, entry->Password);
        // A relative SQLite path is resolved against the current directory now, so a later change
        // of directory does not move the database.
        if (spec.kind == DbKind::Sqlite && !spec.path.isEmpty())
            spec.path = QDir::current().absoluteFilePath(spec.path);
        auto db = std::make_shared<Db>(spec);
        switch (Connection) {
        case Target::SQLConnect:
            m_ctx.setDb(db);
            break;
        case Target::KELDConnect:
            m_ctx.setKeld(db);
            break;
        case Target::SQLPOSConnect:
            m_ctx.setPosDb(db);
            break;
        }
    });
}
