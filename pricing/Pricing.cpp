/*
 * Answers the pricing questions about products, contracts, client nationalities, holidays, day and
 * hour types and tariff prices, each under the context's guard with a fallback result. Every
 * lookup picks its source through cache(): the till reads keyed tables of the reference-data
 * cache, and the full build queries the database. On the till, GetUnitPrice chains the smaller
 * lookups. On the full build it folds them into a single query and reads the result by column
 * position.
 */
#include "Pricing.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "refdata/RefDataCache.h"

namespace {

// A NULL field and a row that was not found both read as empty text, so callers cannot tell the
// two apart.
QString text(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// Null means the full build, and the caller should query the database. On the till a missing cache
// throws, and the caller's guard turns that into its fallback result.
RefDataCache* Pricing::cache() {
    if (!m_ctx.isTillane())
        return nullptr;
    RefDataCache* c = m_ctx.posCache();
    if (!c)
        throw Failure(QStringLiteral("The reference data has not been downloaded"));
    return c;
}

// A column of the product row. The till reads its cache.
QString Pricing::productColumn(const char* location, const char* column, const QString& prodCode,
                               bool logMissing) {
    // The column name is spliced into the SQL text, so only the fixed literals passed by the
    // callers below may reach it. A product holding NULL and a product that does not exist both
    // give empty text; only the second is logged, and only when logMissing is set.
    return m_ctx.guarded(QLatin1String(location), 0, QString(), [&] {
        QVariant value;
        bool found = false;
        if (RefDataCache* c = cache()) {
            const CachedTable& products = c->table(QStringLiteral("ProductsCDS"));
            const int row = products.locate({QStringLiteral("ProdCode")}, {prodCode});
            found = row >= 0;
            if (found)
                value = products.value(row, QLatin1String(column));
        } else {
            const QVariantList r =
                m_ctx.db().row(QStringLiteral("SELECT %1 FROM Products WHERE ProdCode = ?")
                                   .arg(QLatin1String(column)),
                               {prodCode});
            found = !r.isEmpty();
            if (found)
                value = r.at(0);
        }
        if (!found && logMissing)
            m_ctx.log().WriteErrorLog(QLatin1String(location),
                                      prodCode + Msg::text(Msg::RecordNotFound), "1.0", 0,
                                      "Standard");
        return text(value);
    });
}

QString Pricing::GetProductName(const QString& ProdCode, bool& Found) {
    const ProductFacts facts = GetProductFacts(ProdCode);
    Found = facts.known;
    return facts.name;
}

Pricing::ProductFacts Pricing::GetProductFacts(const QString& ProdCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetProductName"), 0, ProductFacts(), [&] {
        ProductFacts facts;
        QVariantList r;
        if (RefDataCache* c = cache()) {
            const CachedTable& products = c->table(QStringLiteral("ProductsCDS"));
            const int row = products.locate({QStringLiteral("ProdCode")}, {ProdCode});
            // The four cache values are pushed in the order of the SQL select list, so the indexes
            // below read the same columns on both paths.
            if (row >= 0)
                for (const char* column : {"Description", "TariffCode", "TaxGroup", "Serialized"})
                    r << products.value(row, QLatin1String(column));
        } else {
            r = m_ctx.db().row(QStringLiteral("SELECT Description, TariffCode, TaxGroup, "
                                              "Serialized FROM Products WHERE ProdCode = ?"),
                               {ProdCode});
        }
        facts.known = !r.isEmpty();
        if (!facts.known)
            return facts;
        facts.name = text(r.at(0));
        facts.tariff = text(r.at(1));
        facts.taxGroup = text(r.at(2));
        // Only an exact upper-case Y marks a serialized product; any other text, empty included,
        // means not serialized.
        facts.serialized = text(r.at(3)) == QLatin1String("Y");
        return facts;
    });
}

QString Pricing::GetProductTariff(const QString& ProdCode) {
    return productColumn("UUTils.GetProductTariff", "TariffCode", ProdCode, true);
}

