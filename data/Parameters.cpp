/*
 * Loads the settings row of Parametres into the program-wide ProgramValues and reads per-document
 * copy counts from the same table, each inside an AppContext guard.
 */
#include "Parameters.h"

#include "Db.h"
#include "core/AppContext.h"

bool Parameters::getParameters() {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.getParameters"), 0, [&] {
        QSqlQuery q = m_ctx.db().query(
            QStringLiteral("SELECT DecimalDigits, PhonePrefix, BaseCurr, SubscripActivDelay, "
                           "Variance, RevPay_Delay FROM Parametres"));
        ProgramValues& v = m_ctx.values();
        // Only the first row is read. With no row, every field is reset to zero or an empty string
        // rather than keeping its old value.
        const bool row = q.next();
        v.DecimalDigits = row ? q.value(0).toInt() : 0;
        v.PhonePrefix = row ? q.value(1).toString() : QString();
        v.BaseCurr = row ? q.value(2).toString() : QString();
        v.SubscripActivDelay = row ? q.value(3).toInt() : 0;
        v.Variance = row ? q.value(4).toDouble() : 0;
        v.RevPay_Delay = row ? q.value(5).toInt() : 0;
    });
}

int Parameters::GetDocCopieNb(const QString& DocType) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetDocCopieNb"), 0, 0, [&] {
        QString column;
        if (DocType == QLatin1String("Invoice"))
            column = QStringLiteral("InvNb");
        else if (DocType == QLatin1String("Receipt"))
            column = QStringLiteral("ReceiptNb");
        else
            return 0;
        // The column is always one of the two fixed names above, so formatting it into the SQL
        // never takes caller text. An unknown DocType has already returned 0 without any query.
        return m_ctx.db().scalar(QStringLiteral("SELECT %1 FROM Parametres").arg(column)).toInt();
    });
}
