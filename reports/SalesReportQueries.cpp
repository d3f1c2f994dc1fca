/*
 * Builds parameterised list and totals statements for the sales reports and runs them through the
 * context's database. Each builder collects conditions together with their bound values, so the
 * order of "?" placeholders and binds always matches, and writes a list and a totals statement
 * sharing one WHERE clause and one bind list. Builders run inside m_ctx.guardedVoid under a
 * logging location and return its result. The dispatchers GetSaleQueryText and
 * getCashSaleQueryText combine that result with whether a known kind or view was built. The run
 * methods throw on an empty statement inside their guard, so it is logged and no value comes back.
 */
#include "SalesReportQueries.h"

#include "core/AppContext.h"
#include "core/StoredCodes.h"
#include "data/Db.h"

namespace {

using Statement = SalesReportQueries::Statement;

// Prefix of the logging locations; each method appends its own name.
const QString kLocation = QStringLiteral("TFSalesReports.");
// The invoice list and the billed cash sales have always logged under this location.
const QString kInvoicesLocation = QStringLiteral("TFSalesReports.GetStockQueryText");

// Conditions joined with AND, and their values in the same order.
struct Conditions {
    // add appends to texts and binds together, so the k-th "?" in where() always takes the k-th
    // bind. For example, the date range followed by "ContNo = ?" gives the binds fromDate, toDate,
    // contract.
    QStringList texts;
    QVariantList binds;
    void add(const QString& text, const QVariantList& values) {
        texts << text;
        binds << values;
    }
    // With no conditions this gives an empty string and a bare WHERE. Every caller in this file
    // adds at least one condition.
    QString where() const { return texts.join(QStringLiteral(" AND ")); }
};

const QString kHeadTotals = QStringLiteral("SELECT SUM(GrossAmount), SUM(NetAmount), "
                                           "SUM(PaidAmount) FROM ");

// A list and its totals over one table with the same conditions.
void headStatements(const QString& table, const QString& orderBy, const Conditions& c,
                    Statement& list, Statement& totals) {
    // The list and the totals statement use the same clause and the same binds, so the totals
    // always cover exactly the listed rows.
    const QString where = QStringLiteral(" WHERE ") + c.where();
    Statement l{QStringLiteral("SELECT * FROM ") + table + where + QStringLiteral(" ORDER BY ") +
                    orderBy + QStringLiteral(" DESC"),
                c.binds};
    // The totals statement has no ORDER BY; runTotals reads only its single row.
    Statement t{kHeadTotals + table + where, c.binds};
    // Both outputs are replaced only after both statements have been built.
    list = std::move(l);
    totals = std::move(t);
}

// Called inside the guarded lambdas, so the Failure is logged under the caller's location.
void requireStatement(const Statement& s) {
    if (s.isEmpty())
        throw Failure(QStringLiteral("No statement to run"));
}

} // namespace

// Sales statement

bool SalesReportQueries::GetSaleQueryText(const QString& kind, int mask, Statement& list,
                                          Statement& totals, bool proforma, const QDate& toDate,
                                          const QDate& fromDate, const QString& salesAgent,
                                          const QString& status, const QString& product,
                                          const QString& customer, const QString& contract) {
    // This stays false when the kind matches no branch, so an unknown kind returns false even
    // though the guard ran.
    bool built = false;
    const bool ran = m_ctx.guardedVoid(kLocation + QStringLiteral("GetSaleQueryText"), 0, [&] {
        if (kind == Code::AllUpper)
            built = GetAllSalesQueryText(mask, contract, list, totals, toDate, fromDate, salesAgent,
                                         status, product, customer);
        else if (kind == Code::IndirectSale && proforma)
            built = GetProformaQueryText(mask, contract, list, totals, toDate, fromDate, salesAgent,
                                         status, product, customer);
        else if (kind == Code::IndirectSale)
            built = GetINDSalesQueryText(mask, contract, list, totals, toDate, fromDate, salesAgent,
                                         status, product, customer);
        else if (kind == Code::CashSale)
            built = GetCSHSalesQueryText(mask, contract, list, totals, toDate, fromDate, salesAgent,
                                         status, product, customer);
        else {
            // Clears both outputs so statements from an earlier query cannot be run by mistake.
            list = {};
            totals = {};
        }
    });
    // Each builder also logs under its own location inside this guard.
    return ran && built;
}

