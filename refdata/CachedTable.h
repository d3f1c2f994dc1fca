#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;

// A table held in memory: its columns (names and types) and all its rows, in the order they were
// read. Lookups by key ignore letter case and use indexes built on first use.
class CachedTable {
public:
    struct Column {
        QString name;
        QString type; // "string", "integer", "float", "date"
        int width = 0;
    };

    CachedTable() = default;
    explicit CachedTable(QString name)
        : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    const QVector<Column>& columns() const { return m_columns; }
    int rowCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    // The position of a column, whatever the letter case of the name; -1 when absent.
    int column(const QString& name) const;
    const QVariant& value(int row, int column) const { return m_rows.at(row).at(column); }
    QVariant value(int row, const QString& column) const;

    // The first row whose key columns equal the values, ignoring letter case; -1 when none.
    int locate(const QStringList& keyColumns, const QStringList& values) const;
    // Every row whose key columns equal the values (letter case ignored), in table order.
    QVector<int> rowsWhere(const QStringList& keyColumns, const QStringList& values) const;

    // Replaces the content with the rows of the query.
    void load(QSqlQuery& query);
    void clear();
    // Approximate memory held by the rows, in bytes.
    qint64 memoryBytes() const;

    // The table as a self-describing XML document: column names, types and widths, then one
    // element per row. Throws a Failure when the file cannot be written.
    void save(const QString& path) const;

private:
    using Index = QHash<QString, QVector<int>>;
    const Index& index(const QStringList& keyColumns) const;
    static QString keyOf(const QStringList& values);

    QString m_name;
    QVector<Column> m_columns;
    QHash<QString, int> m_columnByName; // lower-case name -> position
    QVector<QVariantList> m_rows;
    mutable QHash<QString, Index> m_indexes; // built on first use, dropped by load()
};
