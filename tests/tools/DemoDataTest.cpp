/*
 * Checks the demo data generator on an empty database for each backend. Stock quantities must
 * agree with the serial-numbered items, items must come in numbered runs, and every code column
 * must point at an existing row. Price bands, hours and fee brackets must leave no gaps, the
 * prefilled sale and the rights must resolve, and transfers must hold their items. rowsOf turns
 * any query into pipe-joined text rows, which checkRuns and the tests compare as strings, and
 * checkReferences turns each entry of kRefs into a count query and an orphan query. Further tests
 * build the operator database beside the main one, compare seeds by hashing table contents, and
 * try the empty and out-of-range item counts.
 */
#include "tools/DemoData.h"
#include "data/Schema.h"
#include "support/TestContext.h"

#include <QCryptographicHash>
#include <QSet>
#include <QSqlRecord>

#include <algorithm>

namespace {

// With 2500 items the bounds below become: more than 2125 available (85%) and fewer than 500 runs
// (kItems / 5).
constexpr qint64 kItems = 2500;

// All tests start from these options; only the item count varies, and the seed is changed only by
// the seed test.
DemoData::Options smallSet(qint64 items = kItems) {
    DemoData::Options o;
    o.items = items;
    o.today = QDate(2026, 3, 2);
    return o;
}

// Rows of a query as texts, one row per string.
QStringList rowsOf(Db& db, const QString& sql, const QVariantList& binds = {}) {
    // Values pass through QVariant::toString, so NULL and empty text both become empty fields.
    // Callers split on '|', so no value may contain that character.
    QSqlQuery q = db.query(sql, binds);
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Items ordered by item number are runs: wherever the item number rises by one, the item is
// of the same product and its serial number, read as a 64-bit integer, rises by one too.
// Returns the number of runs.
int checkRuns(const QStringList& itemRows) {
    // previousItem starts at -2, so the first row can never continue a run and always starts the
    // first one. For item numbers 5, 6, 7, 10 this gives 2 runs: 5 starts, 6 and 7 continue, and
    // 10 starts another.
    int runs = 0;
    qint64 previousItem = -2;
    qint64 previousSerial = 0;
    QString previousProduct;
    for (const QString& row : itemRows) {
        const QStringList v = row.split(QLatin1Char('|'));
        const qint64 item = v[0].toLongLong();
        bool ok = false;
        // A serial that is not all digits, or that overflows 64 bits, fails here and is then taken
        // as 0.
        const qint64 serial = v[2].toLongLong(&ok);
        EXPECT_TRUE(ok) << "serial number " << v[2].toStdString() << " is not a 64-bit integer";
        if (item == previousItem + 1) {
            EXPECT_EQ(v[1], previousProduct) << "item " << item;
            EXPECT_EQ(serial, previousSerial + 1) << "item " << item;
        } else {
            // A gap must go upward; a repeated or falling item number means the rows were not
            // ordered by item number or held duplicates.
            EXPECT_GT(item, previousItem + 1) << "items out of order at " << item;
            ++runs;
        }
        previousItem = item;
        previousSerial = serial;
        previousProduct = v[1];
    }
    return runs;
}

// A code column and the row it names. Wildcards ("All") are not codes; "only" restricts the
// rows checked to those whose column holds a value.
struct Ref {
    // columns and keys pair up by position, so both lists must be the same length.
    const char* child;
    QStringList columns;
    const char* parent;
    QStringList keys;
    // wildcard is compared with the first column only; onlyColumn and onlyValue are set together.
    const char* wildcard = nullptr;
    const char* onlyColumn = nullptr;
    const char* onlyValue = nullptr;
};

// Composite references list child columns in the order of the parent keys, for example STOCK's
// WH_Code and Bin_Code against BIN's. GROUPSAUTH_TRANS.TransNo is checked against SALES_TRANSACT
// or PAYMENT_TRANSACT depending on TransType. Wildcards are matched exactly, so "All" and "ALL"
// are different values.
const Ref kRefs[] = {
    {"PRODUCTS", {"GroupCode"}, "PRODGROUP", {"Code"}},
    {"PRODUCTS", {"TariffCode"}, "TARIFF_HEAD", {"TariffCode"}},
    {"PRODUCTS", {"TaxGroup"}, "TAXGROUP", {"TaxGroup"}},
    {"PRODUCTS", {"BillCode"}, "BILLCODE", {"BillCode"}},
    {"PRODUCTS", {"DayCateg"}, "DAYCATEG", {"Code"}},
    {"TARIFF_DETAILS", {"TariffCode"}, "TARIFF_HEAD", {"TariffCode"}},
    {"TARIFF_EXCEPTION", {"TariffCode"}, "TARIFF_HEAD", {"TariffCode"}, "All"},
    {"TARIFF_EXCEPTION", {"CategCode"}, "CONTRACTCATEG", {"Code"}, "All"},
    {"TARIFF_EXCEPTION", {"ProductCode"}, "PRODUCTS", {"ProdCode"}},
    {"TIMEBAND", {"DayCategCode"}, "DAYCATEG", {"Code"}},
    {"TAXGROUP_DET", {"TaxGroup"}, "TAXGROUP", {"TaxGroup"}},
    {"TAXGROUP_DET", {"TaxCode"}, "TAX", {"TaxCode"}},
    {"TAX_EXCEPTION", {"TaxCode"}, "TAX", {"TaxCode"}},
    {"TAX_EXCEPTION", {"CategCode"}, "CONTRACTCATEG", {"Code"}, "ALL"},
    {"TAX_EXCEPTION", {"ProductCode"}, "PRODUCTS", {"ProdCode"}, "ALL"},
    {"TAX_EXCEPTION", {"Nationality_Group"}, "NATGROUPS_DET", {"NatGrp_Code"}},
    {"CONTRACT", {"ContCateg"}, "CONTRACTCATEG", {"Code"}},
    {"CONTRACT", {"ContNo", "DefCltCode"}, "CLIENT", {"ContNo", "Code"}},
    {"CLIENT", {"ContNo"}, "CONTRACT", {"ContNo"}},
    {"CLIENT", {"Nationality"}, "NATGROUPS_DET", {"NatCode"}},
    {"CONTRACT_WAREHOUSE", {"ContNo"}, "CONTRACT", {"ContNo"}},
    {"CONTRACT_WAREHOUSE", {"WH_Code"}, "WAREHOUSE", {"WH_Code"}},
    {"SUBSCRIPTIONS", {"ContNo", "ClientCode"}, "CLIENT", {"ContNo", "Code"}},
    {"BIN", {"WH_Code"}, "WAREHOUSE", {"WH_Code"}},
    {"STOCK", {"ProdCode"}, "PRODUCTS", {"ProdCode"}},
    {"STOCK", {"WH_Code", "Bin_Code"}, "BIN", {"WH_Code", "Bin_Code"}},
    {"STOCK", {"Status"}, "ITEMSTATUS", {"Status"}},
    {"STOCK_SN", {"ProdCode"}, "PRODUCTS", {"ProdCode"}},
    {"STOCK_SN", {"WH_Code", "Bin_Code"}, "BIN", {"WH_Code", "Bin_Code"}},
    {"STOCK_SN", {"Status"}, "ITEMSTATUS", {"Status"}},
    {"STOCK_MOVE_HEAD", {"ContNo"}, "CONTRACT", {"ContNo"}},
    {"STOCK_MOVE_HEAD", {"From_WH", "From_Bin"}, "BIN", {"WH_Code", "Bin_Code"}},
    {"STOCK_MOVE_HEAD", {"To_WH", "To_Bin"}, "BIN", {"WH_Code", "Bin_Code"}},
    // A transfer lands in a warehouse of the seller's contract.
    {"STOCK_MOVE_HEAD", {"ContNo", "To_WH"}, "CONTRACT_WAREHOUSE", {"ContNo", "WH_Code"}},
    {"STOCK_MOVE_DET", {"OperNo"}, "STOCK_MOVE_HEAD", {"OperNo"}},
    {"STOCK_MOVE_DET", {"ProductCode"}, "PRODUCTS", {"ProdCode"}},
    {"STOCK_MOVE_DET", {"TariffCode"}, "TARIFF_HEAD", {"TariffCode"}},
    {"STOCK_MOVE_DET", {"TaxGroup"}, "TAXGROUP", {"TaxGroup"}},
    {"STOCK_MOVE_DET", {"DiscCode"}, "DISCOUNT", {"DiscCode"}},
    {"STOCK_MOVE_SN", {"OperNo", "ProductCode"}, "STOCK_MOVE_DET", {"OperNo", "ProductCode"}},
    {"GROUPS_MEMBERS", {"Login"}, "USERS", {"Login"}},
    {"GROUPS_ACCES", {"SpecCode"}, "ACCESENTRY", {"SpecCode"}},
    {"USERS_EXTRA_ACCES", {"Login"}, "USERS", {"Login"}},
    {"USERS_EXTRA_ACCES", {"SpecCode"}, "ACCESENTRY", {"SpecCode"}},
    {"GROUPAMT_LIMIT", {"GroupCode"}, "GROUPS_MEMBERS", {"GroupCode"}},
    {"GROUPSAUTH_TRANS", {"GroupCode"}, "GROUPS_MEMBERS", {"GroupCode"}},
    {"GROUPSAUTH_TRANS", {"TransNo"}, "SALES_TRANSACT", {"Numb"}, nullptr, "TransType", "SALE"},
    {"GROUPSAUTH_TRANS",
     {"TransNo"},
     "PAYMENT_TRANSACT",
     {"Numb"},
     nullptr,
     "TransType",
     "PAYMENT"},
    {"PAYDESKUSER", {"PaydeskCode"}, "PAYDESK", {"PaydeskCode"}},
    {"PAYDESKUSER", {"UserLogin"}, "USERS", {"Login"}},
    {"SALES_TRANSACT", {"PayModCode"}, "PAYMODE", {"PayModeCode"}},
    {"SALES_TRANSACT", {"BillCode"}, "BILLCODE", {"BillCode"}},
    {"COLLECTION_FEES", {"PayModCode"}, "PAYMODE", {"PayModeCode"}},
    {"COLLFEES_DETAILS", {"CollFeesCode"}, "COLLECTION_FEES", {"CollFeesCode"}},
    {"PARAMETRES", {"BaseCurr"}, "CURRENCY", {"CurCode"}},
};

// Each reference that has rows to check and a row it does not find.
void checkReferences(Db& db) {
    // For TARIFF_EXCEPTION's TariffCode the rows are "FROM TARIFF_EXCEPTION c WHERE c.TariffCode
    // IS NOT NULL AND c.TariffCode <> ?" with "All" bound. The orphan query adds "AND NOT EXISTS
    // (SELECT 1 FROM TARIFF_HEAD p WHERE p.TariffCode = c.TariffCode)".
    for (const Ref& r : kRefs) {
        const std::string what = QStringLiteral("%1(%2) -> %3(%4)")
                                     .arg(r.child, r.columns.join(','), r.parent, r.keys.join(','))
                                     .toStdString();
        QStringList where;
        QVariantList binds;
        for (const QString& c : r.columns)
            where << QStringLiteral("c.%1 IS NOT NULL").arg(c);
        // Binds follow the order of the placeholders, wildcard first and then the restricting
        // value. One list serves both queries because they share the WHERE clause.
        if (r.wildcard) {
            where << QStringLiteral("c.%1 <> ?").arg(r.columns.first());
            binds << QString::fromLatin1(r.wildcard);
        }
        if (r.onlyColumn) {
            where << QStringLiteral("c.%1 = ?").arg(r.onlyColumn);
            binds << QString::fromLatin1(r.onlyValue);
        }
        QStringList match;
        for (int i = 0; i < r.columns.size(); ++i)
            match << QStringLiteral("p.%1 = c.%2").arg(r.keys[i], r.columns[i]);
        const QString rows = QStringLiteral("FROM %1 c WHERE %2").arg(r.child, where.join(" AND "));
        // An entry that finds no rows to check fails as well, so every reference in kRefs is
        // actually exercised by the demo data.
        EXPECT_GT(db.scalar("SELECT COUNT(*) " + rows, binds).toInt(), 0)
            << what << ": nothing to check";
        const QStringList orphans =
            rowsOf(db,
                   QStringLiteral("SELECT %1 %2 AND NOT EXISTS (SELECT 1 FROM %3 p WHERE %4)")
                       .arg(r.columns.join(", "), rows, r.parent, match.join(" AND ")),
                   binds);
        EXPECT_TRUE(orphans.isEmpty()) << what << ": " << orphans.join(", ").toStdString();
    }
}

class DemoDataTest : public DbTest {};

TEST_P(DemoDataTest, StockQuantitiesAreTheItemCountsAndItemsComeInRuns) {
    DemoData::generate(db(), smallSet());

    // The key is the first four fields: product, warehouse, bin and status.
    QMap<QString, qint64> counted;
    for (const QString& row :
         rowsOf(db(), "SELECT ProdCode, WH_Code, Bin_Code, Status, COUNT(*) FROM STOCK_SN "
                      "GROUP BY ProdCode, WH_Code, Bin_Code, Status")) {
        counted[row.section('|', 0, 3)] = row.section('|', 4).toLongLong();
    }
    // STOCK rows of serialized products are keyed the same way and must match the item counts
    // exactly. A STOCK row without items and items without a STOCK row both make the maps differ.
    QMap<QString, qint64> stock;
    for (const QString& row : rowsOf(db(),
                                     "SELECT s.ProdCode, s.WH_Code, s.Bin_Code, s.Status, "
                                     "s.Quantity FROM STOCK s JOIN PRODUCTS p "
                                     "ON p.ProdCode = s.ProdCode WHERE p.Serialized = ?",
                                     {"Y"})) {
        stock[row.section('|', 0, 3)] = row.section('|', 4).toLongLong();
    }
    EXPECT_EQ(stock, counted);

    const qint64 total = db().scalar("SELECT COUNT(*) FROM STOCK_SN").toLongLong();
    const qint64 available =
        db().scalar("SELECT COUNT(*) FROM STOCK_SN WHERE Status = ?", {"AVAILABLE"}).toLongLong();
    EXPECT_EQ(total, kItems);
    // More than 85% of the items must be available, and some must be sold and some damaged.
    EXPECT_GT(available, total * 85 / 100);
    EXPECT_GT(db().scalar("SELECT COUNT(*) FROM STOCK_SN WHERE Status = ?", {"SOLD"}).toInt(), 0);
    EXPECT_GT(db().scalar("SELECT COUNT(*) FROM STOCK_SN WHERE Status = ?", {"DAMAGED"}).toInt(),
              0);

    // Products counted only: quantities but no items, among them the seller's own place.
    const LastSaler seller = DemoData::demoSeller();
    // Non-serialized products have no items, and each has a positive available quantity in the
    // demo seller's warehouse and bin.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM STOCK_SN i JOIN PRODUCTS p "
                          "ON p.ProdCode = i.ProdCode WHERE p.Serialized = ?",
                          {"N"})
                  .toInt(),
              0);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM PRODUCTS p WHERE p.Serialized = ? AND NOT EXISTS "
                          "(SELECT 1 FROM STOCK s WHERE s.ProdCode = p.ProdCode AND s.WH_Code = ? "
                          "AND s.Bin_Code = ? AND s.Status = ? AND s.Quantity > 0)",
                          {"N", seller.WHCode, seller.BINCode, "AVAILABLE"})
                  .toInt(),
              0);

    const QStringList items =
        rowsOf(db(), "SELECT ItemNo, ProdCode, SerialNo FROM STOCK_SN ORDER BY ItemNo");
    // Between 16 and 499 runs, so the items form neither one long sequence nor mostly single
    // items.
    const int runs = checkRuns(items);
    EXPECT_GT(runs, 15);
    EXPECT_LT(runs, kItems / 5);

    // Serial formats: ICCID-like, IMEI-like, recharge card numbers.
    const struct {
        const char* group;
        int minLength;
        int maxLength;
        const char* prefix;
    } formats[] = {{"SIM", 19, 19, "89"}, {"HANDSET", 15, 15, ""}, {"RECHARGE", 12, 14, ""}};
    // Every serial of a product group must fit its length range and prefix; an empty prefix
    // matches any serial.
    for (const auto& f : formats) {
        const QStringList serials = rowsOf(db(),
                                           "SELECT i.SerialNo FROM STOCK_SN i JOIN PRODUCTS p "
                                           "ON p.ProdCode = i.ProdCode WHERE p.GroupCode = ?",
                                           {f.group});
        ASSERT_FALSE(serials.isEmpty()) << f.group;
        for (const QString& s : serials) {
            ASSERT_TRUE(s.size() >= f.minLength && s.size() <= f.maxLength &&
                        s.startsWith(f.prefix))
                << f.group << " " << s.toStdString();
        }
    }
    // No product holds the same serial number twice.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM (SELECT ProdCode, SerialNo FROM STOCK_SN "
                          "GROUP BY ProdCode, SerialNo HAVING COUNT(*) > 1) d")
                  .toInt(),
              0);
}