bool SalesReportQueries::GetAllSalesQueryText(int mask, const QString& contract, Statement& list,
                                              Statement& totals, const QDate& toDate,
                                              const QDate& fromDate, const QString& salesAgent,
                                              const QString& status, const QString& product,
                                              const QString& customer) {
    // The OR condition needs two binds, one per invoice type, in the order of its placeholders.
    return buildStatement(kLocation + QStringLiteral("GetAllSalesQueryText"),
                          QStringLiteral("(H.InvoiceType = ? OR H.InvoiceType = ?)"),
                          {Code::InvIndirectSale, Code::InvCashSale}, mask, contract, list, totals,
                          toDate, fromDate, salesAgent, status, product, customer);
}

bool SalesReportQueries::GetINDSalesQueryText(int mask, const QString& contract, Statement& list,
                                              Statement& totals, const QDate& toDate,
                                              const QDate& fromDate, const QString& salesAgent,
                                              const QString& status, const QString& product,
                                              const QString& customer) {
    return buildStatement(kLocation + QStringLiteral("GetINDSalesQueryText"),
                          QStringLiteral("H.InvoiceType = ?"), {Code::InvIndirectSale}, mask,
                          contract, list, totals, toDate, fromDate, salesAgent, status, product,
                          customer);
}

bool SalesReportQueries::GetProformaQueryText(int mask, const QString& contract, Statement& list,
                                              Statement& totals, const QDate& toDate,
                                              const QDate& fromDate, const QString& salesAgent,
                                              const QString& status, const QString& product,
                                              const QString& customer) {
    return buildStatement(kLocation + QStringLiteral("GetProformaQueryText"),
                          QStringLiteral("H.InvoiceType = ?"), {Code::InvProforma}, mask, contract,
                          list, totals, toDate, fromDate, salesAgent, status, product, customer);
}

bool SalesReportQueries::GetCSHSalesQueryText(int mask, const QString& contract, Statement& list,
                                              Statement& totals, const QDate& toDate,
                                              const QDate& fromDate, const QString& salesAgent,
                                              const QString& status, const QString& product,
                                              const QString& customer) {
    return buildStatement(kLocation + QStringLiteral("GetCSHSalesQueryText"),
                          QStringLiteral("H.InvoiceType = ?"), {Code::InvCashSale}, mask, contract,
                          list, totals, toDate, fromDate, salesAgent, status, product, customer);
}

bool SalesReportQueries::buildStatement(const QString& location, const QString& typeCondition,
                                        const QVariantList& typeBinds, int mask,
                                        const QString& contract, Statement& list, Statement& totals,
                                        const QDate& toDate, const QDate& fromDate,
                                        const QString& salesAgent, const QString& status,
                                        const QString& product, const QString& customer) {
    return m_ctx.guardedVoid(location, 0, [&] {
        Conditions c;
        // The period and type conditions come first, so their binds lead. With mask kStatContract
        // | kStatProduct (257), the binds are fromDate, toDate, the type codes, contract, product.
        // The range is bound fromDate first, although the parameters take toDate first.
        c.add(QStringLiteral("H.InvoiceDate BETWEEN ? AND ?"), {fromDate, toDate});
        c.add(typeCondition, typeBinds);
        // Each bit is independent and adds one condition; bits not named here are ignored.
        if (mask & kStatContract)
            c.add(QStringLiteral("H.ContNo = ?"), {contract});
        if (mask & kStatCustomer)
            c.add(QStringLiteral("H.ClientCode = ?"), {customer});
        if (mask & kStatProduct)
            c.add(QStringLiteral("D.ProductCode = ?"), {product});
        if (mask & kStatStatus)
            c.add(QStringLiteral("H.Paymt_Status = ?"), {status});
        if (mask & kStatSalesAgent)
            c.add(QStringLiteral("H.UserLogin = ?"), {salesAgent});
        // The join gives one row per invoice line, so a head condition such as the customer
        // applies to each of that invoice's lines.
        const QString from =
            QStringLiteral(" FROM Invoice_Head H INNER JOIN Invoice_Det D ON H.SaleRef = D.SaleRef"
                           " WHERE ") +
            c.where();
        Statement l{QStringLiteral("SELECT H.InvoiceNo, H.ContNo, D.ProductCode, H.UserLogin, "
                                   "H.InvoiceDate, D.Quantity, D.GrossAmount, D.TaxAmount, "
                                   "D.DiscAmount, D.NetAmount") +
                        from + QStringLiteral(" ORDER BY H.InvoiceNo DESC"),
                    c.binds};
        // Sums over the lines, with the same FROM clause and binds as the list.
        Statement t{QStringLiteral("SELECT SUM(D.Quantity), SUM(D.GrossAmount), SUM(D.NetAmount)") +
                        from,
                    c.binds};
        list = std::move(l);
        totals = std::move(t);
    });
}

