/*
 * Computes a payment owner's account figures from the invoice and day cash sale tables, and lists
 * the owner's open documents. An owner is a contract, a customer of it, or a service of that
 * customer, chosen by a level code; addOwner turns the level into conditions. Each figure is a
 * SumSource, which is a table plus AND-joined conditions with bound values. readSums adds up the
 * net and paid amounts of several sources in one statement, and amount() rounds the results. Each
 * public method runs its work inside m_ctx.guarded with a name and a value of its result type, and
 * knownLevel throws Failure inside that work for an unknown level code. GetOwnerBalance builds on
 * the AccountInfos methods, and GetDueInvoices runs the statement that GetDueInvoiceSqlText
 * builds.
 */
#include "AccountFigures.h"

#include "core/AppContext.h"
#include "core/StoredCodes.h"
#include "data/Db.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The payment levels, as getPaymentLevel gives them.
constexpr QLatin1String kContractLevel{"00"};
constexpr QLatin1String kCustomerLevel{"01"};
constexpr QLatin1String kServiceLevel{"02"};

enum class PaymentLevel { Contract, Customer, Service };

// Maps "00", "01" and "02" to their levels and gives nothing for any other code; knownLevel throws
// Failure for such a code instead.
std::optional<PaymentLevel> levelOf(const QString& code) {
    if (code == kContractLevel)
        return PaymentLevel::Contract;
    if (code == kCustomerLevel)
        return PaymentLevel::Customer;
    if (code == kServiceLevel)
        return PaymentLevel::Service;
    return std::nullopt;
}

PaymentLevel knownLevel(const QString& code) {
    if (const auto level = levelOf(code))
        return *level;
    throw Failure(QStringLiteral("Unknown payment level \"%1\"").arg(code));
}

// Sums of amounts carry binary noise; keep them as the amounts they stand for.
double amount(double v) {
    // Rounds to nine decimals: 0.1 + 0.2 gives 0.30000000000000004, which times 1e9 is
    // 300000000.00000006 and rounds to 300000000, so 0.3 comes back.
    return std::round(v * 1e9) / 1e9;
}

// Half the grain of amount(): a balance above the variance by more than this is above it.
constexpr double kAmountNoise = 0.5e-9;

// Conditions joined by AND, each with the value of its placeholder. The texts are the code's
// own; only the values come from the caller.
struct Conditions {
    // texts and binds grow in step, so the n-th "?" in where() takes binds[n]. Every caller adds
    // at least one condition before where() is used.
    QStringList texts;
    QVariantList binds;
    void add(const QString& text, const QVariant& value) {
        texts << text;
        binds << value;
    }
    QString where() const { return texts.join(QLatin1String(" AND ")); }
};

// Contract level filters by contract only, customer level adds the client code, and service level
// adds the service number too; level "01" gives "ContNo = ? AND ClientCode = ?".
void addOwner(Conditions& c, PaymentLevel level, const QString& ContNo, const QString& ClientCode,
              const QString& ServNumber) {
    c.add(QStringLiteral("ContNo = ?"), ContNo);
    if (level != PaymentLevel::Contract)
        c.add(QStringLiteral("ClientCode = ?"), ClientCode);
    if (level == PaymentLevel::Service)
        c.add(QStringLiteral("ServNumber = ?"), ServNumber);
}

// Both bounds included; an invalid date leaves its side open.
void addPeriod(Conditions& c, QLatin1String column, const QDate& FromDate, const QDate& ToDate) {
    // A valid FromDate with an invalid ToDate adds only "column >= ?"; two invalid dates add no
    // condition.
    if (FromDate.isValid())
        c.add(QStringLiteral("%1 >= ?").arg(column), FromDate);
    if (ToDate.isValid())
        c.add(QStringLiteral("%1 <= ?").arg(column), ToDate);
}

// The documents whose net and paid amounts one figure adds up.
struct SumSource {
    // table is one of the code's own table names; conditions restricts which of its rows are
    // summed.
    QLatin1String table;
    Conditions conditions;
};

