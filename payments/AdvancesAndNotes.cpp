/*
 * Spends a customer's open advances against their open documents, and writes advances, deposits,
 * credit and debit notes and credit-note payments. AutoACAllocation lists the open, unreserved
 * advances oldest first, draws one operation identifier under "PAY" and hands each advance to
 * ACAllocation. ACAllocation locks the advance, distributes what it holds through Payments, then
 * UpdateInvoicePayment either shrinks the advance to what is left or deletes it. Advances are
 * stored with a negative NetAmount and a positive InvoicePayment amount. Each public step runs
 * inside m_ctx.guarded or guardedVoid, whose fallback value or false result tells the caller that
 * a thrown Failure ended it.
 */
#include "AdvancesAndNotes.h"

#include "Payments.h"
#include "SaleHeads.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "data/Numbering.h"
#include "printing/Documents.h"
#include "refdata/CustomerLookups.h"

namespace {

// The movement code under which an allocation run draws its operation identifier.
const QString kPayMovement = QStringLiteral("PAY");
// The modes of SaveAC_DP_Invoice: update an existing advance or deposit, write a new advance.
constexpr QLatin1String kUpdateMode{"UPD"};
constexpr QLatin1String kInsertMode{"INS"};
// Stored notes: the same words in every language.
constexpr QLatin1String kDepositNote{"Deposit"};
constexpr QLatin1String kCreditNoteNote{"Credit Note"};

// Rounds to nine places, only to compare or negate amounts without floating-point noise; stored
// figures are rounded to the program's DecimalDigits instead.
double amount(double v) {
    return ValueFormats::roundTo(v, 9);
}

// Oldest advance first: rows without an invoice date sort after all dated ones, and InvoiceNo
// breaks ties. For example, advances dated the 2nd (no 40), the 2nd (no 12) and undated (no 5)
// come as 12, 40, 5.
const QString kAdvanceOrder = QStringLiteral(
    "ORDER BY CASE WHEN InvoiceDate IS NULL THEN 1 ELSE 0 END, InvoiceDate, InvoiceNo");

} // namespace

// Built once, on the first call; the two placeholders take ContNo and the reserved flag, in that
// order. Callers add a space before appending their own conditions.
const QString& AdvancesAndNotes::openAdvancesSql() {
    // Asked after every sale: the type and the status are named as they are stored, so that
    // any plan, one made for any values included, takes the index of open advances rather than
    // walk every invoice of the customer (all the walk-in sales of a shop go to one contract).
    static const QString sql =
        QStringLiteral("SELECT InvoiceNo, NetAmount, Assign_Lvl FROM Invoice_Head WHERE ContNo = ? "
                       "AND InvoiceType = '%1' AND Paymt_Status = '%2' AND Reserved = ?")
            .arg(Code::InvAdvance, Code::Open);
    return sql;
}

std::optional<std::vector<AdvancesAndNotes::Advance>>
AdvancesAndNotes::GetACList(const QString& ContNo, const QString& ClientCode,
                            const QString& ServNumber, const QString& Level) {
    using Result = std::optional<std::vector<Advance>>;
    return m_ctx.guarded(QStringLiteral("UUtils.GetACList"), 0, Result(), [&]() -> Result {
        QString sql = openAdvancesSql() + QLatin1Char(' ');
        // Only unreserved advances are listed. An advance written by SaveAC_DP_Invoice with
        // Reserved true is therefore never spent by the automatic allocation.
        QVariantList binds{ContNo, QString(Code::ReservedNo)};
        // At the contract level only advances assigned at that level are listed. At the customer
        // and service levels the Assign_Lvl column is not tested at all.
        if (Level == Payments::LevelContract) {
            sql += QStringLiteral("AND Assign_Lvl = ? ");
            binds << QString(Payments::LevelContract);
        } else if (Level == Payments::LevelCustomer || Level == Payments::LevelService) {
            // An advance with a NULL or empty customer code belongs to every customer of the
            // contract. Likewise an advance without a service number belongs to every service.
            sql += QStringLiteral("AND (ClientCode = ? OR COALESCE(ClientCode, '') = '') ");
            binds << ClientCode;
            if (Level == Payments::LevelService) {
                sql += QStringLiteral("AND (ServNumber = ? OR COALESCE(ServNumber, '') = '') ");
                binds << ServNumber;
            }
        } else {
            // An unknown level ends the call with no value rather than an empty list, so the
            // caller cannot mistake it for "no advances".
            throw Failure(QStringLiteral("No advance list for payment level \"%1\"").arg(Level));
        }
        Db::RowSet q = m_ctx.db().rowSet(sql + kAdvanceOrder, binds);
        std::vector<Advance> advances;
        while (q.next())
            advances.push_back({q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toString()});
        return advances;
    });
}

