/*
 * Fills an empty main database with a repeatable demo data set for a mobile-phone shop, and
 * separately fills an operator stock database that continues its numbering. generate runs a
 * Generator in stages. It checks the options and draws every contract and client in memory. It
 * then writes the reference tables, customers, users and rights in one transaction. Next it plans
 * the serial-numbered delivery runs and writes their items in transactions of at most
 * kItemsPerTransaction rows. Last come the stock quantities and stock transfers derived from those
 * runs. All randomness comes from seeded 64-bit Mersenne Twister streams drawn in a fixed order,
 * so the same seed and options give the same rows, and the copies made for a larger reference
 * scale draw from a stream of their own. Every table is written through BatchInsert, and
 * demoSeller and demoClient name records that the generated data holds.
 */
#include "DemoData.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

namespace DemoData {
namespace {

// ---------------------------------------------------------------------------------------------
// Writing rows

// Multi-row inserts with every value bound. A statement carries at most kBinds values, well
// under the limits of both databases.
class BatchInsert {
public:
    // With 6 columns a statement takes 333 rows (1 998 values). With the 26 columns of TIMEBAND it
    // takes 76 rows.
    static constexpr int kBinds = 2000;

    // The column count is fixed here. Every row added must have that many values, and the rows per
    // statement never drop below 1.
    BatchInsert(Db& db, const QString& table, const QStringList& columns)
        : m_db(db)
        , m_columns(static_cast<int>(columns.size()))
        , m_rowsPerStatement(std::max(1, kBinds / m_columns)) {
        // The statement head and the "(?, ?, ...)" group for one row are built once and reused by
        // every statement.
        m_head = QStringLiteral("INSERT INTO %1 (%2) VALUES ")
                     .arg(table, columns.join(QStringLiteral(", ")));
        m_rowMarks = QLatin1Char('(') +
                     QStringList(m_columns, QStringLiteral("?")).join(QStringLiteral(", ")) +
                     QLatin1Char(')');
    }

    // Values are kept flat, row after row, so the pending list binds as one parameter list. A
    // statement is sent as soon as a full batch is pending.
    void add(const QVariantList& row) {
        Q_ASSERT(row.size() == m_columns);
        m_pending += row;
        if (m_pending.size() >= m_rowsPerStatement * m_columns)
            flush();
    }

    // Sends what is pending as one statement with that many rows. With nothing pending it sends
    // nothing, so a final flush after an exact multiple of the batch size issues no empty
    // statement. Callers flush once at the end, or the last partial batch is never written.
    void flush() {
        if (m_pending.isEmpty())
            return;
        const int rows = static_cast<int>(m_pending.size() / m_columns);
        m_db.exec(statementFor(rows), m_pending);
        m_pending.clear();
    }

private:
    // Every full batch has the same text, so that text is built once and cached. A shorter final
    // batch is built each time it is needed.
    QString statementFor(int rows) {
        if (rows == m_rowsPerStatement && !m_fullStatement.isEmpty())
            return m_fullStatement;
        const QString sql = m_head + QStringList(rows, m_rowMarks).join(QStringLiteral(", "));
        if (rows == m_rowsPerStatement)
            m_fullStatement = sql;
        return sql;
    }

