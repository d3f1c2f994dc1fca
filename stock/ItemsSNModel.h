#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

#include <array>

class AppContext;

// The items of a range of item numbers (product, serial number, status, warehouse, bin), read a
// page at a time in item order as the grid scrolls, so that a range of a million items opens at
// once and holds in memory only the rows the user has scrolled through. The number of items is
// counted once when the range is set.
class ItemsSNModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ProdCode, SerialNo, Status, WH_Code, Bin_Code, ColumnCount };
    static constexpr int kPageRows = 500;

    ItemsSNModel(AppContext& ctx, const QString& failureLocation, QObject* parent = nullptr);

    void setTitles(const QStringList& titles) { m_titles = titles; }
    // Lists the items numbered FirstItemNo to LastItemNo and reads the first page. Throws on a
    // database error.
    void setRange(qint64 FirstItemNo, qint64 LastItemNo);
    // The number of items of the range (rowCount() is the number read so far).
    qint64 total() const { return m_total; }
    qint64 firstItemNo() const { return m_first; }
    qint64 lastItemNo() const { return m_last; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct Row {
        qint64 itemNo = 0;
        std::array<QString, ColumnCount> cells;
    };
    void readPage();
    AppContext& m_ctx;
    QString m_failureLocation;
    QStringList m_titles;
    QVector<Row> m_rows;
    qint64 m_first = 0;
    qint64 m_last = 0;
    qint64 m_total = 0;
    bool m_atEnd = true;
};
