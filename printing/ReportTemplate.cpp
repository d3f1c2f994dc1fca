#include "ReportTemplate.h"

#include "core/Failure.h"
#include "core/ValueFormats.h"

#include <QDate>
#include <QRegularExpression>

namespace {

const QRegularExpression& blockStart() {
    static const QRegularExpression re(QStringLiteral(R"(<!--\s*rows\s+([A-Za-z0-9_]+)\s*-->)"));
    return re;
}
const QRegularExpression& blockEnd() {
    static const QRegularExpression re(QStringLiteral(R"(<!--\s*end\s+rows\s*-->)"));
    return re;
}
const QRegularExpression& placeholder() {
    static const QRegularExpression re(
        QStringLiteral(R"(\{\{\s*([A-Za-z0-9_]+)\s*(?:\|\s*([a-z]+)\s*)?\}\})"));
    return re;
}
QString metaContent(const QString& text, const QString& name) {
    const QRegularExpression re(
        QStringLiteral(R"re(<meta\s+name\s*=\s*"%1"\s+content\s*=\s*"([^"]*)")re")
            .arg(QRegularExpression::escape(name)),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString formatted(const QVariant& value, const QString& filter, const ReportTemplate::Formats& f) {
    if (value.isNull())
        return {};
    if (filter == QLatin1String("money")) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? ValueFormats::fixedText(v, f.decimalDigits, f.decimalSeparator)
                  : value.toString();
    }
    if (filter == QLatin1String("qty")) {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? ValueFormats::fixedText(v, 0) : value.toString();
    }
    if (filter == QLatin1String("date")) {
        QDate d = value.toDate();
        if (!d.isValid()) {
            const QString s = value.toString().left(10);
            d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid())
                d = QDate::fromString(s, QStringLiteral("yyyy/MM/dd"));
        }
        return d.isValid() ? d.toString(f.shortDateFormat) : value.toString();
    }
    if (value.metaType().id() == QMetaType::Double) {
        QString text = ValueFormats::generalText(value.toDouble());
        return text.replace(QLatin1Char('.'), f.decimalSeparator);
    }
    return value.toString();
}

// A value as literal text on the page: markup characters escaped, runs of blanks and line breaks
// kept.
QString literal(const QString& value) {
    QString text = value.toHtmlEscaped();
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String("&nbsp; "));
    return text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

// Replaces the placeholders of one piece in a single pass.
template <class Lookup> QString substitute(const QString& text, Lookup&& lookup) {
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    for (auto it = placeholder().globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(text).mid(at, m.capturedStart() - at);
        out += literal(lookup(m.captured(1), m.captured(2)));
        at = m.capturedEnd();
    }
    out += QStringView(text).mid(at);
    return out;
}

} // namespace

ReportTemplate::ReportTemplate(const QString& text, const QString& reportName) {
    const QString name = metaContent(text, QStringLiteral("report"));
    if (name != reportName)
        throw Failure(QStringLiteral("Report \"%1\" not found in the template (it names \"%2\")")
                          .arg(reportName, name));
    const QString page = metaContent(text, QStringLiteral("page"));
    if (page.startsWith(QLatin1String("receipt"), Qt::CaseInsensitive)) {
        bool ok = false;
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
    m_page.landscape = metaContent(text, QStringLiteral("orientation"))
                           .compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0;

    qsizetype at = 0;
    while (true) {
        const auto start = blockStart().match(text, at);
        const auto end = blockEnd().match(text, at);
        if (!start.hasMatch()) {
            if (end.hasMatch())
                throw Failure(QStringLiteral("\"end rows\" without \"rows\" in the template"));
            m_parts.append({text.mid(at), {}});
            break;
        }
        if (end.hasMatch() && end.capturedStart() < start.capturedStart())
            throw Failure(QStringLiteral("\"end rows\" without \"rows\" in the template"));
        m_parts.append({text.mid(at, start.capturedStart() - at), {}});
        const auto close = blockEnd().match(text, start.capturedEnd());
        if (!close.hasMatch())
            throw Failure(QStringLiteral("The rows of %1 are not closed by <!-- end rows -->")
                              .arg(start.captured(1)));
        const auto nested = blockStart().match(text, start.capturedEnd());
        if (nested.hasMatch() && nested.capturedStart() < close.capturedStart())
            throw Failure(QStringLiteral("Row blocks cannot be nested (%1 inside %2)")
                              .arg(nested.captured(1), start.captured(1)));
        m_parts.append({text.mid(start.capturedEnd(), close.capturedStart() - start.capturedEnd()),
                        start.captured(1)});
        at = close.capturedEnd();
    }
}

QStringList ReportTemplate::connectionNames() const {
    QStringList names;
    for (const Part& p : m_parts) {
        if (!p.rowsOf.isEmpty() && !names.contains(p.rowsOf))
            names << p.rowsOf;
    }
    return names;
}

QString ReportTemplate::render(const ReportParams& params,
                               const QList<ReportConnection>& connections,
                               const Formats& formats) const {
    auto param = [&](const QString& name, const QString& filter) -> QString {
        for (const auto& p : params) {
            if (p.first == name)
                return filter.isEmpty() ? p.second : formatted(p.second, filter, formats);
        }
        return {};
    };
    QString out;
    for (const Part& part : m_parts) {
        if (part.rowsOf.isEmpty()) {
            out += substitute(part.text, param);
            continue;
        }
        const ReportConnection* conn = nullptr;
        for (const auto& c : connections) {
            if (c.name == part.rowsOf)
                conn = &c;
        }
        if (!conn)
            continue;
        for (const QVariantList& row : conn->rows) {
            out += substitute(part.text, [&](const QString& name, const QString& filter) {
                for (int i = 0; i < conn->columns.size() && i < row.size(); ++i) {
                    if (conn->columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
                        return formatted(row.at(i), filter, formats);
                }
                return param(name, filter);
            });
        }
    }
    return out;
}
