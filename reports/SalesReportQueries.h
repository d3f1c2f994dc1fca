// The statements behind the sales reports: the sales statement (invoice lines), the invoice list
// and the cash sale lists (billed, or day cash sales not billed yet), each as a list statement
// and a totals statement, plus running them. The window only fills criteria and shows answers.
#pragma once

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <array>
#include <optional>

class AppContext;

class SalesReportQueries {
public:
    // A statement with "?" placeholders and the values bound to them, in order.
    struct Statement {
        QString sql;
        QVariantList binds;
        bool isEmpty() const { return sql.isEmpty(); }
    };

    // Criteria masks: the window adds one value per filled box.
    // Sales statement.
    static constexpr int kStatContract = 1;
    static constexpr int kStatCustomer = 16;
    static constexpr int kStatProduct = 256;
    static constexpr int kStatStatus = 4096;
    static constexpr int kStatSalesAgent = 65536;
    // Invoice list. With the invoice number, every other box is ignored, and so is the period.
    static constexpr int kInvContract = 1;
    static constexpr int kInvCustomer = 16;
    static constexpr int kInvServiceNo = 256;
    static constexpr int kInvStatus = 4096;
    static constexpr int kInvNumber = 65536;
    // Cash sale lists (the validation status only in the unbilled view).
    static constexpr int kCshSaleRef = 1;
    static constexpr int kCshContract = 16;
    static constexpr int kCshCustomer = 256;
    static constexpr int kCshValidStatus = 4096;

    // The views of the cash sale page.
    static inline const QString kBilledView = QStringLiteral("BILLED");
    static inline const QString kUnbilledView = QStringLiteral("UNBILLED");

    // Totals statements give three sums, each NULL when no row matches.
    using Totals = std::array<double, 3>;

    explicit SalesReportQueries(AppContext& ctx)
        : m_ctx(ctx) {}

    // Sales statement: one row per invoice line (InvoiceNo, ContNo, ProductCode, UserLogin,
    // InvoiceDate, Quantity, GrossAmount, TaxAmount, DiscAmount, NetAmount), newest invoice first;
    // totals SUM(Quantity), SUM(GrossAmount), SUM(NetAmount). Kind "ALL" (indirect and cash
    // sales), "INV" (indirect sales, or proformas when proforma is set) or "CSH" (cash sales); any
    // other kind gives two empty statements and false. Status is a stored Paymt_Status code.
    bool GetSaleQueryText(const QString& kind, int mask, Statement& list, Statement& totals,
                          bool proforma, const QDate& toDate, const QDate& fromDate,
                          const QString& salesAgent, const QString& status, const QString& product,
                          const QString& customer, const QString& contract);
    bool GetAllSalesQueryText(int mask, const QString& contract, Statement& list, Statement& totals,
                              const QDate& toDate, const QDate& fromDate, const QString& salesAgent,
                              const QString& status, const QString& product,
                              const QString& customer);
    bool GetINDSalesQueryText(int mask, const QString& contract, Statement& list, Statement& totals,
                              const QDate& toDate, const QDate& fromDate, const QString& salesAgent,
                              const QString& status, const QString& product,
                              const QString& customer);
    bool GetProformaQueryText(int mask, const QString& contract, Statement& list, Statement& totals,
                              const QDate& toDate, const QDate& fromDate, const QString& salesAgent,
                              const QString& status, const QString& product,
                              const QString& customer);
    bool GetCSHSalesQueryText(int mask, const QString& contract, Statement& list, Statement& totals,
                              const QDate& toDate, const QDate& fromDate, const QString& salesAgent,
                              const QString& status, const QString& product,
                              const QString& customer);

    // Invoice list: every invoice head of any type, newest first; totals SUM(GrossAmount),
    // SUM(NetAmount), SUM(PaidAmount).
    bool getInvoicesQueryText(int mask, qint64 invoiceNo, Statement& list, Statement& totals,
                              const QDate& toDate, const QDate& fromDate, const QString& status,
                              const QString& serviceNumber, const QString& customer,
                              const QString& contract);

    // Cash sale list of the view kBilledView (CashSales_Head) or kUnbilledView (DayCshSale_Head,
    // never a billed one); any other view gives two empty statements and false. Newest sale
    // first; totals SUM(GrossAmount), SUM(NetAmount), SUM(PaidAmount).
    bool getCashSaleQueryText(const QString& view, int mask, Statement& list, Statement& totals,
                              const QString& validStatus, const QDate& toDate,
                              const QDate& fromDate, const QString& customer,
                              const QString& contract, qint64 saleRef);
    // Recognised masks: sale reference alone, contract, customer, contract and customer; any
    // other gives the whole period.
    bool getBilledCshSaleQueryText(int mask, Statement& list, Statement& totals,
                                   const QDate& toDate, const QDate& fromDate,
                                   const QString& customer, const QString& contract,
                                   qint64 saleRef);
    // Recognised masks: sale reference alone, or any combination of contract, customer and
    // validation status; any other gives the whole period.
    bool getUnBilledCshSaleQueryText(int mask, Statement& list, Statement& totals,
                                     const QString& validStatus, const QDate& toDate,
                                     const QDate& fromDate, const QString& customer,
                                     const QString& contract, qint64 saleRef);

    // Runs a totals statement: its first row's three sums, 0 for NULL. On failure (an empty
    // statement included) logs under location and returns nothing.
    std::optional<Totals> runTotals(const Statement& totals, const QString& location);
    // Runs a list statement and reads every row (for short lists).
    std::optional<QVector<QVariantList>> runList(const Statement& list, const QString& location);
    // Runs a list statement and returns the query before its first row (for long lists, or a
    // model); the column names are in its record().
    std::optional<QSqlQuery> openList(const Statement& list, const QString& location);

private:
    bool buildStatement(const QString& location, const QString& typeCondition,
                        const QVariantList& typeBinds, int mask, const QString& contract,
                        Statement& list, Statement& totals, const QDate& toDate,
                        const QDate& fromDate, const QString& salesAgent, const QString& status,
                        const QString& product, const QString& customer);

    AppContext& m_ctx;
};
