/*
 * Hands out transaction identifiers from the "ID" row of MoveSequence, records each one in the
 * Transactions log and in the last-operation settings group, deletes the temporary rows a
 * transaction leaves behind, and computes next numbers either from a column's maximum or from a
 * named counter. Every public method except drawNumber runs its body inside an AppContext guard
 * under a "UUtils."-style location, so a thrown Failure becomes the guard's fallback value instead
 * of propagating. Counters are advanced with UPDATE … RETURNING, so the read and the increment are
 * one statement. A missing counter row is inserted at 0 with ON CONFLICT DO NOTHING, and the
 * advance is then retried.
 */
#include "Numbering.h"

#include "Db.h"
#include "core/AppContext.h"

#include <QSettings>

namespace {
// Prefix of the guard locations, so a failure is logged as, for example,
// "UUtils.GetLastOperationID".
const QString kUU = QStringLiteral("UUtils.");
// Reads and advances a counter in one statement, so two tills never draw the same value.
const QString kAdvanceCounter =
    QStringLiteral("UPDATE MoveSequence SET SeqNo = SeqNo + 1 WHERE Code = ? RETURNING SeqNo");
// Shared start of the log insert. GetOperationID completes it with a SELECT from the counter CTE
// and LogTransaction with a VALUES list, so both fill the six columns in the same order.
const QString kLogColumns = QStringLiteral(
    "INSERT INTO Transactions (TransID, UserLogin, Contract, MvmtCode, StartDate, StartTime) ");
} // namespace

int Numbering::GetLastOperationID() {
    // Returns the counter's value before the advance. With SeqNo 41, the update stores and returns
    // 42, and 41 is returned. On a fresh database the row is inserted at 0 and advanced to 1, and
    // 0 is returned. A Failure thrown here yields the guard's -1.
    return m_ctx.guarded(kUU + "GetLastOperationID", 0, -1, [&] {
        Db& db = m_ctx.db();
        QVariant next = db.scalar(kAdvanceCounter, {QStringLiteral("ID")});
        // An invalid QVariant means the UPDATE matched no row, that is, there is no "ID" counter
        // yet.
        if (!next.isValid()) {
            // A missing counter row would hand out the same identifier forever: create it.
            db.exec(QStringLiteral("INSERT INTO MoveSequence (Code, SeqNo) VALUES (?, 0) "
                                   "ON CONFLICT (Code) DO NOTHING"),
                    {QStringLiteral("ID")});
            // ON CONFLICT DO NOTHING lets two tills race to create the row. The one that loses the
            // race inserts nothing and simply retries the advance.
            next = db.scalar(kAdvanceCounter, {QStringLiteral("ID")});
            if (!next.isValid())
                throw Failure(QStringLiteral("Counter \"ID\" of MoveSequence cannot be advanced"));
        }
        return next.toInt() - 1;
    });
}

int Numbering::GetOperationID(const QString& MvmtCode, const QString& UserLogin,
                              const QString& Contract) {
    // Stays 0 unless a path below assigns it. Both paths give the advanced counter value: from
    // SeqNo 41, the server statement returns 42, and the fallback adds 1 to GetLastOperationID's
    // 41.
    int id = 0;
    m_ctx.guardedVoid(kUU + "GetOperationID", 0, [&] {
        Db& db = m_ctx.db();
        const QDateTime now = m_ctx.clock().now();
        // The CTE's UPDATE and the INSERT share one statement, so the logged TransID is exactly
        // the advanced SeqNo that comes back. The date and time used here are taken once, above.
        if (db.kind() == DbKind::Postgres) {
            // On a server the counter is advanced and the log row written by one statement.
            const QVariant drawn = db.scalar(
                QStringLiteral("WITH n AS (") + kAdvanceCounter + QStringLiteral(") ") +
                    kLogColumns +
                    QStringLiteral("SELECT SeqNo, ?, ?, ?, ?, ? FROM n RETURNING TransID"),
                {QStringLiteral("ID"), UserLogin, Contract, MvmtCode,
                 m_ctx.formats().DateToISOStr(now.date()),
                 m_ctx.formats().GetStoreTimeStr(now.time())});
            // The value is invalid when the "ID" row is missing: the CTE then updates nothing, so
            // nothing is inserted or returned, and id stays 0 for the fallback below.
            if (drawn.isValid())
                id = drawn.toInt();
        }
        // SQLite, or no counter row yet (GetLastOperationID creates it).
        if (id <= 0) {
            // Two statements here (advance, then insert), where the server path uses one.
            id = GetLastOperationID() + 1;
            LogTransaction(id, UserLogin, MvmtCode, Contract);
        }
        // The start time comes before the start date, matching the parameter order of
        // SaveMvmtInfosInRegistry.
        SaveMvmtInfosInRegistry(id, MvmtCode, UserLogin,
                                m_ctx.formats().GetStoreTimeStr(now.time()),
                                m_ctx.formats().DateToISOStr(now.date()));
    });
    // id is captured by reference, so a failure after the number was drawn still returns that
    // number.
    return id;
}

