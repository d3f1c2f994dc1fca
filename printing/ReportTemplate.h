#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

// A report template: an HTML page with placeholders, which a shop can edit with a text editor.
// The tags follow Mustache's spelling, so a shop that knows Mustache reads them at once:
//
//   <meta name="report" content="Report1">        the report's name (one report per file)
//   <meta name="page" content="A4">                A4, A5, Letter, or "receipt 80" (mm wide)
//   <meta name="orientation" content="landscape">  optional
//   {{Name}}                                       a parameter of the run, or a column of the
//                                                  row being repeated (inner rows first)
//   {{Name|money}} {{Name|qty}} {{Name|date}}      amounts with the decimals of the settings,
//                                                  whole numbers, dates in the short format
//   {{#Lines}} ... {{/Lines}}                      repeated for each row of data connection
//                                                  "Lines"; blocks nest (a line's serial ranges
//                                                  inside the line). For a value rather than a
//                                                  connection: shown once when the value is
//                                                  neither empty nor zero
//   {{^Name}} ... {{/Name}}                        shown when that connection has no rows, or
//                                                  the value is empty or zero
//   {{Lines.count}} {{Lines.sum.NetAmount|money}}  the rows of a connection and a column's total
//   <!-- rows Lines --> ... <!-- end rows -->      the older spelling of {{#Lines}}...{{/Lines}},
//                                                  still read (such blocks do not nest)
//
// Every value is written as text: characters that mean something in HTML are escaped, and a value
// is never read again for placeholders.
struct ReportConnection {
    QString name;
    QStringList columns;
    QVector<QVariantList> rows;
    // Optional: the connections nested under each row (children[i] belongs to rows[i]).
    QVector<QList<ReportConnection>> children;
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

    // Blocks nest at most this deep; a page repeats at most this many rows, and stops growing
    // past this many characters (a template that repeats a list inside another would otherwise
    // multiply their rows without end).
    static constexpr int kMaxDepth = 32;
    static constexpr qint64 kMaxRows = 500000;
    static constexpr qint64 kMaxPageSize = 50 * 1024 * 1024;

    // Parses the template; throws a Failure naming the problem (no report of that name, a block
    // that is not closed or closed by the wrong tag, nested blocks of the older spelling, blocks
    // nested more than kMaxDepth deep).
    ReportTemplate(const QString& text, const QString& reportName);
    ~ReportTemplate();
    ReportTemplate(const ReportTemplate&) = delete;
    ReportTemplate& operator=(const ReportTemplate&) = delete;

    const Page& page() const { return m_page; }
    // The names of the blocks at the top of the page, in order.
    QStringList connectionNames() const;
    // The page with every placeholder replaced. A connection the template lists but the run does
    // not supply gives no rows; an unknown placeholder gives empty text. Throws a Failure for a
    // block of a connection inside that connection's own rows, and for a page past kMaxRows rows
    // or kMaxPageSize characters.
    QString render(const ReportParams& params, const QList<ReportConnection>& connections,
                   const Formats& formats) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
    Page m_page;
};
