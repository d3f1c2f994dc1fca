/*
 * Holds the actions of the sales reports window that need no widget: looking up the owner of a
 * service number, ending an invoice's reservation, billing a listed cash sale and writing a list
 * as CSV. Each works through the AppContext it was given; the window reads its boxes, calls these
 * and shows what they return. csv builds the text from csvValue for each stored value and csvField
 * for the quoting, and WriteCsv writes it through QSaveFile.
 */
#include "SalesReports.h"

#include "SalesReportQueries.h"
#include "billing/Billing.h"
#include "core/AppContext.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "core/ValueFormats.h"
#include "data/Db.h"

#include <QDir>
#include <QSaveFile>

bool SalesReports::getServiceNoOwner(const QString& ServNumber, QString& ContNo,
                                     QString& ClientCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.getServiceNoOwner"), 0, false, [&] {
        const QVariantList owner = m_ctx.db().row(
            QStringLiteral("SELECT ContNo, ClientCode FROM Subscriptions WHERE ServNumber = ?"),
            {ServNumber});
        if (owner.isEmpty())
            return false;
        // The row holds ContNo then ClientCode, in the order of the SELECT.
        ContNo = owner.at(0).toString();
        ClientCode = owner.at(1).toString();
        return true;
    });
}

bool SalesReports::CancelReservation(qint64 InvoiceNo) {
    // Conditional: an invoice whose reservation another workstation has just ended is left as
    // it is, and the caller says nothing about it.
    return m_ctx.db().exec(QStringLiteral("UPDATE Invoice_Head SET Reserved = ? WHERE InvoiceNo = "
                                          "? AND (Reserved IS NULL OR Reserved <> ?)"),
                           {Code::ReservedNo, InvoiceNo, Code::ReservedNo}) > 0;
}

bool SalesReports::BillListedSale(const QString& View, int SaleRef) {
    // Only a sale chosen in the unbilled list is billed; any other view is refused with a message.
    if (View != SalesReportQueries::kUnbilledView) {
        m_ctx.prompt().message(Msg::text(Msg::SaleAlreadyBilled));
        return false;
    }
    bool ok = true;
    int invoiceNo = -1;
    // A refusal is told by the billing itself; a failure is logged there and told here.
    const bool billed = Billing(m_ctx).BilledCashSale(SaleRef, invoiceNo, ok);
    if (!ok)
        m_ctx.prompt().message(Msg::text(Msg::SaleBillingFailed));
    // True only when the billing billed the sale and reported no failure.
    return billed && ok;
}

QString SalesReports::csvValue(const QVariant& value) {
    if (value.isNull())
        return {};
    // Dates and date-times go out in ISO form, whatever the user's regional formats; other
    // non-numeric types use QVariant's own text.
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODate);
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueFormats::generalText(value.toDouble());
    default:
        return value.toString();
    }
}

namespace {

QString csvField(const QString& text) {
    // Quoting is needed only for a comma, a quote, LF or CR; e.g. the text a"b,c becomes "a""b,c".
    const bool quoted = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quoted)
        return text;
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString csvRecord(const QStringList& fields) {
    QStringList out;
    out.reserve(fields.size());
    for (const QString& f : fields)
        out << csvField(f);
    // Every record ends in CR LF, the last one too.
    return out.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

} // namespace

QByteArray SalesReports::csv(const QStringList& header, const QVector<QVariantList>& rows) {
    QString text = csvRecord(header);
    for (const QVariantList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QVariant& v : row)
            fields << csvValue(v);
        text += csvRecord(fields);
    }
    // UTF-8, with no byte-order mark.
    return text.toUtf8();
}

bool SalesReports::WriteCsv(const QString& path, const QStringList& header,
                            const QVector<QVariantList>& rows) {
    // QSaveFile writes to a temporary file and replaces path only at commit(), so a failed write
    // leaves an earlier file at path as it was.
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly))
        reason = file.errorString();
    else if (file.write(csv(header, rows)) < 0 || !file.commit())
        reason = file.errorString();
    if (reason.isEmpty())
        return true;
    // The message names the path with the platform's separators and the reason given by QSaveFile.
    m_ctx.prompt().message(
        Msg::text(Msg::ExportFailed).arg(QDir::toNativeSeparators(path), reason));
    return false;
}