bool Numbering::LogTransaction(int TransID, const QString& UserLogin, const QString& MvmtCode,
                               const QString& Contract) {
    // Takes its own timestamp, which on the fallback path may differ slightly from the moment
    // GetOperationID saves in the last-operation record.
    return m_ctx.guardedVoid(kUU + "LogTransaction", 0, [&] {
        const QDateTime now = m_ctx.clock().now();
        m_ctx.db().exec(kLogColumns + QStringLiteral("VALUES (?, ?, ?, ?, ?, ?)"),
                        {TransID, UserLogin, Contract, MvmtCode,
                         m_ctx.formats().DateToISOStr(now.date()),
                         m_ctx.formats().GetStoreTimeStr(now.time())});
    });
}

bool Numbering::SaveMvmtInfosInRegistry(int TransID, const QString& MvmtCode, const QString& UserID,
                                        const QString& StartTime, const QString& StartDate) {
    return m_ctx.guardedVoid(QStringLiteral("UUTils.SaveMvmtInfosInRegistry"), 0, [&] {
        QSettings& record = m_ctx.lastOperationRecord();
        // Checked before writing because QSettings::setValue returns nothing. An unwritable file
        // or a bad status throws, so the guard reports failure with the file name in the message.
        if (!record.isWritable() || record.status() != QSettings::NoError)
            throw Failure(QStringLiteral("Cannot write the last-operation record to %1")
                              .arg(record.fileName()));
        // Keys land under the group, for example "LastOperation/TransID". endGroup must follow so
        // that later users of the shared QSettings object are not left inside the group.
        record.beginGroup(lastOperationGroup());
        record.setValue(QStringLiteral("TransID"), TransID);
        record.setValue(QStringLiteral("MvmtCode"), MvmtCode);
        record.setValue(QStringLiteral("UserID"), UserID);
        record.setValue(QStringLiteral("StartDate"), StartDate);
        record.setValue(QStringLiteral("StartTime"), StartTime);
        record.endGroup();
    });
}

bool Numbering::DeleteTransactionLogRecord(int TransID) {
    return m_ctx.guardedVoid(kUU + "DeleteTransactionLogRecord", 0, [&] {
        // Removes only the log row; the temporary rows go through the kind-specific methods below.
        m_ctx.db().exec(QStringLiteral("DELETE FROM Transactions WHERE TransID = ?"), {TransID});
    });
}

bool Numbering::DeleteSaleTempTablesRecords(int TransID) {
    return m_ctx.guardedVoid(kUU + "DeleteSaleTempTablesRecords", 0, [&] {
        // The log row and the temporary rows go together, in one statement on a server.
        m_ctx.db().execTogether(saleTempRowsDeletes(TransID));
    });
}

QVector<Db::Change> Numbering::saleTempRowsDeletes(int TransID) {
    // Each delete finds its rows by the TransID index of its table.
    const QVariantList id{TransID};
    return {{QStringLiteral("DELETE FROM Transactions WHERE TransID = ?"), id},
            {QStringLiteral("DELETE FROM Tmp_Invoice_SN WHERE TransID = ?"), id},
            {QStringLiteral("DELETE FROM Tmp_Invoice_Det WHERE TransID = ?"), id},
            {QStringLiteral("DELETE FROM Tmp_OperTax_Det WHERE TransID = ?"), id},
            {QStringLiteral("DELETE FROM Tmp_CashSales_Transfer WHERE SaleRef = ?"), id}};
}

bool Numbering::DeletePaymentTempTablesRecords(int TransID) {
    return m_ctx.guardedVoid(kUU + "DeletePaymentTempTablesRecords", 0, [&] {
        // Allocation rows go first, then the log row through DeleteTransactionLogRecord. That call
        // has its own guard, so its failure is logged under its own location and does not change
        // this method's result.
        m_ctx.db().exec(QStringLiteral("DELETE FROM TmpPaymentAlloc WHERE TransID = ?"), {TransID});
        DeleteTransactionLogRecord(TransID);
    });
}

bool Numbering::DeleteInventorysTempTablesRecords(int TransID) {
    return m_ctx.guardedVoid(kUU + "DeleteInventorysTempTablesRecords", 0, [&] {
        // Here the log row is deleted before the serial rows, the reverse of the payment clean-up
        // order.
        DeleteTransactionLogRecord(TransID);
        m_ctx.db().exec(QStringLiteral("DELETE FROM Tmp_Stock_Move_SN WHERE TransID = ?"),
                        {TransID});
    });
}