TEST_P(DemoDataTest, EveryCodePointsAtAnExistingRow) {
    DemoData::generate(db(), smallSet());
    checkReferences(db());
}

TEST_P(DemoDataTest, PricesAndFeesCoverEveryQuantityHourAndAmount) {
    DemoData::generate(db(), smallSet());

    // Every product's tariff has bands that follow each other from 1 up.
    for (const QString& product : rowsOf(db(), "SELECT ProdCode, TariffCode FROM PRODUCTS")) {
        const QStringList bands =
            rowsOf(db(),
                   "SELECT FromQty, ToQty, UnitCost_Pick, UnitCost_OffPick FROM TARIFF_DETAILS "
                   "WHERE TariffCode = ? ORDER BY FromQty",
                   {product.section('|', 1)});
        ASSERT_FALSE(bands.isEmpty()) << product.toStdString();
        // Bands must start at 1, and each FromQty must be the previous ToQty plus one, for example
        // 1-9 then 10-999999. A band may be a single quantity, and the off-pick cost may not
        // exceed the pick cost.
        int expectedFrom = 1;
        for (const QString& band : bands) {
            const QStringList v = band.split('|');
            EXPECT_EQ(v[0].toInt(), expectedFrom) << product.toStdString();
            EXPECT_GE(v[1].toInt(), v[0].toInt()) << product.toStdString();
            EXPECT_GT(v[2].toDouble(), 0) << product.toStdString();
            EXPECT_GT(v[3].toDouble(), 0) << product.toStdString();
            EXPECT_LE(v[3].toDouble(), v[2].toDouble()) << product.toStdString();
            expectedFrom = v[1].toInt() + 1;
        }
        // The last band must reach at least 999999.
        EXPECT_GE(expectedFrom - 1, 999999) << product.toStdString();
    }

    // Every day type a day category uses, and the holiday type 0, has its hours; hours are
    // pick (1) or off-pick (0), and a working day has both.
    for (const QString& categ : rowsOf(db(), "SELECT Code, DAY1, DAY2, DAY3, DAY4, DAY5, DAY6, "
                                             "DAY7 FROM DAYCATEG")) {
        // The row is the code followed by seven day types. Type 0 is added even if no day uses it,
        // and the set merges repeated types, so each type is looked up once.
        QStringList v = categ.split('|');
        const QString code = v.takeFirst();
        QSet<int> types{0};
        for (const QString& t : v)
            types << t.toInt();
        for (int type : types) {
            QStringList hours = rowsOf(db(),
                                       "SELECT * FROM TIMEBAND WHERE DayCategCode = ? AND "
                                       "DayCateg = ?",
                                       {code, type});
            ASSERT_EQ(hours.size(), 1) << code.toStdString() << " day type " << type;
            // SELECT * is read by position: the first two columns are skipped, and the remaining
            // 24 are the hourly flags.
            const QStringList h = hours.first().split('|').mid(2);
            ASSERT_EQ(h.size(), 24);
            for (const QString& x : h)
                EXPECT_TRUE(x == "0" || x == "1") << code.toStdString();
        }
    }
    // At least one type-1 day is pick at H9 and off-pick at H22.
    EXPECT_GT(db().scalar("SELECT COUNT(*) FROM TIMEBAND WHERE DayCateg = ? AND H9 = ? AND H22 = ?",
                          {1, 1, 0})
                  .toInt(),
              0);
    int holidays = 0;
    // Dates are read as raw values and converted by Db::toDate, whatever type the backend returns.
    // At least 12 valid holidays must fall in 2025 to 2027.
    for (const QVariant& d : [&] {
             QVariantList dates;
             QSqlQuery q = db().query("SELECT HolidayDate FROM HOLIDAYS");
             while (q.next())
                 dates << q.value(0);
             return dates;
         }()) {
        const QDate date = Db::toDate(d);
        EXPECT_TRUE(date.isValid());
        holidays += date.year() >= 2025 && date.year() <= 2027;
    }
    EXPECT_GE(holidays, 12);

    // Collection fee brackets follow each other to the cent from 0 up.
    for (const QString& code : rowsOf(db(), "SELECT CollFeesCode FROM COLLECTION_FEES")) {
        // Brackets must start at 0, and each FromAmount must be the previous ToAmount plus 0.01,
        // within 1e-6, for example 0-999.99 then 1000. The last bracket's ToAmount must exceed
        // 99999998.99.
        double expectedFrom = 0;
        for (const QString& b : rowsOf(db(),
                                       "SELECT FromAmount, ToAmount FROM COLLFEES_DETAILS "
                                       "WHERE CollFeesCode = ? ORDER BY FromAmount",
                                       {code})) {
            EXPECT_NEAR(b.section('|', 0, 0).toDouble(), expectedFrom, 1e-6) << code.toStdString();
            expectedFrom = b.section('|', 1, 1).toDouble() + 0.01;
        }
        EXPECT_GT(expectedFrom, 99999999) << code.toStdString();
    }
    // Both fee modes and both discount modes are in use.
    EXPECT_EQ(rowsOf(db(), "SELECT DISTINCT CollFeesMode FROM COLLECTION_FEES ORDER BY 1"),
              QStringList({"Amount", "Rate"}));
    EXPECT_EQ(rowsOf(db(), "SELECT DISTINCT DiscMode FROM DISCOUNT ORDER BY 1"),
              QStringList({"Amount", "Rate"}));
    // A compound group: a tax on the taxed amount comes after a tax on the original amount.
    EXPECT_GT(db().scalar("SELECT COUNT(*) FROM TAXGROUP_DET t WHERE t.Base = ? AND EXISTS "
                          "(SELECT 1 FROM TAXGROUP_DET o WHERE o.TaxGroup = t.TaxGroup "
                          "AND o.Base = ?)",
                          {"TAXED", "ORIGIN"})
                  .toInt(),
              0);
    // Every tax group is of type PRODUCT.
    EXPECT_EQ(
        db().scalar("SELECT COUNT(*) FROM TAXGROUP WHERE GroupType <> ?", {"PRODUCT"}).toInt(), 0);
}

