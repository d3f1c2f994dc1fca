/*
 * Answers small questions about contracts, clients and paydesk users, each with one parameterized
 * query on the context's database. Each body runs inside m_ctx.guarded under its own name, with
 * empty text or false as the fallback result.
 */
#include "CustomerLookups.h"

#include "core/AppContext.h"
#include "data/Db.h"

QString CustomerLookups::GetContractBranch(const QString& ContNo) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetContractBranch"), 0, QString(), [&] {
        return m_ctx.db()
            .scalar(QStringLiteral("SELECT BranchCode FROM Contract WHERE ContNo = ?"), {ContNo})
            .toString();
    });
}

QString CustomerLookups::GetClientName(const QString& ContNo, const QString& ClientCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetClientName"), 0, QString(), [&] {
        QSqlQuery q = m_ctx.db().query(
            QStringLiteral("SELECT FirstName, SecName, LastName FROM Client WHERE Code = ? AND "
                           "ContNo = ?"),
            {ClientCode, ContNo});
        // A code unknown on that contract gives empty text rather than blanks.
        if (!q.next())
            return QString();
        // Always joined with single spaces, even around an empty part: no second name gives "Ann
        // Lee", with two spaces.
        return q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ') +
               q.value(2).toString();
    });
}

QString CustomerLookups::GetClientAgencyCode(const QString& ClientCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetClientAgencyCode"), 0, QString(), [&] {
        return m_ctx.db()
            .scalar(QStringLiteral("SELECT BranchCode FROM Client WHERE Code = ?"), {ClientCode})
            .toString();
    });
}

bool CustomerLookups::IsCashier(const QString& UserLogin) {
    return m_ctx.guarded(QStringLiteral("UUtils.IsCashier"), 0, false, [&] {
        // Only whether the join yields a row matters; the selected columns do not affect the
        // answer.
        return m_ctx.db().exists(
            QStringLiteral("SELECT Paydesk.PaydeskCode, BranchCode FROM PaydeskUser, Paydesk "
                           "WHERE PaydeskUser.UserLogin = ? AND "
                           "PaydeskUser.PaydeskCode = Paydesk.PaydeskCode"),
            {UserLogin});
    });
}