int Numbering::GetTableIntFieldNewValue(const QString& TableName, const QString& FieldName) {
    return m_ctx.guarded(kUU + "GetTableIntFieldNewValue", 0, -1, [&] {
        // Identifiers cannot be bound: only the columns numbered this way are accepted.
        static const char* const kNumbered[][2] = {
            {"SALES_TRANSACT", "NUMB"},    {"TMP_MOVEDSN", "SEQNO"},
            {"PAYMENT_TRANSACT", "NUMB"},  {"STOCK_MOVE_HEAD", "OPERNO"},
            {"INVOICE_HEAD", "INVOICENO"}, {"PAYMENTS", "RECEIPTNO"},
        };
        // Names are trimmed and upper-cased before comparison, so " Sales_Transact " with "numb"
        // matches the first pair.
        const QString table = TableName.trimmed().toUpper();
        const QString field = FieldName.trimmed().toUpper();
        bool known = false;
        // The loop does not stop early; known only accumulates, and only a listed pair lets the
        // names into the SQL text.
        for (const auto& pair : kNumbered)
            known = known || (table == QLatin1String(pair[0]) && field == QLatin1String(pair[1]));
        if (!known)
            throw Failure(
                QStringLiteral("No numbering for column %1 of table %2").arg(field, table));
        // COALESCE makes an empty table give 0 + 1 = 1. With MAX(NUMB) = 17 the result is 18.
        return m_ctx.db()
                   .scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(field, table))
                   .toInt() +
               1;
    });
}

int Numbering::GetTableNewRecordNo() {
    return m_ctx.guarded(kUU + "GetTableNewRecordNo", 0, -1, [&] {
        const int next =
            GetTableIntFieldNewValue(QStringLiteral("SALES_TRANSACT"), QStringLiteral("NUMB"));
        // The value is stored even when it is the -1 that the inner guard gives on failure.
        m_ctx.values().NextSaleTransNumb = next;
        return next;
    });
}

int Numbering::getTransactionNo(const QString& Kind, const QString& Description) {
    return m_ctx.guarded(QStringLiteral("UUTils.getTransactionNo"), 0, -1, [&] {
        QString sql;
        // Kind is matched exactly and case-sensitively. Description is bound, and a missing row
        // gives an invalid value whose toInt() is 0.
        if (Kind == QLatin1String("PAYMENT"))
            sql = QStringLiteral("SELECT Numb FROM Payment_Transact WHERE Description = ?");
        else if (Kind == QLatin1String("SALE"))
            sql = QStringLiteral("SELECT Numb FROM Sales_Transact WHERE Description = ?");
        else
            throw Failure(QStringLiteral("Unknown transaction kind \"%1\"").arg(Kind));
        return m_ctx.db().scalar(sql, {Description}).toInt();
    });
}

// Has no guard of its own, so failures reach the caller. Returns the value after the advance (42
// from SeqNo 41), unlike GetLastOperationID.
int Numbering::drawNumber(const QString& Code, const QString& TableName, const QString& FieldName) {
    // Identifiers cannot be bound: only the columns numbered from a counter are accepted.
    static const char* const kCounted[][2] = {
        {"INVOICE_HEAD", "INVOICENO"},
        {"PAYMENTS", "RECEIPTNO"},
    };
    const QString table = TableName.trimmed().toUpper();
    const QString field = FieldName.trimmed().toUpper();
    QString advance;
    // Both names empty selects the plain advance. Only one of them empty falls through to the
    // check below and is rejected.
    if (table.isEmpty() && field.isEmpty()) {
        advance = QStringLiteral(
            "UPDATE MoveSequence SET SeqNo = SeqNo + 1 WHERE Code = ? RETURNING SeqNo");
    } else {
        bool known = false;
        for (const auto& pair : kCounted)
            known = known || (table == QLatin1String(pair[0]) && field == QLatin1String(pair[1]));
        if (!known)
            throw Failure(
                QStringLiteral("No counter numbers column %1 of table %2").arg(field, table));
        // The largest number already written is read in the same statement that advances the
        // counter; the counter row's lock orders the tills drawing at the same moment.
        advance =
            QStringLiteral("UPDATE MoveSequence SET SeqNo = CASE WHEN SeqNo < m.Highest THEN "
                           "m.Highest ELSE SeqNo END + 1 FROM (SELECT COALESCE(MAX(%1), 0) AS "
                           "Highest FROM %2) m WHERE Code = ? RETURNING SeqNo")
                .arg(field, table);
    }
    Db& db = m_ctx.db();
    // Code is the only bound value; the column and table come from the checked list. Example:
    // SeqNo 100 with MAX(InvoiceNo) 250 stores and returns 251, while SeqNo 300 with the same
    // maximum gives 301.
    QVariant next = db.scalar(advance, {Code});
    // No row returned means the counter row is missing. It is created at 0, so with a numbered
    // column the first draw gives the column's maximum + 1, for example 251.
    if (!next.isValid()) {
        db.exec(QStringLiteral("INSERT INTO MoveSequence (Code, SeqNo) VALUES (?, 0) "
                               "ON CONFLICT (Code) DO NOTHING"),
                {Code});
        next = db.scalar(advance, {Code});
        if (!next.isValid())
            throw Failure(
                QStringLiteral("Counter \"%1\" of MoveSequence cannot be advanced").arg(Code));
    }
    return next.toInt();
}