// What a new sale starts with resolves, and the rights let the program's login use every
// sales transaction while another group may use only some.
TEST_P(DemoDataTest, TheSaleStartsPrefilledAndTheRightsFitTheTransactionCodes) {
    DemoData::generate(db(), smallSet());

    // Codes fit in two characters and descriptions in 24. Descriptions are unique, since the demo
    // client's transaction is looked up by its description below.
    for (const QString& row : rowsOf(db(), "SELECT TransCode, Description FROM SALES_TRANSACT")) {
        EXPECT_LE(row.section('|', 0, 0).size(), 2) << row.toStdString();
        EXPECT_LE(row.section('|', 1).size(), 24) << row.toStdString();
    }
    EXPECT_EQ(db().scalar("SELECT COUNT(DISTINCT Description) FROM SALES_TRANSACT").toInt(),
              db().scalar("SELECT COUNT(*) FROM SALES_TRANSACT").toInt());
    EXPECT_EQ(rowsOf(db(), "SELECT DISTINCT SaleType FROM SALES_TRANSACT ORDER BY 1"),
              QStringList({"CN", "CS", "DN", "DP", "IS", "PF"}));

    const LastSaler s = DemoData::demoSeller();
    const LastClient c = DemoData::demoClient();
    // The demo client's transaction resolves to exactly one row, with sale type CS and pay mode
    // CH.
    EXPECT_EQ(rowsOf(db(), "SELECT SaleType, PayModCode FROM SALES_TRANSACT WHERE Description = ?",
                     {c.SaleTransact}),
              QStringList({"CS|CH"}));
    const struct {
        const char* sql;
        QVariantList binds;
    } prefilled[] = {
        {"SELECT 1 FROM CONTRACT_WAREHOUSE WHERE ContNo = ? AND WH_Code = ?",
         {s.ContractCode, s.WHCode}},
        {"SELECT 1 FROM BIN WHERE WH_Code = ? AND Bin_Code = ?", {s.WHCode, s.BINCode}},
        {"SELECT 1 FROM PAYDESKUSER WHERE PaydeskCode = ? AND UserLogin = ?", {s.Paydesk, s.Login}},
        {"SELECT 1 FROM CLIENT WHERE ContNo = ? AND Code = ?", {c.ContractCode, c.Code}},
        {"SELECT 1 FROM STOCK_MOVE_HEAD WHERE ContNo = ? AND MoveType = ?",
         {s.ContractCode, "WHS"}},
        {"SELECT 1 FROM STOCK_SN WHERE WH_Code = ? AND Bin_Code = ? AND Status = ?",
         {s.WHCode, s.BINCode, "AVAILABLE"}},
    };
    // Each prefilled value must resolve: the counter under the seller's contract, its bin, the
    // paydesk login, the client, a WHS transfer for the contract, and available items at the
    // counter.
    for (const auto& p : prefilled)
        EXPECT_TRUE(db().exists(p.sql, p.binds)) << p.sql;

    // The program's login belongs to ADMIN and one more group, which together authorise every
    // sales code, and carry no amount limit; the login "ADMIN" whose window rights apply is a
    // member of its group.
    EXPECT_EQ(
        rowsOf(db(), "SELECT GroupCode FROM GROUPS_MEMBERS WHERE Login = ? ORDER BY 1", {s.Login}),
        QStringList({"ADMIN", "SUPERV"}));
    EXPECT_TRUE(db().exists("SELECT 1 FROM GROUPS_MEMBERS WHERE Login = ? AND GroupCode = ?",
                            {"ADMIN", "ADMIN"}));
    const QString authorised = "SELECT COUNT(*) FROM SALES_TRANSACT t WHERE EXISTS (SELECT 1 FROM "
                               "GROUPSAUTH_TRANS a WHERE a.GroupCode = ? AND a.TransType = ? "
                               "AND a.TransNo = t.Numb)";
    // ADMIN authorises every sales code; SELLER authorises at least one but not all of them.
    const int codes = db().scalar("SELECT COUNT(*) FROM SALES_TRANSACT").toInt();
    EXPECT_EQ(db().scalar(authorised, {"ADMIN", "SALE"}).toInt(), codes);
    const int seller = db().scalar(authorised, {"SELLER", "SALE"}).toInt();
    EXPECT_GT(seller, 0);
    EXPECT_LT(seller, codes);
    // No group of the program's login has a positive limit, while some other group has a daily
    // limit.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM GROUPAMT_LIMIT l JOIN GROUPS_MEMBERS m ON "
                          "m.GroupCode = l.GroupCode WHERE m.Login = ? AND (l.DayAmt_Limit > 0 OR "
                          "l.WeekAmt_Limit > 0 OR l.MonthAmt_Limit > 0)",
                          {s.Login})
                  .toInt(),
              0);
    EXPECT_GT(db().scalar("SELECT COUNT(*) FROM GROUPAMT_LIMIT WHERE DayAmt_Limit > 0").toInt(), 0);
    // Both checked values, F and T, occur in the window rights.
    EXPECT_EQ(rowsOf(db(), "SELECT DISTINCT Checked FROM GROUPS_ACCES ORDER BY 1"),
              QStringList({"F", "T"}));

    // Customers: a contract with several clients, a client code under two contracts.
    EXPECT_GE(db().scalar("SELECT COUNT(*) FROM CONTRACT").toInt(), 24);
    EXPECT_FALSE(
        rowsOf(db(), "SELECT ContNo FROM CLIENT GROUP BY ContNo HAVING COUNT(*) > 1").isEmpty());
    EXPECT_FALSE(
        rowsOf(db(), "SELECT Code FROM CLIENT GROUP BY Code HAVING COUNT(*) > 1").isEmpty());
    EXPECT_EQ(rowsOf(db(), "SELECT BaseCurr, DecimalDigits FROM PARAMETRES"),
              QStringList({"XAF|2"}));
    EXPECT_EQ(db().scalar("SELECT SeqNo FROM MOVESEQUENCE WHERE Code = ?", {"ID"}).toInt(), 1000);
}