// Finds the receipt that paid an advance, and its payment mode, through the InvoicePayment link
// written with the advance. When several receipts are linked, the lowest receipt number wins.
// Without a link it returns false and leaves both outputs as they were.
bool AdvancesAndNotes::GetACInvPaymentInfo(int InvoiceNo, int& ReceiptNo, QString& PayModCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetACInvPaymentInfo"), 0, false, [&] {
        Db::RowSet q = m_ctx.db().rowSet(
            QStringLiteral("SELECT InvoicePayment.ReceiptNo, Payments.PaymodCode "
                           "FROM InvoicePayment JOIN Payments "
                           "ON InvoicePayment.ReceiptNo = Payments.ReceiptNo "
                           "WHERE InvoicePayment.InvoiceNo = ? ORDER BY InvoicePayment.ReceiptNo"),
            {InvoiceNo});
        if (!q.next())
            return false;
        const int receipt = q.value(0).toInt();
        const QString payMode = q.value(1).toString();
        ReceiptNo = receipt;
        PayModCode = payMode;
        return true;
    });
}

bool AdvancesAndNotes::AutoACAllocation(const QString& ContNo, const QString& ClientCode,
                                        const QString& ServNumber, const QString& DocKind,
                                        const QString& Level) {
    const QString location = QStringLiteral("UUTils.AutoACAllocation");
    return m_ctx.guarded(location, 0, false, [&] {
        const auto advances = GetACList(ContNo, ClientCode, ServNumber, Level);
        // A list that could not be read fails the whole run. An empty list succeeds without
        // drawing an identifier.
        if (!advances)
            return false;
        // Most customers hold no advance: no operation is opened for nothing.
        if (advances->empty())
            return true;
        Numbering numbering(m_ctx);
        // One identifier serves every advance of the run; each ACAllocation clears its own
        // TmpPaymentAlloc rows before the next advance uses the same identifier.
        const int transId =
            numbering.GetOperationID(kPayMovement, m_ctx.values().CurrentUserLogin, QString());
        if (transId <= 0)
            throw Failure(QStringLiteral("No operation identifier for the advance allocation"));
        bool ok = true;
        bool stop = false;
        // ok turns false when any advance fails, but the loop still goes on to the next one. stop
        // only ends the loop, once an advance had money left after the distribution.
        for (const Advance& advance : *advances) {
            if (stop)
                break;
            int receiptNo = 0;
            QString payMode;
            // An advance without a receipt is logged and skipped, because its money cannot be
            // booked against any receipt.
            if (!GetACInvPaymentInfo(advance.InvoiceNo, receiptNo, payMode)) {
                // Never spent against another advance's receipt.
                m_ctx.reportFailure(
                    location, 0,
                    Failure(QStringLiteral("Advance %1 has no payment link: it is not spent")
                                .arg(advance.InvoiceNo)));
                continue;
            }
            // NetAmount is negative for an advance, so the negation passes what it holds as a
            // positive figure.
            ACAllocation(transId, DocKind, ContNo, ok, stop, payMode, advance.Assign_Lvl,
                         -advance.NetAmount, receiptNo, advance.InvoiceNo, Level, ServNumber,
                         ClientCode);
        }
        // Runs once after the loop, whether or not any advance failed.
        numbering.DeletePaymentTempTablesRecords(transId);
        return ok;
    });
}

