/*
 * Records paydesk payments and spreads them over an account's open documents. SavePayment writes
 * the payment row under a receipt number, with an optional invoice link and a collection-fee
 * invoice. allocatePayment runs in one transaction. It fills TmpPaymentAlloc for a TransID, raises
 * each sale's paid amount and links it to the receipt, recomputes the sales' statuses, and then
 * deletes the TransID's rows. Public methods wrap their work in m_ctx.guarded or guardedVoid and
 * answer with a bool or a code. The unguarded helpers throw Failure or let DbError pass, so an
 * enclosing transaction is undone.
 */
#include "Payments.h"

#include "SaleHeads.h"

#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "data/Numbering.h"
#include "refdata/CustomerLookups.h"

namespace {

// The movement code under which the operation identifier of a collection-fee document is drawn.
const QString kPaymentMovement = QStringLiteral("PAYMENT");
// The note of a collection-fee document: stored, so the same words in every language.
constexpr QLatin1String kCollectionFeesNote{"Collection Fees"};

// Amounts are compared to the ninth decimal, so that what is left of 100 after 30 and 50 is 20
// and not 20 plus binary noise.
double amount(double v) {
    return ValueFormats::roundTo(v, 9);
}

// One TmpPaymentAlloc row as applyAllocation and UpdatePaymentInvStatus read it. InvoiceNo -1
// marks a document without an invoice, a day cash sale, and that is passed on as the "is invoice"
// flag.
struct AllocRow {
    int SaleRef = 0;
    int InvoiceNo = -1;
    double AssignedAmt = 0;
    QString InvoiceType;
};

// The distribution rows of an operation, read at once so that no statement stays open while the
// heads are written.
QVector<AllocRow> allocRows(Db& db, int TransID) {
    // Ordered by due date, then invoice and sale, so sales are updated in the same order the grid
    // of assigned rows is read back.
    Db::RowSet q = db.rowSet(QStringLiteral("SELECT SaleRef, InvoiceNo, AssignedAmt, InvoiceType "
                                            "FROM TmpPaymentAlloc WHERE TransID = ? "
                                            "ORDER BY DueDate, InvoiceNo, SaleRef"),
                             {TransID});
    QVector<AllocRow> rows;
    while (q.next())
        rows.append(
            {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), q.value(3).toString()});
    return rows;
}

} // namespace

// Returns true only once the payment is committed. ReceiptNo is both input and output: a positive
// value is used as given, otherwise a new one is drawn.
bool Payments::SavePayment(const QString& ContNo, const QString& ClientCode,
                           const QString& ServNumber, int& ReceiptNo, double Change,
                           double CollFees, double PaidAmount, double HandedAmt,
                           const QString& PdkCode, const QString& Note, const QString& Paym_DocNo,
                           const QString& CurrencyCode, const QString& PaymodCode,
                           const QDate& PayDate, const QString& PaymType,
                           const Paying* paying) {
    return m_ctx.guarded(QStringLiteral("UUtils.SavePayment"), 0, false, [&] {
        const ProgramValues& values = m_ctx.values();
        // Only a cashier may collect; anyone else gets a message and nothing is written.
        if (!CustomerLookups(m_ctx).IsCashier(values.CurrentUserLogin)) {
            m_ctx.prompt().message(Msg::text(Msg::UserNotAllowToCollect));
            return false;
        }
        // No payment taken; negative amounts (reversals) are payments.
        if (PaidAmount == 0)
            return false;
        Db& db = m_ctx.db();
        const int receipt = db.transaction([&] {
            // Drawn inside the transaction, so a number is used only by a payment that is written.
            const int no = ReceiptNo > 0 ? ReceiptNo : SaleHeads(m_ctx).GetReceiptNo();
            if (no <= 0)
                throw Failure(QStringLiteral("No receipt number could be drawn"));
            // The payment row and the optional invoice link are executed together by execTogether.
            QVector<Db::Change> rows{
                {QStringLiteral("INSERT INTO Payments (ReceiptNo, ContNo, ClientCode, "
                                "ServNumber, PaymodCode, PaymType, PayDate, CurrencyCode, "
                                "Paym_DocNo, PdkCode, PdkBranch, Cashier, HandedAmt, "
                                "PaidAmount, Change, Note) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                "?, ?, ?, ?, ?, ?, ?)"),
                 {no, ContNo, ClientCode, ServNumber, PaymodCode, PaymType, PayDate,
                  CurrencyCode, Paym_DocNo, PdkCode, values.CurrentBranch,
                  values.CurrentUserLogin, HandedAmt, PaidAmount, Change, Note}}};
            if (paying)
                rows << invoicePaymentRow(paying->InvoiceNo, paying->SaleRef, no,
                                          paying->PaidAmount, paying->InvoiceType);
            db.execTogether(rows);
            // A fee is written only for a non-reversal payment with a positive fee. Its paid, net
            // and gross are the fee, with no discount or tax, and it is stored as closed. A throw
            // there rolls back the payment row too.
            if (PaymType != ReversePayment && CollFees > 0)
                writeCollFees(no, ContNo, ClientCode, CollFees, CollFees, 0, 0, CollFees,
                              Code::Closed, PaymodCode, PayDate);
            return no;
        });
        // Set only after the transaction returns, so a failed save leaves the caller's ReceiptNo
        // as it was.
        ReceiptNo = receipt;
        return true;
    });
}