// A transfer's line quantities are its serial ranges, and the items of those ranges wait,
// available, in the warehouse and bin it went to.
TEST_P(DemoDataTest, TransfersCarryTheirItems) {
    DemoData::generate(db(), smallSet());
    const QStringList heads =
        rowsOf(db(), "SELECT OperNo, MoveType, To_WH, To_Bin FROM STOCK_MOVE_HEAD ORDER BY OperNo");
    // There are at least six transfers, and every one is of type WHS.
    ASSERT_GE(heads.size(), 6);
    for (const QString& head : heads) {
        const QStringList h = head.split('|');
        EXPECT_EQ(h[1], "WHS");
        const QStringList lines = rowsOf(
            db(),
            "SELECT d.ProductCode, d.Quantity, d.QtySelected, d.QtyDeclared, d.QtyReturned, "
            "p.Serialized FROM STOCK_MOVE_DET d JOIN PRODUCTS p ON p.ProdCode = d.ProductCode "
            "WHERE d.OperNo = ?",
            {h[0].toInt()});
        ASSERT_FALSE(lines.isEmpty()) << "transfer " << h[0].toStdString();
        for (const QString& line : lines) {
            const QStringList l = line.split('|');
            // Nothing of a line is yet selected, declared or returned.
            EXPECT_EQ(l.mid(2, 3), QStringList({"0", "0", "0"})) << line.toStdString();
            // Only serialized lines carry serial ranges.
            if (l[5] != "Y")
                continue;
            qint64 inRanges = 0;
            for (const QString& range :
                 rowsOf(db(),
                        "SELECT FstSerialNo, LastSerialNo FROM STOCK_MOVE_SN WHERE OperNo = ? "
                        "AND ProductCode = ?",
                        {h[0].toInt(), l[0]})) {
                const QString first = range.section('|', 0, 0);
                const QString last = range.section('|', 1);
                // Sizes are computed numerically: first 1000 and last 1004 give 5, and exactly 5
                // available items with serials in that range must be at the transfer's destination
                // warehouse and bin.
                const qint64 size = last.toLongLong() - first.toLongLong() + 1;
                inRanges += size;
                EXPECT_EQ(
                    db().scalar("SELECT COUNT(*) FROM STOCK_SN WHERE ProdCode = ? AND SerialNo "
                                "BETWEEN ? AND ? AND WH_Code = ? AND Bin_Code = ? AND Status = ?",
                                {l[0], first, last, h[2], h[3], "AVAILABLE"})
                        .toLongLong(),
                    size)
                    << range.toStdString();
            }
            // The range sizes of a line add up to its quantity.
            EXPECT_EQ(inRanges, l[1].toLongLong()) << line.toStdString();
        }
    }
}