// Invoice list

bool SalesReportQueries::getInvoicesQueryText(int mask, qint64 invoiceNo, Statement& list,
                                              Statement& totals, const QDate& toDate,
                                              const QDate& fromDate, const QString& status,
                                              const QString& serviceNumber, const QString& customer,
                                              const QString& contract) {
    return m_ctx.guardedVoid(kInvoicesLocation, 0, [&] {
        Conditions c;
        // The invoice number replaces every other criterion, the period included.
        if (mask & kInvNumber) {
            c.add(QStringLiteral("InvoiceNo = ?"), {invoiceNo});
        } else {
            if (mask & kInvContract)
                c.add(QStringLiteral("ContNo = ?"), {contract});
            if (mask & kInvCustomer)
                c.add(QStringLiteral("ClientCode = ?"), {customer});
            if (mask & kInvServiceNo)
                c.add(QStringLiteral("ServNumber = ?"), {serviceNumber});
            if (mask & kInvStatus)
                c.add(QStringLiteral("Paymt_Status = ?"), {status});
            // The period is always added when no invoice number is given, so neither branch leaves
            // the conditions empty.
            c.add(QStringLiteral("InvoiceDate BETWEEN ? AND ?"), {fromDate, toDate});
        }
        headStatements(QStringLiteral("Invoice_Head"), QStringLiteral("InvoiceNo"), c, list,
                       totals);
    });
}

// Cash sale lists

bool SalesReportQueries::getCashSaleQueryText(const QString& view, int mask, Statement& list,
                                              Statement& totals, const QString& validStatus,
                                              const QDate& toDate, const QDate& fromDate,
                                              const QString& customer, const QString& contract,
                                              qint64 saleRef) {
    bool built = false;
    // An inner builder logs under its own location, and the outer guard logs under this one.
    const bool ran = m_ctx.guardedVoid(kLocation + QStringLiteral("getCashSaleQueryText"), 0, [&] {
        // An unknown view leaves no statement of an earlier query behind.
        list = {};
        totals = {};
        // The view is compared exactly, with case counted.
        if (view == kBilledView)
            built = getBilledCshSaleQueryText(mask, list, totals, toDate, fromDate, customer,
                                              contract, saleRef);
        else if (view == kUnbilledView)
            built = getUnBilledCshSaleQueryText(mask, list, totals, validStatus, toDate, fromDate,
                                                customer, contract, saleRef);
    });
    return ran && built;
}