// Validated, unbilled day cash sales (levels "00" and "01" only).
SumSource unbilledSales(PaymentLevel level, const QString& ContNo, const QString& ClientCode,
                        const QDate& FromDate, const QDate& ToDate) {
    // ServNumber is passed empty, and the callers never build this source at service level.
    SumSource s{QLatin1String("DayCshSale_Head"), {}};
    s.conditions.add(QStringLiteral("Billed = ?"), Code::No);
    s.conditions.add(QStringLiteral("Valid_Status = ?"), Code::Closed);
    addOwner(s.conditions, level, ContNo, ClientCode, QString());
    addPeriod(s.conditions, QLatin1String("SaleDate"), FromDate, ToDate);
    return s;
}

// Validated receivable invoices other than proformas.
SumSource receivableInvoices(PaymentLevel level, const QString& ContNo, const QString& ClientCode,
                             const QString& ServNumber) {
    // Shared by the billed and past-due figures: closed, not proforma, receivable, and of the
    // owner.
    SumSource s{QLatin1String("Invoice_Head"), {}};
    s.conditions.add(QStringLiteral("Valid_Status = ?"), Code::Closed);
    s.conditions.add(QStringLiteral("InvoiceType <> ?"), Code::InvProforma);
    s.conditions.add(QStringLiteral("AcctType = ?"), Code::Receivable);
    addOwner(s.conditions, level, ContNo, ClientCode, ServNumber);
    return s;
}

SumSource billedInvoices(PaymentLevel level, const QString& ContNo, const QString& ClientCode,
                         const QString& ServNumber, const QDate& FromDate, const QDate& ToDate) {
    // Adds the invoice-date period, open on any side whose date is invalid.
    SumSource s = receivableInvoices(level, ContNo, ClientCode, ServNumber);
    addPeriod(s.conditions, QLatin1String("InvoiceDate"), FromDate, ToDate);
    return s;
}

// The open ones due today or earlier.
SumSource pastDueInvoices(PaymentLevel level, const QString& ContNo, const QString& ClientCode,
                          const QString& ServNumber, const QDate& today) {
    // No period applies; today comes from the context's clock, so a fixed clock fixes the result.
    SumSource s = receivableInvoices(level, ContNo, ClientCode, ServNumber);
    s.conditions.add(QStringLiteral("Paymt_Status = ?"), Code::Open);
    s.conditions.add(QStringLiteral("DueDate <= ?"), today);
    return s;
}

// The sums of every source, read by one statement: one consistent view of the account even
// while other tills write. Sums over no rows count as 0.
std::vector<AccountFigures::Sums> readSums(Db& db, const std::vector<SumSource>& sources) {
    // For two sources the statement is "SELECT s0.Due, s0.Paid, s1.Due, s1.Paid FROM (SELECT
    // SUM(NetAmount) AS Due, ... WHERE ...) s0, (...) s1". Each aggregate subquery without GROUP
    // BY yields one row, so the join yields one row. Binds are appended source by source, in the
    // order of their placeholders.
    QStringList columns;
    QStringList from;
    QVariantList binds;
    for (size_t i = 0; i < sources.size(); ++i) {
        const QString alias = QStringLiteral("s%1").arg(i);
        columns << alias + QLatin1String(".Due") << alias + QLatin1String(".Paid");
        from << QStringLiteral("(SELECT SUM(NetAmount) AS Due, SUM(PaidAmount) AS Paid FROM %1 "
                               "WHERE %2) %3")
                    .arg(sources[i].table, sources[i].conditions.where(), alias);
        binds << sources[i].conditions.binds;
    }
    QSqlQuery q =
        db.query(QStringLiteral("SELECT %1 FROM %2")
                     .arg(columns.join(QLatin1String(", ")), from.join(QLatin1String(", "))),
                 binds);
    if (!q.next())
        throw Failure(QStringLiteral("The account sums gave no row"));
    std::vector<AccountFigures::Sums> sums;
    for (size_t i = 0; i < sources.size(); ++i) {
        const int column = static_cast<int>(2 * i);
        sums.push_back(
            {amount(q.value(column).toDouble()), amount(q.value(column + 1).toDouble())});
    }
    return sums;
}