// Spends one advance on the account's open documents inside one transaction. OK and Stop are the
// caller's loop flags: OK turns false on any failure, and Stop turns true when money is left on
// this advance. Flags that neither condition touches keep the values they came in with.
void AdvancesAndNotes::ACAllocation(int TransID, const QString& DocKind, const QString& ContNo,
                                    bool& OK, bool& Stop, const QString& PayModCode,
                                    const QString& AssignLvl, double Amount, int ReceiptNo,
                                    int ACInvoiceNo, const QString& Level,
                                    const QString& ServNumber, const QString& ClientCode) {
    Q_UNUSED(Amount);
    const QDate date = m_ctx.clock().today();
    double rest = 0;
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUTils.ACAllocation"), 0, [&] {
        Db& db = m_ctx.db();
        // rest keeps 0 when the transaction fails, so a failed advance never sets Stop.
        rest = db.transaction([&] {
            // Locked before it is read: two tills never spend the same money twice.
            if (db.exec(QStringLiteral("UPDATE Invoice_Head SET NetAmount = NetAmount "
                                       "WHERE InvoiceNo = ? AND InvoiceType = ? AND "
                                       "Paymt_Status = ?"),
                        {ACInvoiceNo, QString(Code::InvAdvance), QString(Code::Open)}) != 1)
                throw Failure(QStringLiteral("Advance %1 is no longer open").arg(ACInvoiceNo));
            // Re-read after the lock, so the figure is what this till holds now. An advance with
            // NetAmount -150 gives 150.
            const double available = amount(
                -db.scalar(QStringLiteral("SELECT NetAmount FROM Invoice_Head WHERE InvoiceNo = ?"),
                           {ACInvoiceNo})
                     .toDouble());
            // An advance already worn to zero returns 0: nothing is distributed and Stop stays
            // false.
            if (available <= 0)
                return 0.0;
            Payments payments(m_ctx);
            bool filled = true;
            double total = 0;
            // available caps the distribution, and total comes back as what was assigned to
            // documents.
            payments.FillPaymentDistribTable(TransID, Level, ContNo, filled, total, QString(),
                                             Code::Receivable, Payments::SalePayment, DocKind,
                                             PayModCode, ServNumber, ClientCode, available);
            if (!filled)
                throw Failure(QStringLiteral("The distribution of advance %1 was not filled")
                                  .arg(ACInvoiceNo));
            // With 150 available and open documents owing 100, total is 100 and left is 50. The
            // advance is then kept at 50 and Stop is set.
            const double left =
                ValueFormats::roundTo(available - total, m_ctx.values().DecimalDigits);
            // Passes left as Rest and total as what was assigned, in update mode and unreserved. A
            // Rest of 0 deletes the advance.
            if (!UpdateInvoicePayment(TransID, ACInvoiceNo, ReceiptNo, left, total,
                                      Code::Receivable, kUpdateMode, false, AssignLvl, PayModCode,
                                      date, ServNumber, ClientCode, ContNo, Payments::SalePayment))
                throw Failure(QStringLiteral("The distribution of advance %1 was not applied")
                                  .arg(ACInvoiceNo));
            if (!payments.UpdatePaymentInvStatus(TransID))
                throw Failure(QStringLiteral("The statuses paid by advance %1 were not updated")
                                  .arg(ACInvoiceNo));
            // Clears the distribution of this advance so the next advance of the same run does not
            // read these rows.
            db.exec(QStringLiteral("DELETE FROM TmpPaymentAlloc WHERE TransID = ?"), {TransID});
            return left;
        });
    });
    if (!done) {
        OK = false;
        return;
    }
    if (rest > 0)
        Stop = true;
}

