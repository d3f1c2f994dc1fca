/*
 * Holds the rows of a report statement and presents a chosen subset of its columns to Qt views.
 * setRows stores the field names and rows, then maps each shown column to the first field with the
 * same name, ignoring case, in m_source. data, shownRows and headerData read through that map, so
 * a shown column with no matching field stays blank. Values are formatted by column kind only for
 * display; value, rows and shownRows hand them back as stored.
 */
#include "SalesReportListModel.h"

#include "core/AppContext.h"
#include "data/Db.h"

SalesReportListModel::SalesReportListModel(AppContext& ctx, QVector<Column> columns,
                                           QObject* parent)
    : QAbstractTableModel(parent)
    , m_ctx(ctx)
    , m_columns(std::move(columns))
    , m_source(m_columns.size(), -1) {}

// The reset brackets the swap so attached views drop their old indexes. For example, a column with
// field "invoiceno" and fields {"InvoiceNo", "ContNo"} maps to 0, and a column matching no field
// gets -1.
void SalesReportListModel::setRows(QStringList fields, QVector<QVariantList> rows) {
    beginResetModel();
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    for (int c = 0; c < m_columns.size(); ++c) {
        // The map is rebuilt from scratch on each call, so a mapping from earlier rows never
        // survives.
        m_source[c] = -1;
        for (int f = 0; f < m_fields.size(); ++f)
            if (m_fields.at(f).compare(m_columns.at(c).field, Qt::CaseInsensitive) == 0) {
                m_source[c] = f;
                break;
            }
    }
    endResetModel();
}

void SalesReportListModel::clear() {
    // Empty fields leave every shown column mapped to -1.
    setRows({}, {});
}

QVariant SalesReportListModel::value(int row, const QString& field) const {
    if (row < 0 || row >= m_rows.size())
        return {};
    // The fields are searched on every call. A row shorter than the field list yields an invalid
    // value through QVariantList::value.
    for (int f = 0; f < m_fields.size(); ++f)
        if (m_fields.at(f).compare(field, Qt::CaseInsensitive) == 0)
            return m_rows.at(row).value(f);
    return {};
}

QStringList SalesReportListModel::titles() const {
    QStringList out;
    for (const Column& c : m_columns)
        out << c.title;
    return out;
}

QVector<QVariantList> SalesReportListModel::shownRows() const {
    QVector<QVariantList> out;
    out.reserve(m_rows.size());
    for (const QVariantList& row : m_rows) {
        QVariantList shown;
        shown.reserve(m_columns.size());
        // Gives one value per shown column, in column order; an unmapped column becomes an invalid
        // QVariant.
        for (int source : m_source)
            shown << (source < 0 ? QVariant() : row.value(source));
        out << shown;
    }
    return out;
}

int SalesReportListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SalesReportListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString SalesReportListModel::display(const QVariant& value, Kind kind) const {
    // A null value shows as empty text whatever the kind. A value that fails to convert falls back
    // to its own text rather than showing 0.
    if (value.isNull())
        return {};
    switch (kind) {
    case Kind::Amount: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        const RegionalSettings& r = m_ctx.regional();
        return ValueFormats::amountText(v, m_ctx.values().DecimalDigits, r.decimalSeparator,
                                        r.groupSeparator);
    }
    case Kind::Number: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? ValueFormats::generalText(v) : value.toString();
    }
    case Kind::Date: {
        const QDate d = Db::toDate(value);
        return d.isValid() ? m_ctx.formats().FormatShortDate(d) : value.toString();
    }
    case Kind::Text:
        break;
    }
    return value.toString();
}

QVariant SalesReportListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const Kind kind = m_columns.at(index.column()).kind;
    // Alignment is answered even for an unmapped column, so a numeric column stays right-aligned
    // when it is blank.
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(
            (kind == Kind::Amount || kind == Kind::Number ? Qt::AlignRight : Qt::AlignLeft) |
            Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    const int source = m_source.at(index.column());
    return source < 0 ? QString() : display(m_rows.at(index.row()).value(source), kind);
}

QVariant SalesReportListModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < m_columns.size() ? m_columns.at(section).title : QVariant();
}
