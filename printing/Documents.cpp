#include "Documents.h"

#include "ReportRunner.h"
#include "core/AppContext.h"
#include "core/Messages.h"
#include "data/Db.h"
#include "refdata/CustomerLookups.h"

namespace {

// The heading of a note, by invoice type.
QString noteTitle(const QString& type) {
    const struct {
        const char* type;
        Msg::Id title;
    } titles[] = {{"DP", Msg::Deposit},        {"DN", Msg::DebitNote},
                  {"CN", Msg::CreditNote},     {"AC", Msg::Advance},
                  {"RF", Msg::RefundPayment},  {"CF", Msg::CollectionFees},
                  {"PF", Msg::ProformaInvoice}};
    for (const auto& t : titles) {
        if (type == QLatin1String(t.type))
            return Msg::text(t.title);
    }
    return Msg::text(Msg::Note);
}

} // namespace

QString Documents::money(const QVariant& v) const {
    return m_ctx.formats().FloatToFixedStr(m_ctx.values().DecimalDigits, v.toDouble());
}

Documents::InvoiceData Documents::GetInvoiceData(int InvoiceNo) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetInvoiceData"), 0, InvoiceData(), [&] {
        InvoiceData data;
        Db& db = m_ctx.db();
        QSqlQuery head =
            db.query(QStringLiteral("SELECT * FROM Invoice_Head WHERE InvoiceNo = ?"), {InvoiceNo});
        if (!head.next())
            return data;
        data.head = head.record();
        const int saleRef = data.head.value(QStringLiteral("SaleRef")).toInt();
        QSqlQuery lines = db.query(
            QStringLiteral("SELECT * FROM Invoice_Det WHERE SaleRef = ? ORDER BY ProductCode"),
            {saleRef});
        data.lines = ReportRunner::connection(QStringLiteral("RvDSCTmpInvoiceDet"), lines);
        return data;
    });
}

void Documents::PrintInvoice(int InvoiceNo, int Copies) {
    Q_UNUSED(Copies); // the print dialog asks for the number of copies
    m_ctx.guardedVoid(QStringLiteral("UUtils.PrintInvoice"), 0, [&] {
        const InvoiceData data = GetInvoiceData(InvoiceNo);
        if (data.head.isEmpty())
            return;
        const QSqlRecord& h = data.head;
        const QString type = h.value(QStringLiteral("InvoiceType")).toString();
        const QString date =
            m_ctx.formats().FormatShortDate(Db::toDate(h.value(QStringLiteral("InvoiceDate"))));
        const QString saleRef = h.value(QStringLiteral("SaleRef")).toString();
        ReportRunner runner(m_ctx);
        if (type == QLatin1String("CS") || type == QLatin1String("IS")) {
            // Collection fees paid with the same receipts as this sale.
            const QVariant fees = m_ctx.db().scalar(
                QStringLiteral("SELECT SUM(f.NetAmount) FROM Invoice_Head f JOIN InvoicePayment p "
                               "ON p.InvoiceNo = f.InvoiceNo WHERE f.InvoiceType = 'CF' AND "
                               "p.ReceiptNo IN (SELECT ReceiptNo FROM InvoicePayment WHERE "
                               "SaleRef = ? AND InvoiceType <> 'CF')"),
                {h.value(QStringLiteral("SaleRef"))});
            m_lastDocument = runner.run(
                QStringLiteral("ReportCash-IS_Inv.rav"),
                {{QStringLiteral("Contract"), h.value(QStringLiteral("ContNo")).toString()},
                 {QStringLiteral("InvNo"), QString::number(InvoiceNo)},
                 {QStringLiteral("Client"), h.value(QStringLiteral("ClientCode")).toString()},
                 {QStringLiteral("TotAmt"), money(h.value(QStringLiteral("GrossAmount")))},
                 {QStringLiteral("TotTax"), money(h.value(QStringLiteral("TaxAmount")))},
                 {QStringLiteral("TotDisc"), money(h.value(QStringLiteral("DiscAmount")))},
                 {QStringLiteral("NetAmt"), money(h.value(QStringLiteral("NetAmount")))},
                 {QStringLiteral("PaidAmt"), money(h.value(QStringLiteral("PaidAmount")))},
                 {QStringLiteral("InvDate"), date},
                 {QStringLiteral("InvRef"), saleRef},
                 {QStringLiteral("ColFee"), money(fees)}},
                {data.lines});
            return;
        }
        m_lastDocument = runner.run(
            QStringLiteral("ReportNote.rav"),
            {{QStringLiteral("Contract"), h.value(QStringLiteral("ContNo")).toString()},
             {QStringLiteral("InvNo"), QString::number(InvoiceNo)},
             {QStringLiteral("Client"), h.value(QStringLiteral("ClientCode")).toString()},
             {QStringLiteral("Amt"), money(h.value(QStringLiteral("NetAmount")))},
             {QStringLiteral("InvDate"), date},
             {QStringLiteral("InvRef"), saleRef},
             {QStringLiteral("Desc"), noteTitle(type)}});
    });
}