// Books the distribution of TransID under the advance's receipt, then brings the advance to Rest,
// all in one transaction. Mode decides whether SaveAC_DP_Invoice updates the advance or writes a
// new one.
bool AdvancesAndNotes::UpdateInvoicePayment(int TransID, int SourceInvoiceNo, int ReceiptNo,
                                            double Rest, double TotalAssigned,
                                            const QString& AcctType, const QString& Mode,
                                            bool Reserved, const QString& AssignLvl,
                                            const QString& PayModCode, const QDate& Date,
                                            const QString& ServNumber, const QString& ClientCode,
                                            const QString& ContNo, const QString& PaymType) {
    return m_ctx.guarded(QStringLiteral("UUtils.UpdateInvoicePayment"), 0, false, [&] {
        Db& db = m_ctx.db();
        db.transaction([&] {
            Payments payments(m_ctx);
            if (!payments.SetPaymentUpdate(TransID, ReceiptNo, TotalAssigned, Rest, PayModCode,
                                           Date, ClientCode, ContNo, PaymType))
                throw Failure(QStringLiteral("The payments of advance %1 were not applied")
                                  .arg(SourceInvoiceNo));
            // With Rest 50 the advance becomes NetAmount -50 with a payment link of 50. With Rest
            // 0 or below the advance invoice goes through DeletePaymentInvoice.
            const bool kept =
                Rest > 0 ? SaveAC_DP_Invoice(0, SourceInvoiceNo, ReceiptNo, Reserved, AssignLvl,
                                             Mode, Rest, AcctType, PayModCode, Date, ServNumber,
                                             ClientCode, ContNo, PaymType)
                         : payments.DeletePaymentInvoice(SourceInvoiceNo);
            if (!kept)
                throw Failure(QStringLiteral("Advance %1 was not brought to what remains")
                                  .arg(SourceInvoiceNo));
        });
        return true;
    });
}

// Writes a new advance in insert mode, or in update mode sets an existing one to Amount. Any other
// mode, or an insert of a payment type other than an advance, fails.
bool AdvancesAndNotes::SaveAC_DP_Invoice(int SaleRef, int InvoiceNo, int ReceiptNo, bool Reserved,
                                         const QString& AssignLvl, const QString& Mode,
                                         double Amount, const QString& AcctType,
                                         const QString& PayModCode, const QDate& Date,
                                         const QString& ServNumber, const QString& ClientCode,
                                         const QString& ContNo, const QString& PaymType) {
    Q_UNUSED(PayModCode);
    return m_ctx.guarded(QStringLiteral("UUtils.SaveAC_DP_Invoice"), 0, false, [&] {
        Db& db = m_ctx.db();
        if (Mode == kInsertMode) {
            if (PaymType != Payments::AdvancePayment)
                throw Failure(QStringLiteral("Only advances are written in mode \"%1\", not \"%2\"")
                                  .arg(Mode, PaymType));
            // The held amount is rounded to the program's decimals before the check, so an Amount
            // that rounds to 0 is refused.
            const double held = ValueFormats::roundTo(Amount, m_ctx.values().DecimalDigits);
            if (InvoiceNo <= 0 || ReceiptNo <= 0 || held <= 0)
                throw Failure(QStringLiteral("Advance %1 of receipt %2 for %3: nothing to write")
                                  .arg(InvoiceNo)
                                  .arg(ReceiptNo)
                                  .arg(Amount));
            // Without a sale reference the advance refers to itself through its invoice number.
            const int saleRef = SaleRef > 0 ? SaleRef : InvoiceNo;
            db.transaction([&] {
                // The head stores the advance as negative gross and net amounts, with a zero paid
                // amount. It is marked Closed for validation and Open for payment, which are the
                // type and status openAdvancesSql later looks for. The due date is the given date.
                db.exec(QStringLiteral(
                            "INSERT INTO Invoice_Head (InvoiceNo, SaleRef, AcctType, ContNo, "
                            "ClientCode, ServNumber, InvoiceType, Assign_Lvl, UserLogin, "
                            "InvoiceDate, InvoiceTime, GrossAmount, TaxAmount, DiscAmount, "
                            "NetAmount, PaidAmount, Reserved, Valid_Status, Paymt_Status, DueDate) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, ?, 0, ?, ?, ?, ?)"),
                        {InvoiceNo, saleRef, AcctType, ContNo, ClientCode, ServNumber,
                         QString(Code::InvAdvance), AssignLvl, m_ctx.values().CurrentUserLogin,
                         Date, m_ctx.clock().now().time().toString(QStringLiteral("HH:mm:ss")),
                         -held, -held, QString(Reserved ? Code::ReservedYes : Code::ReservedNo),
                         QString(Code::Closed), QString(Code::Open), Date});
                // The positive link to the receipt is what GetACInvPaymentInfo reads when the
                // advance is spent.
                db.exec(
                    QStringLiteral("INSERT INTO InvoicePayment (InvoiceNo, SaleRef, "
                                   "ReceiptNo, PaidAmount, InvoiceType) VALUES (?, ?, ?, ?, ?)"),
                    {InvoiceNo, saleRef, ReceiptNo, held, QString(Code::InvAdvance)});
            });
            return true;
        }
        if (Mode != kUpdateMode)
            throw Failure(
                QStringLiteral("No advance or deposit is written in mode \"%1\"").arg(Mode));
        // In update mode the amount is not rounded here. For Amount 50 the head becomes -50 and
        // each link of this invoice and receipt becomes 50.
        db.transaction([&] {
            if (!UpdateACInvoice(InvoiceNo, -Amount) ||
                !UpdateACInvoicePayment(InvoiceNo, ReceiptNo, Amount))
                throw Failure(
                    QStringLiteral("Invoice %1 was not brought to %2").arg(InvoiceNo).arg(Amount));
        });
        return true;
    });
}