QString Pricing::GetProductTaxGroup(const QString& ProdCode) {
    return productColumn("UUTils.GetProductTaxGroup", "TaxGroup", ProdCode, true);
}

QString Pricing::GetProductBillCode(const QString& ProdCode) {
    return productColumn("UUTils.GetProductBillCode", "BillCode", ProdCode, true);
}

QString Pricing::GetProductDayCategCode(const QString& ProdCode) {
    // A missing product is not logged here. An empty day category then simply finds no time band
    // on the till.
    return productColumn("UUtils.GetProductDayCategCode", "DayCateg", ProdCode, false);
}

QString Pricing::GetContractCateg(const QString& ContNo) {
    return m_ctx.guarded(QStringLiteral("UUTils.GetContractCateg"), 0, QString(), [&] {
        if (RefDataCache* c = cache()) {
            const CachedTable& contracts = c->table(QStringLiteral("ContractCDS"));
            const int row = contracts.locate({QStringLiteral("ContNo")}, {ContNo});
            return row < 0 ? QString() : text(contracts.value(row, QStringLiteral("ContCateg")));
        }
        return text(m_ctx.db().scalar(
            QStringLiteral("SELECT ContCateg FROM Contract WHERE ContNo = ?"), {ContNo}));
    });
}

QString Pricing::GetClientNationality(const QString& ClientCode) {
    return m_ctx.guarded(QStringLiteral("UUTils.GetClientNationality"), 0, QString(), [&] {
        // Queried from the database in either build. A client with several rows yields the
        // nationality of the row with the lowest ContNo.
        return text(m_ctx.db().scalar(
            QStringLiteral("SELECT Nationality FROM Client WHERE Code = ? ORDER BY ContNo"),
            {ClientCode}));
    });
}

QString Pricing::GetNationalityGroup(const QString& NatCode) {
    return m_ctx.guarded(QStringLiteral("UUTils.GetNationalityGroup"), 0, QString(), [&] {
        // A nationality in several groups gives the first group code in sort order; no group gives
        // empty text.
        return text(m_ctx.db().scalar(
            QStringLiteral("SELECT NatGrp_Code FROM NatGroups_Det WHERE NatCode = ? "
                           "ORDER BY NatGrp_Code"),
            {NatCode}));
    });
}

QString Pricing::GetClientNationalityGroup(const QString& ClientCode) {
    // An unknown client gives an empty nationality, which is then looked up as a NatCode like any
    // other.
    return m_ctx.guarded(QStringLiteral("UUTils.GetClientNationalityGroup"), 0, QString(),
                         [&] { return GetNationalityGroup(GetClientNationality(ClientCode)); });
}

bool Pricing::IsHoliday(const QString& Date) {
    return m_ctx.guarded(QStringLiteral("UUtils.IsHoliday."), 0, false, [&] {
        // Only the first ten characters are parsed, so a trailing time is ignored. Text that is
        // not in yyyy/MM/dd form fails the call, which reads as not a holiday.
        const QDate date = QDate::fromString(Date.left(10), QStringLiteral("yyyy/MM/dd"));
        if (!date.isValid())
            throw Failure(QStringLiteral("'%1' is not a valid date").arg(Date));
        if (RefDataCache* c = cache()) {
            // Dates come back as ISO text from either database.
            return c->table(QStringLiteral("HolidaysCDS"))
                       .locate({QStringLiteral("HolidayDate")}, {date.toString(Qt::ISODate)}) >= 0;
        }
        return m_ctx.db().exists(
            QStringLiteral("SELECT Description FROM Holidays WHERE HolidayDate = ?"), {date});
    });
}

