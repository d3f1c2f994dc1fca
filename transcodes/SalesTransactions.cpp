/*
 * Reads, writes and deletes rows of the Sales_Transact table and supplies the pay mode and bill
 * code lists for the combos. list builds a single SELECT, filtering by number in SQL and by code
 * or description in memory. SaveSaleTransact turns the edit mode into an INSERT or an UPDATE and
 * maps failures to a SaveResult. remove deletes a record only when no sale authorisation names it,
 * inside one transaction.
 */
#include "SalesTransactions.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "core/ValueFormats.h"
#include "data/Db.h"
#include "data/ReferenceLists.h"

#include <functional>

namespace {

// The SELECT and the INSERT share this order, and list reads values by position 0 to 7 into
// SaleTransRow, so all three must stay in step.
const QString kColumns = QStringLiteral(
    "Numb, TransCode, Description, AcctType, SaleType, PayModCode, BillCode, AmountRange");

} // namespace

QVector<SaleTransRow> SalesTransactions::list(const QString& Mode, const QString& Key,
                                              const QString& Value) {
    QString where;
    QVariantList binds;
    // A code or a part of a description whatever its letter case: compared here, as the
    // databases do not agree on the case of letters beyond ASCII (SQLite's LOWER leaves them);
    // the codes are few.
    std::function<bool(const SaleTransRow&)> keep;
    // Any other mode, such as ALL, applies no filter. A key that matches none of the titles below
    // also leaves both filters empty, so every row is returned.
    if (Mode == QLatin1String("SEARCH")) {
        const QString typed = Value.trimmed();
        if (Key == Msg::text(Msg::Code)) {
            keep = [typed](const SaleTransRow& r) {
                return r.TransCode.compare(typed, Qt::CaseInsensitive) == 0;
            };
        } else if (Key == Msg::text(Msg::Description)) {
            keep = [typed](const SaleTransRow& r) {
                return r.Description.contains(typed, Qt::CaseInsensitive);
            };
        } else if (Key == Msg::text(Msg::Number)) {
            // A non-numeric value binds -1, so the query only matches a record numbered -1.
            bool ok = false;
            const int numb = Value.trimmed().toInt(&ok);
            where = QStringLiteral(" WHERE Numb = ?");
            binds << (ok ? numb : -1);
        } else if (Key == Msg::text(Msg::Date)) {
            where = QStringLiteral(" WHERE Description = ?");
            binds << Value;
        }
    }
    // where is either empty with no binds or holds one placeholder with one bind.
    QSqlQuery q = m_ctx.db().query(
        QStringLiteral("SELECT %1 FROM Sales_Transact%2 ORDER BY Numb").arg(kColumns, where),
        binds);
    QVector<SaleTransRow> rows;
    while (q.next()) {
        const SaleTransRow row{q.value(0).toInt(),    q.value(1).toString(), q.value(2).toString(),
                               q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                               q.value(6).toString(), q.value(7).toString()};
        // Rows are filtered after the fetch when a code or description search set keep.
        if (!keep || keep(row))
            rows.append(row);
    }
    return rows;
}

SalesTransactions::SaveResult
SalesTransactions::SaveSaleTransact(int Numb, const QString& Mode, const QString& TransCode,
                                    const QString& AmountRange, const QString& BillCode,
                                    const QString& PayModCode, const QString& SaleType,
                                    const QString& AcctType, const QString& Description) {
    // The trimmed description is passed through columnText with the column length before it is
    // checked and written.
    const QString description = ValueFormats::columnText(Description.trimmed(), kDescriptionLength);
    // Description, sale type and pay mode are mandatory in both insert and edit modes.
    if ((Mode == QLatin1String("dsInsert") || Mode == QLatin1String("dsEdit")) &&
        (description.isEmpty() || SaleType.trimmed().isEmpty() || PayModCode.trimmed().isEmpty()))
        return SaveResult::Incomplete;
    try {
        Db& db = m_ctx.db();
        if (Mode == QLatin1String("dsInsert")) {
            db.exec(
                QStringLiteral("INSERT INTO Sales_Transact (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(kColumns),
                {Numb, TransCode, description, AcctType, SaleType, PayModCode, BillCode,
                 AmountRange});
            return SaveResult::Saved;
        }
        // TransCode is not in the SET list, so an edit never changes the code.
        if (Mode == QLatin1String("dsEdit")) {
            db.exec(QStringLiteral("UPDATE Sales_Transact SET Description = ?, AcctType = ?, "
                                   "SaleType = ?, PayModCode = ?, BillCode = ?, AmountRange = ? "
                                   "WHERE Numb = ?"),
                    {description, AcctType, SaleType, PayModCode, BillCode, AmountRange, Numb});
            return SaveResult::Saved;
        }
        // Any other mode writes nothing.
        return SaveResult::NothingToDo;
    } catch (const DbError& e) {
        m_ctx.reportFailure(QStringLiteral(".SaveSaleTransact"), 0, e);
        // A unique-key violation becomes NumberTaken, which lets the tab propose a new number; any
        // other error becomes Failed after being logged.
        return e.isUniqueViolation() ? SaveResult::NumberTaken : SaveResult::Failed;
    } catch (const std::exception& e) {
        m_ctx.reportFailure(QStringLiteral(".SaveSaleTransact"), 0, e);
        return SaveResult::Failed;
    }
}

SalesTransactions::DeleteResult SalesTransactions::remove(int Numb) {
    Db& db = m_ctx.db();
    // The delete and the follow-up check run in one transaction. A count of 0 means either an
    // authorisation names the number or the record is absent. The existence check tells these
    // apart, and an absent number counts as Deleted.
    return db.transaction([&] {
        // Group authorisations name sales codes by number; a code they name stays.
        const int deleted =
            db.exec(QStringLiteral("DELETE FROM Sales_Transact WHERE Numb = ? AND NOT EXISTS "
                                   "(SELECT 1 FROM GroupsAuth_Trans WHERE TransType = 'SALE' AND "
                                   "TransNo = ?)"),
                    {Numb, Numb});
        if (deleted > 0)
            return DeleteResult::Deleted;
        return db.exists(QStringLiteral("SELECT 1 FROM Sales_Transact WHERE Numb = ?"), {Numb})
                   ? DeleteResult::Referenced
                   : DeleteResult::Deleted;
    });
}

// Pay mode codes in ascending order, read from the PayModeCode column.
QStringList SalesTransactions::payModes() {
    return ReferenceLists(m_ctx).FillComboWithDataSet(
        QStringLiteral("SELECT PayModeCode FROM PayMode ORDER BY 1"), {},
        QStringLiteral("PayModeCode"));
}

// Bill codes in ascending order, read from the BillCode column.
QStringList SalesTransactions::billCodes() {
    return ReferenceLists(m_ctx).FillComboWithDataSet(
        QStringLiteral("SELECT BillCode FROM BillCode ORDER BY 1"), {}, QStringLiteral("BillCode"));
}