AccountFigures::Sums readOne(Db& db, SumSource source) {
    // A single source goes through the same one-statement path as the full account.
    std::vector<SumSource> sources;
    sources.push_back(std::move(source));
    return readSums(db, sources).front();
}

AccountFigures::AccountInfos accountInfos(Db& db, const QDate& today, const QString& ContNo,
                                          const QString& ClientCode, const QString& ServNumber,
                                          const QString& LevelCode, const QDate& FromDate,
                                          const QDate& ToDate) {
    // An unknown level code throws here, before any query runs.
    const PaymentLevel level = knownLevel(LevelCode);
    std::vector<SumSource> sources;
    sources.push_back(billedInvoices(level, ContNo, ClientCode, ServNumber, FromDate, ToDate));
    sources.push_back(pastDueInvoices(level, ContNo, ClientCode, ServNumber, today));
    // Day cash sales carry no service number: nothing unbilled at that level.
    const bool withUnbilled = level != PaymentLevel::Service;
    if (withUnbilled)
        sources.push_back(unbilledSales(level, ContNo, ClientCode, FromDate, ToDate));
    // sums[0] is billed, sums[1] is past due, and sums[2] is unbilled when present; the order
    // follows the push_back calls above.
    const auto sums = readSums(db, sources);

    AccountFigures::AccountInfos a;
    a.BilledDue = sums[0].Due;
    a.BilledPaid = sums[0].Paid;
    a.BilledBalance = amount(a.BilledDue - a.BilledPaid);
    // Past due is what stays unpaid on open invoices due by today. It is reported but not added to
    // the total.
    a.PastDue = amount(sums[1].Due - sums[1].Paid);
    if (withUnbilled) {
        a.UnbilledDue = sums[2].Due;
        a.UnbilledPaid = sums[2].Paid;
        a.UnbilledBalance = amount(a.UnbilledDue - a.UnbilledPaid);
    }
    // Billed 100 - 40 = 60 and unbilled 25 - 5 = 20 give a total of 80. At service level the
    // unbilled fields stay as AccountInfos sets them.
    a.TotalBalance = amount(a.UnbilledBalance + a.BilledBalance);
    return a;
}

} // namespace

std::optional<AccountFigures::Sums>
AccountFigures::GetOwnerUnbilledSalesAmt(const QString& ContNo, const QString& ClientCode,
                                         const QString& Level, const QDate& FromDate,
                                         const QDate& ToDate) {
    return m_ctx.guarded(
        QStringLiteral("UUtils.GetOwnerUnbilledSalesAmt"), 0, std::optional<Sums>(),
        [&]() -> std::optional<Sums> {
            // Service level gives an empty Sums without any query.
            const auto level = knownLevel(Level);
            if (level == PaymentLevel::Service)
                return Sums{};
            return readOne(m_ctx.db(), unbilledSales(level, ContNo, ClientCode, FromDate, ToDate));
        });
}

std::optional<AccountFigures::Sums>
AccountFigures::GetOwnerInvoicesAmt(const QString& ContNo, const QString& ClientCode,
                                    const QString& ServNumber, const QString& Level,
                                    const QDate& FromDate, const QDate& ToDate) {
    // An unknown level throws inside the guarded work, not before it.
    return m_ctx.guarded(QStringLiteral("UUtils.GetOwnerInvoicesAmt"), 0, std::optional<Sums>(),
                         [&]() -> std::optional<Sums> {
                             return readOne(m_ctx.db(),
                                            billedInvoices(knownLevel(Level), ContNo, ClientCode,
                                                           ServNumber, FromDate, ToDate));
                         });
}

std::optional<AccountFigures::Sums> AccountFigures::GetOwnerPasInvoiceAmt(const QString& ContNo,
                                                                          const QString& ClientCode,
                                                                          const QString& ServNumber,
                                                                          const QString& Level) {
    // Invoices count as past due when their due date is on or before the clock's today.
    return m_ctx.guarded(QStringLiteral("UUtils.GetOwnerPasInvoiceAmt"), 0, std::optional<Sums>(),
                         [&]() -> std::optional<Sums> {
                             return readOne(m_ctx.db(),
                                            pastDueInvoices(knownLevel(Level), ContNo, ClientCode,
                                                            ServNumber, m_ctx.clock().today()));
                         });
}

