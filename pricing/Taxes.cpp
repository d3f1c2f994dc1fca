#include "Taxes.h"

#include "Discounts.h"
#include "Pricing.h"
#include "core/AppContext.h"
#include "core/Messages.h"
#include "core/StoredCodes.h"
#include "data/Db.h"
#include "refdata/RefDataCache.h"

namespace {

struct TaxRow {
    QString code;
    QString base;
    double rate = 0; // till: the rate of the group's row; full build: GetTaxeRate's answer
};

// The taxes of a group in the order they apply, each with its rate for a product, contract and
// client as GetTaxeRate finds it: the most specific exception for the contract's category and
// the client's nationality group (its rate, 0 when it has none), else the tax's own rate (0 when
// it has none). %1 is the client: "?" for the one given, kDefaultClientOf for the contract's
// default client.
const QString kGroupTaxesAndRates = QStringLiteral(
    "SELECT d.TaxCode, d.Base, COALESCE("
    "(SELECT COALESCE(e.RateValue, 0) FROM Tax_Exception e WHERE e.TaxCode = d.TaxCode "
    "AND (e.CategCode = k.Categ OR e.CategCode = ?) AND (e.ProductCode = ? OR e.ProductCode = ?) "
    "AND e.Nationality_Group = k.NatGroup "
    "ORDER BY CASE WHEN e.CategCode = ? THEN 1 ELSE 0 END, "
    "CASE WHEN e.ProductCode = ? THEN 1 ELSE 0 END LIMIT 1), "
    "(SELECT t.RateValue FROM Tax t WHERE t.TaxCode = d.TaxCode)) "
    "FROM TaxGroup_Det d, (SELECT (SELECT ContCateg FROM Contract WHERE ContNo = ?) AS Categ, "
    "(SELECT g.NatGrp_Code FROM NatGroups_Det g WHERE g.NatCode = (SELECT c.Nationality FROM "
    "Client c WHERE c.Code = %1 ORDER BY c.ContNo LIMIT 1) ORDER BY g.NatGrp_Code LIMIT 1) "
    "AS NatGroup) k "
    "WHERE d.TaxGroup = ? ORDER BY COALESCE(d.TaxOrder, 0), d.TaxCode");
const QString kDefaultClientOf =
    QStringLiteral("(SELECT DefCltCode FROM Contract WHERE ContNo = ?)");

QVariantList rateBinds(const QString& taxGroup, const QString& contNo, const QString& prodCode,
                       const QString& clientCode) {
    const QString all = Code::AllUpper;
    return {all,
            prodCode,
            all,
            all,
            all,
            contNo,
            clientCode.isEmpty() ? QVariant(contNo) : QVariant(clientCode),
            taxGroup};
}

} // namespace

double Taxes::rounded(double value) const {
    return ValueFormats::roundTo(value, m_ctx.values().DecimalDigits);
}

bool Taxes::ValoriseStockIssueLine(int TransID, int Quantity, const QString& ProdCode,
                                   double UnitPrice, const QString& ContNo,
                                   const QString& ClientCode, const QString& TaxGroup,
                                   const QString& DiscCode, LineValue& Out,
                                   QVector<Db::Change>* rowsToWrite) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.ValoriseStockIssueLine"), 0, [&] {
        const double gross = Quantity * UnitPrice;
        Discounts discounts(m_ctx);
        // No discount code is no discount: the database would find no row for it (a code is
        // never null), so the full build does not ask. The till looks in its cache as always.
        if (DiscCode.isNull() && !m_ctx.isTillane()) {
            Out.DiscMode = QString();
            Out.Discount = 0.0;
        } else {
            discounts.GetDiscountInfos(DiscCode, Out.DiscMode, Out.Discount);
        }
        const double discount = discounts.CalculateDiscount(Out.DiscMode, gross, Out.Discount);
        const double afterDiscount = gross - discount;
        double taxTotal = 0;
        if (!ApplicateTaxGroup(TransID, TaxGroup, ContNo, ProdCode, ClientCode, afterDiscount,
                               taxTotal, rowsToWrite))
            throw Failure(QStringLiteral("The taxes of %1 could not be computed").arg(ProdCode));
        Out.GrossAmount = rounded(gross);
        Out.DiscAmount = rounded(discount);
        Out.TaxAmount = rounded(taxTotal);
        Out.NetAmount = rounded(afterDiscount + taxTotal);
    });
}

