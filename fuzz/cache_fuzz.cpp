// The till's cache files: a table downloaded into memory is written as a self-describing XML
// file, which must read back with the same columns and every value; the lookups of the table
// (letter case ignored) must find what a plain scan finds.
//
// Input: the first line is the table's name, the second its columns ("NAME:type|..." with type
// string, integer, float or date), every further line a row ("v1|v2|...", \N for a null).

#include "FuzzSupport.h"

#include "refdata/CachedTable.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// Caps on one input's table: shapeOf drops columns past the 32nd and reads no rows past the 256th,
// which bounds the work of saving, checking and every lookup probe.
constexpr int kMaxColumns = 32;
constexpr int kMaxRows = 256;

// The table the input describes. columns and types are parallel lists of the same length, and
// every row holds exactly one value per column, as shapeOf builds them.
struct TableShape {
    QString name;
    QStringList columns;
    QStringList types;
    QList<QVariantList> rows;
};

// Turns one cell into the value stored. "\N" gives a null. A text that does not parse as its
// column's type, or a float that is NaN or infinite, is kept as text, so "12x" in an integer
// column is stored as the string "12x".
QVariant typed(const QString& text, const QString& type) {
    if (text == QLatin1String("\\N"))
        return QVariant();
    bool ok = false;
    if (type == QLatin1String("integer")) {
        const qlonglong v = text.toLongLong(&ok);
        if (ok)
            return v;
    } else if (type == QLatin1String("float")) {
        const double v = text.toDouble(&ok);
        if (ok && std::isfinite(v))
            return v;
    } else if (type == QLatin1String("date")) {
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (d.isValid())
            return d;
    }
    return text;
}

TableShape shapeOf(const QString& input) {
    TableShape s;
    // Only '\n' splits lines, so a '\r' stays at the end of the last cell of its line. A final
    // newline yields one more row, of empty cells.
    QStringList lines = input.split(QLatin1Char('\n'));
    s.name = lines.value(0);
    // Column names come from the schema: identifiers, each once whatever its letter case.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,30}$"));
    QStringList seen;
    // A column is dropped without notice when its name is not an identifier, when it repeats an
    // earlier name in any letter case ("Code" then "CODE" keeps only "Code"), or when it comes
    // after the 32nd.
    for (const QString& c : lines.value(1).split(QLatin1Char('|'))) {
        const QString name = c.section(QLatin1Char(':'), 0, 0).trimmed();
        if (!identifier.match(name).hasMatch() || seen.contains(name.toLower()) ||
            s.columns.size() == kMaxColumns)
            continue;
        seen << name.toLower();
        s.columns << name;
        // Everything after the first colon is the type, so "A:int:x" gives "int:x". Like an empty
        // type, that becomes VARCHAR(60) and its cells stay text.
        s.types << c.section(QLatin1Char(':'), 1).trimmed().toLower();
    }
    for (int i = 2; i < lines.size() && s.rows.size() < kMaxRows; ++i) {
        const QStringList cells = lines.at(i).split(QLatin1Char('|'));
        QVariantList row;
        // Cells missing from a short line are typed from empty texts; cells beyond the columns are
        // ignored.
        for (int c = 0; c < s.columns.size(); ++c)
            row << typed(cells.value(c), s.types.at(c));
        s.rows << row;
    }
    return s;
}

// The SQL type for a declared type; any type other than the three known ones becomes VARCHAR(60).
QString sqlType(const QString& type) {
    if (type == QLatin1String("integer"))
        return QStringLiteral("INTEGER");
    if (type == QLatin1String("float"))
        return QStringLiteral("DOUBLE PRECISION");
    if (type == QLatin1String("date"))
        return QStringLiteral("DATE");
    return QStringLiteral("VARCHAR(60)");
}

// A text as the file holds it: the characters XML cannot hold (control characters, half a
// surrogate pair) read back as U+FFFD.
QString held(const QString& text) {
    // Tab, line feed, carriage return and the XML character ranges are kept. U+0001, U+FFFE and
    // U+FFFF each become U+FFFD, and a character above U+FFFF is kept as its surrogate pair.
    QString out;
    const QList<uint> points = text.toUcs4(); // half a pair comes out as U+FFFD already
    for (uint c : points) {
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
        out += allowed ? QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1)
                       : QString(QChar(QChar::ReplacementCharacter));
    }
    return out;
}

// The file's text of a value gives the value back.
bool readsBack(const QString& text, const QVariant& v) {
    // Compares by the value's stored type: doubles exactly, so the file must keep every digit;
    // integers whether stored as Int or LongLong; dates in ISO form; anything else as text after
    // held().
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return text.toDouble() == v.toDouble();
    case QMetaType::LongLong:
    case QMetaType::Int:
        return text.toLongLong() == v.toLongLong();
    case QMetaType::QDate:
        return QDate::fromString(text, Qt::ISODate) == v.toDate();
    default:
        return text == held(v.toString());
    }
}