std::optional<AccountFigures::AccountInfos>
AccountFigures::GetOwnerAccountInfos(const QString& ContNo, const QString& ClientCode,
                                     const QString& ServNumber, const QString& Level) {
    // The invalid dates leave both sides of the period open, so every billed invoice and unbilled
    // sale of the owner counts.
    return m_ctx.guarded(QStringLiteral("UUtils.GetOwnerAccountInfos"), 0,
                         std::optional<AccountInfos>(), [&]() -> std::optional<AccountInfos> {
                             return accountInfos(m_ctx.db(), m_ctx.clock().today(), ContNo,
                                                 ClientCode, ServNumber, Level, {}, {});
                         });
}

std::optional<AccountFigures::AccountInfos>
AccountFigures::GetOwnerPeriodAccountInfos(const QString& ContNo, const QString& ClientCode,
                                           const QString& ServNumber, const QDate& FromDate,
                                           const QDate& ToDate, const QString& Level) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetOwnerPeriodAccountInfos"), 0,
                         std::optional<AccountInfos>(), [&]() -> std::optional<AccountInfos> {
                             return accountInfos(m_ctx.db(), m_ctx.clock().today(), ContNo,
                                                 ClientCode, ServNumber, Level, FromDate, ToDate);
                         });
}

std::optional<double> AccountFigures::GetOwnerBalance(const QString& ContNo,
                                                      const QString& ClientCode,
                                                      const QString& ServNumber,
                                                      const QString& Level, const QDate& FromDate,
                                                      const QDate& ToDate) {
    // Any valid bound selects the period figures; with neither bound valid, the whole account is
    // used. An empty result from either call becomes an empty result here.
    return m_ctx.guarded(QStringLiteral("UUtils.GetOwnerBalance"), 0, std::optional<double>(),
                         [&]() -> std::optional<double> {
                             // The functions called log their own failure.
                             const auto infos =
                                 FromDate.isValid() || ToDate.isValid()
                                     ? GetOwnerPeriodAccountInfos(ContNo, ClientCode, ServNumber,
                                                                  FromDate, ToDate, Level)
                                     : GetOwnerAccountInfos(ContNo, ClientCode, ServNumber, Level);
                             if (!infos)
                                 return std::nullopt;
                             return infos->TotalBalance;
                         });
}

