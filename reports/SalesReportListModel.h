#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class AppContext;

// A list of the sales reports as read: every column of the statement kept, some of them shown,
// each under its title and in the workstation's formats (amounts with the settings' decimals and
// grouping, dates in the short date format). Read-only.
class SalesReportListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Kind { Text, Number, Amount, Date };
    struct Column {
        QString field; // the statement's column, whatever its case
        QString title;
        Kind kind = Kind::Text;
    };

    SalesReportListModel(AppContext& ctx, QVector<Column> columns, QObject* parent = nullptr);

    // The rows of a statement, with the names of its columns.
    void setRows(QStringList fields, QVector<QVariantList> rows);
    void clear();
    bool isEmpty() const { return m_rows.isEmpty(); }

    // The statement's columns and rows as read (for the reports).
    const QStringList& fields() const { return m_fields; }
    const QVector<QVariantList>& rows() const { return m_rows; }
    // A column of a row as stored; invalid when the statement has no such column.
    QVariant value(int row, const QString& field) const;
    // The shown columns: their titles, and the rows cut down to them, values as stored.
    QStringList titles() const;
    QVector<QVariantList> shownRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QString display(const QVariant& value, Kind kind) const;

    AppContext& m_ctx;
    QVector<Column> m_columns;
    QVector<int> m_source; // the statement's column of each shown column, -1 when absent
    QStringList m_fields;
    QVector<QVariantList> m_rows;
};