// Builds the statement without running it, so SavePayment can batch it with the payment row while
// insertInvoicePayment runs it alone.
Db::Change Payments::invoicePaymentRow(int InvoiceNo, int SaleRef, int ReceiptNo,
                                       double PaidAmount, const QString& InvoiceType) {
    return {QStringLiteral("INSERT INTO InvoicePayment (InvoiceNo, SaleRef, ReceiptNo, "
                           "PaidAmount, InvoiceType) VALUES (?, ?, ?, ?, ?)"),
            {InvoiceNo, SaleRef, ReceiptNo, PaidAmount, InvoiceType}};
}

// Throws on a database error. Used inside transactions where a failure must undo the whole run.
void Payments::insertInvoicePayment(int InvoiceNo, int SaleRef, int ReceiptNo, double PaidAmount,
                                    const QString& InvoiceType) {
    const Db::Change row = invoicePaymentRow(InvoiceNo, SaleRef, ReceiptNo, PaidAmount, InvoiceType);
    m_ctx.db().exec(row.sql, row.binds);
}

// Guarded form of insertInvoicePayment that reports the failure and returns false instead of
// throwing.
bool Payments::SaveInvoicePayment(int InvoiceNo, int SaleRef, int ReceiptNo, double PaidAmount,
                                  const QString& InvoiceType) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.SaveInvoicePayment"), 0, [&] {
        insertInvoicePayment(InvoiceNo, SaleRef, ReceiptNo, PaidAmount, InvoiceType);
    });
}

// Opens no transaction of its own, so the caller's transaction holds the fee invoice and its
// receipt link together.
void Payments::writeCollFees(int ReceiptNo, const QString& ContNo, const QString& ClientCode,
                             double PaidAmount, double NetAmount, double DiscAmount,
                             double TaxAmount, double GrossAmount, const QString& ValidStatus,
                             const QString& PayModCode, const QDate& InvoiceDate) {
    // A new operation identifier serves as the sale reference of the fee document.
    const int saleRef =
        Numbering(m_ctx).GetOperationID(kPaymentMovement, m_ctx.values().CurrentUserLogin, {});
    // A non-positive identifier counts as failure.
    if (saleRef <= 0)
        throw Failure(QStringLiteral("No operation identifier for the collection fees"));
    SaleHeads heads(m_ctx);
    // A non-positive invoice number also counts as failure.
    const int invoiceNo = heads.GetInvoiceNo();
    if (invoiceNo <= 0)
        throw Failure(QStringLiteral("No invoice number for the collection fees"));
    bool ok = true;
    QString invoiceType;
    heads.SaveNewInvoice(saleRef, invoiceNo, Code::InvCollectionFees, ok, invoiceType, false,
                         QString(), Code::Receivable, QString(), QString(kCollectionFeesNote),
                         PaidAmount, NetAmount, DiscAmount, TaxAmount, GrossAmount, ValidStatus,
                         PayModCode, InvoiceDate, QString(), ClientCode, ContNo);
    // SaveNewInvoice reports through ok, which starts true; a false is turned into a throw so the
    // caller's transaction is rolled back.
    if (!ok)
        throw Failure(QStringLiteral("The collection-fee invoice of receipt %1 was not written")
                          .arg(ReceiptNo));
    // Links the fee invoice to the receipt for the whole fee amount.
    insertInvoicePayment(invoiceNo, saleRef, ReceiptNo, PaidAmount, Code::InvCollectionFees);
}