int Pricing::GetDayType(const QString& DayCategCode, const QString& Date) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetDayType"), 0, 1, [&] {
        // A holiday overrides the weekday and returns day type 0 before the date is parsed again
        // with the local format.
        if (IsHoliday(Date))
            return 0;
        const QDate date = m_ctx.formats().getLocalDate(Date);
        if (!date.isValid())
            throw Failure(QStringLiteral("'%1' is not a valid date").arg(Date));
        // QDate::dayOfWeek counts Monday as 1 and Sunday as 7, so a Wednesday reads column DAY3.
        const QString column = QStringLiteral("DAY%1").arg(date.dayOfWeek());
        if (RefDataCache* c = cache()) {
            const CachedTable& categories = c->table(QStringLiteral("DayCategCDS"));
            const int row = categories.locate({QStringLiteral("Code")}, {DayCategCode});
            return row < 0 ? 0 : categories.value(row, column).toInt();
        }
        return m_ctx.db()
            .scalar(QStringLiteral("SELECT %1 FROM DayCateg WHERE Code = ?").arg(column),
                    {DayCategCode})
            .toInt();
    });
}

int Pricing::GetHourType(const QString& DayCategCode, int DayType, const QTime& Time) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetHourType"), 0, 1, [&] {
        if (!Time.isValid())
            throw Failure(QStringLiteral("Invalid time"));
        // Hours run from 0 to 23, so 14:35 reads column H14; the minutes play no part.
        const QString column = QStringLiteral("H%1").arg(Time.hour());
        if (RefDataCache* c = cache()) {
            const CachedTable& bands = c->table(QStringLiteral("TimeBandCDS"));
            const int row =
                bands.locate({QStringLiteral("DayCategCode"), QStringLiteral("DayCateg")},
                             {DayCategCode, QString::number(DayType)});
            return row < 0 ? 0 : bands.value(row, column).toInt();
        }
        return m_ctx.db()
            .scalar(
                QStringLiteral("SELECT %1 FROM TimeBand WHERE DayCategCode = ? AND DayCateg = ?")
                    .arg(column),
                {DayCategCode, DayType})
            .toInt();
    });
}

int Pricing::GetCalculTimeType(const QString& DayCategCode, const QDate& Date, const QTime& Time) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetCalculTimeType"), 0, 1, [&] {
        // The date goes through its text form because GetDayType and IsHoliday take text. An
        // invalid QDate gives empty text and fails the call with time type 1.
        const QString date = m_ctx.formats().DateToISOStr(Date);
        if (date.isEmpty())
            throw Failure(QStringLiteral("Invalid date"));
        return GetHourType(DayCategCode, GetDayType(DayCategCode, date), Time);
    });
}

bool Pricing::GetExceptionPrice(const QString& TariffCode, const QString& ProdCode,
                                const QString& Categ, double& PickPrice, double& OffPickPrice) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetExceptionPrice"), 0, false, [&] {
        const QString all = Code::All;
        if (RefDataCache* c = cache()) {
            const CachedTable& exceptions = c->table(QStringLiteral("TariffExceptCDS"));
            const QStringList key = {QStringLiteral("TariffCode"), QStringLiteral("CategCode"),
                                     QStringLiteral("ProductCode")};
            // Three keys are tried in falling order of specificity: exact tariff and category,
            // then exact tariff with Code::All as category, then Code::All for both. The first key
            // that matches sets both prices.
            for (const QStringList& values :
                 {QStringList{TariffCode, Categ, ProdCode}, QStringList{TariffCode, all, ProdCode},
                  QStringList{all, all, ProdCode}}) {
                const int row = exceptions.locate(key, values);
                if (row >= 0) {
                    PickPrice = exceptions.value(row, QStringLiteral("UnitCost_Pick")).toDouble();
                    OffPickPrice =
                        exceptions.value(row, QStringLiteral("UnitCost_OffPick")).toDouble();
                    return true;
                }
            }
            return false;
        }
        // The most specific exception first: the exact tariff, then the exact category.
        const QVariantList r = m_ctx.db().row(
            QStringLiteral(
                "SELECT UnitCost_Pick, UnitCost_OffPick FROM Tariff_Exception "
                "WHERE (TariffCode = ? OR TariffCode = ?) AND (CategCode = ? OR CategCode = ?) "
                "AND ProductCode = ? "
                "ORDER BY CASE WHEN TariffCode = ? THEN 1 ELSE 0 END, "
                "CASE WHEN CategCode = ? THEN 1 ELSE 0 END LIMIT 1"),
            {TariffCode, all, Categ, all, ProdCode, all, all});
        // Without a match the prices are left as they were, and false tells the caller to look up
        // the tariff bands instead.
        if (r.isEmpty())
            return false;
        PickPrice = r.at(0).toDouble();
        OffPickPrice = r.at(1).toDouble();
        return true;
    });
}