    Db& m_db;
    int m_columns;
    int m_rowsPerStatement;
    QString m_head;
    QString m_rowMarks;
    QString m_fullStatement;
    QVariantList m_pending;
};

// For small tables: all rows are added, then the remainder is flushed.
void insertRows(Db& db, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows) {
    BatchInsert insert(db, table, columns);
    for (const QVariantList& row : rows)
        insert.add(row);
    insert.flush();
}

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}
// A null of string type rather than an untyped null, for text columns left empty.
QVariant nullText() {
    return QVariant(QMetaType::fromType<QString>());
}

// The same seed gives the same numbers on every platform: the engine is fully specified and
// the reductions below are our own.
class Random {
public:
    explicit Random(quint64 seed)
        : m_engine(seed) {}
    // Inclusive at both ends: the engine's output is reduced modulo the span, so between(1, 3)
    // gives 1, 2 or 3.
    qint64 between(qint64 low, qint64 high) {
        return low + static_cast<qint64>(m_engine() % static_cast<quint64>(high - low + 1));
    }
    // Draws 0 to 999 and compares: chance(120) is true for draws 0 to 119, that is 12 % of the
    // time.
    bool chance(int perThousand) { return static_cast<int>(m_engine() % 1000) < perThousand; }
    // An index drawn in proportion to the weights.
    int weighted(const std::vector<int>& weights) {
        // Subtracts each weight from a draw below the total until the draw falls inside one. With
        // weights {34, 12, 15, 5, 20, 14}, a draw of 40 passes the first (40 − 34 = 6) and stops
        // at index 1, since 6 < 12.
        int total = 0;
        for (int w : weights)
            total += w;
        int draw = static_cast<int>(between(0, total - 1));
        for (int i = 0; i < static_cast<int>(weights.size()); ++i) {
            if (draw < weights[i])
                return i;
            draw -= weights[i];
        }
        return static_cast<int>(weights.size()) - 1;
    }
    // A uniform pick from a fixed-size array. N comes from the array's type, so the range always
    // matches its contents.
    template <class T, std::size_t N> const T& pick(const T (&items)[N]) {
        return items[between(0, static_cast<qint64>(N) - 1)];
    }

private:
    std::mt19937_64 m_engine;
};

// ---------------------------------------------------------------------------------------------
// The catalogue

enum class Kind { Sim, Handset, Recharge, Service, Accessory };

struct KindDef {
    Kind kind;
    const char* group;
    const char* groupDescription;
    const char* billCode;
    bool serialized;
    double band2;           // price factor of the 10-99 band
    double band3;           // price factor of the band from 100 on
    double offPick;         // off-pick price factor
    std::vector<int> boxes; // delivery run sizes
    int maxSerialGap;       // serial numbers skipped between two deliveries of a product
};

// Returns a fresh definition by value; callers bind it to a const reference, which keeps the
// temporary alive for their scope. A Kind without a case here reaches Q_UNREACHABLE.
KindDef kindDef(Kind kind) {
    switch (kind) {
    case Kind::Sim:
        return {kind, "SIM", "SIM cards", "BC-SIM",           true,
                0.95, 0.90,  0.80,        {25, 50, 100, 200}, 500};
    case Kind::Handset:
        return {kind, "HANDSET", "Handsets", "BC-HS", true, 0.97, 0.94, 0.95, {5, 10, 20}, 60};
    case Kind::Recharge:
        return {
            kind,           "RECHARGE", "Recharge (scratch) cards", "BC-AIR", true, 0.98, 0.96, 1.0,
            {50, 100, 250}, 2000};
    case Kind::Service:
        return {kind, "SERVICE", "Services", "BC-SVC", false, 1.0, 1.0, 1.0, {}, 0};
    case Kind::Accessory:
        return {kind, "ACCESSORY", "Accessories", "BC-ACC", false, 0.95, 0.90, 0.90, {}, 0};
    }
    Q_UNREACHABLE();
}

// The order in which product groups and bill codes are written.
constexpr Kind kKindOrder[] = {Kind::Sim, Kind::Handset, Kind::Recharge, Kind::Service,
                               Kind::Accessory};

// Non-serialized products have a null prefix and zero counter and weight. planRuns draws only
// serialized products, whose weights add up to 100: 32 for SIM cards, 20 for handsets and 48 for
// recharge cards.
struct ProductDef {
    const char* code;
    const char* description;
    Kind kind;
    const char* tariff;
    const char* taxGroup;
    const char* dayCateg;
    double price;             // first quantity band at pick hours, XAF
    const char* serialPrefix; // serial-numbered products: the fixed leading digits
    int counterDigits;        // the running digits after the prefix
    qint64 firstCounter;      // the first running number delivered
    int weight;               // share of the delivery runs
};

// SIM cards carry 19-digit ICCID-like numbers (89, country 237, issuer), handsets 15-digit
// IMEI-like numbers (an 8-digit type code and a running number), recharge cards 12 to 14 digits.
const ProductDef kProducts[] = {
    {"SIM-PRE", "Prepaid SIM card 4G", Kind::Sim, "TSIMPRE", "TVA", "STD", 1000, "89237010", 11,
     10'450'000, 14},
    {"SIM-POST", "Postpaid SIM card 4G", Kind::Sim, "TSIMPOST", "TVA", "STD", 2000, "89237011", 11,
     2'310'000, 6},
    {"SIM-DATA", "Data-only SIM card (router)", Kind::Sim, "TSIMDATA", "TVA", "STD", 1500,
     "89237012", 11, 870'000, 8},
    {"SIM-REPL", "Replacement SIM card", Kind::Sim, "TSIMREPL", "TVA", "STD", 500, "89237013", 11,
     1'250'000, 4},
    {"HS-TEC-T301", "Tecno T301 feature phone", Kind::Handset, "THS-T301", "TVA-TL", "STD", 9900,
     "35762011", 7, 1'204'000, 4},
    {"HS-ITL-A70", "itel A70 64 GB", Kind::Handset, "THS-A70", "TVA-TL", "STD", 49900, "35412390",
     7, 305'000, 4},
    {"HS-SAM-A05", "Samsung Galaxy A05 64 GB", Kind::Handset, "THS-A05", "TVA-TL", "STD", 79900,
     "35093422", 7, 2'118'000, 3},
    {"HS-NOK-105", "Nokia 105 (2023)", Kind::Handset, "THS-N105", "TVA-TL", "STD", 11500,
     "35664818", 7, 48'000, 3},
    {"HS-INF-HOT40", "Infinix Hot 40i 128 GB", Kind::Handset, "THS-HOT40", "TVA-TL", "STD", 89900,
     "35982107", 7, 611'000, 3},
    {"HS-TEC-SPK20", "Tecno Spark 20 128 GB", Kind::Handset, "THS-SPK20", "TVA-TL", "STD", 84900,
     "35762014", 7, 90'000, 3},
    {"RC-0500", "Recharge card 500 XAF", Kind::Recharge, "TRC-0500", "RCH", "AIRTIME", 500, "1005",
     10, 12'000'000, 12},
    {"RC-1000", "Recharge card 1 000 XAF", Kind::Recharge, "TRC-1000", "RCH", "AIRTIME", 1000,
     "1010", 10, 8'400'000, 14},
    {"RC-2000", "Recharge card 2 000 XAF", Kind::Recharge, "TRC-2000", "RCH", "AIRTIME", 2000,
     "1020", 10, 3'300'000, 10},
    {"RC-5000", "Recharge card 5 000 XAF", Kind::Recharge, "TRC-5000", "RCH", "AIRTIME", 5000,
     "1050", 9, 1'100'000, 8},
    {"RC-10000", "Recharge card 10 000 XAF", Kind::Recharge, "TRC-10000", "RCH", "AIRTIME", 10000,
     "11", 10, 640'000, 4},
    {"SV-ACTIV", "Line activation", Kind::Service, "TSV-ACTIV", "TVA", "FLAT", 1000, nullptr, 0, 0,
     0},
    {"SV-SWAP", "SIM swap", Kind::Service, "TSV-SWAP", "TVA", "FLAT", 1500, nullptr, 0, 0, 0},
    {"SV-PORT", "Number portability", Kind::Service, "TSV-PORT", "EXO", "FLAT", 2500, nullptr, 0, 0,
     0},
    {"AC-CHARGER", "USB charger 2 A", Kind::Accessory, "TAC-CHARG", "TVA", "STD", 3500, nullptr, 0,
     0, 0},
    {"AC-EARPHONE", "Wired earphones", Kind::Accessory, "TAC-EAR", "TVA", "STD", 2000, nullptr, 0,
     0, 0},
    {"AC-CASE", "Phone case", Kind::Accessory, "TAC-CASE", "TVA", "STD", 2500, nullptr, 0, 0, 0},
    {"AC-POWERBANK", "Power bank 10 000 mAh", Kind::Accessory, "TAC-PBANK", "TVA", "STD", 12500,
     nullptr, 0, 0, 0},
};

// Finds only reference codes: a copy's code such as "SIM-PRE-2" gives nullptr.
const ProductDef* findProduct(const QString& code) {
    for (const ProductDef& p : kProducts) {
        if (code == QLatin1String(p.code))
            return &p;
    }
    return nullptr;
}

// 10 to the power digits by repeated multiplication; 11 digits give 100 000 000 000, well within
// qint64.
qint64 power10(int digits) {
    qint64 p = 1;
    for (int i = 0; i < digits; ++i)
        p *= 10;
    return p;
}

// The prefix followed by the counter, zero-padded to counterDigits. For SIM-PRE, counter 10 450
// 000 gives "89237010" then "00010450000", 19 digits in all. A counter too wide for its digits
// throws rather than lengthening the serial, so all serials of a product keep one length.
QString serialOf(const ProductDef& p, qint64 counter) {
    if (counter >= power10(p.counterDigits))
        throw Failure(QStringLiteral("Too many items for the serial numbers of %1")
                          .arg(QLatin1String(p.code)));
    return QLatin1String(p.serialPrefix) +
           QString::number(counter).rightJustified(p.counterDigits, QLatin1Char('0'));
}

// Whole francs: to 50 from 1 000 on, else to 5.
double roundPrice(double v) {
    // 9 603 rounds to 9 600 in steps of 50, while 490 stays 490 in steps of 5. std::round sends
    // halves away from zero.
    const double step = v >= 1000 ? 50 : 5;
    return std::round(v / step) * step;
}

// Band 0 is the list price; bands 1 and 2 apply the kind's factors. SIM-POST's 2 000 becomes 1 900
// from 10 items and 1 800 from 100.
double bandPrice(const ProductDef& p, int band) {
    const KindDef& k = kindDef(p.kind);
    return roundPrice(p.price * (band == 0 ? 1.0 : band == 1 ? k.band2 : k.band3));
}

struct Band {
    int from;
    int to;
};
// Inclusive quantity ranges of the three bands, written as FromQty and ToQty of every tariff.
constexpr Band kBands[] = {{1, 9}, {10, 99}, {100, 999999}};

// Quantity 10 falls in band 1. Anything outside all three ranges, 0 included, counts as the last
// band.
int bandOf(int quantity) {
    for (int i = 0; i < 3; ++i) {
        if (quantity >= kBands[i].from && quantity <= kBands[i].to)
            return i;
    }
    return 2;
}

// The code of copy `copy` (2, 3, ...) of a contract, client or product of the reference data.
QString copyCode(const QString& code, int copy) {
    // "CRP001" and copy 2 give "CRP001-2".
    return QStringLiteral("%1-%2").arg(code).arg(copy);
}

// Tariff codes hold at most 10 characters: the copies are numbered by product and copy.
QString copyTariff(int product, int copy) {
    // Product index 4 and copy 12 give "T04-012": 7 characters, as long as the index stays under
    // 100 and the copy number under 1000.
    return QStringLiteral("T%1-%2")
        .arg(product, 2, 10, QLatin1Char('0'))
        .arg(copy, 3, 10, QLatin1Char('0'));
}

// Copy 2 of "Phone case" reads "Phone case (2)".
QString copyDescription(const QString& description, int copy) {
    return QStringLiteral("%1 (%2)").arg(description).arg(copy);
}

// ---------------------------------------------------------------------------------------------
// Places, sellers and customers

struct BinDef {
    const char* wh;
    const char* bin;
    const char* description;
};

// Every warehouse and bin named by kPlaces and kDestinations is listed here, so stock rows point
// at existing bins.
const BinDef kBins[] = {
    {"CENTRAL", "MAIN", "Main storage"},
    {"CENTRAL", "QUAR", "Quarantine"},
    {"DLA-AKWA", "COUNTER", "Front counter"},
    {"DLA-AKWA", "STORE", "Back store"},
    {"DLA-AKWA", "RETURNS", "Customer returns"},
    {"YDE-CTR", "COUNTER", "Front counter"},
    {"YDE-CTR", "STORE", "Back store"},
    {"YDE-CTR", "RETURNS", "Customer returns"},
    {"VAN-01", "MAIN", "Van stock"},
    {"VAN-02", "MAIN", "Van stock"},
    {"VAN-03", "MAIN", "Van stock"},
    {"VAN-04", "MAIN", "Van stock"},
};

// Where delivery runs are stored, by weight; the rest goes to stock transfers.
struct Place {
    const char* wh;
    const char* bin;
    int weight;
    bool shop;
};
// Together with kTransferWeight the weights add up to 100, so they read as percentages: a run goes
// to a transfer 14 times in 100.
const Place kPlaces[] = {
    {"DLA-AKWA", "COUNTER", 34, true}, {"DLA-AKWA", "STORE", 12, true},
    {"YDE-CTR", "COUNTER", 15, true},  {"YDE-CTR", "STORE", 5, true},
    {"CENTRAL", "MAIN", 20, false},
};
constexpr int kTransferWeight = 14;

// Stock transfers go from the central warehouse to the sellers' contracts.
struct Destination {
    const char* contract;
    const char* wh;
    const char* bin;
    bool agent;
};
// Transfer t goes to kDestinations[t % 6]. The contracts match those built in buildContracts and
// linked to warehouses in customers().
const Destination kDestinations[] = {
    {"SLR001", "DLA-AKWA", "COUNTER", false}, {"SLR002", "YDE-CTR", "COUNTER", false},
    {"AGT001", "VAN-01", "MAIN", true},       {"AGT002", "VAN-02", "MAIN", true},
    {"AGT003", "VAN-03", "MAIN", true},       {"AGT004", "VAN-04", "MAIN", true},
};
// planRuns divides the number of transfer runs by this to count the transfers, capped at
// kMaxTransfers.
constexpr int kRunsPerTransfer = 3;
constexpr int kMaxTransfers = 60;

const char* const kFirstNames[] = {
    "Jean",    "Marie",    "Paul",      "Pauline",  "Emmanuel", "Brigitte", "Serge",    "Chantal",
    "Hervé",   "Josiane",  "Christian", "Estelle",  "Alain",    "Solange",  "Rodrigue", "Nadège",
    "Cyrille", "Mireille", "Landry",    "Clarisse", "Boris",    "Odile",    "Arnaud",   "Félicité"};
const char* const kLastNames[] = {
    "Mbarga", "Nkoulou", "Tchoupo",   "Fouda", "Abena",   "Ekotto", "Kameni",    "Njoya",
    "Manga",  "Essomba", "Atangana",  "Owona", "Moukoko", "Tchana", "Djoumessi", "Ngassa",
    "Mvondo", "Ndjock",  "Ngo Bassa", "Eto'o", "Nana",    "Bekolo", "Onana",     "Biloa"};
const char* const kAddresses[] = {
    "Rue Joss, Bonanjo, Douala", "Boulevard de la Liberté, Akwa, Douala",
    "Carrefour Ndokoti, Douala", "Bonapriso, Douala",
    "Quartier Bali, Douala",     "Bonabéri, Douala",
    "Bastos, Yaoundé",           "Mvog-Mbi, Yaoundé",
    "Biyem-Assi, Yaoundé",       "Essos, Yaoundé",
    "Marché A, Bafoussam",       "Down Beach, Limbé",
    "Quartier Haoussa, Garoua",  "Rue des Écoles, Kribi"};

struct NationalityDef {
    const char* code;
    const char* group;
};
// The groups are the Nationality_Group values of TAX_EXCEPTION. A client of nationality "DIP"
// falls in DIPL, whose VAT exception rate is 0.
const NationalityDef kNationalities[] = {
    {"CM", "CEMAC"},  {"GA", "CEMAC"}, {"TD", "CEMAC"},  {"CF", "CEMAC"},
    {"CG", "CEMAC"},  {"GQ", "CEMAC"}, {"NG", "CEDEAO"}, {"CI", "CEDEAO"},
    {"SN", "CEDEAO"}, {"FR", "EU"},    {"BE", "EU"},     {"DE", "EU"},
    {"US", "OTHER"},  {"CN", "OTHER"}, {"LB", "OTHER"},  {"DIP", "DIPL"},
};
// Every code here is also in kNationalities, so a foreign client always belongs to a group.
const char* const kForeignNationalities[] = {"GA", "TD", "CF", "NG", "CI", "FR", "CN", "LB"};

// Contracts, their clients and service numbers, built once so that every table agrees.
struct ClientRow {
    QString code;
    QString contract;
    QString firstName;
    QString secName;
    QString lastName;
    QString address;
    QString nationality;
    QString branch;
    // How many service numbers customers() draws for the client; 0 gives none.
    int services = 1;
};
struct ContractRow {
    QString no;
    QString categ;
    QString description;
    QString branch;
    // The first client becomes the contract's default client (DefCltCode).
    std::vector<ClientRow> clients;
};

// ---------------------------------------------------------------------------------------------
// Serial-numbered stock

struct Run {
    int product; // index into kProducts
    // Item numbers of a run are firstItem, firstItem + 1, ...; serial counters follow firstCounter
    // the same way.
    qint64 firstItem;
    qint64 firstCounter;
    int count;
    QString wh;
    QString bin;
    // Written for every item of the run except the one at index damaged.
    QString status;
    int transfer = -1; // index of the stock transfer that brought the run, or -1
    int damaged = -1;  // the item of the run found damaged, or -1
};

// Item numbers start here, and the operator stock continues above the main database's highest
// item.
constexpr qint64 kFirstItemNo = 100001;
// writeItems commits after every this many items and reports progress at each commit.
constexpr qint64 kItemsPerTransaction = 50000;

class Generator {
public:
    // Options are held by reference, so they must outlive the generator. The copies' stream is
    // seeded from the same seed mixed with a constant, so it differs from the main stream yet
    // still follows the seed.
    Generator(Db& db, const Options& options)
        : m_db(db)
        , m_options(options)
        , m_rng(options.seed)
        , m_copyRng(options.seed ^ 0x434f5059u) {}

    void run() {
        // Both ranges are checked before anything is drawn or written.
        if (m_options.items < 0 || m_options.items > kMaxItems)
            throw Failure(
                QStringLiteral("The number of items must lie between 0 and %1").arg(kMaxItems));
        if (m_options.referenceScale < 1 || m_options.referenceScale > kMaxReferenceScale)
            throw Failure(QStringLiteral("The reference scale must lie between 1 and %1")
                              .arg(kMaxReferenceScale));
        // Contracts are drawn first, in memory, so that customers() can write the same client rows
        // into several tables. The steps that draw from m_rng are buildContracts, customers,
        // planRuns and stockQuantities, and their order fixes the data a seed gives: reordering
        // them changes every later row.
        buildContracts();
        m_db.transaction([&] {
            settings();
            products();
            pricing();
            taxes();
            paymentCodes();
            places();
            customers();
            usersAndRights();
        });
        // Runs are planned outside any transaction. The items then open their own transactions, so
        // a large stock is committed in pieces.
        planRuns();
        writeItems();
        // Serial-numbered quantities are counted from the STOCK_SN rows, so this must follow
        // writeItems. The transfers use the transfer numbers that planRuns dealt.
        m_db.transaction([&] {
            stockQuantities();
            transfers();
        });
    }

private:
    // A single PARAMETRES row holds the decimal digits, phone prefix, base currency and variance.
    void settings() {
        insertRows(m_db, "PARAMETRES",
                   {"DecimalDigits", "PhonePrefix", "BaseCurr", "SubscripActivDelay", "Variance",
                    "RevPay_Delay", "ReceiptNb", "InvNb", "ShopName", "ShopAddress", "ShopTaxNo"},
                   {{2, "+237", "XAF", 30, 0.5, 7, 1, 2, "Mercanto Mobile Akwa",
                     "12 Boulevard de la Liberté, Akwa, Douala", "M012345678901Z"}});
        insertRows(m_db, "MOVESEQUENCE", {"Code", "SeqNo"}, {{"ID", 1000}});
        insertRows(m_db, "CURRENCY", {"CurCode", "Description"},
                   {{"XAF", u("Franc CFA (BEAC)")}, {"EUR", "Euro"}, {"USD", "US dollar"}});
        insertRows(
            m_db, "PAYMODE", {"PayModeCode", "Description"},
            {{"CH", "Cash"}, {"CQ", "Cheque"}, {"MM", "Mobile Money"}, {"CC", "Credit card"}});
        // The statuses include every one the stock uses: AVAILABLE, SOLD, EXPIRED and DAMAGED.
        insertRows(m_db, "ITEMSTATUS", {"Status"},
                   {{"AVAILABLE"},
                    {"SELECTED"},
                    {"SOLD"},
                    {"RESERVED"},
                    {"DAMAGED"},
                    {"EXPIRED"},
                    {"STOLEN"},
                    {"PENDING"}});
    }

    // One group and one bill code per kind, in kKindOrder, plus BC-DOC for the account documents
    // in SALES_TRANSACT.
    void products() {
        QList<QVariantList> groups, bills;
        for (Kind kind : kKindOrder) {
            const KindDef& k = kindDef(kind);
            groups << QVariantList{k.group, k.groupDescription};
            bills << QVariantList{k.billCode, k.groupDescription};
        }
        bills << QVariantList{"BC-DOC", "Customer account documents"};
        insertRows(m_db, "PRODGROUP", {"Code", "Description"}, groups);
        insertRows(m_db, "BILLCODE", {"BillCode", "Description"}, bills);

        BatchInsert products(m_db, "PRODUCTS",
                             {"ProdCode", "Description", "GroupCode", "TariffCode", "TaxGroup",
                              "BillCode", "DayCateg", "Serialized"});
        for (const ProductDef& p : kProducts) {
            const KindDef& k = kindDef(p.kind);
            products.add({p.code, u(p.description), k.group, p.tariff, p.taxGroup, k.billCode,
                          p.dayCateg, k.serialized ? "Y" : "N"});
        }
        // Copies 2 to referenceScale repeat every product under codes such as "SIM-PRE-2", with
        // tariff copyTariff(index, copy). At scale 1 only the 22 reference products exist; at
        // scale 3 there are 66.
        for (int copy = 2; copy <= m_options.referenceScale; ++copy) {
            for (int i = 0; i < static_cast<int>(std::size(kProducts)); ++i) {
                const ProductDef& p = kProducts[i];
                const KindDef& k = kindDef(p.kind);
                products.add({copyCode(QLatin1String(p.code), copy),
                              copyDescription(u(p.description), copy), k.group, copyTariff(i, copy),
                              p.taxGroup, k.billCode, p.dayCateg, k.serialized ? "Y" : "N"});
            }
        }
        products.flush();
    }

    void pricing() {
        BatchInsert heads(m_db, "TARIFF_HEAD", {"TariffCode", "Description", "TariffType"});
        BatchInsert details(
            m_db, "TARIFF_DETAILS",
            {"TariffCode", "FromQty", "ToQty", "UnitCost_Pick", "UnitCost_OffPick"});
        // Copy 1 uses the reference tariff codes and later copies use copyTariff(i, copy), the
        // codes products() gave each product, so every product finds its tariff. Each tariff gets
        // three detail rows, one per band. For SIM-PRE band 2 the pick price is 900 and the
        // off-pick price 900 × 0.80 = 720.
        for (int copy = 1; copy <= m_options.referenceScale; ++copy) {
            for (int i = 0; i < static_cast<int>(std::size(kProducts)); ++i) {
                const ProductDef& p = kProducts[i];
                const QString tariff =
                    copy == 1 ? QString::fromLatin1(p.tariff) : copyTariff(i, copy);
                QString description = u("Tariff ") + u(p.description);
                if (copy > 1)
                    description = copyDescription(description, copy);
                heads.add({tariff, description, "PRODUCT"});
                for (int b = 0; b < 3; ++b) {
                    const double pick = bandPrice(p, b);
                    details.add({tariff, kBands[b].from, kBands[b].to, pick,
                                 roundPrice(pick * kindDef(p.kind).offPick)});
                }
            }
        }
        heads.flush();
        details.flush();

        // Exception prices: staff and corporate prices, dealers' airtime whatever the tariff,
        // and a promotion on prepaid SIM cards for every category. "All" is the wildcard.
        struct Exception {
            const char* tariff;
            const char* categ;
            const char* product;
            double pick;
            double offPick;
        };
        const Exception exceptions[] = {{"THS-A05", "STAFF", "HS-SAM-A05", 69900, 69900},
                                        {"THS-T301", "CORP", "HS-TEC-T301", 8900, 8900},
                                        {"All", "DEALER", "RC-1000", 960, 960},
                                        {"All", "DEALER", "RC-5000", 4800, 4800},
                                        {"TSIMPRE", "All", "SIM-PRE", 500, 300},
                                        {"All", "STAFF", "AC-CASE", 1500, 1500}};
        BatchInsert exceptionRows(
            m_db, "TARIFF_EXCEPTION",
            {"TariffCode", "CategCode", "ProductCode", "UnitCost_Pick", "UnitCost_OffPick"});
        for (int copy = 1; copy <= m_options.referenceScale; ++copy) {
            for (const Exception& e : exceptions) {
                QString tariff = QLatin1String(e.tariff);
                QString product = QLatin1String(e.product);
                // Only an exception naming the product's own tariff gets the copy's tariff; "All"
                // stays the wildcard. findProduct always succeeds here, since every exception
                // names a reference product.
                if (copy > 1) {
                    // A copied product's exception names the copy of its own tariff.
                    const ProductDef* p = findProduct(product);
                    if (tariff == QLatin1String(p->tariff))
                        tariff = copyTariff(static_cast<int>(p - kProducts), copy);
                    product = copyCode(product, copy);
                }
                exceptionRows.add({tariff, e.categ, product, e.pick, e.offPick});
            }
        }
        exceptionRows.flush();

        // Day categories: the day type of each ISO weekday (Monday first).
        insertRows(m_db, "DAYCATEG",
                   {"Code", "Description", "DAY1", "DAY2", "DAY3", "DAY4", "DAY5", "DAY6", "DAY7"},
                   {{"STD", "Standard week, weekend apart", 1, 1, 1, 1, 1, 2, 2},
                    {"AIRTIME", "Airtime week, Sunday apart", 1, 1, 1, 1, 1, 1, 2},
                    {"FLAT", "Same price at every hour", 1, 1, 1, 1, 1, 1, 1}});
        // Time bands per day category and day type (0 = holiday): 1 marks a pick hour.
        struct Peak {
            const char* categ;
            int dayType;
            int from; // first pick hour, or -1 for none
            int to;   // last pick hour
        };
        const Peak peaks[] = {{"STD", 0, -1, -1},     {"STD", 1, 8, 19},     {"STD", 2, 10, 17},
                              {"AIRTIME", 0, -1, -1}, {"AIRTIME", 1, 6, 21}, {"AIRTIME", 2, 9, 20},
                              {"FLAT", 0, 0, 23},     {"FLAT", 1, 0, 23},    {"FLAT", 2, 0, 23}};
        // Columns H0 to H23, one per hour of the day.
        QStringList columns{"DayCategCode", "DayCateg"};
        for (int h = 0; h < 24; ++h)
            columns << QStringLiteral("H%1").arg(h);
        BatchInsert bands(m_db, "TIMEBAND", columns);
        for (const Peak& p : peaks) {
            QVariantList row{p.categ, p.dayType};
            // An hour is a pick hour when from ≤ h ≤ to. STD day type 1 has hours 8 to 19, twelve
            // in all. From and to at -1 mark no hour at all.
            for (int h = 0; h < 24; ++h)
                row << ((h >= p.from && h <= p.to) ? 1 : 0);
            bands.add(row);
        }
        bands.flush();

        struct Holiday {
            int y, m, d;
            const char* description;
        };
        const Holiday holidays[] = {
            {2025, 1, 1, "New Year's Day"},  {2025, 2, 11, "Youth Day"},
            {2025, 4, 18, "Good Friday"},    {2025, 5, 1, "Labour Day"},
            {2025, 5, 20, "National Day"},   {2025, 5, 29, "Ascension Day"},
            {2025, 8, 15, "Assumption Day"}, {2025, 12, 25, "Christmas Day"},
            {2026, 1, 1, "New Year's Day"},  {2026, 2, 11, "Youth Day"},
            {2026, 4, 3, "Good Friday"},     {2026, 5, 1, "Labour Day"},
            {2026, 5, 14, "Ascension Day"},  {2026, 5, 20, "National Day"},
            {2026, 8, 15, "Assumption Day"}, {2026, 12, 25, "Christmas Day"},
            {2027, 1, 1, "New Year's Day"},  {2027, 2, 11, "Youth Day"},
            {2027, 3, 26, "Good Friday"},    {2027, 5, 1, "Labour Day"},
            {2027, 5, 6, "Ascension Day"},   {2027, 5, 20, "National Day"},
            {2027, 8, 15, "Assumption Day"}, {2027, 12, 25, "Christmas Day"},
        };
        BatchInsert days(m_db, "HOLIDAYS", {"HolidayDate", "Description"});
        for (const Holiday& h : holidays)
            days.add({QDate(h.y, h.m, h.d), h.description});
        days.flush();

        // R5 is the discount that transfers() gives on agents' lines.
        insertRows(m_db, "DISCOUNT", {"DiscCode", "DiscMode", "Discount"},
                   {{"R5", "Rate", 5},
                    {"R10", "Rate", 10},
                    {"STAFF15", "Rate", 15},
                    {"A500", "Amount", 500},
                    {"A2000", "Amount", 2000}});
    }

    void taxes() {
        insertRows(m_db, "TAX", {"TaxCode", "Description", "RateValue"},
                   {{"VAT", "Value added tax", 19.25},
                    {"LTX", "Local development tax", 10},
                    {"EXC", "Excise duty on airtime", 2}});
        insertRows(m_db, "TAXGROUP", {"TaxGroup", "Description", "GroupType"},
                   {{"TVA", "VAT", "PRODUCT"},
                    {"TVA-TL", "Local tax, then VAT on the taxed amount", "PRODUCT"},
                    {"RCH", "Airtime excise, then VAT on the taxed amount", "PRODUCT"},
                    {"EXO", "Exempt", "PRODUCT"}});
        // Rows in application order: a "TAXED" tax applies to the amount plus the taxes before it.
        // TaxOrder: the order in which a group's taxes apply (a "TAXED" tax includes the ones
        // before it).
        insertRows(m_db, "TAXGROUP_DET", {"TaxGroup", "TaxCode", "Base", "RateValue", "TaxOrder"},
                   {{"TVA", "VAT", "ORIGIN", 19.25, 1},
                    {"TVA-TL", "LTX", "ORIGIN", 10, 1},
                    {"TVA-TL", "VAT", "TAXED", 19.25, 2},
                    {"RCH", "EXC", "ORIGIN", 2, 1},
                    {"RCH", "VAT", "TAXED", 19.25, 2}});
        // "ALL" is the wildcard of categories and products.
        insertRows(m_db, "TAX_EXCEPTION",
                   {"TaxCode", "CategCode", "ProductCode", "Nationality_Group", "RateValue"},
                   {{"VAT", "ALL", "ALL", "DIPL", 0},
                    {"LTX", "CORP", "ALL", "CEMAC", 5},
                    {"EXC", "DEALER", "ALL", "CEMAC", 0},
                    {"VAT", "GOVT", "SV-ACTIV", "EU", 0}});
        // Each nationality's group, matched by Nationality_Group in the exceptions above.
        QList<QVariantList> nat;
        for (const NationalityDef& n : kNationalities)
            nat << QVariantList{n.code, n.group};
        insertRows(m_db, "NATGROUPS_DET", {"NatCode", "NatGrp_Code"}, nat);
    }

    void paymentCodes() {
        // Numbers 1 to 9 are those granted in GROUPSAUTH_TRANS. Rows 4 to 6 bill to BC-DOC, and
        // the credit note alone takes a range from a negative bound up to 0. "Cash Sale" is the
        // description demoClient names.
        const QString anyPositive = QStringLiteral("0 to +9999999999");
        // Descriptions are at most 24 characters; the sale screens choose a code by it.
        insertRows(
            m_db, "SALES_TRANSACT",
            {"Numb", "TransCode", "Description", "AcctType", "SaleType", "PayModCode", "BillCode",
             "AmountRange"},
            {{1, "CS", "Cash Sale", "AR", "CS", "CH", nullText(), anyPositive},
             {2, "IS", "Indirect Sale", "AR", "IS", "CH", nullText(), anyPositive},
             {3, "PF", "Proforma", "AR", "PF", "CH", nullText(), anyPositive},
             {4, "DP", "Deposit", "AR", "DP", "CH", "BC-DOC", anyPositive},
             {5, "DN", "Debit Note", "AR", "DN", "CH", "BC-DOC", anyPositive},
             {6, "CN", "Credit Note", "AP", "CN", "CH", "BC-DOC", "-9999999999 to 0"},
             {7, "CM", "Cash Sale Mobile Money", "AR", "CS", "MM", nullText(), anyPositive},
             {8, "CC", "Cash Sale by Card", "AR", "CS", "CC", nullText(), anyPositive},
             {9, "IQ", "Indirect Sale by Cheque", "AR", "IS", "CQ", nullText(), anyPositive}});
        insertRows(m_db, "PAYMENT_TRANSACT", {"Numb", "Description"},
                   {{1, "Payment"},
                    {2, "Advance Payment"},
                    {3, "Deposit Payment"},
                    {4, "Refund"},
                    {5, "Collection Fees"}});
        insertRows(m_db, "COLLECTION_FEES", {"CollFeesCode", "CollFeesMode", "PayModCode"},
                   {{"CF-MM", "Rate", "MM"}, {"CF-CC", "Rate", "CC"}, {"CF-CQ", "Amount", "CQ"}});
        // Brackets include both bounds and follow each other to the cent.
        insertRows(m_db, "COLLFEES_DETAILS",
                   {"CollFeesCode", "FromAmount", "ToAmount", "CollectFees"},
                   {{"CF-MM", 0.0, 50000.0, 1.0},
                    {"CF-MM", 50000.01, 500000.0, 0.75},
                    {"CF-MM", 500000.01, 99999999.0, 0.5},
                    {"CF-CC", 0.0, 99999999.0, 1.5},
                    {"CF-CQ", 0.0, 100000.0, 250.0},
                    {"CF-CQ", 100000.01, 99999999.0, 500.0}});
    }

    void places() {
        // The warehouse codes cover every code in kBins, kPlaces and kDestinations.
        insertRows(m_db, "WAREHOUSE", {"WH_Code", "Description"},
                   {{"CENTRAL", u("Central warehouse, Bonabéri, Douala")},
                    {"DLA-AKWA", "Shop Douala Akwa"},
                    {"YDE-CTR", u("Shop Yaoundé Centre")},
                    {"VAN-01", "Sales van 1 (Douala North)"},
                    {"VAN-02", "Sales van 2 (Douala South)"},
                    {"VAN-03", u("Sales van 3 (Yaoundé)")},
                    {"VAN-04", "Sales van 4 (West region)"}});
        QList<QVariantList> bins;
        for (const BinDef& b : kBins)
            bins << QVariantList{b.wh, b.bin, b.description};
        insertRows(m_db, "BIN", {"WH_Code", "Bin_Code", "Description"}, bins);
        // PDK01 is the demo seller's desk, opened to QZK in usersAndRights.
        insertRows(m_db, "PAYDESK", {"PaydeskCode", "BranchCode", "Description"},
                   {{"PDK01", "DEF", "Akwa shop, desk 1"},
                    {"PDK02", "DEF", "Akwa shop, desk 2"},
                    {"PDK03", "YDE", u("Yaoundé shop desk")}});
    }

    // Contracts and clients are drawn before anything is written, so that the same clients
    // serve the contracts, the subscriptions and the shared client codes.
    void buildContracts() {
        // Client codes run from CL000001 upward in the order clients are drawn, so both codes and
        // names depend on that order.
        int nextClient = 1;
        auto clientCode = [&] {
            return QStringLiteral("CL%1").arg(nextClient++, 6, 10, QLatin1Char('0'));
        };
        // Draws in a fixed order: a first name; a second first name 30 % of the time; a last name;
        // a PO box 40 % of the time; an address; a foreign nationality 12 % of the time; then 1 to
        // 3 services.
        auto person = [&](const QString& contract, const QString& branch) {
            ClientRow c;
            c.code = clientCode();
            c.contract = contract;
            c.firstName = u(m_rng.pick(kFirstNames));
            c.secName = m_rng.chance(300) ? u(m_rng.pick(kFirstNames)) : QString();
            c.lastName = u(m_rng.pick(kLastNames));
            c.address = (m_rng.chance(400) ? QStringLiteral("BP %1, ").arg(m_rng.between(100, 9999))
                                           : QString()) +
                        u(m_rng.pick(kAddresses));
            c.nationality =
                m_rng.chance(120) ? u(m_rng.pick(kForeignNationalities)) : QStringLiteral("CM");
            c.branch = branch;
            // The service count is the number of subscription numbers drawn for this client in
            // customers().
            c.services = static_cast<int>(m_rng.between(1, 3));
            return c;
        };
        auto named = [&](const QString& contract, const QString& branch, const char* first,
                         const char* last) {
            // A full person is drawn before its fields are overwritten, so the stream advances as
            // it does for any other client and later draws do not shift.
            ClientRow c = person(contract, branch);
            c.firstName = u(first);
            c.secName.clear();
            c.lastName = u(last);
            c.nationality = QStringLiteral("CM");
            c.services = 1;
            return c;
        };

        // The walk-in contract's CASH client has no service number; it is the client demoClient
        // names.
        ContractRow walkIn{"WALKIN", "RETAIL", "Walk-in customers", "DEF", {}};
        ClientRow cash;
        cash.code = QStringLiteral("CASH");
        cash.contract = walkIn.no;
        cash.firstName = QStringLiteral("Cash");
        cash.lastName = QStringLiteral("Customer");
        cash.address = QStringLiteral("Counter sale");
        cash.nationality = QStringLiteral("CM");
        cash.branch = QStringLiteral("DEF");
        cash.services = 0;
        walkIn.clients.push_back(cash);
        m_contracts.push_back(walkIn);

        struct Seller {
            const char* no;
            const char* categ;
            const char* description;
            const char* branch;
            const char* first;
            const char* last;
        };
        const Seller sellers[] = {
            {"SLR001", "STAFF", "Akwa shop counter sales (QZK)", "DEF", "Quentin", "Zambo"},
            {"SLR002", "STAFF", "Yaoundé shop counter sales", "YDE", "Estelle", "Abena"},
            {"AGT001", "AGENT", "Serge Kamga, agent Bonabéri", "DEF", "Serge", "Kamga"},
            {"AGT002", "AGENT", "Mariam Diallo, agent Bonamoussadi", "DEF", "Mariam", "Diallo"},
            {"AGT003", "AGENT", "Hervé Tchana, agent Yaoundé", "YDE", "Hervé", "Tchana"},
            {"AGT004", "AGENT", "Nadège Owona, agent Bafoussam", "BFS", "Nadège", "Owona"},
        };
        // Each seller or agent contract holds one named client with one service. The contract
        // numbers match kDestinations and CONTRACT_WAREHOUSE.
        for (const Seller& s : sellers) {
            ContractRow c{s.no, s.categ, u(s.description), s.branch, {}};
            c.clients.push_back(named(c.no, c.branch, s.first, s.last));
            m_contracts.push_back(c);
        }

        struct Company {
            const char* no;
            const char* categ;
            const char* name;
            const char* branch;
            int clients;
        };
        const Company companies[] = {
            {"DLR001", "DEALER", "Ets Kamga & Fils", "DEF", 1},
            {"DLR002", "DEALER", "Quincaillerie du Marché Central", "DEF", 1},
            {"DLR003", "DEALER", "Boutique Chez Mama Ngo'o", "BFS", 2},
            {"CRP001", "CORP", "Brasseries du Littoral SA", "DEF", 5},
            {"CRP002", "CORP", "Société Forestière de l'Est", "YDE", 3},
            {"CRP003", "CORP", "Hôpital Laquintinie", "DEF", 3},
            {"CRP004", "CORP", "Cabinet Ngo Bassa & Associés", "DEF", 2},
            {"GOV001", "GOVT", "Ambassade de France, Yaoundé", "YDE", 2},
        };
        for (const Company& co : companies) {
            ContractRow c{co.no, co.categ, u(co.name), co.branch, {}};
            // In the government contract, the first client's nationality is "DIP" (group DIPL) and
            // the others' is FR.
            for (int i = 0; i < co.clients; ++i) {
                ClientRow cl = person(c.no, c.branch);
                if (c.categ == QLatin1String("GOVT"))
                    cl.nationality = i == 0 ? QStringLiteral("DIP") : QStringLiteral("FR");
                c.clients.push_back(cl);
            }
            m_contracts.push_back(c);
        }

        // Retail contracts run C100001 to C100025. Those with i % 5 == 3 (i = 3, 8, 13, 18, 23)
        // belong to branch YDE.
        const int retail = 25;
        std::vector<ClientRow> shared;
        for (int i = 0; i < retail; ++i) {
            const QString branch = i % 5 == 3 ? QStringLiteral("YDE") : QStringLiteral("DEF");
            ContractRow c{QStringLiteral("C%1").arg(100001 + i), "RETAIL", QString(), branch, {}};
            c.clients.push_back(person(c.no, branch));
            if (m_rng.chance(200)) { // a second line holder in the household
                ClientRow spouse = person(c.no, branch);
                spouse.lastName = c.clients.front().lastName;
                c.clients.push_back(spouse);
            }
            const ClientRow& holder = c.clients.front();
            c.description = holder.firstName + QLatin1Char(' ') + holder.lastName;
            // The holders of i = 2, 10 and 18 are also added to CRP001 below.
            if (i % 8 == 2)
                shared.push_back(holder);
            m_contracts.push_back(c);
        }
        // Some retail customers also hold a line under their employer's corporate contract,
        // with the same client code.
        for (ContractRow& c : m_contracts) {
            if (c.no != QLatin1String("CRP001"))
                continue;
            // Each shared client is copied into CRP001 under the same client code, with one
            // service of its own.
            for (ClientRow cl : shared) {
                cl.contract = c.no;
                cl.services = 1;
                c.clients.push_back(cl);
            }
        }

        // The copies of a larger data set: every contract again, with its clients, under codes
        // of its own. A client code shared by two contracts stays shared within each copy.
        m_baseContracts = m_contracts.size();
        // Copies come only from the first m_baseContracts rows. Reserving first means the appends
        // never reallocate. The copies draw nothing from the random streams.
        m_contracts.reserve(m_baseContracts * static_cast<std::size_t>(m_options.referenceScale));
        for (int copy = 2; copy <= m_options.referenceScale; ++copy) {
            for (std::size_t i = 0; i < m_baseContracts; ++i) {
                ContractRow c = m_contracts[i];
                c.no = copyCode(c.no, copy);
                c.description = copyDescription(c.description, copy);
                for (ClientRow& cl : c.clients) {
                    cl.code = copyCode(cl.code, copy);
                    cl.contract = c.no;
                }
                m_contracts.push_back(std::move(c));
            }
        }
    }

    void customers() {
        insertRows(m_db, "CONTRACTCATEG", {"Code", "Description"},
                   {{"RETAIL", "Retail customers"},
                    {"CORP", "Corporate accounts"},
                    {"DEALER", "Dealers and resellers"},
                    {"AGENT", "Sales agents"},
                    {"STAFF", "Shop staff"},
                    {"GOVT", "Government and embassies"}});
        insertRows(m_db, "CONTRACTCLASS", {"Code", "Description"},
                   {{"PREPAID", "Prepaid"}, {"POSTPAID", "Postpaid"}, {"HYBRID", "Hybrid"}});
        insertRows(m_db, "CLIENTCLASS", {"Code", "Description"},
                   {{"STANDARD", "Standard"},
                    {"VIP", "Very important customer"},
                    {"EMPLOYEE", "Employee of a corporate account"},
                    {"DIPLOMAT", "Diplomatic corps"}});

        BatchInsert contracts(m_db, "CONTRACT",
                              {"ContNo", "ContCateg", "Description", "BranchCode", "DefCltCode"});
        BatchInsert clients(m_db, "CLIENT",
                            {"Code", "ContNo", "FirstName", "SecName", "LastName", "Address",
                             "Nationality", "BranchCode"});
        BatchInsert subscriptions(m_db, "SUBSCRIPTIONS", {"ServNumber", "ContNo", "ClientCode"});
        QSet<QString> numbers;
        const char* const mobilePrefixes[] = {"65", "67", "68", "69"};
        // Contracts, clients and subscriptions are filled in one pass. Each BatchInsert keeps its
        // own pending rows and flushes independently.
        for (std::size_t i = 0; i < m_contracts.size(); ++i) {
            const ContractRow& c = m_contracts[i];
            // The copies draw their numbers apart, so that the rest of the data set does not
            // depend on the scale.
            Random& rng = i < m_baseContracts ? m_rng : m_copyRng;
            // The default client is the contract's first client.
            contracts.add({c.no, c.categ, c.description, c.branch, c.clients.front().code});
            for (const ClientRow& cl : c.clients) {
                clients.add({cl.code, cl.contract, cl.firstName, cl.secName, cl.lastName,
                             cl.address, cl.nationality, cl.branch});
                for (int s = 0; s < cl.services; ++s) {
                    QString number;
                    // Numbers have 9 digits: one of four prefixes and 7 random digits, so "67" and
                    // 42 give "670000042". A number already drawn for any contract is drawn again,
                    // keeping every service number unique.
                    do {
                        number = QLatin1String(rng.pick(mobilePrefixes)) +
                                 QString::number(rng.between(0, 9'999'999))
                                     .rightJustified(7, QLatin1Char('0'));
                    } while (numbers.contains(number));
                    numbers.insert(number);
                    subscriptions.add({number, cl.contract, cl.code});
                }
            }
        }
        contracts.flush();
        clients.flush();
        subscriptions.flush();

        // Seller and agent contracts are tied to the warehouses their stock lives in; SLR001 also
        // reaches CENTRAL.
        insertRows(m_db, "CONTRACT_WAREHOUSE", {"ContNo", "WH_Code"},
                   {{"SLR001", "DLA-AKWA"},
                    {"SLR001", "CENTRAL"},
                    {"SLR002", "YDE-CTR"},
                    {"AGT001", "VAN-01"},
                    {"AGT002", "VAN-02"},
                    {"AGT003", "VAN-03"},
                    {"AGT004", "VAN-04"}});
    }

    void usersAndRights() {
        // QZK is the login the programs run under. "ADMIN" is the login whose window rights the
        // programs apply (the current user group), so it is a member of its group as well.
        insertRows(m_db, "USERS", {"Login", "UserName"},
                   {{"QZK", "Mercanto shop supervisor"},
                    {"ADMIN", "Administrators (window rights profile)"},
                    {"AMBALLA", "Alice Mballa"},
                    {"JNGONO", "Jean Ngono"},
                    {"PFOTSO", "Paul Fotso"},
                    {"EABENA", "Estelle Abena"},
                    {"SKAMGA", "Serge Kamga"},
                    {"MDIALLO", "Mariam Diallo"},
                    {"HTCHANA", u("Hervé Tchana")},
                    {"NOWONA", u("Nadège Owona")}});
        // QZK belongs to ADMIN and SUPERV, the two groups without amount limits or denied rights
        // beyond SAL_DELETE for SUPERV.
        insertRows(m_db, "GROUPS_MEMBERS", {"Login", "GroupCode"},
                   {{"QZK", "ADMIN"},
                    {"QZK", "SUPERV"},
                    {"ADMIN", "ADMIN"},
                    {"AMBALLA", "SELLER"},
                    {"JNGONO", "CASHIER"},
                    {"PFOTSO", "SUPERV"},
                    {"EABENA", "SELLER"},
                    {"EABENA", "CASHIER"},
                    {"SKAMGA", "SELLER"},
                    {"MDIALLO", "SELLER"},
                    {"HTCHANA", "SELLER"},
                    {"NOWONA", "SELLER"}});

        // Each right governs controls of the windows that apply rights when shown.
        struct Entry {
            const char* spec;
            const char* form;
            const char* object;
        };
        const Entry entries[] = {
            {"STK_PRINT", "FStockReports", "BtnInventPrint"},
            {"STK_SNRANGE", "FStockReports", "BtnSerialNo"},
            {"STK_TRACE", "FStockReports", "BtnSNQuery"},
            {"SAL_DELETE", "FSalesReports", "BtnDelCshSale"},
            {"SAL_BILL", "FSalesReports", "BtnBilledCS"},
            {"SAL_PRINT", "FSalesReports", "BtnInvPrint"},
            {"SAL_PRINT", "FSalesReports", "BtnStatPrint"},
            {"SAL_CANCRES", "FSalesReports", "BtnCancelReserv"},
            {"SN_PRINT", "FItemsSN", "BtnPrint"},
        };
        // Entries are numbered E001 upward. The spec list keeps first appearances and drops
        // repeats, so 9 entries give 8 specs, because SAL_PRINT governs two buttons.
        QList<QVariantList> entryRows;
        QStringList specs;
        int n = 0;
        for (const Entry& e : entries) {
            entryRows << QVariantList{QStringLiteral("E%1").arg(++n, 3, 10, QLatin1Char('0')),
                                      e.spec, e.form, e.object};
            if (!specs.contains(QLatin1String(e.spec)))
                specs << QLatin1String(e.spec);
        }
        insertRows(m_db, "ACCESENTRY", {"EntryCode", "SpecCode", "FormName", "ObjectName"},
                   entryRows);

        struct Grants {
            const char* group;
            QStringList denied;
        };
        // A right not listed as denied is granted: ADMIN has every right.
        const Grants grants[] = {
            {"ADMIN", {}},
            {"SUPERV", {"SAL_DELETE"}},
            {"SELLER",
             {"STK_PRINT", "STK_TRACE", "SAL_DELETE", "SAL_BILL", "SAL_PRINT", "SAL_CANCRES",
              "SN_PRINT"}},
            {"CASHIER",
             {"STK_PRINT", "STK_SNRANGE", "STK_TRACE", "SAL_DELETE", "SAL_CANCRES", "SN_PRINT"}},
        };
        QList<QVariantList> access;
        // Every group gets a row for every spec, "F" when denied and "T" otherwise: 4 groups × 8
        // specs give 32 rows.
        for (const Grants& g : grants) {
            for (const QString& spec : specs)
                access << QVariantList{g.group, spec, g.denied.contains(spec) ? "F" : "T"};
        }
        insertRows(m_db, "GROUPS_ACCES", {"GroupCode", "SpecCode", "Checked"}, access);
        // Rows for single logins, each with its own Checked value.
        insertRows(m_db, "USERS_EXTRA_ACCES", {"Login", "SpecCode", "Checked"},
                   {{"AMBALLA", "SAL_PRINT", "T"},
                    {"JNGONO", "STK_TRACE", "T"},
                    {"SKAMGA", "SAL_BILL", "F"}});

        // Amount limits per day, week and month; 0 means no limit. The groups of QZK have none.
        insertRows(m_db, "GROUPAMT_LIMIT",
                   {"GroupCode", "DocCode", "DayAmt_Limit", "WeekAmt_Limit", "MonthAmt_Limit"},
                   {{"ADMIN", "CS", 0.0, 0.0, 0.0},
                    {"SELLER", "CS", 500000.0, 2000000.0, 6000000.0},
                    {"SELLER", "IS", 2000000.0, 8000000.0, 25000000.0},
                    {"CASHIER", "CS", 1000000.0, 5000000.0, 15000000.0}});

        // Transactions each group may use (numbers of SALES_TRANSACT and PAYMENT_TRANSACT).
        struct Auth {
            const char* group;
            std::vector<int> sales;
            std::vector<int> payments;
        };
        const Auth auths[] = {
            {"ADMIN", {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 2, 3, 4, 5}},
            {"SUPERV", {1, 2, 3, 4, 5, 7, 8, 9}, {1, 2, 3, 4, 5}},
            {"SELLER", {1, 2, 3, 7, 8, 9}, {1}},
            {"CASHIER", {1, 7, 8}, {1, 2, 3, 5}},
        };
        QList<QVariantList> auth;
        // One row per granted number: sales typed "SALE" and payments typed "PAYMENT".
        for (const Auth& a : auths) {
            for (int no : a.sales)
                auth << QVariantList{a.group, "SALE", no};
            for (int no : a.payments)
                auth << QVariantList{a.group, "PAYMENT", no};
        }
        insertRows(m_db, "GROUPSAUTH_TRANS", {"GroupCode", "TransType", "TransNo"}, auth);

        // QZK is the only login at both Akwa desks.
        insertRows(m_db, "PAYDESKUSER", {"PaydeskCode", "UserLogin"},
                   {{"PDK01", "QZK"},
                    {"PDK02", "QZK"},
                    {"PDK01", "JNGONO"},
                    {"PDK02", "AMBALLA"},
                    {"PDK03", "EABENA"}});
    }

    // Delivery runs: each a box of one product whose item and serial numbers both rise by
    // one; item and serial numbers jump between runs.
    void planRuns() {
        // Only serial-numbered products get runs, and each is chosen by its weight.
        std::vector<int> serialized;
        std::vector<int> weights;
        for (int i = 0; i < static_cast<int>(std::size(kProducts)); ++i) {
            if (kindDef(kProducts[i].kind).serialized) {
                serialized.push_back(i);
                weights.push_back(kProducts[i].weight);
            }
        }
        std::vector<int> placeWeights;
        for (const Place& p : kPlaces)
            placeWeights.push_back(p.weight);
        // The extra last weight stands for a transfer: index std::size(kPlaces) sends the run to a
        // stock transfer.
        placeWeights.push_back(kTransferWeight);

        // Each product's next serial counter, starting from its firstCounter.
        QHash<int, qint64> counters;
        for (int i : serialized)
            counters[i] = kProducts[i].firstCounter;
        qint64 item = kFirstItemNo;
        qint64 left = m_options.items;
        const int destinations = static_cast<int>(std::size(kDestinations));
        int transferRuns = 0;
        int shopRuns = 0;
        int handsetRuns = 0;
        while (left > 0) {
            const int product = serialized[m_rng.weighted(weights)];
            const KindDef& kind = kindDef(kProducts[product].kind);
            const int box =
                kind.boxes[m_rng.between(0, static_cast<qint64>(kind.boxes.size()) - 1)];
            Run r;
            r.product = product;
            r.firstItem = item;
            r.firstCounter = counters[product];
            // The last run is cut to the items left, so the total is exactly m_options.items.
            // Below, until six runs have gone to transfers, every fourth run starting from index 1
            // (1, 5, 9, ...) is forced to a transfer; the other runs draw their place by weight.
            r.count = static_cast<int>(std::min<qint64>(box, left));
            // Early runs make sure that every seller has a transfer, however small the stock.
            const int place = transferRuns < destinations && m_runs.size() % 4 == 1
                                  ? static_cast<int>(std::size(kPlaces))
                                  : m_rng.weighted(placeWeights);
            r.status = QStringLiteral("AVAILABLE");
            // Transfer runs stay AVAILABLE with no damaged item. Their warehouse and bin are set
            // once the transfers are counted.
            if (place == static_cast<int>(std::size(kPlaces))) {
                r.transfer = transferRuns++; // numbered now, dealt to the transfers below
            } else {
                r.wh = QLatin1String(kPlaces[place].wh);
                // Shop runs are counted, and the 5th, 17th, 29th, ... become SOLD. Otherwise a
                // shop run of recharge cards expires 15 times in 1000. Handset runs that were not
                // sold alternate: the 1st, 3rd, ... hold one damaged item at a random index.
                r.bin = QLatin1String(kPlaces[place].bin);
                // A few runs in the shops are sold or expired; every other box of handsets in
                // stock holds a damaged one.
                if (kPlaces[place].shop && ++shopRuns % 12 == 5)
                    r.status = QStringLiteral("SOLD");
                else if (kPlaces[place].shop && kind.kind == Kind::Recharge && m_rng.chance(15))
                    r.status = QStringLiteral("EXPIRED");
                else if (kind.kind == Kind::Handset && ++handsetRuns % 2 == 1)
                    r.damaged = static_cast<int>(m_rng.between(0, r.count - 1));
            }
            m_runs.push_back(r);
            left -= r.count;
            // Item numbers jump by 1 to 25 after a run, and serial counters by 1 to maxSerialGap,
            // so no two runs share a number.
            item += r.count + m_rng.between(1, 25);
            counters[product] += r.count + m_rng.between(1, kind.maxSerialGap);
            // The last serial number must exist before anything is written.
            serialOf(kProducts[product], counters[product]);
        }

        // A transfer carries a few runs; every seller gets one before any gets a second.
        m_transferCount = std::clamp(transferRuns / kRunsPerTransfer,
                                     std::min(transferRuns, destinations), kMaxTransfers);
        // m_transferCount is clamp(transferRuns / 3, min(transferRuns, 6), 60): 20 transfer runs
        // give 6 transfers, 4 give 4 and 300 give 60. Runs are dealt round-robin by r.transfer %
        // m_transferCount, and transfer t goes to destination t % 6, so the first six transfers
        // reach all six sellers. The modulo is reached only when some run is a transfer, and
        // m_transferCount is then at least 1.
        for (Run& r : m_runs) {
            if (r.transfer < 0)
                continue;
            r.transfer %= m_transferCount;
            const Destination& d = kDestinations[r.transfer % destinations];
            r.wh = QLatin1String(d.wh);
            r.bin = QLatin1String(d.bin);
        }
    }

    // Items are written run by run and committed every kItemsPerTransaction rows. At each commit
    // the batch is flushed first, so its rows belong to the transaction being committed; progress
    // is reported, and a new transaction begins. With 120 000 items, progress is reported at 50
    // 000, 100 000 and 120 000. With exactly 100 000 the last report is not repeated, and with 0
    // items none is made.
    void writeItems() {
        const qint64 total = m_options.items;
        // Held in an optional so the transaction can be ended and a fresh one built in place.
        std::optional<Transaction> tx(std::in_place, m_db);
        BatchInsert items(m_db, "STOCK_SN",
                          {"ItemNo", "ProdCode", "WH_Code", "Bin_Code", "Status", "SerialNo"});
        const QString damaged = QStringLiteral("DAMAGED");
        qint64 done = 0;
        for (const Run& r : m_runs) {
            const ProductDef& p = kProducts[r.product];
            const QString code = QLatin1String(p.code);
            for (int i = 0; i < r.count; ++i) {
                // Only the item at index r.damaged gets DAMAGED; -1 matches none.
                items.add({r.firstItem + i, code, r.wh, r.bin, i == r.damaged ? damaged : r.status,
                           serialOf(p, r.firstCounter + i)});
                if (++done % kItemsPerTransaction == 0) {
                    items.flush();
                    tx->commit();
                    tx.reset();
                    if (m_options.progress)
                        m_options.progress(done, total);
                    tx.emplace(m_db);
                }
            }
        }
        items.flush();
        tx->commit();
        if (m_options.progress && done % kItemsPerTransaction != 0)
            m_options.progress(done, total);
    }

    // Must follow writeItems, because the serial-numbered quantities are computed in SQL from
    // STOCK_SN.
    void stockQuantities() {
        // Serial-numbered products: one quantity per product, place and status, counted from
        // the items themselves.
        m_db.exec(
            QStringLiteral("INSERT INTO STOCK (ProdCode, WH_Code, Bin_Code, Status, Quantity) "
                           "SELECT ProdCode, WH_Code, Bin_Code, Status, COUNT(*) FROM STOCK_SN "
                           "GROUP BY ProdCode, WH_Code, Bin_Code, Status"));

        // Services and accessories are counted only.
        QMap<QStringList, qint64> quantities;
        // Keys are product, warehouse and bin, so amounts for the same place add up and rows come
        // out in key order. Services get fixed quantities at the two counters. Accessories draw
        // theirs from m_rng in product order.
        for (const ProductDef& p : kProducts) {
            if (kindDef(p.kind).serialized)
                continue;
            const QString code = QLatin1String(p.code);
            if (p.kind == Kind::Service) {
                quantities[{code, "DLA-AKWA", "COUNTER"}] += 5000;
                quantities[{code, "YDE-CTR", "COUNTER"}] += 2000;
                continue;
            }
            quantities[{code, "CENTRAL", "MAIN"}] += m_rng.between(800, 1500);
            quantities[{code, "DLA-AKWA", "COUNTER"}] += m_rng.between(60, 150);
            quantities[{code, "DLA-AKWA", "STORE"}] += m_rng.between(200, 400);
            quantities[{code, "YDE-CTR", "COUNTER"}] += m_rng.between(40, 100);
        }
        // Each agent transfer also carries a van accessory. The same quantity goes here and into
        // the transfer's lines, so the van's stock matches what was delivered.
        for (int t = 0; t < m_transferCount; ++t) {
            const Destination& d = kDestinations[t % std::size(kDestinations)];
            if (d.agent)
                quantities[{vanAccessory(t), d.wh, d.bin}] += vanAccessoryQuantity(t);
        }
        BatchInsert stock(m_db, "STOCK", {"ProdCode", "WH_Code", "Bin_Code", "Status", "Quantity"});
        for (auto it = quantities.cbegin(); it != quantities.cend(); ++it)
            stock.add({it.key()[0], it.key()[1], it.key()[2], "AVAILABLE", it.value()});
        stock.flush();
    }

    // Even transfers carry 10 chargers and odd ones 20 earphones.
    static QString vanAccessory(int transfer) {
        return transfer % 2 == 0 ? QStringLiteral("AC-CHARGER") : QStringLiteral("AC-EARPHONE");
    }
    static int vanAccessoryQuantity(int transfer) { return transfer % 2 == 0 ? 10 : 20; }

    // Stock transfers ("WHS") from the central warehouse to the sellers' contracts, with one
    // line per product and the serial ranges they carried.
    void transfers() {
        BatchInsert heads(m_db, "STOCK_MOVE_HEAD",
                          {"OperNo", "MoveType", "MoveDate", "MoveTime", "ContNo", "OldStatus",
                           "Status", "From_WH", "From_Bin", "To_WH", "To_Bin"});
        BatchInsert lines(m_db, "STOCK_MOVE_DET",
                          {"OperNo", "ProductCode", "Status", "UnitPrice", "Quantity",
                           "QtySelected", "QtyDeclared", "QtyReturned", "TariffCode", "TaxGroup",
                           "DiscCode", "DiscMode", "Discount"});
        BatchInsert ranges(
            m_db, "STOCK_MOVE_SN",
            {"OperNo", "ProductCode", "FstSerialNo", "LastSerialNo", "FstItemNo", "LastItemNo"});
        const int destinations = static_cast<int>(std::size(kDestinations));
        // Transfers are spread over about 180 days before today. With 6 transfers they are 30 days
        // apart, the first 180 days before today and the last 30 days before.
        const int daysApart = std::max(1, 180 / std::max(1, m_transferCount));
        for (int t = 0; t < m_transferCount; ++t) {
            const Destination& d = kDestinations[t % destinations];
            const int operNo = t + 1;
            const QDate date = m_options.today.addDays(-daysApart * (m_transferCount - t));
            // Times vary by transfer: hour 8 + t % 9 and minute t × 17 % 60, so transfer 3 is at
            // 11:51.
            const QString time = QTime(8 + t % 9, static_cast<int>((t * 17) % 60), 0)
                                     .toString(QStringLiteral("HH:mm:ss"));
            // Each transfer moves stock from CENTRAL MAIN to the destination's bin, keeping
            // AVAILABLE as its status.
            heads.add({operNo, "WHS", date, time, d.contract, "AVAILABLE", "AVAILABLE", "CENTRAL",
                       "MAIN", d.wh, d.bin});
            QMap<QString, int> quantities;
            // Each run of the transfer adds one serial range. Serials and item numbers both rise
            // by one inside a run, so its first and last values bound it.
            for (const Run& r : m_runs) {
                if (r.transfer != t)
                    continue;
                const ProductDef& p = kProducts[r.product];
                quantities[QLatin1String(p.code)] += r.count;
                ranges.add({operNo, p.code, serialOf(p, r.firstCounter),
                            serialOf(p, r.firstCounter + r.count - 1), r.firstItem,
                            r.firstItem + r.count - 1});
            }
            if (d.agent)
                quantities[vanAccessory(t)] += vanAccessoryQuantity(t);
            // One line per product, priced by the band of its total quantity: 250 SIM-PRE items
            // fall in band 2, at 900. findProduct succeeds because lines hold only reference
            // products and van accessories. Agent lines get the R5 discount at a rate of 5.
            for (auto it = quantities.cbegin(); it != quantities.cend(); ++it) {
                const ProductDef& p = *findProduct(it.key());
                lines.add({operNo, it.key(), "AVAILABLE", bandPrice(p, bandOf(it.value())),
                           it.value(), 0, 0, 0, p.tariff, p.taxGroup,
                           d.agent ? QVariant("R5") : nullText(),
                           d.agent ? QVariant("Rate") : nullText(), d.agent ? 5.0 : 0.0});
            }
        }
        heads.flush();
        lines.flush();
        ranges.flush();
    }

    Db& m_db;
    const Options& m_options;
    Random m_rng;
    Random m_copyRng; // service numbers of the copied contracts
    std::vector<ContractRow> m_contracts;
    std::size_t m_baseContracts = 0; // the contracts before the copies
    std::vector<Run> m_runs;
    // Set by planRuns, then read by stockQuantities and transfers.
    int m_transferCount = 0;
};

} // namespace

// Matches rows the generator writes: login QZK, contract SLR001 stocked at DLA-AKWA COUNTER, and
// desk PDK01 opened to QZK.
LastSaler demoSeller() {
    LastSaler s;
    s.Login = QStringLiteral("QZK");
    s.ContractCode = QStringLiteral("SLR001");
    s.WHCode = QStringLiteral("DLA-AKWA");
    s.BINCode = QStringLiteral("COUNTER");
    s.Paydesk = QStringLiteral("PDK01");
    return s;
}

// The walk-in contract's CASH client, and the description of transaction code 1, by which the sale
// screens choose a code.
LastClient demoClient() {
    LastClient c;
    c.ContractCode = QStringLiteral("WALKIN");
    c.Code = QStringLiteral("CASH");
    c.SaleTransact = QStringLiteral("Cash Sale");
    return c;
}

// A fresh generator per call, so no drawn state carries over between calls.
void generate(Db& db, const Options& options) {
    Generator(db, options).run();
}

// Fills STOCKS inside one transaction on the stock database, using a random stream seeded apart
// from the generator's. Rows taken over from the main database are flagged "UPD" in Flex_Fld3,
// while new deliveries leave it null; the returned counts give both numbers.
OperatorStockCounts generateOperatorStock(Db& keld, Db& main, quint64 seed) {
    return keld.transaction([&] {
        Random rng(seed ^ 0x4b454c44u);
        OperatorStockCounts counts;
        const QString warehouse = QStringLiteral("CENTRAL");
        const QString bin = QStringLiteral("MAIN");
        BatchInsert stocks(keld, "STOCKS",
                           {"Item_ID", "Item_Code", "WH_Code", "Bin_ID", "Item_No", "Flex_Fld3"});

        // Items the main database already holds went through the operator's stock first.
        const QVariant first = main.scalar(QStringLiteral("SELECT MIN(ItemNo) FROM STOCK_SN"));
        // Takes over the main items numbered from the lowest up to 299 above it. Item numbers jump
        // between runs, so fewer than 300 rows may match; an empty main stock gives none.
        if (!first.isNull()) {
            QSqlQuery q =
                main.query(QStringLiteral("SELECT ItemNo, ProdCode, SerialNo FROM STOCK_SN "
                                          "WHERE ItemNo BETWEEN ? AND ? ORDER BY ItemNo"),
                           {first.toLongLong(), first.toLongLong() + 299});
            while (q.next()) {
                stocks.add({q.value(0).toLongLong(), q.value(1).toString(), warehouse, bin,
                            q.value(2).toString(), QStringLiteral("UPD")});
                ++counts.takenOver;
            }
        }

        // New deliveries continue the item and serial numbers of the main database.
        const QVariant last = main.scalar(QStringLiteral("SELECT MAX(ItemNo) FROM STOCK_SN"));
        // New items start 50 to 150 above the main database's highest item number, or above
        // kFirstItemNo when it has none, so they never meet existing items.
        qint64 item = std::max<qint64>(last.isNull() ? 0 : last.toLongLong(), kFirstItemNo) +
                      rng.between(50, 150);
        struct Delivery {
            const char* product;
            int count;
        };
        const Delivery deliveries[] = {{"SIM-PRE", 100},   {"RC-1000", 100}, {"SIM-DATA", 50},
                                       {"HS-ITL-A70", 20}, {"SIM-PRE", 100}, {"RC-5000", 50},
                                       {"HS-SAM-A05", 10}};
        QHash<QString, qint64> counters;
        for (const Delivery& d : deliveries) {
            const QString code = QLatin1String(d.product);
            const ProductDef* p = findProduct(code);
            // Skipped when the product is not in kProducts, or when the main database does not
            // hold it as serialized.
            if (!p || !main.exists(QStringLiteral("SELECT 1 FROM PRODUCTS WHERE ProdCode = ? "
                                                  "AND Serialized = ?"),
                                   {code, QStringLiteral("Y")}))
                continue;
            if (!counters.contains(code)) {
                // Every serial number of a product has the same length, so the greatest text
                // is the greatest number.
                const QVariant top = main.scalar(
                    QStringLiteral("SELECT MAX(SerialNo) FROM STOCK_SN WHERE ProdCode = ?"),
                    {code});
                const QString prefix = QLatin1String(p->serialPrefix);
                // The counter continues after the main database's highest serial: "89237010"
                // followed by "00010450999" gives 10 450 999 + 1. With no serial, or one carrying
                // another prefix, it starts from firstCounter.
                counters[code] = top.isNull() || !top.toString().startsWith(prefix)
                                     ? p->firstCounter
                                     : top.toString().mid(prefix.size()).toLongLong() + 1;
            }
            // A product delivered twice, such as SIM-PRE, continues its counter from this map
            // rather than from the database.
            qint64& counter = counters[code];
            // A gap of 1 to maxSerialGap serials separates each delivery from the numbers before
            // it.
            counter += rng.between(1, kindDef(p->kind).maxSerialGap);
            for (int i = 0; i < d.count; ++i) {
                stocks.add({item + i, code, warehouse, bin, serialOf(*p, counter + i), nullText()});
                ++counts.fresh;
            }
            // After a delivery the counter moves past its items, and item numbers jump by 1 to 25
            // before the next one.
            counter += d.count;
            item += d.count + rng.between(1, 25);
        }
        stocks.flush();
        return counts;
    });
}

} // namespace DemoData
