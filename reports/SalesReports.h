#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class AppContext;

// What the sales reports window does besides listing: whose a service number is, the end of an
// invoice's reservation, the billing of a day cash sale chosen in the list, and the writing of a
// list as a CSV file. No widget here: the window reads its boxes, calls these and shows answers.
class SalesReports {
public:
    explicit SalesReports(AppContext& ctx)
        : m_ctx(ctx) {}

    // The contract and client code of the subscription of service number ServNumber. True when
    // it has one; otherwise, and on failure (logged), the outputs are left as they were.
    bool getServiceNoOwner(const QString& ServNumber, QString& ContNo, QString& ClientCode);

    // Ends the reservation of invoice InvoiceNo (Reserved "N"). False when it was already ended
    // (or there is no such invoice): nothing is changed. Throws on failure.
    bool CancelReservation(qint64 InvoiceNo);

    // Bills day cash sale SaleRef, chosen in the list of cash sales shown in View (kBilledView
    // or kUnbilledView of SalesReportQueries). A sale of the billed list is refused with "Sale
    // already billed !"; a sale the billing refuses or fails is told with "Sale billing Failed
    // !". True when billed: its invoice is written and printed.
    bool BillListedSale(const QString& View, int SaleRef);

    // A list as CSV text (RFC 4180): the header, then one record per row, fields separated by
    // commas, records ended by CR LF; a field holding a comma, a quote or a line break is quoted,
    // its quotes doubled. Values as stored: dates as yyyy-MM-dd, numbers with a point and no
    // grouping, NULL as an empty field.
    static QByteArray csv(const QStringList& header, const QVector<QVariantList>& rows);
    // A stored value as a CSV field's text (before quoting).
    static QString csvValue(const QVariant& value);
    // Writes the CSV text to the file, whole or not at all. A file that cannot be written is
    // told to the user, with the reason, and gives false.
    bool WriteCsv(const QString& path, const QStringList& header,
                  const QVector<QVariantList>& rows);

private:
    AppContext& m_ctx;
};