// Sets both gross and net amounts to Amount, which must be negative for an advance, and requires
// exactly one head to change.
bool AdvancesAndNotes::UpdateACInvoice(int InvoiceNo, double Amount) {
    return m_ctx.guarded(QStringLiteral("UUtils.UpdateACInvoice"), 0, false, [&] {
        if (m_ctx.db().exec(QStringLiteral("UPDATE Invoice_Head SET NetAmount = ?, GrossAmount = ? "
                                           "WHERE InvoiceNo = ?"),
                            {Amount, Amount, InvoiceNo}) != 1)
            throw Failure(
                QStringLiteral("No row of Invoice_Head with InvoiceNo %1").arg(InvoiceNo));
        return true;
    });
}

// Every link of the invoice and receipt takes the amount; one or more changed rows count as
// success.
bool AdvancesAndNotes::UpdateACInvoicePayment(int InvoiceNo, int ReceiptNo, double Amount) {
    return m_ctx.guarded(QStringLiteral("UUtils.UpdateACInvoicePayment"), 0, false, [&] {
        if (m_ctx.db().exec(QStringLiteral("UPDATE InvoicePayment SET PaidAmount = ? "
                                           "WHERE InvoiceNo = ? AND ReceiptNo = ?"),
                            {Amount, InvoiceNo, ReceiptNo}) < 1)
            throw Failure(QStringLiteral("No payment of invoice %1 by receipt %2")
                              .arg(InvoiceNo)
                              .arg(ReceiptNo));
        return true;
    });
}

