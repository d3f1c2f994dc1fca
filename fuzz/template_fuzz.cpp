// The report template parser and its rendering with the data of a run.
//
// Input: the template text, then a line "@@" and the data of the run, one item a line:
//   Name=value                      a parameter
//   #Name Col1|Col2|...             a data connection and its columns; the rows follow
//   >Name Col1|Col2|...             a connection nested under the last row of the current one
//   v1|v2|...                       a row (\N a null; numbers and yyyy-MM-dd dates are typed)

#include "FuzzSupport.h"

#include "printing/ReportTemplate.h"

#include <QDate>

namespace {

constexpr int kMaxRows = 64;
constexpr int kMaxConnections = 16;

QVariant typed(const QString& text) {
    if (text == QLatin1String("\\N"))
        return QVariant();
    bool ok = false;
    if (const qlonglong v = text.toLongLong(&ok); ok)
        return v;
    if (const double v = text.toDouble(&ok); ok)
        return v;
    if (const QDate d = QDate::fromString(text, Qt::ISODate); d.isValid())
        return d;
    return text;
}

struct Run {
    ReportParams params;
    QList<ReportConnection> connections;
};

Run runOf(const QString& data) {
    Run run;
    ReportConnection* current = nullptr;
    for (const QString& line : data.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char('>'))) {
            ReportConnection c;
            c.name = line.mid(1).section(QLatin1Char(' '), 0, 0);
            c.columns = line.mid(1).section(QLatin1Char(' '), 1).split(QLatin1Char('|'));
            if (line.startsWith(QLatin1Char('#'))) {
                if (run.connections.size() == kMaxConnections)
                    break;
                run.connections.append(c);
                current = &run.connections.last();
            } else if (!run.connections.isEmpty() && !run.connections.last().rows.isEmpty()) {
                ReportConnection& parent = run.connections.last();
                parent.children.resize(parent.rows.size());
                QList<ReportConnection>& under = parent.children.last();
                if (under.size() == kMaxConnections)
                    break;
                under.append(c);
                current = &under.last();
            }
        } else if (current && !line.contains(QLatin1Char('=')) && current->rows.size() < kMaxRows) {
            QVariantList row;
            for (const QString& v : line.split(QLatin1Char('|')))
                row << typed(v);
            current->rows.append(row);
        } else if (line.contains(QLatin1Char('='))) {
            run.params.append(
                {line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1)});
        }
    }
    return run;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    if (size > kMaxInput)
        return 0;
    const QString input = QString::fromUtf8(bytes(data, size));
    const qsizetype split = input.indexOf(QLatin1String("\n@@\n"));
    const QString text = split < 0 ? input : input.left(split);
    const Run run = runOf(split < 0 ? QString() : input.mid(split + 4));

    std::unique_ptr<ReportTemplate> tmpl;
    try {
        tmpl = std::make_unique<ReportTemplate>(text, QStringLiteral("Report1"));
    } catch (const Failure&) {
        return 0; // a template that is refused names its problem
    }
    const ReportTemplate::Page& page = tmpl->page();
    require(page.receiptWidthMm == 0 || (page.receiptWidthMm >= 30 && page.receiptWidthMm <= 300),
            "a receipt roll of a printable width");
    tmpl->connectionNames();
    ReportTemplate::Formats formats;
    formats.decimalDigits = int(size % 4);
    formats.decimalSeparator = size % 2 ? QLatin1Char(',') : QLatin1Char('.');
    try {
        const QString once = tmpl->render(run.params, run.connections, formats);
        require(once == tmpl->render(run.params, run.connections, formats),
                "the same run gives the same page");
    } catch (const Failure&) {
        // A page too large to print is refused.
    }
    return 0;
}