// The operator's database holds new deliveries nobody took over yet, continuing the numbers of
// the main database, and the items already taken over exactly as the main database has them.
TEST_P(DemoDataTest, OperatorStockContinuesTheMainDatabase) {
    DemoData::generate(db(), smallSet());
    // The operator database starts empty with only its own schema and is filled from the main
    // data.
    TestDatabase keldDatabase(GetParam(), /*withSchema*/ false);
    auto keld = keldDatabase.connect();
    Schema::create(*keld, Schema::operatorStockStatements(keld->kind()));
    const DemoData::OperatorStockCounts counts = DemoData::generateOperatorStock(*keld, db());

    // What the stock update reads.
    const QStringList fresh = rowsOf(*keld, "SELECT Item_ID, Item_Code, Item_No FROM STOCKS "
                                            "WHERE Flex_Fld3 IS NULL ORDER BY Item_ID");
    // Fresh rows, those without Flex_Fld3, must match the reported count, number from 200 to 1000,
    // and form at least three runs.
    EXPECT_EQ(fresh.size(), counts.fresh);
    EXPECT_GE(fresh.size(), 200);
    EXPECT_LE(fresh.size(), 1000);
    EXPECT_GE(checkRuns(fresh), 3);

    const QSet<QString> serialized = [&] {
        const QStringList codes =
            rowsOf(db(), "SELECT ProdCode FROM PRODUCTS WHERE Serialized = ?", {"Y"});
        return QSet<QString>(codes.begin(), codes.end());
    }();
    const QStringList mainItems = rowsOf(db(), "SELECT ItemNo, ProdCode, SerialNo FROM STOCK_SN");
    // Each entry holds product and serial together, so a fresh item is rejected only if both match
    // a main item.
    const QSet<QString> mainSerials = [&] {
        QSet<QString> s;
        for (const QString& row : mainItems)
            s << row.section('|', 1);
        return s;
    }();
    const qint64 lastItem = db().scalar("SELECT MAX(ItemNo) FROM STOCK_SN").toLongLong();
    for (const QString& row : fresh) {
        EXPECT_TRUE(serialized.contains(row.section('|', 1, 1))) << row.toStdString();
        // Fresh item numbers continue past the main database's highest ItemNo.
        EXPECT_GT(row.section('|', 0, 0).toLongLong(), lastItem) << row.toStdString();
        EXPECT_FALSE(mainSerials.contains(row.section('|', 1))) << row.toStdString();
    }
    // All operator stock sits in CENTRAL/MAIN, which must also exist as a bin in the main
    // database.
    EXPECT_EQ(rowsOf(*keld, "SELECT DISTINCT WH_Code, Bin_ID FROM STOCKS"),
              QStringList({"CENTRAL|MAIN"}));
    EXPECT_TRUE(
        db().exists("SELECT 1 FROM BIN WHERE WH_Code = ? AND Bin_Code = ?", {"CENTRAL", "MAIN"}));

    // Rows marked UPD must repeat main STOCK_SN rows exactly: same item number, product and
    // serial.
    const QStringList taken = rowsOf(*keld,
                                     "SELECT Item_ID, Item_Code, Item_No FROM STOCKS "
                                     "WHERE Flex_Fld3 = ? ORDER BY Item_ID",
                                     {"UPD"});
    EXPECT_EQ(taken.size(), counts.takenOver);
    EXPECT_GT(taken.size(), 0);
    const QSet<QString> mainRows(mainItems.begin(), mainItems.end());
    for (const QString& row : taken)
        EXPECT_TRUE(mainRows.contains(row)) << row.toStdString();
}

