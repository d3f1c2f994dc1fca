/*
 * Keeps the till's copies of the reference tables. specs gives each table a dataset name, the
 * SELECT that fills it and the XML file it is saved to. The constructor creates one empty
 * CachedTable per spec in the same order, so position i means the same table in specs and in
 * m_tables. GetSetupData reloads every table from the till database and writes each one to the
 * local data folder, reporting progress as it goes. table finds a table by its dataset name, and
 * fillCombo and memoryBytes read the loaded tables.
 */
#include "RefDataCache.h"

#include "core/AppContext.h"
#include "data/Db.h"

#include <QComboBox>
#include <QDir>
#include <QStandardPaths>

const std::vector<RefDataCache::Spec>& RefDataCache::specs() {
    // Every statement has an order, so the rows of the cache, and the lookups that take the first
    // or last matching row, come out the same on every database.
    static const std::vector<Spec> kSpecs = {
        {"ContractCDS", "SELECT * FROM CONTRACT ORDER BY CONTNO", "contract.xml"},
        {"ContractCategCDS", "SELECT * FROM CONTRACTCATEG ORDER BY CODE", "contractcateg.xml"},
        {"ContractClassCDS", "SELECT * FROM CONTRACTCLASS ORDER BY CODE", "contractclass.xml"},
        {"ClientCDS", "SELECT * FROM CLIENT ORDER BY CODE, CONTNO", "client.xml"},
        {"ClientClassCDS", "SELECT * FROM CLIENTCLASS ORDER BY CODE", "clientclass.xml"},
        {"ProductsCDS", "SELECT * FROM PRODUCTS ORDER BY PRODCODE", "products.xml"},
        {"ProdGroupCDS", "SELECT * FROM PRODGROUP ORDER BY CODE", "prodgroup.xml"},
        {"BillCodeCDS", "SELECT * FROM BILLCODE ORDER BY BILLCODE", "billcode.xml"},
        {"TaxCDS", "SELECT * FROM TAX ORDER BY TAXCODE", "tax.xml"},
        {"TaxGroupCDS", "SELECT * FROM TAXGROUP ORDER BY TAXGROUP", "taxgroup.xml"},
        {"TaxGroupDetCDS",
         "SELECT * FROM TAXGROUP_DET ORDER BY TAXGROUP, COALESCE(TAXORDER, 0), TAXCODE",
         "taxgroup_det.xml"},
        {"TaxExceptCDS",
         "SELECT * FROM TAX_EXCEPTION ORDER BY TAXCODE, CATEGCODE, PRODUCTCODE, NATIONALITY_GROUP",
         "tax_exception.xml"},
        {"TariffHeadCDS", "SELECT * FROM TARIFF_HEAD ORDER BY TARIFFCODE", "tariff_head.xml"},
        {"TariffDetCDS", "SELECT * FROM TARIFF_DETAILS ORDER BY TARIFFCODE, FROMQTY",
         "tariff_details.xml"},
        {"TariffExceptCDS",
         "SELECT * FROM TARIFF_EXCEPTION ORDER BY TARIFFCODE, CATEGCODE, PRODUCTCODE",
         "tariff_exception.xml"},
        {"DiscountCDS", "SELECT * FROM DISCOUNT ORDER BY DISCCODE", "discount.xml"},
        {"PaymodeCDS", "SELECT * FROM PAYMODE ORDER BY PAYMODECODE", "paymode.xml"},
        {"CurrencyCDS", "SELECT * FROM CURRENCY ORDER BY CURCODE", "currency.xml"},
        {"DayCategCDS", "SELECT * FROM DAYCATEG ORDER BY CODE", "daycateg.xml"},
        // The time bands and holidays too: pricing a line then needs no database at all.
        {"TimeBandCDS", "SELECT * FROM TIMEBAND ORDER BY DAYCATEGCODE, DAYCATEG", "timeband.xml"},
        {"HolidaysCDS", "SELECT * FROM HOLIDAYS ORDER BY HOLIDAYDATE", "holidays.xml"},
    };
    return kSpecs;
}

QString RefDataCache::defaultLocalDataFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // A fixed subfolder of the user's writable generic data location, which QStandardPaths picks
    // per platform.
    return QDir(base).filePath(QStringLiteral("Darnwick/Mercanto/Data"));
}

RefDataCache::RefDataCache(AppContext& ctx)
    : m_ctx(ctx) {
    // The order must match specs: GetSetupData pairs specs().at(i) with m_tables.at(i).
    for (const Spec& s : specs())
        m_tables.emplace_back(QString::fromLatin1(s.dataset));
}

bool RefDataCache::GetSetupData(const std::function<void(int, int, const QString&)>& progress) {
    // m_loaded is set only after every table has been loaded and saved; any throw skips it.
    return m_ctx.guardedVoid(QStringLiteral("Uutils.GetSetupData"), 0, [&] {
        const QString folder = m_ctx.values().LocalDataFolder;
        if (folder.isEmpty())
            throw Failure(QStringLiteral("No local data folder"));
        // Created on a first run, so that the files are written from the start.
        if (!QDir().mkpath(folder))
            throw Failure(QStringLiteral("Cannot create the local data folder %1")
                              .arg(QDir::toNativeSeparators(folder)));
        Db& db = m_ctx.posDb();
        // progress is called before each table, e.g. (0, 21, "ContractCDS") for the first of the
        // 21 specs, and once more as (21, 21, empty) at the end.
        const int total = int(specs().size());
        for (int i = 0; i < total; ++i) {
            const Spec& s = specs().at(i);
            if (progress)
                progress(i, total, QString::fromLatin1(s.dataset));
            CachedTable& t = m_tables.at(i);
            try {
                QSqlQuery q = db.query(QString::fromLatin1(s.statement));
                t.load(q);
            } catch (...) {
                t.clear();
                throw;
            }
            // Each file is written right after its table loads, so a failure further on leaves the
            // files already written in place.
            t.save(QDir(folder).filePath(QString::fromLatin1(s.file)));
        }
        if (progress)
            progress(total, total, QString());
        m_loaded = true;
    });
}

const CachedTable& RefDataCache::table(const QString& dataset) const {
    // Exact, case-sensitive match on the dataset name; an unknown name throws.
    for (const CachedTable& t : m_tables) {
        if (t.name() == dataset)
            return t;
    }
    throw Failure(QStringLiteral("No cached table %1").arg(dataset));
}

CachedTable& RefDataCache::table(const QString& dataset) {
    // The cast only removes the const that the call itself added to this non-const object.
    return const_cast<CachedTable&>(std::as_const(*this).table(dataset));
}

void RefDataCache::fillCombo(const QString& dataset, const QString& column,
                             QComboBox* combo) const {
    m_ctx.guardedVoid(QStringLiteral("UUtils.FillComboWithDataSet"), 0, [&] {
        // The combo is cleared first, so a failure below leaves it empty.
        combo->clear();
        const CachedTable& t = table(dataset);
        const int c = t.column(column);
        if (c < 0)
            throw Failure(QStringLiteral("Field '%1' not found").arg(column));
        QStringList items;
        // Values in table order, duplicates included.
        for (int r = 0; r < t.rowCount(); ++r)
            items << t.value(r, c).toString();
        combo->addItems(items);
    });
}

qint64 RefDataCache::memoryBytes() const {
    qint64 bytes = 0;
    // The sum of each table's own estimate, with the same limits.
    for (const CachedTable& t : m_tables)
        bytes += t.memoryBytes();
    return bytes;
}