bool Payments::SavePaymentCollFees(int ReceiptNo, const QString& ContNo, const QString& ClientCode,
                                   double PaidAmount, double NetAmount, double DiscAmount,
                                   double TaxAmount, double GrossAmount, const QString& ValidStatus,
                                   const QString& PayModCode, const QDate& InvoiceDate) {
    // Wraps writeCollFees in its own transaction for callers that write a fee outside SavePayment.
    return m_ctx.guardedVoid(QStringLiteral("UUtils.SavePaymentCollFees"), 0, [&] {
        m_ctx.db().transaction([&] {
            writeCollFees(ReceiptNo, ContNo, ClientCode, PaidAmount, NetAmount, DiscAmount,
                          TaxAmount, GrossAmount, ValidStatus, PayModCode, InvoiceDate);
        });
    });
}

void Payments::getPaymentLevel(const QString& ContNo, const QString& ClientCode,
                               const QString& ServNumber, QString& Level) {
    Q_UNUSED(ContNo);
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.getPaymentLevel"), 0, [&] {
        // The narrowest key given wins. With a service number the level is service even if a
        // customer is given; with only a contract it is contract.
        if (!ServNumber.isEmpty())
            Level = LevelService;
        else if (!ClientCode.isEmpty())
            Level = LevelCustomer;
        else
            Level = LevelContract;
    });
    // On failure the caller gets an empty Level, not a stale one.
    if (!done)
        Level.clear();
}

void Payments::FillPaymentDistribTable(int TransID, const QString& Level, const QString& ContNo,
                                       bool& OK, double& TotalAssigned, const QString& InvoiceType,
                                       const QString& AcctType, const QString& PaymType,
                                       const QString& DocKind, const QString& PayModCode,
                                       const QString& ServNumber, const QString& ClientCode,
                                       double Amount) {
    Q_UNUSED(PayModCode);
    // OK is only ever set to false here, so the caller must start it true.
    TotalAssigned = 0;
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.FillPaymentDistribTable"), 0, [&] {
        Db& db = m_ctx.db();
        const double assigned = db.transaction([&] {
            // The distribution of this operation starts empty.
            db.exec(QStringLiteral("DELETE FROM TmpPaymentAlloc WHERE TransID = ?"), {TransID});
            // A deposit reaches no document: the cleared distribution stays empty and zero is
            // assigned.
            if (PaymType == DepositPayment)
                return 0.0;
            const auto documents = AccountFigures(m_ctx).GetDueInvoices(
                ContNo, ClientCode, ServNumber, InvoiceType, AcctType, DocKind, Level);
            // A missing result, unlike an empty list, aborts the whole fill.
            if (!documents)
                throw Failure(QStringLiteral("The open documents could not be read"));
            double remaining = amount(Amount);
            double total = 0;
            for (const AccountFigures::DueDocument& document : *documents) {
                // Stops as soon as the amount is used up, so later documents get no rows.
                if (remaining <= 0)
                    break;
                int saleRef = 0;
                int invoiceNo = -1;
                double balance = 0;
                double paid = 0;
                double net = 0;
                QString dueDate;
                QString invoiceType;
                // For a DocKind other than invoices or day cash sales this fills nothing, the
                // balance stays 0, and the check below skips the document.
                GetOneOpenInvoiceDetails(document, DocKind, saleRef, balance, paid, net, dueDate,
                                         invoiceType, invoiceNo);
                // A document owing nothing takes nothing (it would give back to the amount).
                if (amount(balance) <= 0)
                    continue;
                // Each document takes the smaller of its balance and what remains. For 100 over
                // balances 30, 50 and 40, it gives 30, 50 and then 20, and the loop stops.
                const double given = remaining >= balance ? amount(balance) : remaining;
                try {
                    insertAllocRow(TransID, saleRef, invoiceNo, dueDate, given, paid, net,
                                   invoiceType);
                } catch (const DbError& e) {
                    // Only a duplicate is tolerated; any other database error aborts the fill and
                    // its transaction.
                    if (!e.isUniqueViolation())
                        throw;
                    // Already selected: its earlier row stands and it is not counted twice.
                    CheckIndexDestruction(QString::fromUtf8(e.what()));
                    m_ctx.reportFailure(QStringLiteral("UUtils.AddPaymentToDistribTable"), 0, e);
                    // Skipping before the counters change hands the same remainder to the next
                    // document.
                    continue;
                }
                remaining = amount(remaining - given);
                total = amount(total + given);
            }
            return total;
        });
        TotalAssigned = assigned;
    });
    if (!done)
        OK = false;
}