// Writes a deposit invoice for a sale under a new invoice number, marks the sale as a deposit, and
// prints the invoice once written. On failure OK turns false and InvoiceNo is left unchanged; on
// success OK is not touched.
void AdvancesAndNotes::SaveDepositInvoice(int SaleRef, const QString& SaleType,
                                          const QString& ContNo, bool& OK, int& InvoiceNo,
                                          double PaidAmount, double NetAmount,
                                          const QString& ValidStatus, const QString& PayMode,
                                          const QDate& Date, const QString& ServNumber,
                                          const QString& ClientCode) {
    int written = 0;
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.SaveDepositInvoice"), 0, [&] {
        Db& db = m_ctx.db();
        written = db.transaction([&] {
            SaleHeads heads(m_ctx);
            const int no = heads.GetInvoiceNo();
            if (no <= 0)
                throw Failure(QStringLiteral("No invoice number for the deposit"));
            QString level;
            Payments(m_ctx).getPaymentLevel(ContNo, ClientCode, ServNumber, level);
            // A deposit paid in full or above becomes payable, otherwise receivable. For example,
            // paid 120 against net 100 is payable, and paid 80 against 100 is receivable.
            const QString acctType =
                amount(PaidAmount) >= amount(NetAmount) ? Code::Payable : Code::Receivable;
            bool saved = true;
            QString invoiceType;
            heads.SaveNewInvoice(SaleRef, no, SaleType, saved, invoiceType, false, level, acctType,
                                 QString(), QString(kDepositNote), PaidAmount, NetAmount, 0, 0,
                                 NetAmount, ValidStatus, PayMode, Date, ServNumber, ClientCode,
                                 ContNo);
            if (!saved)
                throw Failure(
                    QStringLiteral("The deposit of sale %1 was not written").arg(SaleRef));
            // The status is set in the same transaction as the invoice, so a deposit is never
            // written without its sale status.
            if (!heads.UpdateSaleStatus(Code::Deposit, no, SaleRef, false))
                throw Failure(QStringLiteral("The status of deposit %1 was not set").arg(no));
            return no;
        });
    });
    if (!done) {
        OK = false;
        return;
    }
    InvoiceNo = written;
    // Printing comes after the transaction, so it only happens for a deposit that was written.
    Documents(m_ctx).PrintInvoice(written, 1);
}

// Draws a receipt number and writes one credit-note payment with the current pay desk, branch and
// cashier. It writes no transaction of its own, so callers run it inside theirs, and it throws
// when no number is drawn.
int AdvancesAndNotes::insertCreditNotePayment(const QString& ContNo, const QString& ClientCode,
                                              double PaidAmount, double HandedAmt,
                                              const QString& Note, const QString& Currency,
                                              const QString& PayMode, const QDate& PayDate) {
    const int no = SaleHeads(m_ctx).GetReceiptNo();
    if (no <= 0)
        throw Failure(QStringLiteral("No receipt number for the credit note"));
    const ProgramValues& values = m_ctx.values();
    m_ctx.db().exec(QStringLiteral("INSERT INTO Payments (ReceiptNo, ContNo, ClientCode, "
                                   "AllocType, PayDate, PaymodCode, CurrencyCode, PdkCode, "
                                   "PdkBranch, Cashier, HandedAmt, PaidAmount, Note) VALUES (?, ?, "
                                   "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {no, ContNo, ClientCode, QString(Payments::CreditNotePayment), PayDate, PayMode,
                     Currency, values.CurrentPaydesk, values.CurrentBranch, values.CurrentUserLogin,
                     HandedAmt, PaidAmount, Note});
    return no;
}

// Writes a credit-note payment for a cashier. ReceiptNo is set only when a receipt was written; OK
// turns false only on a failure.
void AdvancesAndNotes::SaveCreditNotePayment(const QString& ContNo, const QString& ClientCode,
                                             bool& OK, int& ReceiptNo, double PaidAmount,
                                             double HandedAmt, const QString& Note,
                                             const QString& Currency, const QString& PayMode,
                                             const QDate& PayDate) {
    int written = 0;
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.SaveCreditNotePayment"), 0, [&] {
        // A user who is not a cashier gets a message, and the call counts as done: OK and
        // ReceiptNo keep their values.
        if (!CustomerLookups(m_ctx).IsCashier(m_ctx.values().CurrentUserLogin)) {
            m_ctx.prompt().message(Msg::text(Msg::UserNotAllowToCollect));
            return;
        }
        // A zero amount writes nothing and leaves ReceiptNo as it was.
        if (PaidAmount == 0)
            return;
        Db& db = m_ctx.db();
        written = db.transaction([&] {
            return insertCreditNotePayment(ContNo, ClientCode, PaidAmount, HandedAmt, Note,
                                           Currency, PayMode, PayDate);
        });
    });
    if (!done) {
        OK = false;
        return;
    }
    if (written > 0)
        ReceiptNo = written;
}