void Documents::PrintReceipt(int ReceiptNo) {
    m_ctx.guardedVoid(QStringLiteral("UUtils.PrintReceipt"), 0, [&] {
        QSqlQuery q = m_ctx.db().query(QStringLiteral("SELECT * FROM Payments WHERE ReceiptNo = ?"),
                                       {ReceiptNo});
        if (!q.next())
            return;
        auto text = [&](const char* column) { return q.value(QLatin1String(column)).toString(); };
        const QString contNo = text("ContNo");
        const QString clientCode = text("ClientCode");
        CustomerLookups lookups(m_ctx);
        const QString client =
            clientCode + QStringLiteral("  ") + lookups.GetClientName(contNo, clientCode);
        const QString branch = contNo.isEmpty() ? lookups.GetClientAgencyCode(clientCode)
                                                : lookups.GetContractBranch(contNo);
        m_lastDocument = ReportRunner(m_ctx).run(
            QStringLiteral("ReportReceipt.rav"),
            {{QStringLiteral("Contract"), contNo},
             {QStringLiteral("Client"), client},
             {QStringLiteral("Number"), text("ReceiptNo")},
             {QStringLiteral("Alloc"), GetAllocDescript(text("PaymType"))},
             {QStringLiteral("PayDate"),
              Db::toDate(q.value(QStringLiteral("PayDate"))).toString(Qt::ISODate)},
             {QStringLiteral("Currency"), text("CurrencyCode")},
             {QStringLiteral("PayMode"), text("PaymodCode")},
             {QStringLiteral("PdkBranch"), text("PdkBranch")},
             {QStringLiteral("CltBranch"), branch},
             {QStringLiteral("Paydesk"), text("PdkCode")},
             {QStringLiteral("Cashier"), text("Cashier")},
             {QStringLiteral("HandAmt"), text("HandedAmt")},
             {QStringLiteral("PaidAmt"), text("PaidAmount")},
             {QStringLiteral("Change"), text("Change")}});
    });
}

QString Documents::GetAllocDescript(const QString& PaymType) {
    return m_ctx.guarded(QStringLiteral("UUtils.GetAllocDescript"), 0, QString(), [&] {
        const struct {
            const char* code;
            Msg::Id label;
        } labels[] = {{"PM", Msg::SalePayment},    {"RV", Msg::ReversePayment},
                      {"AC", Msg::AdvancePayment}, {"RF", Msg::RefundPayment},
                      {"DP", Msg::Deposit},        {"CN", Msg::CreditNote}};
        for (const auto& l : labels) {
            if (PaymType == QLatin1String(l.code))
                return Msg::text(l.label);
        }
        return QString();
    });
}

void Documents::PrintSaleTicket(const QString& ClassName, int SaleRef, double NetAmount,
                                const QString& SaleDate, const QString& Currency) {
    m_ctx.guardedVoid(ClassName + QStringLiteral(".PrintSaleTicket"), 0, [&] {
        QSqlQuery lines = m_ctx.db().query(
            QStringLiteral("SELECT * FROM Tmp_Invoice_Det WHERE TransID = ? ORDER BY ProductCode"),
            {SaleRef});
        QString net = ValueFormats::generalText(NetAmount);
        net.replace(QLatin1Char('.'), m_ctx.regional().decimalSeparator);
        m_lastDocument = ReportRunner(m_ctx).run(
            QStringLiteral("ReportSaleTicket.rav"),
            {{QStringLiteral("Numb"), QString::number(SaleRef)},
             {QStringLiteral("NetAmt"), net},
             {QStringLiteral("SalDate"), SaleDate},
             {QStringLiteral("Currency"), Currency}},
            {ReportRunner::connection(QStringLiteral("RvDSCTmpInvoiceDet"), lines)});
    });
}
