/*
 * Answers what a login may do, from three sets of tables. GetUserAccess resolves the login's
 * window rights into Tmp_Users_Acces, and IsSpecChecked then reads those rows, so GetUserAccess
 * must run for that login first. GetFormSpecification and GetFormAccessEntry list a window's
 * rights and the components each right governs. Transaction authorisation turns a transaction
 * description into a number and checks it against each of the login's groups. Amount limits take
 * the largest group limit per period and compare it with the login's cash sales of that period
 * plus the new amount. Most methods run inside an AppContext guard that returns a given default
 * when the body throws a Failure.
 */
#include "AccessControl.h"

#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "data/Numbering.h"

#include <cmath>

namespace {

// An inclusive date range. Both ends go into SQL BETWEEN, which includes them, so a DAY period is
// today's date alone.
struct Period {
    QDate first;
    QDate last;
};

// Only the exact upper-case names DAY, WEEK and MONTH are known. Any other name throws, and the
// calling method's guard then returns its default.
Period periodOf(const QString& name, const QDate& today) {
    if (name == QLatin1String("DAY"))
        return {today, today};
    if (name == QLatin1String("WEEK")) {
        // dayOfWeek runs from 1 for Monday to 7 for Sunday. On a Wednesday (3) this goes back 2
        // days and on a Sunday (7) back 6, and the week ends 6 days after that Monday.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        return {monday, monday.addDays(6)};
    }
    // From the 1st of the month to its last day, since daysInMonth gives 28 to 31.
    if (name == QLatin1String("MONTH"))
        return {QDate(today.year(), today.month(), 1),
                QDate(today.year(), today.month(), today.daysInMonth())};
    throw Failure(QStringLiteral("Unknown period \"%1\"").arg(name));
}

// Column names cannot be bound as parameters, so one of three fixed names is chosen here and
// pasted into the SQL text. An unknown period throws before any SQL is built.
const char* limitColumn(const QString& period) {
    if (period == QLatin1String("DAY"))
        return "DayAmt_Limit";
    if (period == QLatin1String("WEEK"))
        return "WeekAmt_Limit";
    if (period == QLatin1String("MONTH"))
        return "MonthAmt_Limit";
    throw Failure(QStringLiteral("Unknown period \"%1\"").arg(period));
}

// Sums of amounts carry binary noise; compare them as the amounts they stand for.
double amount(double v) {
    // Rounds to 9 decimals. 0.1 + 0.2 gives 0.30000000000000004; times 1e9 that rounds to
    // 300000000, and dividing back gives 0.3, so the sum compares equal to a limit of 0.3.
    return std::round(v * 1e9) / 1e9;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Window rights

bool AccessControl::GetUserAccess(const QString& Login) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.GetUserAccess"), 0, [&] {
        Db& db = m_ctx.db();
        // The rows of this login only: two tills scanning at once never see each other's rights.
        db.transaction([&] {
            // The delete and the insert run in one transaction, so the login's old and new rows
            // are never mixed, and a failure keeps the old rows.
            db.exec(QStringLiteral("DELETE FROM Tmp_Users_Acces WHERE Login = ?"), {Login});
            // A SpecCode appears only when a group of the login has it in Groups_Acces. The LEFT
            // JOIN adds the login's own extra flag for that right, or NULL when the login has
            // none. DISTINCT drops repeats when several of the login's groups carry the same right
            // with the same flag.
            db.exec(QStringLiteral(
                        "INSERT INTO Tmp_Users_Acces (SpecCode, Group_Acces, Extra_Acces, Login) "
                        "SELECT DISTINCT Groups_Acces.SpecCode, Groups_Acces.Checked, "
                        "Users_Extra_Acces.Checked, Groups_Members.Login "
                        "FROM Groups_Members JOIN Groups_Acces "
                        "ON Groups_Members.GroupCode = Groups_Acces.GroupCode "
                        "LEFT JOIN Users_Extra_Acces ON (Groups_Members.Login = "
                        "Users_Extra_Acces.Login "
                        "AND Users_Extra_Acces.SpecCode = Groups_Acces.SpecCode) "
                        "WHERE Groups_Members.Login = ?"),
                    {Login});
        });
    });
}

