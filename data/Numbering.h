#pragma once

#include "Db.h"

#include <QString>

class AppContext;

// Transaction identifiers (TransID), the transaction log, the last-operation record, the
// clean-up of the temporary rows of an identifier and the next-number functions.
class Numbering {
public:
    explicit Numbering(AppContext& ctx)
        : m_ctx(ctx) {}

    // Advances counter "ID" by one, atomically, and returns its value before the advance;
    // -1 on failure.
    int GetLastOperationID();
    // Issues a new identifier, logs it in TRANSACTIONS and in the last-operation record.
    int GetOperationID(const QString& MvmtCode, const QString& UserLogin, const QString& Contract);
    bool LogTransaction(int TransID, const QString& UserLogin, const QString& MvmtCode,
                        const QString& Contract);
    bool SaveMvmtInfosInRegistry(int TransID, const QString& MvmtCode, const QString& UserID,
                                 const QString& StartTime, const QString& StartDate);
    bool DeleteTransactionLogRecord(int TransID);
    bool DeleteSaleTempTablesRecords(int TransID);
    // The statements that delete the log row and the temporary rows of a sale.
    static QVector<Db::Change> saleTempRowsDeletes(int TransID);
    bool DeletePaymentTempTablesRecords(int TransID);
    bool DeleteInventorysTempTablesRecords(int TransID);
    // The next free value of an integer column (maximum + 1, 1 for an empty table); -1 on
    // failure. Only the columns the system numbers this way are accepted.
    int GetTableIntFieldNewValue(const QString& TableName, const QString& FieldName);
    // The number a new sales transaction code would receive.
    int GetTableNewRecordNo();
    // The Numb of the transaction code ("PAYMENT" or "SALE") with that description; 0 when none.
    int getTransactionNo(const QString& Kind, const QString& Description);

    // Draws the next number of counter Code of MoveSequence in one atomic statement, so that two
    // tills never draw the same number; a missing counter row is created. With a numbered column
    // (Invoice_Head.InvoiceNo, Payments.ReceiptNo) the number also passes the largest number the
    // column holds, so that rows numbered before the counter existed, or without it, are never
    // numbered again. Throws on failure (unknown column, database error): the caller's guard logs
    // it under the caller's location. Inside a transaction the counter row stays locked until
    // it ends, and a rollback gives the number back.
    int drawNumber(const QString& Code, const QString& TableName = {},
                   const QString& FieldName = {});

    // The group of the last-operation record (see AppContext::lastOperationRecord).
    static QString lastOperationGroup() { return QStringLiteral("LastOperation"); }

private:
    AppContext& m_ctx;
};
