/*
 * Tests Numbering against a live database. GetOperationID, with arguments movement code, user
 * login and contract, raises the 'ID' counter row in MoveSequence. It writes a Transactions row
 * and a LastOperation group in the till's INI record, both stamped with the test clock. The later
 * tests cover a missing counter row, a record that cannot be written, and two tills drawing at
 * once. They also cover deleting temporary rows by identifier, and the next-number and
 * transaction-number lookups, including a table name that is refused.
 */
#include "data/Numbering.h"
#include "support/TestContext.h"

#include <QSettings>
#include <QtConcurrent>

#include <set>

namespace {

class NumberingTest : public DbTest {
protected:
    // Builds a new Numbering on the shared context for each call, so any state the tests see
    // between calls lives in the database or the record file.
    Numbering numbering() { return Numbering(ctx()); }
    // Only the id is bound; the table and column are pasted into the SQL, so callers pass fixed
    // names from the test itself.
    int count(const QString& table, const QString& where, int id) {
        return db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, where), {id})
            .toInt();
    }
};

TEST_P(NumberingTest, IssuesTheNextIdentifierAndLogsIt) {
    // The counter is seeded at 41, so the identifier drawn next is 42.
    db().exec("INSERT INTO MoveSequence (Code, SeqNo) VALUES ('ID', 41)");
    // The clock is fixed so that the stored date and time are exact: 2025-03-04 09:08:07 must come
    // out as "2025/03/04" and "09:08:07".
    tc().clock().set(QDateTime(QDate(2025, 3, 4), QTime(9, 8, 7)));
    EXPECT_EQ(numbering().GetOperationID("CSH", "QZK", ""), 42);
    EXPECT_EQ(db().scalar("SELECT SeqNo FROM MoveSequence WHERE Code = 'ID'").toInt(), 42);
    auto q = db().query("SELECT UserLogin, Contract, MvmtCode, StartDate, StartTime "
                        "FROM Transactions WHERE TransID = 42");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "QZK");
    EXPECT_EQ(q.value(1).toString(), "");
    EXPECT_EQ(q.value(2).toString(), "CSH");
    EXPECT_EQ(q.value(3).toString(), "2025/03/04");
    EXPECT_EQ(q.value(4).toString(), "09:08:07");

    // The record is flushed first, so that a separate QSettings reading the same file sees what
    // Numbering wrote.
    ctx().lastOperationRecord().sync();
    QSettings record(ctx().lastOperationFile(), QSettings::IniFormat);
    record.beginGroup("LastOperation");
    EXPECT_EQ(record.value("TransID").toInt(), 42);
    EXPECT_EQ(record.value("MvmtCode").toString(), "CSH");
    EXPECT_EQ(record.value("UserID").toString(), "QZK");
    EXPECT_EQ(record.value("StartDate").toString(), "2025/03/04");
    EXPECT_EQ(record.value("StartTime").toString(), "09:08:07");
}

TEST_P(NumberingTest, AMissingCounterRowIsCreatedSoIdentifiersStillRise) {
    // With no 'ID' row at all the first draw returns 1 and the next returns 2, so the row is
    // created and then raised.
    EXPECT_EQ(numbering().GetOperationID("CSH", "QZK", ""), 1);
    EXPECT_EQ(numbering().GetOperationID("CSH", "QZK", ""), 2);
}

TEST_P(NumberingTest, AnUnwritableRecordIsLoggedAndTheIdentifierStillIssued) {
    db().exec("INSERT INTO MoveSequence (Code, SeqNo) VALUES ('ID', 7)");
    // A record file inside a folder that cannot be created cannot be written.
    QFile blocker(tc().folder() + "/blocked");
    // A plain file named "blocked" makes "blocked/x.ini" unwritable, because its parent is a file
    // and not a folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    TestContext::Detached till(tc(), tc().folder() + "/blocked/x.ini");
    // The failed record write does not stop the draw: the counter goes from 7 to 8.
    EXPECT_EQ(Numbering(till.ctx()).GetOperationID("PAYMENT", "QZK", ""), 8);
    // The failure is logged under the record-writing function's name.
    EXPECT_TRUE(tc().logLines().last().contains("UUTils.SaveMvmtInfosInRegistry 0 1.0 Standard"));
}

// Two tills drawing at the same moment never get the same identifier.
TEST_P(NumberingTest, ConcurrentTillsNeverDrawTheSameIdentifier) {
    // Starting from 0, two tills drawing 150 each must end with the counter at 300 and 300
    // distinct identifiers.
    db().exec("INSERT INTO MoveSequence (Code, SeqNo) VALUES ('ID', 0)");
    constexpr int kPerTill = 150;
    auto till = [this]() {
        TestContext::Detached t(tc());
        std::vector<int> ids;
        for (int i = 0; i < kPerTill; ++i)
            ids.push_back(Numbering(t.ctx()).GetLastOperationID());
        return ids;
    };
    auto a = QtConcurrent::run(till);
    auto b = QtConcurrent::run(till);
    std::set<int> all;
    for (auto* f : {&a, &b}) {
        for (int id : f->result()) {
            EXPECT_GE(id, 0);
            EXPECT_TRUE(all.insert(id).second) << "drawn twice: " << id;
        }
    }
    // No identifier was lost or repeated: every one of the 300 draws raised the counter exactly
    // once.
    EXPECT_EQ(all.size(), 2u * kPerTill);
    EXPECT_EQ(db().scalar("SELECT SeqNo FROM MoveSequence WHERE Code = 'ID'").toInt(),
              2 * kPerTill);
}