// Writes a credit or debit note as a receivable invoice, and for a non-zero credit note also its
// payment, in one transaction. It returns true only when the note was written.
bool AdvancesAndNotes::SaveCreditDebitNote(const QString& SaleType, const QString& ContNo,
                                           const QString& ClientCode, double PaidAmount,
                                           double Amount, int& InvoiceNo, int SaleRef,
                                           const QString& ValidStatus, const QString& Currency,
                                           const QString& Note, const QString& PayMode,
                                           const QDate& Date, int& ReceiptNo) {
    // Any sale type other than these two fails inside the guard and shows the save failure
    // message.
    const bool credit = SaleType == Code::CreditNote;
    const bool debit = SaleType == Code::DebitNote;
    struct Written {
        int invoiceNo = 0;
        int receiptNo = 0;
    };
    bool refused = false;
    Written written;
    const bool done = m_ctx.guardedVoid(QStringLiteral("UUtils.SaveCreditDebitNote"), 0, [&] {
        if (!credit && !debit)
            throw Failure(QStringLiteral("\"%1\" is not a credit or debit note").arg(SaleType));
        // Refused before anything is written: no note without its payment.
        if (credit && !CustomerLookups(m_ctx).IsCashier(m_ctx.values().CurrentUserLogin)) {
            refused = true;
            return;
        }
        // A credit note is stored negative: an Amount of 30 gives a net of -30 and a payment of
        // 30.
        const double signedAmount = credit ? -Amount : Amount;
        Db& db = m_ctx.db();
        written = db.transaction([&] {
            SaleHeads heads(m_ctx);
            Written w;
            // A positive InvoiceNo from the caller is used as the invoice number; otherwise a new
            // number is drawn.
            w.invoiceNo = InvoiceNo > 0 ? InvoiceNo : heads.GetInvoiceNo();
            if (w.invoiceNo <= 0)
                throw Failure(QStringLiteral("No invoice number for the %1 note").arg(SaleType));
            bool saved = true;
            QString invoiceType;
            heads.SaveNewInvoice(SaleRef, w.invoiceNo, SaleType, saved, invoiceType, false,
                                 QString(), Code::Receivable, QString(), Note, PaidAmount,
                                 signedAmount, 0, 0, signedAmount, ValidStatus, PayMode, Date,
                                 QString(), ClientCode, ContNo);
            if (!saved)
                throw Failure(QStringLiteral("The %1 note of sale %2 was not written")
                                  .arg(SaleType)
                                  .arg(SaleRef));
            // The payment repeats the amount as both paid and handed, and its note adds the stored
            // prefix to the caller's note.
            if (credit && Amount != 0)
                w.receiptNo =
                    insertCreditNotePayment(ContNo, ClientCode, Amount, Amount,
                                            QString(kCreditNoteNote) + QStringLiteral(": ") + Note,
                                            Currency, PayMode, Date);
            return w;
        });
    });
    // The refusal message is shown only after the guarded call has returned, and nothing has been
    // written by then.
    if (refused) {
        m_ctx.prompt().message(Msg::text(Msg::UserNotAllowToCollect));
        return false;
    }
    if (!done) {
        m_ctx.prompt().message(Msg::text(Msg::SaleSaveFailed));
        return false;
    }
    InvoiceNo = written.invoiceNo;
    // Prints after the transaction: the receipt of a credit note, or the invoice of a debit note.
    // A credit note of zero amount has no receipt, so nothing is printed.
    if (credit && written.receiptNo > 0) {
        ReceiptNo = written.receiptNo;
        Documents(m_ctx).PrintReceipt(written.receiptNo);
    } else if (debit) {
        Documents(m_ctx).PrintInvoice(written.invoiceNo, 1);
    }
    return true;
}