bool Taxes::ApplicateTaxGroup(int TransID, const QString& TaxGroup, const QString& ContNo,
                              const QString& ProdCode, const QString& ClientCode,
                              double AmountAfterDiscount, double& TaxTotal,
                              QVector<Db::Change>* rowsToWrite) {
    double soFar = 0;
    const bool ok = m_ctx.guardedVoid(QStringLiteral("UUtils.ApplicateTaxGroup"), 0, [&] {
        QVector<TaxRow> rows;
        const bool till = m_ctx.isTillane();
        if (till) {
            RefDataCache* cache = m_ctx.posCache();
            if (!cache)
                throw Failure(QStringLiteral("The reference data has not been downloaded"));
            const CachedTable& det = cache->table(QStringLiteral("TaxGroupDetCDS"));
            for (int r : det.rowsWhere({QStringLiteral("TaxGroup")}, {TaxGroup}))
                rows.append({det.value(r, QStringLiteral("TaxCode")).toString(),
                             det.value(r, QStringLiteral("Base")).toString(),
                             det.value(r, QStringLiteral("RateValue")).toDouble()});
        } else {
            // GetTaxGroupDet: the group's taxes in the order they apply, each with the rate that
            // GetTaxeRate gives for this product, contract and client, read by one statement.
            const QVector<QVariantList> read =
                m_ctx.db().rows(kGroupTaxesAndRates.arg(
                                    ClientCode.isEmpty() ? kDefaultClientOf : QStringLiteral("?")),
                                rateBinds(TaxGroup, ContNo, ProdCode, ClientCode));
            for (const QVariantList& r : read)
                rows.append({r.at(0).toString(), r.at(1).toString(), r.at(2).toDouble()});
        }
        struct Detail {
            const TaxRow* row;
            double rate;
            double amount;
        };
        QVector<Detail> details;
        for (const TaxRow& row : rows) {
            const double rate = row.rate;
            const double amount = rounded(CalculateTax(row.base, AmountAfterDiscount, soFar, rate));
            details.append({&row, rate, amount});
            soFar += amount;
        }
        if (details.isEmpty())
            return;
        // The line's tax rows are written by one statement: all of them, or none and the line
        // is not valued (a tax counted without its detail row would not add up on the saved
        // sale). One statement is also one round trip to a server.
        QStringList marks;
        QVariantList binds;
        for (const Detail& d : details) {
            marks << QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
            binds << TransID << ProdCode << TaxGroup << d.row->code << d.row->base << d.rate
                  << d.amount;
        }
        Db::Change write{QStringLiteral("INSERT INTO Tmp_OperTax_Det (TransID, ProductCode, "
                                        "TaxGroup, TaxCode, Base, TaxRate, TaxAmount) VALUES ") +
                             marks.join(QStringLiteral(", ")),
                         binds};
        if (rowsToWrite)
            rowsToWrite->append(std::move(write));
        else
            m_ctx.db().exec(write.sql, write.binds);
    });
    TaxTotal = ok ? soFar : 0;
    return ok;
}

QString Taxes::GetContractDefClient(const QString& ContNo) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetContractDefClient"), 0, QString(), [&] {
        const QVariant v = m_ctx.db().scalar(
            QStringLiteral("SELECT DefCltCode FROM Contract WHERE ContNo = ?"), {ContNo});
        return v.isNull() ? QString() : v.toString();
    });
}

double Taxes::GetTaxeRate(const QString& TaxCode, const QString& ProdCode, const QString& ContNo,
                          const QString& ClientCode) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetTaxeRate"), 0, 0.0, [&] {
        Pricing pricing(m_ctx);
        const QString categ = pricing.GetContractCateg(ContNo);
        const QString client = ClientCode.isEmpty() ? GetContractDefClient(ContNo) : ClientCode;
        const QString natGroup = pricing.GetClientNationalityGroup(client);
        const QString all = Code::AllUpper;
        // The most specific exception first: the exact category, then the exact product.
        const QVariant exception = m_ctx.db().scalar(
            QStringLiteral("SELECT RateValue FROM Tax_Exception WHERE TaxCode = ? "
                           "AND (CategCode = ? OR CategCode = ?) "
                           "AND (ProductCode = ? OR ProductCode = ?) AND Nationality_Group = ? "
                           "ORDER BY CASE WHEN CategCode = ? THEN 1 ELSE 0 END, "
                           "CASE WHEN ProductCode = ? THEN 1 ELSE 0 END"),
            {TaxCode, categ, all, ProdCode, all, natGroup, all, all});
        if (exception.isValid())
            return exception.toDouble();
        return m_ctx.db()
            .scalar(QStringLiteral("SELECT RateValue FROM Tax WHERE TaxCode = ?"), {TaxCode})
            .toDouble();
    });
}

double Taxes::CalculateTax(const QString& Base, double AmountAfterDiscount, double TaxesSoFar,
                           double Rate) {
    return m_ctx.guarded(QStringLiteral("UUtils.CalculateTax"), 0, 0.0, [&] {
        long double taxable = 0;
        if (Base == QLatin1String("ORIGIN"))
            taxable = AmountAfterDiscount;
        else if (Base == QLatin1String("TAXED"))
            taxable = static_cast<long double>(AmountAfterDiscount) + TaxesSoFar;
        return static_cast<double>(taxable * Rate / 100);
    });
}

bool Taxes::SaveOperTaxDetail(int TransID, const QString& ProdCode, const QString& TaxGroup,
                              const QString& TaxCode, const QString& Base, double Rate,
                              double TaxAmount) {
    return m_ctx.guardedVoid(QStringLiteral("UUtils.SaveOperTaxDetail"), 0, [&] {
        m_ctx.db().exec(QStringLiteral("INSERT INTO Tmp_OperTax_Det "
                                       "(TransID, ProductCode, TaxGroup, TaxCode, Base, TaxRate, "
                                       "TaxAmount) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                        {TransID, ProdCode, TaxGroup, TaxCode, Base, Rate, TaxAmount});
    });
}
