/*
 * Builds the shared shop that the load's tills sell from, and generates their random orders.
 * create seeds a paydesk, a cashier, an indirect-sale transaction and a stock transfer, one
 * serialized product per Size::products, and a Stock count per bin matching the Stock_SN items it
 * inserts. Item numbers and serial numbers are both computed from (product, place, index). decode
 * inverts the serial number, so randomOrder can turn the serial a till was shown into one a few
 * items further along. tillContext gives each till its own folder and scripted prompt on the
 * shared database.
 */
#include "LoadShop.h"

#include "bench/support/BenchShop.h"
#include "core/AppContext.h"
#include "data/Db.h"

#include <QDir>

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

namespace LoadShop {
namespace {

// Serial numbers: a base, then 10^12 per product, the transfer's items half-way, and a jump of
// kGap after each run of kRun items.
constexpr qint64 kBase = 8900000000000000000LL;
// Product p's serials start p × 10^12 above kBase. Its transferred items start a further
// kTransferOffset above that.
constexpr qint64 kPerProduct = 1'000'000'000'000LL;
constexpr qint64 kTransferOffset = 500'000'000'000LL;
constexpr qint64 kGap = 1000;

// Within a place, each run of kRun indices is followed by a jump of kGap, so index/kRun counts the
// completed runs. For example, product 1 at the counter with index 3 gives kBase + 10^12 + 3 +
// 1000 × (3 / kRun).
qint64 serialValue(int product, Place place, int index) {
    return kBase + product * kPerProduct + (place == Place::Transfer ? kTransferOffset : 0) +
           index + kGap * (index / kRun);
}

// Item numbers: each product's counter items, then its transferred items.
qint64 itemNo(const Size& size, int product, Place place, int index) {
    // Item numbers are contiguous, with no gaps. With 100 counter items and 20 transfer items, the
    // stride is 120, and product 2's first transferred item is 2 × 120 + 100 + 0 + 1 = 341.
    const qint64 stride = size.counterItems + size.transferItems;
    return product * stride + (place == Place::Transfer ? size.counterItems : 0) + index + 1;
}

// Inserts the items as AVAILABLE in warehouse W1, using one multi-row INSERT per 400 items. For
// example, 1000 items take batches of 400, 400 and 200.
void insertItems(Db& db, const Size& size, int product, Place place, int count,
                 const QString& bin) {
    constexpr int kBatch = 400;
    for (int from = 0; from < count; from += kBatch) {
        QStringList marks;
        QVariantList binds;
        for (int i = from; i < std::min(count, from + kBatch); ++i) {
            marks << QStringLiteral("(?, ?, 'W1', ?, 'AVAILABLE', ?)");
            binds << itemNo(size, product, place, i) << productCode(product) << bin
                  << serialOf(product, place, i);
        }
        db.exec(QStringLiteral("INSERT INTO Stock_SN (ItemNo, ProdCode, WH_Code, Bin_Code, Status, "
                               "SerialNo) VALUES ") +
                    marks.join(QStringLiteral(", ")),
                binds);
    }
}

} // namespace

// Reads "products,counterItems,transferItems", such as "5,200,40". A wrong field count, unreadable
// numbers, more than 99 products, no counter items or negative transfer items all return false,
// and *this is left unchanged.
bool Size::parse(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return false;
    bool ok[3] = {false, false, false};
    const Size read{parts[0].toInt(&ok[0]), parts[1].toInt(&ok[1]), parts[2].toInt(&ok[2])};
    if (!ok[0] || !ok[1] || !ok[2] || read.products <= 0 || read.products > 99 ||
        read.counterItems <= 0 || read.transferItems < 0)
        return false;
    *this = read;
    return true;
}

// The same three-field form that parse accepts.
QString Size::text() const {
    return QStringLiteral("%1,%2,%3").arg(products).arg(counterItems).arg(transferItems);
}

// Zero-padded to two digits, so product 0 is "SIM01" and product 11 is "SIM12".
QString productCode(int product) {
    return QStringLiteral("SIM%1").arg(product + 1, 2, 10, QLatin1Char('0'));
}

QString serialOf(int product, Place place, int index) {
    return QString::number(serialValue(product, place, index));
}

// Reverses serialValue. Each run of kRun items occupies kRun + kGap values, so r / (kRun + kGap)
// finds the run and subtracting its gaps gives the index. The final comparison refuses values that
// serialValue cannot produce, such as those falling inside a gap.
bool decode(const QString& serial, int& product, Place& place, int& index) {
    bool ok = false;
    const qint64 v = serial.toLongLong(&ok);
    if (!ok || v < kBase)
        return false;
    const qint64 rel = v - kBase;
    const qint64 within = rel % kPerProduct;
    const qint64 r = within % kTransferOffset;
    const qint64 run = r / (kRun + kGap);
    product = int(rel / kPerProduct);
    place = within >= kTransferOffset ? Place::Transfer : Place::Counter;
    index = int(r - kGap * run);
    return serialValue(product, place, index) == v;
}

// The reference rows, Stock counts and transfer go in one transaction. The items then go in one
// transaction per product. Each bin's Stock row starts at its item count, all AVAILABLE, which is
// what LoadChecks' stock rule expects.
void create(Db& db, const Size& size) {
    db.transaction([&] {
        addCounterShop(db);
        const char* rows[] = {
            "INSERT INTO Bin (WH_Code, Bin_Code) VALUES ('W1', 'B2')",
            "INSERT INTO Paydesk (PaydeskCode, BranchCode) VALUES ('PDK01', 'DLA')",
            "INSERT INTO PaydeskUser (PaydeskCode, UserLogin) VALUES ('PDK01', 'QZK')",
            "INSERT INTO Sales_Transact (Numb, Description, SaleType, PayModCode) VALUES "
            "(2, 'Indirect Sale', 'IS', 'CH')",
            "INSERT INTO GroupsAuth_Trans VALUES ('CASHIERS', 'SALE', 2)",
        };
        for (const char* sql : rows)
            db.exec(QString::fromLatin1(sql));
        db.exec(QStringLiteral("INSERT INTO Stock_Move_Head (OperNo, MoveType, ContNo, To_WH, "
                               "To_Bin) VALUES (?, 'WHS', 'SLR001', 'W1', 'B2')"),
                {kTransfer});
        for (int p = 0; p < size.products; ++p) {
            const QString code = productCode(p);
            db.exec(QStringLiteral("INSERT INTO Products (ProdCode, Description, TariffCode, "
                                   "TaxGroup, DayCateg, Serialized) VALUES (?, ?, 'T1', 'G1', "
                                   "'DC1', 'Y')"),
                    {code, QStringLiteral("Prepaid SIM %1").arg(p + 1)});
            db.exec(QStringLiteral("INSERT INTO Stock VALUES (?, 'W1', 'B1', 'AVAILABLE', ?)"),
                    {code, size.counterItems});
            // With no transferred items, the product gets no B2 stock and no transfer lines, and
            // the transfer range below is never built from index -1.
            if (size.transferItems == 0)
                continue;
            db.exec(QStringLiteral("INSERT INTO Stock VALUES (?, 'W1', 'B2', 'AVAILABLE', ?)"),
                    {code, size.transferItems});
            db.exec(QStringLiteral("INSERT INTO Stock_Move_Det (OperNo, ProductCode, Quantity, "
                                   "QtySelected, QtyDeclared, QtyReturned, TariffCode, TaxGroup) "
                                   "VALUES (?, ?, ?, 0, 0, 0, 'T1', 'G1')"),
                    {kTransfer, code, size.transferItems});
            // The transfer's single range spans all of the product's transferred items, whose item
            // numbers are contiguous. Their serial numbers may jump across gaps.
            db.exec(QStringLiteral("INSERT INTO Stock_Move_SN (OperNo, ProductCode, FstSerialNo, "
                                   "LastSerialNo, FstItemNo, LastItemNo) VALUES (?, ?, ?, ?, ?, "
                                   "?)"),
                    {kTransfer, code, serialOf(p, Place::Transfer, 0),
                     serialOf(p, Place::Transfer, size.transferItems - 1),
                     itemNo(size, p, Place::Transfer, 0),
                     itemNo(size, p, Place::Transfer, size.transferItems - 1)});
        }
    });
    for (int p = 0; p < size.products; ++p) {
        db.transaction([&] {
            insertItems(db, size, p, Place::Counter, size.counterItems, QStringLiteral("B1"));
            insertItems(db, size, p, Place::Transfer, size.transferItems, QStringLiteral("B2"));
        });
    }
}

// The raw prompt pointer is taken before the unique_ptr moves into the options, whose ownership
// passes into the AppContext. The session runs as user QZK in branch DLA, the user and branch that
// create seeds.
std::unique_ptr<AppContext> tillContext(const ConnectionSpec& target, const QString& folder,
                                        ScriptedPrompt*& prompt) {
    AppContext::Options o;
    auto scripted = std::make_unique<ScriptedPrompt>();
    prompt = scripted.get();
    o.prompt = std::move(scripted);
    o.lastOperationFile = QDir(folder).filePath(QStringLiteral("LastOperation.ini"));
    o.reportOutput.mode = ReportOutput::Mode::Off;
    auto ctx = std::make_unique<AppContext>(std::move(o));
    ProgramValues& v = ctx->values();
    v.WorkingFolder = folder;
    v.LocalDataFolder = QDir(folder).filePath(QStringLiteral("Data"));
    v.SessionDate = ctx->clock().today();
    v.CurrentUserLogin = QStringLiteral("QZK");
    v.CurrentUserGroup = QStringLiteral("ADMIN");
    v.CurrentBranch = QStringLiteral("DLA");
    v.DecimalDigits = 2;
    v.BaseCurr = QStringLiteral("XAF");
    ctx->setDb(std::make_shared<Db>(target));
    return ctx;
}

// Accepts exactly "mixed", "cash", "billed" or "indirect". Any other text returns false and leaves
// kind unchanged.
bool parseKind(const QString& text, Kind& kind) {
    const std::pair<const char*, Kind> kinds[] = {{"mixed", Kind::Mixed},
                                                  {"cash", Kind::Cash},
                                                  {"billed", Kind::Billed},
                                                  {"indirect", Kind::Indirect}};
    for (const auto& [name, k] : kinds) {
        if (text == QLatin1String(name)) {
            kind = k;
            return true;
        }
    }
    return false;
}

TillDriver::Order randomOrder(QRandomGenerator& rng, const Size& size, Kind kind) {
    // A roll of 0–69 gives Cash, 70–81 gives Billed and 82–99 gives Indirect, that is 70%, 12% and
    // 18%. A shop without transferred items cannot sell indirectly, so those rolls become Cash.
    if (kind == Kind::Mixed) {
        const int roll = int(rng.bounded(100));
        kind = roll < 70 ? Kind::Cash : roll < 82 ? Kind::Billed : Kind::Indirect;
        if (kind == Kind::Indirect && size.transferItems == 0)
            kind = Kind::Cash;
    }
    TillDriver::Order order;
    order.seller = QStringLiteral("SLR001");
    order.customer = QStringLiteral("WALKIN");
    order.client = QStringLiteral("CASH");
    order.paydesk = QStringLiteral("PDK01");
    if (kind == Kind::Indirect) {
        order.transaction = QStringLiteral("Indirect Sale");
        order.transfer = QString::number(kTransfer);
    } else {
        order.transaction = QStringLiteral("Cash Sale");
        order.warehouse = QStringLiteral("W1");
        order.bin = QStringLiteral("B1");
        order.billNow = kind == Kind::Billed;
    }
    const Place place = kind == Kind::Indirect ? Place::Transfer : Place::Counter;
    const int itemsThere = place == Place::Transfer ? size.transferItems : size.counterItems;

    QVector<int> products;
    for (int p = 0; p < size.products; ++p)
        products << p;
    // Between 1 and min(3, products) lines. takeAt removes each chosen product, so no order has
    // two lines of the same product.
    const int lines = 1 + int(rng.bounded(std::min(3, size.products)));
    for (int l = 0; l < lines; ++l) {
        const int product = products.takeAt(int(rng.bounded(products.size())));
        TillDriver::Line line;
        line.product = productCode(product);
        line.quantity = 1 + int(rng.bounded(4));
        const int roll = int(rng.bounded(100));
        if (roll < 45) {
            // The first serial number shown: every till shows the same one.
        } else if (roll < 90) {
            // A box a little further along than the first one shown.
            const int skip = 1 + int(rng.bounded(6));
            // Moves the shown serial 1 to 6 items further along, capped at the place's last index.
            // A shown text that does not decode is returned unchanged.
            line.fromShown = [skip, itemsThere](const QString& shown) {
                int p = 0;
                Place at = Place::Counter;
                int index = 0;
                if (!decode(shown, p, at, index))
                    return shown;
                return serialOf(p, at, std::min(index + skip, itemsThere - 1));
            };
        } else {
            // Anywhere in the place: often sold already.
            line.firstSerial = serialOf(product, place, int(rng.bounded(itemsThere)));
        }
        order.lines << line;
    }
    return order;
}

} // namespace LoadShop