// Leaves every output untouched for a DocKind that is neither invoices nor day cash sales.
void Payments::GetOneOpenInvoiceDetails(const AccountFigures::DueDocument& Row,
                                        const QString& DocKind, int& SaleRef, double& Balance,
                                        double& PaidAmount, double& NetAmount, QString& DueDate,
                                        QString& InvoiceType, int& InvoiceNo) {
    m_ctx.guardedVoid(QStringLiteral("UUtils.GetOneOpenInvoiceDetails"), 0, [&] {
        const bool invoice = DocKind == AccountFigures::Invoices;
        if (!invoice && DocKind != AccountFigures::DayCashSales)
            return;
        SaleRef = Row.SaleRef;
        // Day cash sales have no invoice: number -1, and the cash-sale type code.
        InvoiceNo = invoice ? Row.InvoiceNo : -1;
        InvoiceType = invoice ? Row.InvoiceType : QString(Code::InvCashSale);
        DueDate = Row.DueDate.isValid() ? m_ctx.formats().DateToISOStr(Row.DueDate) : QString();
        NetAmount = Row.NetAmount;
        PaidAmount = Row.PaidAmount;
        // Balance is recomputed from net and paid rather than taken from the row.
        Balance = amount(NetAmount - PaidAmount);
    });
}

// InvBalance stores what the document will still owe after this assignment: net 100, paid 20,
// assigned 30 gives 50.
void Payments::insertAllocRow(int TransID, int SaleRef, int InvoiceNo, const QString& DueDate,
                              double AssignedAmt, double PaidAmount, double NetAmount,
                              const QString& InvoiceType) {
    Db& db = m_ctx.db();
    // A savepoint: a refused row leaves a caller's transaction usable.
    db.transaction([&] {
        db.exec(QStringLiteral("INSERT INTO TmpPaymentAlloc (TransID, SaleRef, InvoiceNo, "
                               "NetAmount, PaidAmount, AssignedAmt, InvBalance, InvoiceType, "
                               "DueDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {TransID, SaleRef, InvoiceNo, NetAmount, PaidAmount, AssignedAmt,
                 amount(NetAmount - (PaidAmount + AssignedAmt)), InvoiceType, DueDate});
    });
}

