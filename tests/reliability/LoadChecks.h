#pragma once

#include "support/TillDriver.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class Db;

// What the books must show after many tills sold from the same stock, each rule read from the
// database as a whole (never from what one till believes). Used by the reliability tests and by
// till_load --check.
namespace LoadChecks {

// The lines of a till's outcome file. When a sale starts: its TransID and "open". When it ends:
// TransID, saved|refused|failed, sale reference, invoice number, receipt number, sale type, net
// amount, then the first text the cashier was told (tab-separated).
QString openLine(int TransID);
QString outcomeLine(const TillDriver::Outcome& outcome);
// The outcomes of a file (a line cut short by a kill is skipped), and the sales started that
// have none: their till died in their middle, and they may or may not have been recorded. False
// when the file cannot be read.
bool readOutcomes(const QString& path, QVector<TillDriver::Outcome>& outcomes, QSet<int>& inDoubt);

enum class Stage {
    // Every till has ended, some perhaps killed: open sales may remain, held by nobody.
    TillsEnded,
    // And the sales abandoned have been given back: nothing is open or reserved any more.
    CleanedUp,
};

// Each rule broken, as one readable line; empty when the books are straight. The load's orders
// are all paid in full: a sale recorded without its payment breaks a rule. In doubt: sales
// whose till died before it could report them (recorded or not, each must be whole).
QStringList violations(Db& db, const QVector<TillDriver::Outcome>& outcomes, Stage stage,
                       const QSet<int>& inDoubt = {});

} // namespace LoadChecks