MERCANTO_BACKENDS(DemoDataTest);

// SHA-256 over the tables in list order, each as text rows sorted by their first two columns and
// joined with newlines.
QByteArray fingerprint(Db& db, const QStringList& tables) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& table : tables)
        hash.addData(rowsOf(db, QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(table))
                         .join('\n')
                         .toUtf8());
    return hash.result();
}

// The same options give the same data; another seed other items and customers.
TEST(DemoDataSeedTest, TheSameSeedGivesTheSameData) {
    // Runs 0 and 1 use the same options on 800 items and must hash alike; run 2 only increments
    // the seed and must differ.
    const QStringList tables{"STOCK_SN", "STOCK", "CLIENT", "SUBSCRIPTIONS", "STOCK_MOVE_DET"};
    QByteArray prints[3];
    for (int i = 0; i < 3; ++i) {
        TestDatabase database(Backend::Sqlite);
        auto db = database.connect();
        DemoData::Options o = smallSet(800);
        if (i == 2)
            o.seed += 1;
        DemoData::generate(*db, o);
        prints[i] = fingerprint(*db, tables);
    }
    EXPECT_EQ(prints[0], prints[1]);
    EXPECT_NE(prints[0], prints[2]);
}

// Without serial-numbered items the rest still holds together, and the operator's database
// starts the numbering on its own.
TEST(DemoDataSeedTest, NoItemsAtAll) {
    TestDatabase database(Backend::Sqlite);
    auto db = database.connect();
    // With zero items there are no STOCK_SN rows and no transfers, yet STOCK still has rows. The
    // operator database then gets only fresh items, in at least three runs.
    DemoData::generate(*db, smallSet(0));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM STOCK_SN").toInt(), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM STOCK_MOVE_HEAD").toInt(), 0);
    EXPECT_GT(db->scalar("SELECT COUNT(*) FROM STOCK").toInt(), 0);
    TestDatabase keldDatabase(Backend::Sqlite, false);
    auto keld = keldDatabase.connect();
    Schema::create(*keld, Schema::operatorStockStatements(keld->kind()));
    const auto counts = DemoData::generateOperatorStock(*keld, *db);
    EXPECT_EQ(counts.takenOver, 0);
    EXPECT_GT(counts.fresh, 0);
    EXPECT_GE(
        checkRuns(rowsOf(*keld, "SELECT Item_ID, Item_Code, Item_No FROM STOCKS ORDER BY Item_ID")),
        3);
}

TEST(DemoDataSeedTest, RefusesAnItemCountOutOfRange) {
    TestDatabase database(Backend::Sqlite);
    auto db = database.connect();
    // Both -1 and one past kMaxItems throw Failure, and no product is left written afterwards.
    EXPECT_THROW(DemoData::generate(*db, smallSet(-1)), Failure);
    EXPECT_THROW(DemoData::generate(*db, smallSet(DemoData::kMaxItems + 1)), Failure);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM PRODUCTS").toInt(), 0);
}

} // namespace
