/*
 * Loads the Stock_SN rows of an item-number range page by page, for a grid. setRange resets the
 * model, counts the range and reads the first page. After that, the view calls canFetchMore and
 * fetchMore to read later pages through readPage, which appends to m_rows. m_atEnd is the one flag
 * that stops the paging. The rows are kept in ItemNo order, and each row holds its item number
 * plus the display cells read from the query's later columns.
 */
#include "ItemsSNModel.h"

#include "core/AppContext.h"
#include "data/Db.h"

ItemsSNModel::ItemsSNModel(AppContext& ctx, const QString& failureLocation, QObject* parent)
    : QAbstractTableModel(parent)
    , m_ctx(ctx)
    , m_failureLocation(failureLocation) {}

void ItemsSNModel::setRange(qint64 FirstItemNo, qint64 LastItemNo) {
    // The reset runs with m_atEnd set, so the view sees an empty model that asks for nothing while
    // the count runs.
    beginResetModel();
    m_rows.clear();
    m_first = FirstItemNo;
    m_last = LastItemNo;
    m_total = 0;
    m_atEnd = true;
    endResetModel();
    // The count is not guarded here, so if it fails the error reaches the caller and the model has
    // already been emptied.
    m_total = m_ctx.db()
                  .scalar(QStringLiteral("SELECT COUNT(*) FROM Stock_SN WHERE ItemNo BETWEEN ? "
                                         "AND ?"),
                          {FirstItemNo, LastItemNo})
                  .toLongLong();
    m_atEnd = m_total == 0;
    if (!m_atEnd)
        readPage();
}

// The next page continues after the last item read (the item number is the key of Stock_SN), so
// every page costs the same wherever it lies in the range.
void ItemsSNModel::readPage() {
    // The first page is inclusive of the start. For example, with range 100..500, the first page
    // asks ItemNo >= 100. If the last row read was 149, the next page asks ItemNo > 149 AND ItemNo
    // <= 500.
    const bool firstPage = m_rows.isEmpty();
    QSqlQuery q = m_ctx.db().query(
        QStringLiteral("SELECT ItemNo, ProdCode, SerialNo, Status, WH_Code, Bin_Code FROM Stock_SN "
                       "WHERE ItemNo %1 ? AND ItemNo <= ? ORDER BY ItemNo LIMIT ?")
            .arg(firstPage ? QStringLiteral(">=") : QStringLiteral(">")),
        {firstPage ? m_first : m_rows.last().itemNo, m_last, kPageRows});
    QVector<Row> page;
    page.reserve(kPageRows);
    while (q.next()) {
        Row row;
        row.itemNo = q.value(0).toLongLong();
        for (int c = 0; c < ColumnCount; ++c)
            row.cells[c] = q.value(c + 1).toString();
        page.append(row);
    }
    // A short page means the range is used up. A full last page leaves m_atEnd false, so one more
    // fetch finds nothing and then sets it.
    m_atEnd = page.size() < kPageRows;
    if (page.isEmpty())
        return;
    // The new rows are appended after the existing ones, and the insert is announced so the view
    // keeps its place.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
    m_rows += page;
    endInsertRows();
}

int ItemsSNModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ItemsSNModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ItemsSNModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows.size())
        return {};
    return m_rows.at(index.row()).cells.at(index.column());
}

QVariant ItemsSNModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Sections without a title fall back to the base class's header.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= m_titles.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_titles.at(section);
}

bool ItemsSNModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && !m_atEnd;
}

void ItemsSNModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || m_atEnd)
        return;
    // Called by the grid while it scrolls: a failure is logged and ends the list there.
    if (!m_ctx.guardedVoid(m_failureLocation, 0, [&] { readPage(); }))
        m_atEnd = true;
}