AccountFigures::DueInvoiceStatement
AccountFigures::GetDueInvoiceSqlText(const QString& ContNo, const QString& ClientCode,
                                     const QString& ServNumber, const QString& InvoiceType,
                                     const QString& AcctType, const QString& DocKind,
                                     const QString& Level) {
    // When the work fails, the result is the kind with no text and no binds.
    return m_ctx.guarded(
        QStringLiteral("UUtils.GetDueInvoiceSqlText"), 0, DueInvoiceStatement{DocKind, {}, {}},
        [&] {
            DueInvoiceStatement s{DocKind, {}, {}};
            // Uses levelOf, not knownLevel, so an unknown level gives a statement with no text
            // instead of throwing.
            const auto level = levelOf(Level);
            if (!level)
                return s;
            Conditions c;
            if (DocKind == Invoices) {
                // Selects invoices that are open, neither proforma nor advance, of the owner, of
                // the caller's account type, and of InvoiceType only when one is given.
                c.add(QStringLiteral("Paymt_Status = ?"), Code::Open);
                c.add(QStringLiteral("InvoiceType <> ?"), Code::InvProforma);
                c.add(QStringLiteral("InvoiceType <> ?"), Code::InvAdvance);
                addOwner(c, *level, ContNo, ClientCode, ServNumber);
                c.add(QStringLiteral("AcctType = ?"), AcctType);
                if (!InvoiceType.isEmpty())
                    c.add(QStringLiteral("InvoiceType = ?"), InvoiceType);
                // Invoices without a due date come last; the rest are ordered by earliest due
                // date, then by invoice number.
                s.text = QStringLiteral(
                             "SELECT InvoiceNo, SaleRef, InvoiceType, DueDate, NetAmount, "
                             "PaidAmount FROM Invoice_Head WHERE %1 ORDER BY CASE WHEN DueDate "
                             "IS NULL THEN 1 ELSE 0 END, DueDate, InvoiceNo")
                             .arg(c.where());
            } else if (DocKind == DayCashSales && *level != PaymentLevel::Service) {
                // Selects unbilled sales of the owner that still owe more than the variance. A
                // negative Variance counts as 0, and a null PaidAmount counts as 0. With Variance
                // 0.05, net 10 and paid 9.95 owe 0.05 and are not listed; paid 9.90 owes 0.10 and
                // is listed.
                c.add(QStringLiteral("Billed = ?"), Code::No);
                addOwner(c, *level, ContNo, ClientCode, QString());
                // Still owing: more than the variance the shop counts as settled.
                c.add(QStringLiteral("NetAmount - COALESCE(PaidAmount, 0) > ?"),
                      std::max(0.0, m_ctx.values().Variance) + kAmountNoise);
                s.text =
                    QStringLiteral("SELECT SaleRef, SaleDate, NetAmount, PaidAmount FROM "
                                   "DayCshSale_Head WHERE %1 ORDER BY CASE WHEN SaleDate IS NULL "
                                   "THEN 1 ELSE 0 END, SaleDate, SaleRef")
                        .arg(c.where());
            } else {
                // An unknown kind, or day cash sales at service level, gives no text and no binds.
                return s;
            }
            // Binds are set only after text is, so an unbuilt statement carries none.
            s.binds = c.binds;
            return s;
        });
}

std::optional<std::vector<AccountFigures::DueDocument>>
AccountFigures::GetDueInvoices(const QString& ContNo, const QString& ClientCode,
                               const QString& ServNumber, const QString& InvoiceType,
                               const QString& AcctType, const QString& DocKind,
                               const QString& Level) {
    using Result = std::optional<std::vector<DueDocument>>;
    return m_ctx.guarded(QStringLiteral("UUtils.GetDueInvoices"), 0, Result(), [&]() -> Result {
        const DueInvoiceStatement s = GetDueInvoiceSqlText(ContNo, ClientCode, ServNumber,
                                                           InvoiceType, AcctType, DocKind, Level);
        // An unknown level, an unknown kind, or day cash sales at service level leave the
        // statement unbuilt. That becomes a Failure naming the kind and level, inside the guarded
        // work.
        if (s.isEmpty())
            throw Failure(QStringLiteral("No open documents of kind \"%1\" at payment level \"%2\"")
                              .arg(DocKind, Level));
        const bool invoices = DocKind == Invoices;
        std::vector<DueDocument> documents;
        QSqlQuery q = m_ctx.db().query(s.text, s.binds);
        while (q.next()) {
            DueDocument d;
            // The column positions follow each statement's SELECT list.
            if (invoices) {
                d.InvoiceNo = q.value(0).toInt();
                d.SaleRef = q.value(1).toInt();
                d.InvoiceType = q.value(2).toString();
                d.DueDate = Db::toDate(q.value(3));
                d.NetAmount = q.value(4).toDouble();
                d.PaidAmount = q.value(5).toDouble();
            } else {
                d.SaleRef = q.value(0).toInt();
                // -1 marks a day cash sale with no invoice, and its sale date stands in as the due
                // date.
                d.InvoiceNo = -1;
                d.InvoiceType = Code::InvCashSale;
                d.DueDate = Db::toDate(q.value(1));
                d.NetAmount = q.value(2).toDouble();
                d.PaidAmount = q.value(3).toDouble();
            }
            // The balance is rounded so binary noise does not show: 0.3 - 0.1 =
            // 0.19999999999999998 becomes 0.2.
            d.Balance = amount(d.NetAmount - d.PaidAmount);
            documents.push_back(d);
        }
        return documents;
    });
}