// Walks the start elements of the saved file. DATAPACKET must name the table, each FIELD must
// match the next column in order, and each ROW must match the next row value by value. At the end
// the XML must be well-formed, and the FIELD and ROW counts must equal the table's.
void checkFile(const QString& path, const CachedTable& table) {
    using fuzz::require;
    QFile file(path);
    require(file.open(QIODevice::ReadOnly), "the cache file is there");
    QXmlStreamReader xml(&file);
    int field = 0;
    int row = 0;
    bool packet = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("DATAPACKET")) {
            packet = true;
            require(a.value(QLatin1String("Table")) == held(table.name()),
                    "the file names its table");
        } else if (xml.name() == QLatin1String("FIELD")) {
            // Checked before at(), so an extra FIELD stops the run with its property named.
            require(field < table.columns().size(), "no more columns than the table");
            const CachedTable::Column& c = table.columns().at(field++);
            require(a.value(QLatin1String("attrname")) == c.name, "the column's name");
            require(a.value(QLatin1String("fieldtype")) == c.type, "the column's type");
        } else if (xml.name() == QLatin1String("ROW")) {
            require(row < table.rowCount(), "no more rows than the table");
            for (int c = 0; c < table.columns().size(); ++c) {
                const QVariant& v = table.value(row, c);
                const QString name = table.columns().at(c).name;
                // A null value is written by leaving its attribute out, so the attribute must be
                // present exactly when the value is not null.
                require(a.hasAttribute(name) == !v.isNull(), "a null value has no attribute");
                if (!v.isNull())
                    require(readsBack(a.value(name).toString(), v), "the value reads back");
            }
            ++row;
        }
    }
    // The parser's message is printed first, to show where the file broke before require aborts.
    if (xml.hasError())
        std::fprintf(stderr, "%s\n", qPrintable(xml.errorString()));
    require(!xml.hasError(), "the cache file is well-formed XML");
    require(packet && field == table.columns().size() && row == table.rowCount(),
            "the file holds every column and every row");
}

// What a lookup must find: the rows whose key values equal, letter case ignored.
QVector<int> scan(const CachedTable& t, const QList<int>& cols, const QStringList& values) {
    // The reference result: every row, in ascending order, whose key columns as text equal the
    // probe without regard to case. A null reads as an empty text, so it matches an empty probe.
    QVector<int> found;
    for (int r = 0; r < t.rowCount(); ++r) {
        bool all = true;
        for (int i = 0; i < cols.size() && all; ++i)
            all = t.value(r, cols.at(i)).toString().compare(values.at(i), Qt::CaseInsensitive) == 0;
        if (all)
            found << r;
    }
    return found;
}

void checkLookups(const CachedTable& t) {
    using fuzz::require;
    if (t.columns().isEmpty())
        return;
    // Keys are the first column, then the first two columns when there are two. The names are
    // lowercased, so the lookups must also ignore the case of column names.
    for (int keys = 1; keys <= std::min<int>(2, int(t.columns().size())); ++keys) {
        QStringList names;
        QList<int> cols;
        for (int c = 0; c < keys; ++c) {
            names << t.columns().at(c).name.toLower();
            cols << c;
        }
        QList<QStringList> probes;
        // The probes are each row's own values, their uppercase forms, and one all-"absent" probe;
        // with 3 rows that is 7 probes per key count. The expected rows come from scan, so a row
        // that holds "absent" is still found.
        for (int r = 0; r < t.rowCount(); ++r) {
            QStringList values;
            for (int c : cols)
                values << t.value(r, c).toString();
            probes << values;
            QStringList upper;
            for (const QString& v : values)
                upper << v.toUpper();
            probes << upper;
        }
        probes << QStringList(QList<QString>(keys, QStringLiteral("absent")));
        for (const QStringList& values : probes) {
            const QVector<int> expected = scan(t, cols, values);
            // rowsWhere must give exactly the scan's rows in the same order, and locate must give
            // the first of them, or -1 when there are none.
            require(t.rowsWhere(names, values) == expected, "every row of the key, in order");
            require(t.locate(names, values) == (expected.isEmpty() ? -1 : expected.first()),
                    "the first row of the key");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace fuzz;
    // A larger input returns at once and does not count as a failure.
    if (size > kMaxInput)
        return 0;
    const TableShape shape = shapeOf(QString::fromUtf8(bytes(data, size)));
    // With no valid column there is no table to create, so the input is skipped.
    if (shape.columns.isEmpty())
        return 0;
    const QString connection = QStringLiteral("fuzz-cache");
    {
        // The enclosing block ends db and q before removeDatabase; Qt wants no handle to a
        // connection alive when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        require(db.open(), "an in-memory database");
        QStringList defs;
        // The names are quoted, and the identifier check keeps quote characters out of them.
        for (int c = 0; c < shape.columns.size(); ++c)
            defs << QStringLiteral("\"%1\" %2").arg(shape.columns.at(c), sqlType(shape.types.at(c)));
        QSqlQuery q(db);
        require(q.exec(QStringLiteral("CREATE TABLE T (%1)").arg(defs.join(QStringLiteral(", ")))),
                "the table is made");
        // One placeholder per column, "?, ?, ?" for three columns, and each row from shapeOf binds
        // exactly that many values.
        const QString marks = QStringList(QList<QString>(shape.columns.size(), QStringLiteral("?")))
                                  .join(QStringLiteral(", "));
        require(q.prepare(QStringLiteral("INSERT INTO T VALUES (%1)").arg(marks)), "insert");
        for (const QVariantList& row : shape.rows) {
            for (const QVariant& v : row)
                q.addBindValue(v);
            require(q.exec(), "a row is stored");
        }
        // The table is loaded from a SELECT, so it holds the values as SQLite gives them back, not
        // as the input typed them.
        require(q.exec(QStringLiteral("SELECT * FROM T")), "the rows are read");

        CachedTable table(shape.name);
        table.load(q);
        require(table.rowCount() == shape.rows.size(), "every row is held");
        require(table.columns().size() == shape.columns.size(), "every column is held");
        const QString path = scratchFile(QStringLiteral("cache.xml"));
        // Removing the previous run's file means a save that writes nothing fails checkFile,
        // instead of being checked against old content.
        QFile::remove(path);
        try {
            table.save(path);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            // A save that throws is printed, then reported as the broken property.
            require(false, "the table is saved");
        }
        checkFile(path, table);
        checkLookups(table);
        // finish and close run before the block ends, so removeDatabase finds the connection
        // unused.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return 0;
}
