#pragma once

#include "core/ParamsFile.h"
#include "data/Db.h"

#include <QDate>
#include <QString>

#include <functional>

// The demonstration data set of a mobile-telephony retailer in a francophone African market:
// reference data (products, tariffs, taxes, customers, users and rights, transaction codes),
// serial-numbered stock in delivery runs and the stock transfers made to the sellers. The same
// options always give the same data.
namespace DemoData {

inline constexpr qint64 kDefaultItems = 6000;
inline constexpr qint64 kMaxItems = 5'000'000;
inline constexpr quint64 kDefaultSeed = 20250611;
inline constexpr int kMaxReferenceScale = 100;

struct Options {
    // Serial-numbered items in STOCK_SN; the stock quantities follow them.
    qint64 items = kDefaultItems;
    quint64 seed = kDefaultSeed;
    // How many times over the reference data that a till downloads is written: the contracts
    // with their clients and service numbers, the products with their tariffs, quantity bands
    // and exception prices. Each copy carries codes of its own ("C100001-2", "SIM-PRE-2"); the
    // rest of the data set (stock, rights, codes) stays the same. 1 to kMaxReferenceScale.
    int referenceScale = 1;
    // The stock transfers are dated in the weeks before this day.
    QDate today = QDate::currentDate();
    // Called after every committed batch of items: items written so far, items in all.
    std::function<void(qint64 done, qint64 total)> progress;
};

// The seller and the customer a new sale starts with (the workstation's parameters file): the
// fixed login of the programs at the counter of the Douala shop, and the walk-in customer.
LastSaler demoSeller();
LastClient demoClient();

// Fills the main database, whose tables exist and are empty. Throws a DbError or a Failure;
// the reference data is committed as a whole, the items in batches.
void generate(Db& db, const Options& options);

struct OperatorStockCounts {
    qint64 takenOver = 0; // items already copied into the main database (flag "UPD")
    qint64 fresh = 0;     // new deliveries not yet taken over (no flag)
};

// Fills the operator's stock database (table STOCKS, empty) from the main database that
// generate() filled: a sample of the items it already holds, flagged as taken over, and new
// deliveries in consecutive runs that continue the item and serial numbers of the main database.
OperatorStockCounts generateOperatorStock(Db& keld, Db& main, quint64 seed = kDefaultSeed);

} // namespace DemoData