// Unlike the fill loop, any database error here, duplicates included, fails the call after
// CheckIndexDestruction has seen the message.
bool Payments::AddPaymentToDistribTable(int TransID, int SaleRef, int InvoiceNo,
                                        const QString& DueDate, double AssignedAmt,
                                        double PaidAmount, double NetAmount,
                                        const QString& InvoiceType) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.AddPaymentToDistribTable"), 0, [&] {
        try {
            insertAllocRow(TransID, SaleRef, InvoiceNo, DueDate, AssignedAmt, PaidAmount, NetAmount,
                           InvoiceType);
        } catch (const DbError& e) {
            CheckIndexDestruction(QString::fromUtf8(e.what()));
            throw;
        }
    });
}

// For each distribution row, the sale's paid amount is raised by what it was given, and a link of
// that amount to the receipt is written. A failed raise throws before its link is written.
void Payments::applyAllocation(int TransID, int ReceiptNo) {
    SaleHeads heads(m_ctx);
    CodeLists codes(m_ctx);
    for (const AllocRow& row : allocRows(m_ctx.db(), TransID)) {
        const QString saleType = codes.getSaleType(row.InvoiceType);
        if (!heads.UpdateSalePayment(row.InvoiceNo, row.SaleRef, saleType, row.InvoiceNo >= 0,
                                     row.AssignedAmt))
            throw Failure(QStringLiteral("The paid amount of sale %1 (invoice %2) was not raised")
                              .arg(row.SaleRef)
                              .arg(row.InvoiceNo));
        insertInvoicePayment(row.InvoiceNo, row.SaleRef, ReceiptNo, row.AssignedAmt,
                             row.InvoiceType);
    }
}

// Returns 1 also for types other than sale payment and reversal, with nothing applied;
// SetPaymentUpdate treats anything but 1 as failure.
int Payments::SavePaymentAllocation(int TransID, int ReceiptNo, double TotalAssigned,
                                    const QString& PayModCode, const QDate& PayDate,
                                    const QString& ClientCode, const QString& ContNo,
                                    const QString& PaymType) {
    Q_UNUSED(TotalAssigned);
    Q_UNUSED(PayModCode);
    Q_UNUSED(PayDate);
    Q_UNUSED(ClientCode);
    Q_UNUSED(ContNo);
    return m_ctx.guarded(QStringLiteral("UUtils.SavePaymentAllocation"), 1, 0, [&] {
        if (PaymType != SalePayment && PaymType != ReversePayment)
            return 1;
        m_ctx.db().transaction([&] { applyAllocation(TransID, ReceiptNo); });
        return 1;
    });
}

bool Payments::SetPaymentUpdate(int TransID, int ReceiptNo, double TotalAssigned, double Remaining,
                                const QString& PayModCode, const QDate& PayDate,
                                const QString& ClientCode, const QString& ContNo,
                                const QString& PaymType) {
    Q_UNUSED(Remaining);
    return m_ctx.guarded(QStringLiteral("UUTils.SetPaymentUpdate"), 0, false, [&] {
        return SavePaymentAllocation(TransID, ReceiptNo, TotalAssigned, PayModCode, PayDate,
                                     ClientCode, ContNo, PaymType) == 1;
    });
}

// Run in allocatePayment after SetPaymentUpdate, so each status is recomputed from the raised paid
// amounts.
bool Payments::UpdatePaymentInvStatus(int TransID) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.UpdatePaymentInvStatus"), 1, [&] {
        Db& db = m_ctx.db();
        db.transaction([&] {
            SaleHeads heads(m_ctx);
            CodeLists codes(m_ctx);
            for (const AllocRow& row : allocRows(db, TransID)) {
                if (!heads.UpdateSaleStatus(codes.getSaleType(row.InvoiceType), row.InvoiceNo,
                                            row.SaleRef, row.InvoiceNo >= 0))
                    throw Failure(
                        QStringLiteral("The status of sale %1 (invoice %2) was not recomputed")
                            .arg(row.SaleRef)
                            .arg(row.InvoiceNo));
            }
        });
    });
}