bool SalesReportQueries::getBilledCshSaleQueryText(int mask, Statement& list, Statement& totals,
                                                   const QDate& toDate, const QDate& fromDate,
                                                   const QString& customer, const QString& contract,
                                                   qint64 saleRef) {
    // Logs under the same location as the invoice list.
    return m_ctx.guardedVoid(kInvoicesLocation, 0, [&] {
        Conditions c;
        // The whole mask must match a case exactly. For example, kCshSaleRef | kCshContract (17)
        // matches none and gives the whole period.
        switch (mask) {
        case kCshSaleRef:
            c.add(QStringLiteral("SaleRef = ?"), {saleRef});
            break;
        case kCshContract:
            c.add(QStringLiteral("ContNo = ?"), {contract});
            break;
        case kCshCustomer:
            c.add(QStringLiteral("ClientCode = ?"), {customer});
            break;
        case kCshContract | kCshCustomer:
            c.add(QStringLiteral("ContNo = ?"), {contract});
            c.add(QStringLiteral("ClientCode = ?"), {customer});
            break;
        default: // the whole period
            break;
        }
        // The period is added even with a sale reference, so a sale outside the dates is not
        // found.
        c.add(QStringLiteral("SaleDate BETWEEN ? AND ?"), {fromDate, toDate});
        headStatements(QStringLiteral("CashSales_Head"), QStringLiteral("SaleRef"), c, list,
                       totals);
    });
}

bool SalesReportQueries::getUnBilledCshSaleQueryText(int mask, Statement& list, Statement& totals,
                                                     const QString& validStatus,
                                                     const QDate& toDate, const QDate& fromDate,
                                                     const QString& customer,
                                                     const QString& contract, qint64 saleRef) {
    return m_ctx.guardedVoid(kLocation + QStringLiteral("getUnBilledCshSaleQueryText"), 0, [&] {
        // 16 | 256 | 4096 = 4368.
        constexpr int kCombinable = kCshContract | kCshCustomer | kCshValidStatus;
        Conditions c;
        if (mask == kCshSaleRef) {
            c.add(QStringLiteral("SaleRef = ?"), {saleRef});
        } else if (mask != 0 && (mask & ~kCombinable) == 0) {
            if (mask & kCshContract)
                c.add(QStringLiteral("ContNo = ?"), {contract});
            if (mask & kCshCustomer)
                c.add(QStringLiteral("ClientCode = ?"), {customer});
            if (mask & kCshValidStatus)
                c.add(QStringLiteral("Valid_Status = ?"), {validStatus});
        } // any other mask: the whole period
        // Every unbilled statement carries this condition, bound as text.
        c.add(QStringLiteral("Billed = ?"), {QString(Code::No)});
        c.add(QStringLiteral("SaleDate BETWEEN ? AND ?"), {fromDate, toDate});
        headStatements(QStringLiteral("DayCshSale_Head"), QStringLiteral("SaleRef"), c, list,
                       totals);
    });
}

// Running them

std::optional<SalesReportQueries::Totals> SalesReportQueries::runTotals(const Statement& totals,
                                                                        const QString& location) {
    // On failure the guard returns the empty optional passed as its default.
    return m_ctx.guarded(location, 0, std::optional<Totals>(), [&] {
        requireStatement(totals);
        const QVariantList row = m_ctx.db().row(totals.sql, totals.binds);
        // The sums are prefilled with zeros, so a row with fewer than three columns leaves the
        // missing sums at 0.
        Totals sums{0, 0, 0};
        for (int i = 0; i < 3 && i < row.size(); ++i)
            sums[i] = row.at(i).isNull() ? 0.0 : row.at(i).toDouble();
        return std::optional<Totals>(sums);
    });
}

std::optional<QVector<QVariantList>> SalesReportQueries::runList(const Statement& list,
                                                                 const QString& location) {
    return m_ctx.guarded(location, 0, std::optional<QVector<QVariantList>>(), [&] {
        requireStatement(list);
        // Reads the whole result into memory in one call.
        return std::optional<QVector<QVariantList>>(m_ctx.db().rows(list.sql, list.binds));
    });
}

std::optional<QSqlQuery> SalesReportQueries::openList(const Statement& list,
                                                      const QString& location) {
    return m_ctx.guarded(location, 0, std::optional<QSqlQuery>(), [&] {
        requireStatement(list);
        return std::optional<QSqlQuery>(m_ctx.db().query(list.sql, list.binds));
    });
}