TEST_P(NumberingTest, CleanUpRemovesTheRowsOfItsIdentifierOnly) {
    // Two identifiers get the same rows, so each delete can be shown to spare the other
    // identifier's rows.
    for (int id : {5, 6}) {
        numbering().LogTransaction(id, "QZK", "CSH", "");
        db().exec("INSERT INTO Tmp_Invoice_Det (TransID, ProductCode) VALUES (?, 'P')", {id});
        db().exec("INSERT INTO Tmp_Invoice_SN (TransID, ProductCode) VALUES (?, 'P')", {id});
        db().exec("INSERT INTO Tmp_OperTax_Det (TransID, ProductCode) VALUES (?, 'P')", {id});
        db().exec("INSERT INTO Tmp_CashSales_Transfer (SaleRef, ProductCode) VALUES (?, 'P')",
                  {id});
        db().exec("INSERT INTO TmpPaymentAlloc (TransID, SaleRef, InvoiceNo) VALUES (?, 1, 1)",
                  {id});
        db().exec("INSERT INTO Tmp_Stock_Move_SN (TransID, ProductCode) VALUES (?, 'P')", {id});
    }
    // Tmp_CashSales_Transfer is keyed by SaleRef, while the other sale tables are keyed by
    // TransID.
    const struct {
        const char* table;
        const char* column;
    } saleTables[] = {{"Transactions", "TransID"},
                      {"Tmp_Invoice_Det", "TransID"},
                      {"Tmp_Invoice_SN", "TransID"},
                      {"Tmp_OperTax_Det", "TransID"},
                      {"Tmp_CashSales_Transfer", "SaleRef"}};
    EXPECT_TRUE(numbering().DeleteSaleTempTablesRecords(5));
    for (const auto& t : saleTables) {
        EXPECT_EQ(count(t.table, t.column, 5), 0) << t.table;
        EXPECT_EQ(count(t.table, t.column, 6), 1) << t.table;
    }
    // The sale cleanup leaves the payment allocation rows of the same identifier in place.
    EXPECT_EQ(count("TmpPaymentAlloc", "TransID", 5), 1); // not a sale table

    EXPECT_TRUE(numbering().DeletePaymentTempTablesRecords(6));
    EXPECT_EQ(count("TmpPaymentAlloc", "TransID", 6), 0);
    EXPECT_EQ(count("TmpPaymentAlloc", "TransID", 5), 1);
    // The payment cleanup also removes the Transactions row of its identifier.
    EXPECT_EQ(count("Transactions", "TransID", 6), 0);

    EXPECT_TRUE(numbering().DeleteInventorysTempTablesRecords(5));
    EXPECT_EQ(count("Tmp_Stock_Move_SN", "TransID", 5), 0);
    EXPECT_EQ(count("Tmp_Stock_Move_SN", "TransID", 6), 1);
}

TEST_P(NumberingTest, NextNumbersAndTransactionNumbers) {
    // An empty table gives 1, and upper-case names are accepted as well as the mixed case used on
    // the next lines.
    EXPECT_EQ(numbering().GetTableIntFieldNewValue("SALES_TRANSACT", "NUMB"), 1);
    db().exec("INSERT INTO Sales_Transact (Numb, Description) VALUES (7, 'Cash ''Sale''')");
    EXPECT_EQ(numbering().GetTableIntFieldNewValue("Sales_Transact", "Numb"), 8);
    // This returns the same 8, and neither lookup inserts a row: the table still holds only the
    // one row.
    EXPECT_EQ(numbering().GetTableNewRecordNo(), 8);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Sales_Transact").toInt(), 1);
    // The description is matched even though it holds a quote. An unknown description, or a
    // description under another transaction type, gives 0.
    EXPECT_EQ(numbering().getTransactionNo("SALE", "Cash 'Sale'"), 7);
    EXPECT_EQ(numbering().getTransactionNo("SALE", "none"), 0);
    EXPECT_EQ(numbering().getTransactionNo("PAYMENT", "Cash 'Sale'"), 0);
    // A name that is not a plain table name gives -1 and is logged, and the statement it carries
    // is not run.
    EXPECT_EQ(numbering().GetTableIntFieldNewValue("Client; DROP TABLE Client", "Code"), -1);
    EXPECT_TRUE(tc().logLines().last().contains("UUtils.GetTableIntFieldNewValue"));
}

MERCANTO_BACKENDS(NumberingTest);

} // namespace