// Returns whether the whole run committed. TotalAssigned and AssignedTo are filled only then, and
// are left zero and empty otherwise.
bool Payments::allocatePayment(int TransID, int ReceiptNo, const QString& Level,
                               const QString& ContNo, const QString& ClientCode,
                               const QString& ServNumber, const QString& InvoiceType,
                               const QString& AcctType, const QString& PaymType,
                               const QString& DocKind, const QString& PayModCode,
                               const QDate& PayDate, double Amount, double& TotalAssigned,
                               std::vector<Assignment>* AssignedTo) {
    TotalAssigned = 0;
    if (AssignedTo)
        AssignedTo->clear();
    double total = 0;
    std::vector<Assignment> given;
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.allocatePayment"), 1, [&] {
        Db& db = m_ctx.db();
        db.transaction([&] {
            // Emptied at the start of the body, so it holds only rows read by this body.
            given.clear();
            // Taken first, before any distribution row is written.
            lockAccount(ContNo);
            // Each phase logs its own failure; the run only has to stop and undo.
            bool ok = true;
            FillPaymentDistribTable(TransID, Level, ContNo, ok, total, InvoiceType, AcctType,
                                    PaymType, DocKind, PayModCode, ServNumber, ClientCode, Amount);
            if (!ok)
                throw Failure(
                    QStringLiteral("The distribution of operation %1 was not filled").arg(TransID));
            // Passes the unassigned rest, Amount minus total, which SetPaymentUpdate does not use.
            if (!SetPaymentUpdate(TransID, ReceiptNo, total, Amount - total, PayModCode, PayDate,
                                  ClientCode, ContNo, PaymType))
                throw Failure(QStringLiteral("The distribution of operation %1 was not applied")
                                  .arg(TransID));
            if (!UpdatePaymentInvStatus(TransID))
                throw Failure(
                    QStringLiteral("The statuses of operation %1 were not updated").arg(TransID));
            if (AssignedTo) {
                // Read before the rows are deleted, skipping zero assignments, in the same order
                // as applyAllocation.
                for (const QVariantList& r : db.rows(
                         QStringLiteral("SELECT InvoiceNo, AssignedAmt FROM TmpPaymentAlloc "
                                        "WHERE TransID = ? AND AssignedAmt <> 0 ORDER BY DueDate, "
                                        "InvoiceNo, SaleRef"),
                         {TransID}))
                    given.push_back({r.value(0).toInt(), r.value(1).toDouble()});
            }
            // A committed run leaves no TmpPaymentAlloc rows for this TransID.
            db.exec(QStringLiteral("DELETE FROM TmpPaymentAlloc WHERE TransID = ?"), {TransID});
        });
    });
    if (done) {
        TotalAssigned = total;
        if (AssignedTo)
            *AssignedTo = std::move(given);
    }
    return done;
}

void Payments::lockAccount(const QString& ContNo) {
    Db& db = m_ctx.db();
    // On PostgreSQL, FOR UPDATE locks the contract row until the enclosing transaction ends, so
    // two allocations on one contract run one after the other. Other database kinds take no lock
    // here.
    if (db.kind() == DbKind::Postgres)
        db.scalar(QStringLiteral("SELECT ContNo FROM Contract WHERE ContNo = ? FOR UPDATE"),
                  {ContNo});
}

bool Payments::DeletePaymentInvoice(int InvoiceNo) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.DeletePaymentInvoice"), 0, [&] {
        Db& db = m_ctx.db();
        db.transaction([&] {
            // The payment links go first, then the invoice head, in one transaction, so both are
            // removed or neither.
            db.exec(QStringLiteral("DELETE FROM InvoicePayment WHERE InvoiceNo = ?"), {InvoiceNo});
            db.exec(QStringLiteral("DELETE FROM Invoice_Head WHERE InvoiceNo = ?"), {InvoiceNo});
        });
    });
}

void Payments::CheckIndexDestruction(const QString& Message) {
    // Hands the database message to the context's log.
    m_ctx.log().CheckIndexDestruction(Message);
}
