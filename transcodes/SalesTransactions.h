#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class AppContext;

// One sales transaction code: the kind of sale it names and its accounting.
struct SaleTransRow {
    int Numb = 0;
    QString TransCode;
    QString Description;
    QString AcctType;
    QString SaleType;
    QString PayModCode;
    QString BillCode;
    QString AmountRange;
};

// The table SALES_TRANSACT: listing, searching, saving and deleting codes.
class SalesTransactions {
public:
    static constexpr int kDescriptionLength = 24;

    enum class SaveResult { Saved, NothingToDo, NumberTaken, Incomplete, Failed };
    enum class DeleteResult { Deleted, Referenced, Failed };

    explicit SalesTransactions(AppContext& ctx)
        : m_ctx(ctx) {}

    // Mode "ALL": every code; "SEARCH": the codes whose Key matches Value. The keys are the
    // string-table texts "Code" (the transaction code, whatever its letter case), "Description"
    // (descriptions containing the value, whatever its letter case), "Number" (the number) and
    // "Date" (the exact description). Ordered by number. Throws on a database error.
    QVector<SaleTransRow> list(const QString& Mode, const QString& Key = {},
                               const QString& Value = {});
    // Inserts ("dsInsert") or updates ("dsEdit", the code itself is kept) the row; any other mode
    // does nothing. Incomplete: a code without a description, a sale type or a pay mode (it
    // would show blank in a sale's transaction list), nothing written. NumberTaken: another
    // workstation used the number meanwhile. Failures are
    // logged under ".SaveSaleTransact".
    SaveResult SaveSaleTransact(int Numb, const QString& Mode, const QString& TransCode,
                                const QString& AmountRange, const QString& BillCode,
                                const QString& PayModCode, const QString& SaleType,
                                const QString& AcctType, const QString& Description);
    // What a code may name: the pay modes and the bill codes, by code.
    QStringList payModes();
    QStringList billCodes();
    // Deletes the code unless a group authorisation refers to it (Referenced). Throws on a
    // database error.
    DeleteResult remove(int Numb);

private:
    AppContext& m_ctx;
};
