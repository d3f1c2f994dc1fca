#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// A report template: an HTML page with placeholders, which a shop can edit with a text editor.
//
//   <meta name="report" content="Report1">        the report's name (one report per file)
//   <meta name="page" content="A4">                A4, A5, Letter, or "receipt 80" (mm wide)
//   <meta name="orientation" content="landscape">  optional
//   {{Name}}                                       a parameter of the run
//   <!-- rows RvDSCInventory --> ... <!-- end rows -->
//                                                  repeated for each row of that data connection;
//                                                  inside it {{Column}} is the row's column
//   {{Name|money}} {{Name|qty}} {{Name|date}}      amounts with the decimals of the settings,
//                                                  whole numbers, dates in the short format
//
// Every value is written as text: characters that mean something in HTML are escaped, and a value
// is never read again for placeholders.
struct ReportConnection {
    QString name;
    QStringList columns;
    QVector<QVariantList> rows;
};

using ReportParams = QList<QPair<QString, QString>>;

class ReportTemplate {
public:
    struct Page {
        QString size = QStringLiteral("A4"); // A4, A5, Letter
        double receiptWidthMm = 0;           // > 0: a receipt roll of that width
        bool landscape = false;
    };
    // How values of the row blocks are written.
    struct Formats {
        int decimalDigits = 2;
        QChar decimalSeparator = QLatin1Char('.');
        QString shortDateFormat = QStringLiteral("dd/MM/yyyy");
    };

    // Parses the template; throws a Failure naming the problem (no report of that name, a row
    // block that is not closed, nested blocks).
    ReportTemplate(const QString& text, const QString& reportName);

    const Page& page() const { return m_page; }
    QStringList connectionNames() const;
    // The page with every placeholder replaced. A connection the template lists but the run does
    // not supply gives no rows; an unknown placeholder gives empty text.
    QString render(const ReportParams& params, const QList<ReportConnection>& connections,
                   const Formats& formats) const;

private:
    struct Part {
        QString text;   // literal text with placeholders
        QString rowsOf; // non-empty: a block repeated for each row of this connection
    };
    QList<Part> m_parts;
    Page m_page;
};
