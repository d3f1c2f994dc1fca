/*
 * Parses an HTML report template into a tree of literal text, placeholders and blocks, then
 * renders that tree with parameters and data connections into HTML. The constructor reads meta
 * tags for the report name, page size or receipt width, and orientation, then builds the tree
 * once. render may run many times; each call uses a fresh Renderer. The Renderer keeps a stack of
 * the connection rows being repeated, and names are looked up from the innermost row outward, then
 * in the parameters. Two block spellings exist: {{#Name}}…{{/Name}} sections with {{^Name}}
 * inverses, and older <!-- rows X -->…<!-- end rows --> blocks that only repeat rows.
 */
#include "ReportTemplate.h"

#include "core/Failure.h"
#include "core/ValueFormats.h"

#include <QDate>
#include <QRegularExpression>

// Root holds the whole template and Section and Inverted hold their contents in children; oldRows
// marks blocks of the comment spelling.
struct ReportTemplate::Node {
    enum Kind { Root, Text, Value, Section, Inverted };
    Kind kind = Root;
    QString text;   // Text: literal text; otherwise the name
    QString filter; // Value: money, qty, date or empty
    bool oldRows = false;
    QList<Node> children;
};

namespace {

using Node = ReportTemplate::Node;

// A tag: {{Name}}, {{Name|filter}}, {{#Name}}, {{^Name}}, {{/Name}}, or a row block of the older
// spelling.
const QRegularExpression& tag() {
    // Groups: 1 is the sign (#, ^, / or none), 2 the name (dots allow Conn.count and
    // Conn.sum.Column), 3 a lowercase filter, 4 an older rows block's name, 5 is non-empty only
    // for its end marker. Example: "{{ Total | money }}" gives Total and money.
    static const QRegularExpression re(QStringLiteral(
        R"(\{\{\s*([#^/]?)\s*([A-Za-z0-9_.]+)\s*(?:\|\s*([a-z]+)\s*)?\}\})"
        R"(|<!--\s*rows\s+([A-Za-z0-9_]+)\s*-->|(<!--\s*end\s+rows\s*-->))"));
    return re;
}
QString metaContent(const QString& text, const QString& name) {
    // The meta must give name before content, in double quotes; case is ignored and the first
    // match wins. A missing meta yields empty text.
    const QRegularExpression re(
        QStringLiteral(R"re(<meta\s+name\s*=\s*"%1"\s+content\s*=\s*"([^"]*)")re")
            .arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString formatted(const QVariant& value, const QString& filter, const ReportTemplate::Formats& f) {
    // A null value prints as empty text whatever the filter.
    if (value.isNull())
        return {};
    if (filter == QLatin1String("money")) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // money uses the configured decimal digits and separator; a value that is not a number
        // prints as its own text.
        return ok ? ValueFormats::fixedText(v, f.decimalDigits, f.decimalSeparator)
                  : value.toString();
    }
    if (filter == QLatin1String("qty")) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        // qty prints with no decimals.
        return ok ? ValueFormats::fixedText(v, 0) : value.toString();
    }
    if (filter == QLatin1String("date")) {
        // A date value is used directly; otherwise the first ten characters are parsed, so a
        // timestamp text with a time part still works. An unparseable value prints as stored.
        QDate d = value.toDate();
        if (!d.isValid()) {
            const QString s = value.toString().left(10);
            d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                d = QDate::fromString(s, QStringLiteral("yyyy/MM/dd"));
        }
        return d.isValid() ? d.toString(f.shortDateFormat) : value.toString();
    }
    // An unfiltered double gets the general number text, with '.' swapped for the regional
    // separator.
    if (value.metaType().id() == QMetaType::Double) {
        QString text = ValueFormats::generalText(value.toDouble());
        return text.replace(QLatin1Char('.'), f.decimalSeparator);
    }
    return value.toString();
}

// A value as literal text on the page: markup characters escaped, runs of blanks and line breaks
// kept.
QString literal(const QString& value) {
    // Escaping comes first so the &nbsp; and <br> added afterwards stay markup. Each replacement
    // ends in a space, hence the loop. Example: three blanks become "&nbsp;&nbsp; ".
    QString text = value.toHtmlEscaped();
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String("&nbsp; "));
    return text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

// Empty, or a number equal to zero: a block of that value is left out.
bool isBlank(const QVariant& value) {
    // Examples: null, "", " ", "0" and "0.00" are blank; "abc" and "5" are not.
    if (!value.isValid() || value.isNull())
        return true;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && v == 0;
}

// Reads the tags from `at` into `parent` until the closing tag of `open` (empty at the top).
void parse(const QString& text, qsizetype& at, Node& parent, const QString& open, bool inOldRows,
           int depth = 0) {
    // Each nested block adds one to depth, bounding the recursion.
    if (depth > ReportTemplate::kMaxDepth)
        throw Failure(QStringLiteral("Blocks nest more than %1 deep in the template")
                          .arg(ReportTemplate::kMaxDepth));
    while (true) {
        const auto m = tag().match(text, at);
        const qsizetype end = m.hasMatch() ? m.capturedStart() : text.size();
        // The text before the tag, or the rest of the text, becomes a Text node; empty stretches
        // add nothing.
        if (end > at)
            parent.children.append({Node::Text, text.mid(at, end - at), {}, false, {}});
        if (!m.hasMatch()) {
            at = text.size();
            // Reaching the end inside an open block fails; an older rows block gets its own
            // message.
            if (parent.oldRows)
                throw Failure(QStringLiteral("The rows of %1 are not closed by <!-- end rows -->")
                                  .arg(open));
            if (!open.isEmpty())
                throw Failure(QStringLiteral("{{#%1}} is not closed by {{/%1}}").arg(open));
            return;
        }
        // at moves past the tag before any recursion, and a child parse returns with at past its
        // closing tag.
        at = m.capturedEnd();
        if (!m.captured(5).isEmpty()) { // <!-- end rows -->
            if (!parent.oldRows)
                throw Failure(QStringLiteral("\"end rows\" without \"rows\" in the template"));
            return;
        }
        if (!m.captured(4).isEmpty()) { // <!-- rows X -->
            // inOldRows is passed down through nested blocks, so rows blocks cannot nest at any
            // depth.
            if (inOldRows)
                throw Failure(QStringLiteral("Row blocks cannot be nested (%1 inside %2)")
                                  .arg(m.captured(4), open));
            // An older rows block becomes a Section flagged oldRows, which renders only when its
            // name is a connection.
            Node block{Node::Section, m.captured(4), {}, true, {}};
            parse(text, at, block, m.captured(4), true, depth + 1);
            parent.children.append(block);
            continue;
        }
        const QString kind = m.captured(1);
        const QString name = m.captured(2);
        if (kind == QLatin1String("/")) {
            // A closing tag must match the innermost open block and cannot close an older rows
            // block.
            if (parent.oldRows || name != open)
                throw Failure(open.isEmpty()
                                  ? QStringLiteral("{{/%1}} closes no block").arg(name)
                                  : QStringLiteral("{{/%1}} found where {{/%2}} was expected")
                                        .arg(name, open));
            return;
        }
        if (kind.isEmpty()) {
            parent.children.append({Node::Value, name, m.captured(3), false, {}});
            continue;
        }
        // # makes a Section and ^ an Inverted; the recursion returns at the matching {{/Name}}.
        Node block{kind == QLatin1String("#") ? Node::Section : Node::Inverted, name, {}, false, {}};
        parse(text, at, block, name, inOldRows, depth + 1);
        parent.children.append(block);
    }
}

// One level of the names a placeholder may read: the run's parameters at the bottom, a row of a
// connection above them.
struct Scope {
    const ReportConnection* conn = nullptr;
    // The index of the current row of conn while its section repeats.
    int row = -1;
};

class Renderer {
public:
    Renderer(const ReportParams& params, const QList<ReportConnection>& connections,
             const ReportTemplate::Formats& formats)
        : m_params(params), m_connections(connections), m_formats(formats) {}

    void render(const Node& node, QString& out) {
        for (const Node& n : node.children) {
            switch (n.kind) {
            case Node::Text:
                out += n.text;
                break;
            case Node::Value: {
                const QVariant v = value(n.text);
                // Unfiltered text values go out unchanged before escaping; all other values go
                // through formatted.
                out += literal(n.filter.isEmpty() && v.metaType().id() == QMetaType::QString
                                   ? v.toString()
                                   : formatted(v, n.filter, m_formats));
                break;
            }
            case Node::Section:
            case Node::Inverted: {
                const ReportConnection* conn = connection(n.text);
                if (n.kind == Node::Inverted) {
                    // With a connection, the block renders when it has no rows; otherwise when the
                    // value is blank. Example: a Discount of "0.00" shows {{^Discount}}.
                    if (conn ? conn->rows.isEmpty() : isBlank(value(n.text)))
                        render(n, out);
                } else if (conn) {
                    // A section of a connection already on the stack is refused.
                    for (const Scope& s : m_stack) {
                        if (s.conn == conn)
                            throw Failure(QStringLiteral("{{#%1}} is inside the rows of %1, "
                                                         "which would repeat them for each of "
                                                         "their own rows")
                                              .arg(n.text));
                    }
                    for (int i = 0; i < conn->rows.size(); ++i) {
                        // Both limits apply to the whole render, checked before every row, nested
                        // rows included.
                        if (++m_rowsRendered > ReportTemplate::kMaxRows ||
                            out.size() > ReportTemplate::kMaxPageSize)
                            throw Failure(QStringLiteral("The report is too large to print "
                                                         "(more than %1 rows or %2 characters)")
                                              .arg(ReportTemplate::kMaxRows)
                                              .arg(ReportTemplate::kMaxPageSize));
                        // The row is pushed so placeholders inside read its columns first, then
                        // popped.
                        m_stack.append({conn, i});
                        render(n, out);
                        m_stack.removeLast();
                    }
                } else if (!n.oldRows && !isBlank(value(n.text))) {
                    render(n, out);
                }
                break;
            }
            case Node::Root:
                break;
            }
        }
    }

private:
    // The connection of that name: under the rows being repeated, innermost first, then the
    // run's own.
    const ReportConnection* connection(const QString& name) const {
        for (auto s = m_stack.crbegin(); s != m_stack.crend(); ++s) {
            // A row's child connections sit at children[row]; a row without an entry has none.
            // Inner rows shadow outer rows and the run's connections.
            if (s->row < s->conn->children.size()) {
                for (const ReportConnection& c : s->conn->children.at(s->row)) {
                    if (c.name == name)
                        return &c;
                }
            }
        }
        for (const ReportConnection& c : m_connections) {
            if (c.name == name)
                return &c;
        }
        return nullptr;
    }

    QVariant value(const QString& name) const {
        for (auto s = m_stack.crbegin(); s != m_stack.crend(); ++s) {
            const QVariantList& row = s->conn->rows.at(s->row);
            for (int i = 0; i < s->conn->columns.size() && i < row.size(); ++i) {
                // Columns match case-insensitively, innermost row first; parameters below match by
                // exact case.
                if (s->conn->columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
                    return row.at(i);
            }
        }
        for (const auto& p : m_params) {
            if (p.first == name)
                return p.second;
        }
        // Connection.count, Connection.sum.Column
        const QStringList parts = name.split(QLatin1Char('.'));
        // Dotted names are tried only after columns and parameters. Example: Lines with 3 rows
        // gives Lines.count = 3, and Lines.sum.Amount adds Amount over the rows.
        if (parts.size() >= 2) {
            if (const ReportConnection* conn = connection(parts.first())) {
                if (parts.size() == 2 && parts.at(1) == QLatin1String("count"))
                    return QVariant(qlonglong(conn->rows.size()));
                if (parts.size() == 3 && parts.at(1) == QLatin1String("sum")) {
                    const int col = [&] {
                        for (int i = 0; i < conn->columns.size(); ++i) {
                            if (conn->columns.at(i).compare(parts.at(2), Qt::CaseInsensitive) == 0)
                                return i;
                        }
                        return -1;
                    }();
                    // An unknown column gives a null value, which prints empty.
                    if (col < 0)
                        return {};
                    double total = 0;
                    for (const QVariantList& row : conn->rows)
                        total += col < row.size() ? row.at(col).toDouble() : 0;
                    return total;
                }
            }
        }
        return {};
    }

    const ReportParams& m_params;
    const QList<ReportConnection>& m_connections;
    const ReportTemplate::Formats& m_formats;
    QList<Scope> m_stack;
    qint64 m_rowsRendered = 0;
};

} // namespace

// Defined here, where Node is complete, as unique_ptr<Node> needs for its deleter.
ReportTemplate::~ReportTemplate() = default;

ReportTemplate::ReportTemplate(const QString& text, const QString& reportName)
    : m_root(std::make_unique<Node>()) {
    const QString name = metaContent(text, QStringLiteral("report"));
    // An absent report meta is empty text and fails too, unless reportName is also empty.
    if (name != reportName)
        throw Failure(QStringLiteral("Report \"%1\" not found in the template (it names \"%2\")")
                          .arg(reportName, name));
    const QString page = metaContent(text, QStringLiteral("page"));
    if (page.startsWith(QLatin1String("receipt"), Qt::CaseInsensitive)) {
        bool ok = false;
        // The width follows "receipt", e.g. "receipt 80" gives 80 mm; widths outside 30–300 mm
        // fail.
        const double width = page.mid(7).trimmed().toDouble(&ok);
        if (!ok || width < 30 || width > 300)
            throw Failure(QStringLiteral("Unreadable receipt width in \"%1\"").arg(page));
        m_page.receiptWidthMm = width;
    } else if (!page.isEmpty()) {
        if (page.compare(QLatin1String("A4"), Qt::CaseInsensitive) &&
            page.compare(QLatin1String("A5"), Qt::CaseInsensitive) &&
            page.compare(QLatin1String("Letter"), Qt::CaseInsensitive))
            throw Failure(QStringLiteral("Unknown page size \"%1\"").arg(page));
        m_page.size = page;
    }
    // Only an orientation meta of "landscape", in any case, turns the page.
    m_page.landscape = metaContent(text, QStringLiteral("orientation"))
                           .compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;
    qsizetype at = 0;
    parse(text, at, *m_root, QString(), false);
}

QStringList ReportTemplate::connectionNames() const {
    QStringList names;
    // Only top-level Section nodes, first occurrence each, in template order; that includes older
    // rows blocks and sections over plain values.
    for (const Node& n : m_root->children) {
        if (n.kind == Node::Section && !names.contains(n.text))
            names << n.text;
    }
    return names;
}

QString ReportTemplate::render(const ReportParams& params,
                               const QList<ReportConnection>& connections,
                               const Formats& formats) const {
    QString out;
    // A fresh Renderer per call starts with an empty stack and a zero row count.
    Renderer(params, connections, formats).render(*m_root, out);
    return out;
}
