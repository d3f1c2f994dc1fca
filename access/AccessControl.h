#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class AppContext;

// What a login may do: the window rights of the login's groups (applied to windows by the
// program's window rights), transaction authorisation by group, and amount limits per day,
// week and month.
class AccessControl {
public:
    explicit AccessControl(AppContext& ctx)
        : m_ctx(ctx) {}

    // Window rights --------------------------------------------------------------------------
    // Rebuilds the login's resolved rights (TMP_USERS_ACCES rows of that login only).
    bool GetUserAccess(const QString& Login);
    // The distinct rights that govern components of the window.
    QStringList GetFormSpecification(const QString& FormName);
    // The components (object names) that the right governs on the window.
    QStringList GetFormAccessEntry(const QString& SpecCode, const QString& FormName);
    // "T" when the login's resolved rights grant SpecCode, "F" otherwise; empty on failure.
    QString IsSpecChecked(const QString& SpecCode, const QString& Login);

    // Transaction authorisation --------------------------------------------------------------
    QStringList GetUserGroupCode(const QString& Login);
    bool IsAuthTransForUserGroup(const QString& TransType, const QString& GroupCode, int TransNo);
    // True when one of the login's groups may perform the transaction code of that description
    // ("SALE" or "PAYMENT").
    bool IsAuthTransForUser(const QString& TransType, const QString& Description,
                            const QString& Login);

    // Amount limits ----------------------------------------------------------------------------
    // The login's cash sales (net) of the current "DAY", "WEEK" (Monday to Sunday) or "MONTH".
    double GetUserCSAmt(const QString& Period, const QString& Login);
    double GetUserOperAmt(const QString& Period, const QString& Login, const QString& DocCode);
    // The largest limit of the period over the login's groups for the document code; 0 = none.
    double GetUserAmtLimit(const QString& Period, const QString& Login, const QString& DocCode);
    // True when Used + Amount stays below the limit (reaching it exactly is outside).
    bool CheckUserAmtLimit(const QString& Period, const QString& Login, const QString& OperType,
                           double Amount);
    // "CLOSED" within the day, week and month limits, otherwise "PENDING".
    QString UserCanValidateOper(const QString& OperType, const QString& Login, double Amount);

private:
    // CheckUserAmtLimit once the limit is known: 0 is no limit, a negative one is refused.
    bool withinAmtLimit(const QString& Period, const QString& Login, const QString& DocCode,
                        double Limit, double Amount);
    AppContext& m_ctx;
};
