#include "ErrorLog.h"

#include "AppContext.h"
#include "Messages.h"

#include <QDir>
#include <QFile>

QString ErrorLog::path() const {
    const QString folder =
        m_ctx.values().WorkingFolder.isEmpty() ? QDir::currentPath() : m_ctx.values().WorkingFolder;
    return QDir(folder).filePath(fileName());
}

void ErrorLog::WriteErrorLog(const QString& Location, const QString& Message,
                             const QString& Version, int Number, const QString& Edition) {
    // Before start-up has set the session date the line carries day zero of the date system.
    QDate session = m_ctx.values().SessionDate;
    if (!session.isValid())
        session = QDate(1899, 12, 30);
    const QString line = QStringList{m_ctx.formats().FormatShortDate(session),
                                     m_ctx.formats().GetStoreTimeStr(m_ctx.clock().time()),
                                     Message,
                                     Location,
                                     QString::number(Number),
                                     Version,
                                     Edition}
                             .join(QLatin1Char(' '));

    if (IsDatabaseError(Message))
        m_ctx.prompt().message(Msg::text(Msg::CorruptedIndex));

    QFile file(path());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    if (file.size() >= kMaxSize)
        file.resize(0);
    file.write(line.toLocal8Bit() + "\r\n");
    file.close();
}

bool ErrorLog::IsDatabaseError(const QString& Message) {
    // The texts come from the string table, so a translated table is matched as well.
    for (Msg::Id id :
         {Msg::Index, Msg::FichierValEndommage, Msg::OuvertureTableMaitre, Msg::EchecTableDetail}) {
        if (Message.contains(Msg::text(id), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void ErrorLog::CheckIndexDestruction(const QString& Message) {
    if (Message.contains(QLatin1String("Primary or Unique Key"), Qt::CaseInsensitive))
        m_ctx.prompt().message(Msg::text(Msg::InvoiceAlreadySelected));
}
