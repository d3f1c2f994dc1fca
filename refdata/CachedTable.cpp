/*
 * Holds a query's result in memory and answers lookups on it. load reads the column descriptions
 * and every row from a QSqlQuery, and column and value read them back. locate and rowsWhere go
 * through hash indexes, one per list of key columns, which index builds on first request and keeps
 * until the next clear or load. keyOf gives each key a case-folded, length-prefixed form, so
 * building and looking up match the same way. save writes the whole table as XML through
 * QSaveFile, replacing text that XML cannot hold.
 */
#include "CachedTable.h"

#include "core/Failure.h"

#include <QDate>
#include <QSaveFile>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamWriter>

namespace {

QString typeOf(const QSqlField& field) {
    // Signed and unsigned integers of both widths count as "integer"; any type not listed here,
    // bool and times included, is written as "string".
    switch (field.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QStringLiteral("integer");
    case QMetaType::Double:
        return QStringLiteral("float");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return QStringLiteral("date");
    default:
        return QStringLiteral("string");
    }
}

// XML cannot hold most control characters, nor half a surrogate pair: each is written as
// U+FFFD, so that a stray character in a customer's name cannot stop the download.
QString xmlText(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out.at(i).unicode();
        // A whole surrogate pair is kept by skipping its low half. A high surrogate with no low
        // one after it, or a lone low surrogate, falls to the range check below, where
        // 0xD800–0xDFFF matches no allowed range.
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        // 0xFFFE and 0xFFFF are excluded, as well as every control character other than tab, line
        // feed and carriage return.
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD);
        if (!allowed)
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

QString xmlValue(const QVariant& v) {
    // Dates as ISO "yyyy-MM-dd" and doubles with 17 significant digits, so that a double reads
    // back as the same value; this text never needs xmlText.
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate);
    if (v.metaType().id() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 17);
    return xmlText(v.toString());
}

} // namespace

int CachedTable::column(const QString& name) const {
    // load stores names in lower case, so "contno" and "CONTNO" find the same position.
    return m_columnByName.value(name.toLower(), -1);
}

QVariant CachedTable::value(int row, const QString& column) const {
    const int c = this->column(column);
    // An unknown column or a row out of range gives an invalid QVariant instead of failing, unlike
    // the int overload.
    return c < 0 || row < 0 || row >= m_rows.size() ? QVariant() : m_rows.at(row).at(c);
}

// The values in the form that equal keys share: case-folded (so "Σ" finds a final "ς", which
// lower-casing would not), each after its length, so that no value can pass for two.
QString CachedTable::keyOf(const QStringList& values) {
    QString key;
    for (const QString& v : values) {
        const QString folded = v.toCaseFolded();
        // The length prefix keeps keys apart: ("ab","c") gives "2:ab1:c" while ("a","bc") gives
        // "1:a2:bc".
        key += QString::number(folded.size());
        key += QLatin1Char(':');
        key += folded;
    }
    return key;
}

const CachedTable::Index& CachedTable::index(const QStringList& keyColumns) const {
    // "Code;ContNo" and "CODE;contno" share one cached index; the same columns in another order
    // build a second one.
    const QString id = keyColumns.join(QLatin1Char(';')).toLower();
    auto it = m_indexes.find(id);
    if (it != m_indexes.end())
        return it.value();
    QVector<int> positions;
    for (const QString& c : keyColumns) {
        const int p = column(c);
        if (p < 0)
            throw Failure(QStringLiteral("Field '%1' not found in %2").arg(c, m_name));
        positions << p;
    }
    Index idx;
    QStringList values;
    for (int r = 0; r < m_rows.size(); ++r) {
        values.clear();
        for (int p : positions)
            values << m_rows.at(r).at(p).toString();
        // Row numbers are appended in increasing order, so each list is in table order and its
        // first entry is the first match.
        idx[keyOf(values)].append(r);
    }
    return m_indexes.insert(id, idx).value();
}

int CachedTable::locate(const QStringList& keyColumns, const QStringList& values) const {
    const Index& idx = index(keyColumns);
    auto it = idx.constFind(keyOf(values));
    return it == idx.constEnd() ? -1 : it->first();
}

QVector<int> CachedTable::rowsWhere(const QStringList& keyColumns,
                                    const QStringList& values) const {
    const Index& idx = index(keyColumns);
    // No matching row gives an empty vector.
    return idx.value(keyOf(values));
}

void CachedTable::load(QSqlQuery& query) {
    // The indexes are dropped with the rows, because their row numbers would point into the old
    // content.
    clear();
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField f = record.field(i);
        // Column names are kept in upper case, as the database system reports them varies.
        m_columns.append({f.name().toUpper(), typeOf(f), f.length() > 0 ? f.length() : 0});
        // When two columns share a name regardless of case, the later one replaces the earlier in
        // this map, so column() finds the later one.
        m_columnByName.insert(f.name().toLower(), i);
    }
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        m_rows.append(std::move(row));
    }
}

void CachedTable::clear() {
    m_columns.clear();
    m_columnByName.clear();
    m_rows.clear();
    m_indexes.clear();
}

qint64 CachedTable::memoryBytes() const {
    // An estimate: one list per row, one QVariant per value, and two bytes per UTF-16 character of
    // string values. Other heap data is not counted.
    qint64 bytes = qint64(sizeof(QVariantList)) * m_rows.size();
    for (const QVariantList& row : m_rows) {
        bytes += qint64(sizeof(QVariant)) * row.size();
        for (const QVariant& v : row) {
            if (v.metaType().id() == QMetaType::QString)
                bytes += v.toString().size() * 2;
        }
    }
    return bytes;
}

void CachedTable::save(const QString& path) const {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the previous file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Table"), xmlText(m_name));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    for (const Column& c : m_columns) {
        xml.writeEmptyElement(QStringLiteral("FIELD"));
        xml.writeAttribute(QStringLiteral("attrname"), c.name);
        xml.writeAttribute(QStringLiteral("fieldtype"), c.type);
        if (c.width > 0)
            xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(c.width));
    }
    xml.writeEndElement(); // FIELDS
    xml.writeEndElement(); // METADATA
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    for (const QVariantList& row : m_rows) {
        xml.writeEmptyElement(QStringLiteral("ROW"));
        for (int i = 0; i < m_columns.size(); ++i) {
            // A null value gets no attribute at all, so null and empty text stay distinct in the
            // file.
            if (!row.at(i).isNull())
                xml.writeAttribute(m_columns.at(i).name, xmlValue(row.at(i)));
        }
    }
    xml.writeEndElement(); // ROWDATA
    xml.writeEndElement(); // DATAPACKET
    xml.writeEndDocument();
    // Without a successful commit the temporary file is discarded and the old file stays.
    if (xml.hasError() || !file.commit())
        throw Failure(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}