QStringList AccessControl::GetFormSpecification(const QString& FormName) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetFormSpecification"), 0, QStringList(), [&] {
        QStringList specs;
        // DISTINCT, because several components of one window can share a right; the codes come
        // back sorted.
        Db::RowSet q = m_ctx.db().rowSet(
            QStringLiteral("SELECT DISTINCT SpecCode FROM AccesEntry WHERE FormName = ? "
                           "ORDER BY SpecCode"),
            {FormName});
        while (q.next())
            specs << q.value(0).toString();
        return specs;
    });
}

QStringList AccessControl::GetFormAccessEntry(const QString& SpecCode, const QString& FormName) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetFormAccessEntry"), 0, QStringList(), [&] {
        QStringList objects;
        Db::RowSet q = m_ctx.db().rowSet(
            QStringLiteral("SELECT FormName, ObjectName FROM AccesEntry WHERE SpecCode = ? "
                           "AND FormName = ? ORDER BY EntryCode"),
            {SpecCode, FormName});
        // Only ObjectName (column 1) is kept, in EntryCode order.
        while (q.next())
            objects << q.value(1).toString();
        return objects;
    });
}

QString AccessControl::IsSpecChecked(const QString& SpecCode, const QString& Login) {
    return m_ctx.guarded(QStringLiteral("UUtils.IsSpecChecked"), 0, QString(), [&] {
        // Reads the rows that GetUserAccess wrote, so that method must have run for this login.
        // Either the group flag or the extra flag equal to the granted code is enough. A login
        // with no rows gets the refused code.
        const bool granted = m_ctx.db().exists(
            QStringLiteral("SELECT SpecCode FROM Tmp_Users_Acces WHERE SpecCode = ? AND Login = ? "
                           "AND (Group_Acces = ? OR Extra_Acces = ?)"),
            {SpecCode, Login, Code::Granted, Code::Granted});
        return QString(granted ? Code::Granted : Code::Refused);
    });
}

// ---------------------------------------------------------------------------------------------
// Transaction authorisation

QStringList AccessControl::GetUserGroupCode(const QString& Login) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetUserGroupCode"), 0, QStringList(), [&] {
        QStringList groups;
        Db::RowSet q = m_ctx.db().rowSet(
            QStringLiteral(
                "SELECT GroupCode FROM Groups_Members WHERE Login = ? ORDER BY GroupCode"),
            {Login});
        while (q.next())
            groups << q.value(0).toString();
        return groups;
    });
}

bool AccessControl::IsAuthTransForUserGroup(const QString& TransType, const QString& GroupCode,
                                            int TransNo) {
    return m_ctx.guarded(QStringLiteral("UUils.IsAuthTransForUserGroup"), 0, false, [&] {
        return m_ctx.db().exists(
            QStringLiteral("SELECT 1 FROM GroupsAuth_Trans WHERE GroupCode = ? AND TransType = ? "
                           "AND TransNo = ?"),
            {GroupCode, TransType, TransNo});
    });
}

bool AccessControl::IsAuthTransForUser(const QString& TransType, const QString& Description,
                                       const QString& Login) {
    return m_ctx.guarded(QStringLiteral("UUils.IsAuthTransForUser"), 0, false, [&] {
        // A negative number means the code could not be read. Throwing makes the guard return
        // false, so the transaction is not authorised.
        const int transNo = Numbering(m_ctx).getTransactionNo(TransType, Description);
        if (transNo < 0)
            throw Failure(QStringLiteral("The transaction number could not be read"));
        // The first authorised group ends the loop with true. A login with no groups, or whose
        // group list failed to read (an empty list), gets false.
        for (const QString& group : GetUserGroupCode(Login)) {
            if (IsAuthTransForUserGroup(TransType, group, transNo))
                return true;
        }
        return false;
    });
}

// ---------------------------------------------------------------------------------------------
// Amount limits

double AccessControl::GetUserCSAmt(const QString& Period, const QString& Login) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetUserCSAmt"), 0, 0.0, [&] {
        const auto p = periodOf(Period, m_ctx.clock().today());
        Db& db = m_ctx.db();
        const double unbilled =
            db.scalar(QStringLiteral("SELECT SUM(NetAmount) FROM DayCshSale_Head WHERE Billed = ? "
                                     "AND UserLogin = ? AND SaleDate BETWEEN ? AND ?"),
                      {Code::No, Login, p.first, p.last})
                .toDouble();
        const double billed =
            db.scalar(
                  QStringLiteral("SELECT SUM(NetAmount) FROM Invoice_Head WHERE InvoiceType = ? "
                                 "AND UserLogin = ? AND InvoiceDate BETWEEN ? AND ?"),
                  {Code::InvCashSale, Login, p.first, p.last})
                .toDouble();
        return unbilled + billed;
    });
}