void Pricing::GetRightPrice(const QString& TariffCode, int Quantity, double& PickPrice,
                            double& OffPickPrice) {
    m_ctx.guardedVoid(QStringLiteral("UUtils.GetRightPrice"), 0, [&] {
        if (RefDataCache* c = cache()) {
            const CachedTable& bands = c->table(QStringLiteral("TariffDetCDS"));
            // The tariff's band rows come in the cache's own order. The first row whose
            // FromQty–ToQty range holds the quantity wins, else the last row. With bands 1–10 then
            // 11–50, a quantity of 5 takes the first band and 60 takes the last.
            const QVector<int> rows = bands.rowsWhere({QStringLiteral("TariffCode")}, {TariffCode});
            // A tariff with no bands sets both prices to zero rather than leaving them as they
            // were.
            if (rows.isEmpty()) {
                PickPrice = 0;
                OffPickPrice = 0;
                return;
            }
            const int from = bands.column(QStringLiteral("FromQty"));
            const int to = bands.column(QStringLiteral("ToQty"));
            int chosen = rows.last();
            for (int r : rows) {
                if (bands.value(r, from).toInt() <= Quantity &&
                    bands.value(r, to).toInt() >= Quantity) {
                    chosen = r;
                    break;
                }
            }
            PickPrice = bands.value(chosen, QStringLiteral("UnitCost_Pick")).toDouble();
            OffPickPrice = bands.value(chosen, QStringLiteral("UnitCost_OffPick")).toDouble();
            return;
        }
        Db& db = m_ctx.db();
        // Both bounds are inclusive. Where bands overlap, the one with the lowest FromQty wins.
        QVariantList r =
            db.row(QStringLiteral(
                       "SELECT UnitCost_Pick, UnitCost_OffPick FROM Tariff_Details WHERE "
                       "TariffCode = ? AND FromQty <= ? AND ToQty >= ? ORDER BY FromQty LIMIT 1"),
                   {TariffCode, Quantity, Quantity});
        if (r.isEmpty()) {
            // Outside every band: the last band of the tariff.
            r = db.row(QStringLiteral("SELECT UnitCost_Pick, UnitCost_OffPick FROM Tariff_Details "
                                      "WHERE TariffCode = ? ORDER BY FromQty DESC LIMIT 1"),
                       {TariffCode});
            if (r.isEmpty()) {
                PickPrice = 0;
                OffPickPrice = 0;
                return;
            }
        }
        PickPrice = r.at(0).toDouble();
        OffPickPrice = r.at(1).toDouble();
    });
}

