#pragma once

#include "support/TillDriver.h"

#include <QString>

#include <memory>

class AppContext;
class Db;
class QRandomGenerator;
class ScriptedPrompt;
struct ConnectionSpec;

// The shop that many tills sell from at once. Counter W1/B1 of seller SLR001 holds each
// serial-numbered product's counter items; bin W1/B2 holds the items that stock transfer 500 handed
// to the seller, which indirect sales sell. Serial numbers follow each other over runs of kRun
// items, then jump (a new box), so that lines across a jump are taken range by range. Paydesk
// PDK01 of the cashier QZK; cash and indirect sale transactions; reference data of the sale
// benchmarks (bench/support/BenchShop.h).
namespace LoadShop {

struct Size {
    int products = 3;
    int counterItems = 120; // per product, at the counter
    int transferItems = 40; // per product, brought by the stock transfer
    // "P,C,T" as on till_load's command line; false when it is not three positive numbers
    // (the transferred items may be 0).
    bool parse(const QString& text);
    QString text() const;
};

constexpr int kRun = 50;
constexpr int kTransfer = 500;

enum class Place { Counter, Transfer };
QString productCode(int product);
QString serialOf(int product, Place place, int index);
// The product, place and index of a serial number of the shop; false for any other.
bool decode(const QString& serial, int& product, Place& place, int& index);

// Writes the reference data and the stock (in a few transactions).
void create(Db& db, const Size& size);

// A till's context on the shop's database: the cashier QZK of branch DLA, amounts with two
// decimals in XAF, today's session, no printer, its log and files in folder. Prompt receives the
// scripted prompt that records what the cashier is told.
std::unique_ptr<AppContext> tillContext(const ConnectionSpec& target, const QString& folder,
                                        ScriptedPrompt*& prompt);

// The kinds of order a till sells.
enum class Kind { Mixed, Cash, Billed, Indirect };
bool parseKind(const QString& text, Kind& kind);

// The next order of a till, picked with its generator: a cash sale (some billed at once) or an
// indirect sale, of one to three products, one to four items each, paid in full. Each line
// starts at the first serial number the till shows, or a little further along, or anywhere in
// the place: tills working the same stock start at the same items and run into each other's.
TillDriver::Order randomOrder(QRandomGenerator& rng, const Size& size, Kind kind);

} // namespace LoadShop
