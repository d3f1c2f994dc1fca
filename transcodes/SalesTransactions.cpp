#include "SalesTransactions.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "data/Db.h"
#include "data/ReferenceLists.h"

namespace {

const QString kColumns = QStringLiteral(
    "Numb, TransCode, Description, AcctType, SaleType, PayModCode, BillCode, AmountRange");

// A value searched with LIKE, its wildcards taken literally.
QString likePattern(const QString& value) {
    QString v = value.toLower();
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + v + QLatin1Char('%');
}

} // namespace

QVector<SaleTransRow> SalesTransactions::list(const QString& Mode, const QString& Key,
                                              const QString& Value) {
    QString where;
    QVariantList binds;
    if (Mode == QLatin1String("SEARCH")) {
        if (Key == Msg::text(Msg::Code)) {
            where = QStringLiteral(" WHERE LOWER(TransCode) = ?");
            binds << Value.trimmed().toLower();
        } else if (Key == Msg::text(Msg::Description)) {
            where = QStringLiteral(" WHERE LOWER(Description) LIKE ? ESCAPE '\\'");
            binds << likePattern(Value.trimmed());
        } else if (Key == Msg::text(Msg::Number)) {
            bool ok = false;
            const int numb = Value.trimmed().toInt(&ok);
            where = QStringLiteral(" WHERE Numb = ?");
            binds << (ok ? numb : -1);
        } else if (Key == Msg::text(Msg::Date)) {
            where = QStringLiteral(" WHERE Description = ?");
            binds << Value;
        }
    }
    QSqlQuery q = m_ctx.db().query(
        QStringLiteral("SELECT %1 FROM Sales_Transact%2 ORDER BY Numb").arg(kColumns, where),
        binds);
    QVector<SaleTransRow> rows;
    while (q.next()) {
        rows.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(),
                     q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                     q.value(6).toString(), q.value(7).toString()});
    }
    return rows;
}

SalesTransactions::SaveResult
SalesTransactions::SaveSaleTransact(int Numb, const QString& Mode, const QString& TransCode,
                                    const QString& AmountRange, const QString& BillCode,
                                    const QString& PayModCode, const QString& SaleType,
                                    const QString& AcctType, const QString& Description) {
    const QString description = Description.trimmed().left(kDescriptionLength);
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
        if (Mode == QLatin1String("dsEdit")) {
            db.exec(QStringLiteral("UPDATE Sales_Transact SET Description = ?, AcctType = ?, "
                                   "SaleType = ?, PayModCode = ?, BillCode = ?, AmountRange = ? "
                                   "WHERE Numb = ?"),
                    {description, AcctType, SaleType, PayModCode, BillCode, AmountRange, Numb});
            return SaveResult::Saved;
        }
        return SaveResult::NothingToDo;
    } catch (const DbError& e) {
        m_ctx.reportFailure(QStringLiteral(".SaveSaleTransact"), 0, e);
        return e.isUniqueViolation() ? SaveResult::NumberTaken : SaveResult::Failed;
    } catch (const std::exception& e) {
        m_ctx.reportFailure(QStringLiteral(".SaveSaleTransact"), 0, e);
        return SaveResult::Failed;
    }
}

SalesTransactions::DeleteResult SalesTransactions::remove(int Numb) {
    Db& db = m_ctx.db();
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

QStringList SalesTransactions::payModes() {
    return ReferenceLists(m_ctx).FillComboWithDataSet(
        QStringLiteral("SELECT PayModeCode FROM PayMode ORDER BY 1"), {},
        QStringLiteral("PayModeCode"));
}

QStringList SalesTransactions::billCodes() {
    return ReferenceLists(m_ctx).FillComboWithDataSet(
        QStringLiteral("SELECT BillCode FROM BillCode ORDER BY 1"), {}, QStringLiteral("BillCode"));
}