double Pricing::GetUnitPrice(const QString& ProdCode, const QString& TariffCode,
                             const QString& ContNo, int Quantity) {
    return m_ctx.guarded(QStringLiteral("UUTils.GetUnitPrice"), 0, 0.0, [&] {
        double pick = 0;
        double offPick = 0;
        const QDateTime now = m_ctx.clock().now();
        int timeType = 1;
        // Called here only for its result: null picks the full-build query. On the till without a
        // cache it throws, and the price is 0.
        if (cache()) {
            const QString dayCateg = GetProductDayCategCode(ProdCode);
            timeType = GetCalculTimeType(dayCateg, now.date(), now.time());
            const QString categ = GetContractCateg(ContNo);
            if (!GetExceptionPrice(TariffCode, ProdCode, categ, pick, offPick))
                GetRightPrice(TariffCode, Quantity, pick, offPick);
        } else {
            // As GetProductDayCategCode, GetCalculTimeType, GetContractCateg, GetExceptionPrice
            // and GetRightPrice, in one round trip: a holiday is an off-peak day type (0), a
            // missing day category or time band reads as 0; the most specific exception price,
            // else the quantity's band, else the tariff's last band, else none.
            const QString all = Code::All;
            const QString exception = QStringLiteral(
                "FROM Tariff_Exception e WHERE (e.TariffCode = ? OR e.TariffCode = ?) AND "
                "(e.CategCode = p.cat OR e.CategCode = ?) AND e.ProductCode = ? ORDER BY CASE "
                "WHEN e.TariffCode = ? THEN 1 ELSE 0 END, CASE WHEN e.CategCode = ? THEN 1 ELSE "
                "0 END LIMIT 1");
            // The binds follow the placeholder order: the tariff and Code::All for the tariff
            // test, then Code::All for the category test, whose other side is the correlated
            // p.cat. Next comes the product, then Code::All twice for the ORDER BY.
            const QVariantList exceptionBinds{TariffCode, all, all, ProdCode, all, all};
            const QString band =
                QStringLiteral("FROM Tariff_Details e WHERE e.TariffCode = ? AND e.FromQty <= ? "
                               "AND e.ToQty >= ? ORDER BY e.FromQty LIMIT 1");
            const QVariantList bandBinds{TariffCode, Quantity, Quantity};
            const QString lastBand = QStringLiteral(
                "FROM Tariff_Details e WHERE e.TariffCode = ? ORDER BY e.FromQty DESC LIMIT 1");
            // For each source: whether it has a row, its pick price, its off-pick price.
            QStringList prices;
            // The holiday date is the first placeholder of the final query, so it is bound first.
            // The source binds follow in the order the subqueries are joined, and ProdCode and
            // ContNo come last for the derived table p.
            QVariantList binds{now.date()};
            const std::pair<QString, QVariantList> sources[] = {
                {exception, exceptionBinds}, {band, bandBinds}, {lastBand, {TariffCode}}};
            for (const auto& [from, fromBinds] : sources) {
                // Each source yields three scalar subqueries over the same FROM text: a constant
                // 1, which is NULL when the source has no row, and its two prices. These nine
                // columns land at positions 1 to 9, after the time type at position 0.
                for (const char* column : {"1", "e.UnitCost_Pick", "e.UnitCost_OffPick"}) {
                    prices << QStringLiteral("(SELECT %1 %2)").arg(QLatin1String(column), from);
                    binds << fromBinds;
                }
            }
            binds << ProdCode << ContNo;
            // Derived table p reads the day category and the contract category once. A missing
            // contract leaves cat NULL, which equals nothing, so only exceptions whose category is
            // Code::All can match.
            const QVariantList r = m_ctx.db().row(
                QStringLiteral(
                    "SELECT COALESCE((SELECT t.H%1 FROM TimeBand t WHERE t.DayCategCode = p.dc "
                    "AND t.DayCateg = CASE WHEN EXISTS (SELECT 1 FROM Holidays WHERE "
                    "HolidayDate = ?) THEN 0 ELSE COALESCE((SELECT d.DAY%2 FROM DayCateg d "
                    "WHERE d.Code = p.dc), 0) END), 0), %3 "
                    "FROM (SELECT COALESCE((SELECT DayCateg FROM Products WHERE ProdCode = ?), "
                    "'') AS dc, (SELECT ContCateg FROM Contract WHERE ContNo = ?) AS cat) p")
                    .arg(now.time().hour())
                    .arg(now.date().dayOfWeek())
                    .arg(prices.join(QLatin1String(", "))),
                binds);
            timeType = r.value(0).toInt();
            // Positions 1, 4 and 7 are the row markers of the exception, the band and the last
            // band. The first marker that is not null supplies the two prices after it. With no
            // exception and a quantity above every band, only the marker at 7 is set, so columns 8
            // and 9 are used.
            for (int at : {1, 4, 7}) {
                if (!r.value(at).isNull()) {
                    pick = r.value(at + 1).toDouble();
                    offPick = r.value(at + 2).toDouble();
                    break;
                }
            }
        }
        // Time type 0 is the off-pick period and 1 the pick period. A time-band value of 2 prices
        // the line at 0.
        if (timeType == 0)
            return offPick;
        if (timeType == 1)
            return pick;
        return 0.0;
    });
}
