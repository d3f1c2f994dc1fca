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

namespace {

// One error, one line: every line break (CR LF counted once) and every tab becomes one space, so
// that a multi-line driver message (PostgreSQL's DETAIL, HINT and LINE parts) or a field with a
// tab in it does not spread over several lines of the log.
QString oneLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\r':
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
            break;
        case '\n':
        case '\t':
        case '\v':
        case '\f':
        case 0x0085: // next line
        case 0x2028: // line separator
        case 0x2029: // paragraph separator
            out += QLatin1Char(' ');
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

void ErrorLog::WriteErrorLog(const QString& Location, const QString& Message,
                             const QString& Version, int Number, const QString& Edition) {
    // Before start-up has set the session date the line carries the date of the clock.
    const QDateTime now = m_ctx.clock().now();
    QDate session = m_ctx.values().SessionDate;
    if (!session.isValid())
        session = now.date();
    const QString line = oneLine(QStringList{m_ctx.formats().FormatShortDate(session),
                                             m_ctx.formats().GetStoreTimeStr(now.time()), Message,
                                             Location, QString::number(Number), Version, Edition}
                                     .join(QLatin1Char(' ')));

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