double AccessControl::GetUserOperAmt(const QString& Period, const QString& Login,
                                     const QString& DocCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetUserOperAmt"), 0, 0.0, [&] {
        // Only the document code CS has a used amount. For any other code the used amount is 0, so
        // only the new amount is compared with the limit.
        return DocCode == QLatin1String("CS") ? GetUserCSAmt(Period, Login) : 0.0;
    });
}

double AccessControl::GetUserAmtLimit(const QString& Period, const QString& Login,
                                      const QString& DocCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetUserAmtLimit"), 0, 0.0, [&] {
        // MAX over all of the login's groups, so the most generous group decides. A login with no
        // limit row for this document code gets null, read as 0, which withinAmtLimit treats as no
        // limit.
        const QString sql =
            QStringLiteral("SELECT MAX(GroupAmt_Limit.%1) FROM GroupAmt_Limit, Groups_Members "
                           "WHERE Groups_Members.Login = ? "
                           "AND Groups_Members.GroupCode = GroupAmt_Limit.GroupCode "
                           "AND GroupAmt_Limit.DocCode = ?")
                .arg(QLatin1String(limitColumn(Period)));
        return m_ctx.db().scalar(sql, {Login, DocCode}).toDouble();
    });
}

bool AccessControl::CheckUserAmtLimit(const QString& Period, const QString& Login,
                                      const QString& OperType, double Amount) {
    // The operation type is first mapped to its invoice document code. The limit is read with that
    // code, and both are passed on.
    const QString docCode = CodeLists(m_ctx).getInvoiceType(OperType);
    return withinAmtLimit(Period, Login, docCode, GetUserAmtLimit(Period, Login, docCode), Amount);
}

bool AccessControl::withinAmtLimit(const QString& Period, const QString& Login,
                                   const QString& DocCode, double Limit, double Amount) {
    return m_ctx.guarded(QStringLiteral("UUtils.CheckUserAmtLimit"), 0, false, [&] {
        // The cases are checked in this order. A limit of 0 means no limit and accepts any amount.
        // A negative limit throws, so the guard returns false.
        if (Limit == 0)
            return true;
        if (Limit < 0)
            throw Failure(
                QStringLiteral("Negative %1 amount limit for %2 (%3): the operation waits "
                               "for approval")
                    .arg(Period, Login, DocCode));
        const double used = GetUserOperAmt(Period, Login, DocCode);
        // The check is strictly below. With a limit of 1000, 900 used and an amount of 100, 1000 <
        // 1000 is false, so the operation is refused. Rounding first also makes 899.9999999999 +
        // 100 count as 1000.
        return amount(used + Amount) < amount(Limit);
    });
}

QString AccessControl::UserCanValidateOper(const QString& OperType, const QString& Login,
                                           double Amount) {
    const QString pending = Code::Pending;
    // The guard's default is PENDING, so any failure leaves the operation waiting for approval
    // instead of closing it.
    return m_ctx.guarded(QStringLiteral("UUtils.UserCanValidateOper"), 0, pending, [&] {
        // The three limits are read at once, then checked one by one.
        const QString docCode = CodeLists(m_ctx).getInvoiceType(OperType);
        // The columns come in day, week, month order, the same order as the loop below, which
        // takes them by position.
        const QVariantList limits = m_ctx.db().row(
            QStringLiteral("SELECT MAX(GroupAmt_Limit.DayAmt_Limit), "
                           "MAX(GroupAmt_Limit.WeekAmt_Limit), MAX(GroupAmt_Limit.MonthAmt_Limit) "
                           "FROM GroupAmt_Limit, Groups_Members WHERE Groups_Members.Login = ? "
                           "AND Groups_Members.GroupCode = GroupAmt_Limit.GroupCode "
                           "AND GroupAmt_Limit.DocCode = ?"),
            {Login, docCode});
        int at = 0;
        // Stops at the first period whose limit is exceeded. CLOSED is returned only when all
        // three periods pass.
        for (const char* period : {"DAY", "WEEK", "MONTH"}) {
            if (!withinAmtLimit(QLatin1String(period), Login, docCode,
                                limits.value(at++).toDouble(), Amount))
                return pending;
        }
        return QString(Code::Closed);
    });
}
