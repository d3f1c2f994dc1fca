#pragma once

#include "data/Db.h"

#include <QString>
#include <QVector>

class AppContext;

// The valuation of a sale line: gross amount, discount, the taxes of the product's tax group
// (each on the amount after discount, "ORIGIN", or on that amount plus the group's taxes before
// it, "TAXED"), and the amount to pay. One tax detail row per tax is written for the transaction.
class Taxes {
public:
    struct LineValue {
        QString DiscMode;
        double GrossAmount = 0;
        double TaxAmount = 0;
        double Discount = 0; // the discount's value (rate or amount)
        double DiscAmount = 0;
        double NetAmount = 0;
    };

    explicit Taxes(AppContext& ctx)
        : m_ctx(ctx) {}

    // Values the line; the amounts are rounded to the decimals of the settings. Outputs not yet
    // set when a step fails keep their previous values. False on failure. With rowsToWrite, the
    // line's tax rows are added there for the caller to write with the line (ApplicateTaxGroup).
    bool ValoriseStockIssueLine(int TransID, int Quantity, const QString& ProdCode,
                                double UnitPrice, const QString& ContNo, const QString& ClientCode,
                                const QString& TaxGroup, const QString& DiscCode, LineValue& Out,
                                QVector<Db::Change>* rowsToWrite = nullptr);
    // Computes and records the taxes of the group on the amount after discount; the total of the
    // rounded tax amounts. A failure part-way leaves the rows already written, logs, and gives
    // false with TaxTotal the sum of the taxes written so far. With rowsToWrite, the statement
    // that writes the rows is added there instead of being run.
    bool ApplicateTaxGroup(int TransID, const QString& TaxGroup, const QString& ContNo,
                           const QString& ProdCode, const QString& ClientCode,
                           double AmountAfterDiscount, double& TaxTotal,
                           QVector<Db::Change>* rowsToWrite = nullptr);
    // The rate of a tax for the product, contract and client: an exception for the contract's
    // category ("ALL" for any), the product ("ALL" for any) and the client's nationality group,
    // else the tax's own rate. Full build only. 0 on failure.
    double GetTaxeRate(const QString& TaxCode, const QString& ProdCode, const QString& ContNo,
                       const QString& ClientCode);
    QString GetContractDefClient(const QString& ContNo);
    // "ORIGIN": the amount after discount; "TAXED": plus the taxes so far; any other base has no
    // taxable amount (0). Result = taxable x rate / 100, not rounded.
    double CalculateTax(const QString& Base, double AmountAfterDiscount, double TaxesSoFar,
                        double Rate);
    bool SaveOperTaxDetail(int TransID, const QString& ProdCode, const QString& TaxGroup,
                           const QString& TaxCode, const QString& Base, double Rate,
                           double TaxAmount);

    // A value rounded to the decimals of the settings, as its fixed-point text reads back.
    double rounded(double value) const;

private:
    AppContext& m_ctx;
};
