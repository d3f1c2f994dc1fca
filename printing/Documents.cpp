/*
 * Builds and runs the printed documents of sales: invoices and notes, payment receipts and sale
 * tickets. Each print method first returns when report output is off. Otherwise, inside the
 * context's guard, it reads the head and detail rows and turns them into named report parameters
 * and data connections: lines with their serial ranges hung beneath them, plus a tax summary by
 * group. It then passes these to ReportRunner and keeps the result in m_lastDocument. The helpers
 * in the anonymous namespace build the SQL and connections the prints share, while customer and
 * money supply the common customer fields and the amount format.
 */
#include "Documents.h"

#include "ReportRunner.h"
#include "core/AppContext.h"
#include "core/Messages.h"
#include "data/Db.h"
#include "refdata/CustomerLookups.h"

namespace {

// The heading of a note, by invoice type.
QString noteTitle(const QString& type) {
    // Each invoice type code maps to the message id of its heading. The table is scanned in order
    // and the first equal code wins.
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
    // An unlisted type, an empty one included, gets the generic note heading.
    return Msg::text(Msg::Note);
}

// The rows of a query as a data connection.
ReportConnection rowsOf(Db& db, const QString& name, const QString& sql, const QVariantList& binds) {
    QSqlQuery q = db.query(sql, binds);
    return ReportRunner::connection(name, q);
}

// Finds a column by name regardless of case, so "productcode" matches "ProductCode". Returns -1
// when the connection has no such column.
int columnOf(const ReportConnection& c, const char* name) {
    for (int i = 0; i < c.columns.size(); ++i) {
        if (c.columns.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

double sumOf(const ReportConnection& c, const char* column) {
    const int col = columnOf(c, column);
    double total = 0;
    for (const QVariantList& row : c.rows)
        total += col < 0 ? 0 : row.at(col).toDouble();
    return total;
}

// Hangs each serial range under the sale line it belongs to: same product, same unit price.
void attachSerials(ReportConnection& lines, const ReportConnection& serials) {
    const int lp = columnOf(lines, "ProductCode"), lu = columnOf(lines, "UnitPrice");
    const int sp = columnOf(serials, "ProductCode"), su = columnOf(serials, "UnitPrice");
    // There is one child list per line, at the same index as the line, so the report can walk
    // lines and their serials together.
    lines.children.resize(lines.rows.size());
    for (int i = 0; i < lines.rows.size(); ++i) {
        // Each line gets its own "Serials" connection with the serial columns; a line with no
        // matching range gets an empty one.
        ReportConnection mine{QStringLiteral("Serials"), serials.columns, {}, {}};
        for (const QVariantList& s : serials.rows) {
            // Prices match within 0.005, so 10.001 and 10.004 pair up while 10.00 and 10.01 do
            // not. A range that matches two lines with the same product and price is attached to
            // both.
            if (s.at(sp).toString() == lines.rows.at(i).at(lp).toString() &&
                qAbs(s.at(su).toDouble() - lines.rows.at(i).at(lu).toDouble()) < 0.005)
                mine.rows << s;
        }
        lines.children[i] = {mine};
    }
}

// The lines of a sale with the products' descriptions, from one of the detail tables.
QString linesSql(const QString& table, const QString& key) {
    // %1 and %2 come from the fixed table and key names the callers pass. The product is
    // left-joined, so a line whose product row is missing still appears, with a null description.
    return QStringLiteral("SELECT d.*, p.Description FROM %1 d LEFT JOIN Products p ON "
                          "p.ProdCode = d.ProductCode WHERE d.%2 = ? ORDER BY d.ProductCode, "
                          "d.UnitPrice")
        .arg(table, key);
}
QString serialsSql(const QString& table, const QString& key) {
    // Product and unit price are selected so attachSerials can pair each range with its line.
    return QStringLiteral("SELECT ProductCode, UnitPrice, FstSerialNo, LastSerialNo, Quantity "
                          "FROM %1 WHERE %2 = ? ORDER BY ProductCode, FstSerialNo")
        .arg(table, key);
}
// The tax summary of a sale's lines, by tax group.
QString taxesSql(const QString& table, const QString& key) {
    // A group's base is the sum of gross minus discount over its lines, with nulls counted as 0.
    // For example, lines of 100 less 10 and 50 less 0 give a base of 140.
    return QStringLiteral("SELECT d.TaxGroup, g.Description, SUM(COALESCE(d.GrossAmount, 0) - "
                          "COALESCE(d.DiscAmount, 0)) AS TaxBase, SUM(COALESCE(d.TaxAmount, 0)) "
                          "AS TaxAmount FROM %1 d LEFT JOIN TaxGroup g ON g.TaxGroup = d.TaxGroup "
                          "WHERE d.%2 = ? GROUP BY d.TaxGroup, g.Description ORDER BY d.TaxGroup")
        .arg(table, key);
}

} // namespace

Documents::Customer Documents::customer(const QString& ContNo, const QString& ClientCode) {
    Customer c;
    CustomerLookups lookups(m_ctx);
    // simplified trims the name and also collapses inner runs of whitespace to single spaces.
    c.name = lookups.GetClientName(ContNo, ClientCode).simplified();
    QSqlQuery q = m_ctx.db().query(
        QStringLiteral("SELECT Address FROM Client WHERE Code = ? AND ContNo = ?"),
        {ClientCode, ContNo});
    // The address is filled only when the client has a row under this contract; otherwise it stays
    // empty.
    if (q.next())
        c.address = q.value(0).toString().trimmed();
    // The contract description is read by its own query, independent of whether the client row was
    // found.
    c.contract = m_ctx.db()
                     .scalar(QStringLiteral("SELECT Description FROM Contract WHERE ContNo = ?"),
                             {ContNo})
                     .toString();
    return c;
}

QString Documents::money(const QVariant& v) const {
    // Every amount in the documents goes through here, so all of them share the decimal count of
    // the settings. A null value converts to 0 first.
    return m_ctx.formats().FloatToFixedStr(m_ctx.values().DecimalDigits, v.toDouble());
}

Documents::InvoiceData Documents::GetInvoiceData(int InvoiceNo) {
    // If the guard reports a failure it returns an empty InvoiceData, which callers recognise by
    // its empty head.
    return m_ctx.guarded(QStringLiteral("UUtils.GetInvoiceData"), 0, InvoiceData(), [&] {
        InvoiceData data;
        Db& db = m_ctx.db();
        QSqlQuery head =
            db.query(QStringLiteral("SELECT * FROM Invoice_Head WHERE InvoiceNo = ?"), {InvoiceNo});
        // An unknown invoice number returns data whose head record is empty.
        if (!head.next())
            return data;
        data.head = head.record();
        // Lines and serials are read by the sale reference stored on the head, not by the invoice
        // number.
        const int saleRef = data.head.value(QStringLiteral("SaleRef")).toInt();
        data.lines = rowsOf(db, QStringLiteral("RvDSCTmpInvoiceDet"),
                            linesSql(QStringLiteral("Invoice_Det"), QStringLiteral("SaleRef")),
                            {saleRef});
        attachSerials(data.lines,
                      rowsOf(db, QStringLiteral("Serials"),
                             serialsSql(QStringLiteral("Invoice_SN"), QStringLiteral("SaleRef")),
                             {saleRef}));
        return data;
    });
}

void Documents::PrintInvoice(int InvoiceNo, int Copies) {
    Q_UNUSED(Copies); // the print dialog asks for the number of copies
    if (m_ctx.reportOutput().off())
        return; // nothing is printed: nothing to read either
    m_ctx.guardedVoid(QStringLiteral("UUtils.PrintInvoice"), 0, [&] {
        const InvoiceData data = GetInvoiceData(InvoiceNo);
        // An invoice that does not exist, or whose read failed, prints nothing.
        if (data.head.isEmpty())
            return;
        const QSqlRecord& h = data.head;
        const QString type = h.value(QStringLiteral("InvoiceType")).toString();
        const QString date =
            m_ctx.formats().FormatShortDate(Db::toDate(h.value(QStringLiteral("InvoiceDate"))));
        const QString saleRef = h.value(QStringLiteral("SaleRef")).toString();
        const QString contNo = h.value(QStringLiteral("ContNo")).toString();
        const QString clientCode = h.value(QStringLiteral("ClientCode")).toString();
        const Customer who = customer(contNo, clientCode);
        const QDate due = Db::toDate(h.value(QStringLiteral("DueDate")));
        // The tax summary uses the same sale reference as the lines, converted to an integer to
        // match the key column.
        const ReportConnection taxes = rowsOf(
            m_ctx.db(), QStringLiteral("Taxes"),
            taxesSql(QStringLiteral("Invoice_Det"), QStringLiteral("SaleRef")), {saleRef.toInt()});
        // These parameters are appended to both report variants. Balance is net minus paid, so 250
        // net with 100 paid prints 150.
        const ReportParams common = {
            {QStringLiteral("ClientName"), who.name},
            {QStringLiteral("ClientAddress"), who.address},
            {QStringLiteral("ContractName"), who.contract},
            {QStringLiteral("DueDate"),
             due.isValid() ? m_ctx.formats().FormatShortDate(due) : QString()},
            {QStringLiteral("Seller"), h.value(QStringLiteral("UserLogin")).toString()},
            {QStringLiteral("Note"), h.value(QStringLiteral("Note")).toString()},
            {QStringLiteral("Balance"),
             money(h.value(QStringLiteral("NetAmount")).toDouble() -
                   h.value(QStringLiteral("PaidAmount")).toDouble())}};
        ReportRunner runner(m_ctx);
        // CS and IS invoices print with the sale report, which also carries collection fees. Every
        // other type prints as a note headed by noteTitle.
        if (type == QLatin1String("CS") || type == QLatin1String("IS")) {
            // Collection fees paid with the same receipts as this sale.
            const QVariant fees = m_ctx.db().scalar(
                QStringLiteral("SELECT SUM(f.NetAmount) FROM Invoice_Head f JOIN InvoicePayment p "
                               "ON p.InvoiceNo = f.InvoiceNo WHERE f.InvoiceType = 'CF' AND "
                               "p.ReceiptNo IN (SELECT ReceiptNo FROM InvoicePayment WHERE "
                               "SaleRef = ? AND InvoiceType <> 'CF')"),
                {h.value(QStringLiteral("SaleRef"))});
            // When no collection fees exist, SUM gives null, which money formats as zero.
            m_lastDocument = runner.run(
                QStringLiteral("ReportCash-IS_Inv.rav"),
                ReportParams{{QStringLiteral("Contract"), h.value(QStringLiteral("ContNo")).toString()},
                 {QStringLiteral("InvNo"), QString::number(InvoiceNo)},
                 {QStringLiteral("Client"), h.value(QStringLiteral("ClientCode")).toString()},
                 {QStringLiteral("TotAmt"), money(h.value(QStringLiteral("GrossAmount")))},
                 {QStringLiteral("TotTax"), money(h.value(QStringLiteral("TaxAmount")))},
                 {QStringLiteral("TotDisc"), money(h.value(QStringLiteral("DiscAmount")))},
                 {QStringLiteral("NetAmt"), money(h.value(QStringLiteral("NetAmount")))},
                 {QStringLiteral("PaidAmt"), money(h.value(QStringLiteral("PaidAmount")))},
                 {QStringLiteral("InvDate"), date},
                 {QStringLiteral("InvRef"), saleRef},
                 {QStringLiteral("ColFee"), money(fees)}} +
                    common,
                {data.lines, taxes});
            return;
        }
        // Desc carries the note heading derived from the invoice type.
        m_lastDocument = runner.run(
            QStringLiteral("ReportNote.rav"),
            ReportParams{{QStringLiteral("Contract"), h.value(QStringLiteral("ContNo")).toString()},
             {QStringLiteral("InvNo"), QString::number(InvoiceNo)},
             {QStringLiteral("Client"), h.value(QStringLiteral("ClientCode")).toString()},
             {QStringLiteral("Amt"), money(h.value(QStringLiteral("NetAmount")))},
             {QStringLiteral("InvDate"), date},
             {QStringLiteral("InvRef"), saleRef},
             {QStringLiteral("Desc"), noteTitle(type)},
             {QStringLiteral("TotAmt"), money(h.value(QStringLiteral("GrossAmount")))},
             {QStringLiteral("TotTax"), money(h.value(QStringLiteral("TaxAmount")))},
             {QStringLiteral("TotDisc"), money(h.value(QStringLiteral("DiscAmount")))},
             {QStringLiteral("PaidAmt"), money(h.value(QStringLiteral("PaidAmount")))}} +
                common,
            {data.lines, taxes});
    });
}

void Documents::PrintReceipt(int ReceiptNo) {
    if (m_ctx.reportOutput().off())
        return; // nothing is printed: nothing to read either
    m_ctx.guardedVoid(QStringLiteral("UUtils.PrintReceipt"), 0, [&] {
        QSqlQuery q = m_ctx.db().query(QStringLiteral("SELECT * FROM Payments WHERE ReceiptNo = ?"),
                                       {ReceiptNo});
        // A receipt number with no payment row prints nothing.
        if (!q.next())
            return;
        // Reads a column of the current payment row, by name, as text.
        auto text = [&](const char* column) { return q.value(QLatin1String(column)).toString(); };
        const QString contNo = text("ContNo");
        const QString clientCode = text("ClientCode");
        CustomerLookups lookups(m_ctx);
        // The client prints as its code, two spaces, then its name.
        const QString client =
            clientCode + QStringLiteral("  ") + lookups.GetClientName(contNo, clientCode);
        // Without a contract the branch comes from the client's agency; otherwise it comes from
        // the contract.
        const QString branch = contNo.isEmpty() ? lookups.GetClientAgencyCode(clientCode)
                                                : lookups.GetContractBranch(contNo);
        const QString payMode = text("PaymodCode");
        // The pay mode prints as this description, or as its raw code when the description is
        // empty.
        const QString payModeName =
            m_ctx.db()
                .scalar(QStringLiteral("SELECT Description FROM PayMode WHERE PayModeCode = ?"),
                        {payMode})
                .toString()
                .trimmed();
        const Customer who = customer(contNo, clientCode);
        // The invoices this payment settles.
        const ReportConnection allocations = rowsOf(
            m_ctx.db(), QStringLiteral("Allocations"),
            // A cash sale not billed yet has no invoice: it is named by its sale reference.
            QStringLiteral("SELECT CASE WHEN InvoiceNo > 0 THEN InvoiceNo ELSE SaleRef END AS "
                           "InvoiceNo, SaleRef, CASE WHEN InvoiceNo > 0 THEN InvoiceType ELSE "
                           "'Sale' END AS InvoiceType, PaidAmount FROM InvoicePayment WHERE "
                           "ReceiptNo = ? ORDER BY 1"),
            {ReceiptNo});
        // PayDate prints in ISO form rather than in the workstation's short date format. Alloc is
        // the label from GetAllocDescript, which is empty for an unknown payment type.
        m_lastDocument = ReportRunner(m_ctx).run(
            QStringLiteral("ReportReceipt.rav"),
            {{QStringLiteral("Contract"), contNo},
             {QStringLiteral("Client"), client},
             {QStringLiteral("Number"), text("ReceiptNo")},
             {QStringLiteral("Alloc"), GetAllocDescript(text("PaymType"))},
             {QStringLiteral("PayDate"),
              Db::toDate(q.value(QStringLiteral("PayDate"))).toString(Qt::ISODate)},
             {QStringLiteral("Currency"), text("CurrencyCode")},
             {QStringLiteral("PayMode"), payModeName.isEmpty() ? payMode : payModeName},
             {QStringLiteral("ClientAddress"), who.address},
             {QStringLiteral("DocNo"), text("Paym_DocNo")},
             {QStringLiteral("Note"), text("Note")},
             {QStringLiteral("PdkBranch"), text("PdkBranch")},
             {QStringLiteral("CltBranch"), branch},
             {QStringLiteral("Paydesk"), text("PdkCode")},
             {QStringLiteral("Cashier"), text("Cashier")},
             {QStringLiteral("HandAmt"), text("HandedAmt")},
             {QStringLiteral("PaidAmt"), text("PaidAmount")},
             {QStringLiteral("Change"), text("Change")}},
            {allocations});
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
        // Codes are compared exactly, so case must match the table.
        for (const auto& l : labels) {
            if (PaymType == QLatin1String(l.code))
                return Msg::text(l.label);
        }
        // An unknown or empty payment type yields an empty label rather than a failure.
        return QString();
    });
}

void Documents::PrintSaleTicket(const QString& ClassName, int SaleRef, double NetAmount,
                                const QString& SaleDate, const QString& Currency) {
    if (m_ctx.reportOutput().off())
        return; // nothing is printed: nothing to read either
    // The guard is named after the caller's ClassName rather than this class.
    m_ctx.guardedVoid(ClassName + QStringLiteral(".PrintSaleTicket"), 0, [&] {
        Db& db = m_ctx.db();
        // The sale being entered still has its temporary rows; once recorded, its lines are in
        // the day cash sales or in the invoices.
        const struct {
            const char* lines;
            const char* serials;
            const char* key;
        } sources[] = {{"Tmp_Invoice_Det", "Tmp_Invoice_SN", "TransID"},
                       {"DayCshSale_Det", "DayCshSale_SN", "SaleRef"},
                       {"Invoice_Det", "Invoice_SN", "SaleRef"}};
        // The tables are tried in order, and the first that has lines for SaleRef is used. Because
        // source is set before each check, a sale found in none of them falls back to the last
        // entry, the invoice tables. When the temporary tables are chosen, SaleRef is matched
        // against TransID.
        const auto* source = &sources[0];
        for (const auto& candidate : sources) {
            source = &candidate;
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                              .arg(QLatin1String(candidate.lines), QLatin1String(candidate.key)),
                          {SaleRef})
                    .toInt() > 0)
                break;
        }
        // Lines, serials and taxes all read from the chosen source with the same key, so the three
        // connections stay consistent.
        const QString table = QLatin1String(source->lines), key = QLatin1String(source->key);
        ReportConnection lines =
            rowsOf(db, QStringLiteral("RvDSCTmpInvoiceDet"), linesSql(table, key), {SaleRef});
        attachSerials(lines, rowsOf(db, QStringLiteral("Serials"),
                                    serialsSql(QLatin1String(source->serials), key), {SaleRef}));
        const ReportConnection taxes =
            rowsOf(db, QStringLiteral("Taxes"), taxesSql(table, key), {SaleRef});

        // The customer, once the sale's head is written.
        QString contNo, clientCode, seller;
        // The day cash sales head is tried before the invoice head. When neither has the sale,
        // contract, client and seller stay empty.
        for (const char* head : {"DayCshSale_Head", "Invoice_Head"}) {
            QSqlQuery h = db.query(
                QStringLiteral("SELECT ContNo, ClientCode, UserLogin FROM %1 WHERE SaleRef = ?")
                    .arg(QLatin1String(head)),
                {SaleRef});
            if (h.next()) {
                contNo = h.value(0).toString();
                clientCode = h.value(1).toString();
                seller = h.value(2).toString();
                break;
            }
        }
        const Customer who = customer(contNo, clientCode);
        // The payment handed over for this sale, when there is one.
        QString handed, paid, change, payMode, cashier = seller;
        QSqlQuery pay = db.query(
            QStringLiteral("SELECT p.HandedAmt, p.PaidAmount, p.Change, p.Cashier, "
                           "COALESCE(m.Description, p.PaymodCode) FROM Payments p LEFT JOIN "
                           "PayMode m ON m.PayModeCode = p.PaymodCode WHERE p.ReceiptNo IN "
                           "(SELECT ReceiptNo FROM InvoicePayment WHERE SaleRef = ?) "
                           "ORDER BY p.ReceiptNo"),
            {SaleRef});
        // When the sale was paid by several receipts, only the first by receipt number is printed.
        if (pay.next()) {
            handed = money(pay.value(0));
            paid = money(pay.value(1));
            change = money(pay.value(2));
            cashier = pay.value(3).toString();
            payMode = pay.value(4).toString();
        }
        // The cashier falls back to the sale's seller, and then to the logged-in user.
        if (cashier.isEmpty())
            cashier = m_ctx.values().CurrentUserLogin;

        const double linesNet = sumOf(lines, "NetAmount");
        // Any difference between the given net and the lines' net prints as fees: 105 against
        // lines totalling 100 prints 5. A difference under half a cent either way leaves Fees
        // blank.
        const double fees = NetAmount - linesNet;
        // NetAmt keeps the general number text with the regional separator, while Total is the
        // same value in the fixed decimal format.
        QString net = ValueFormats::generalText(NetAmount);
        net.replace(QLatin1Char('.'), m_ctx.regional().decimalSeparator);
        m_lastDocument = ReportRunner(m_ctx).run(
            QStringLiteral("ReportSaleTicket.rav"),
            {{QStringLiteral("Numb"), QString::number(SaleRef)},
             {QStringLiteral("NetAmt"), net},
             {QStringLiteral("SalDate"), SaleDate},
             {QStringLiteral("Currency"), Currency},
             {QStringLiteral("SaleDate"), saleDateText(SaleDate)},
             {QStringLiteral("Contract"), contNo},
             {QStringLiteral("Client"), clientCode},
             {QStringLiteral("ClientName"), who.name},
             {QStringLiteral("GrossAmt"), money(sumOf(lines, "GrossAmount"))},
             {QStringLiteral("DiscAmt"), money(sumOf(lines, "DiscAmount"))},
             {QStringLiteral("TaxAmt"), money(sumOf(lines, "TaxAmount"))},
             {QStringLiteral("Fees"), qAbs(fees) < 0.005 ? QString() : money(fees)},
             {QStringLiteral("Total"), money(NetAmount)},
             {QStringLiteral("PayMode"), payMode},
             {QStringLiteral("HandAmt"), handed},
             {QStringLiteral("PaidAmt"), paid},
             {QStringLiteral("Change"), change},
             {QStringLiteral("Cashier"), cashier}},
            {lines, taxes});
    });
}

// The caller's date text (year/month/day as the sale screen writes it) in the workstation's
// format; any other text is printed as it came.
QString Documents::saleDateText(const QString& text) const {
    // Only the first ten characters are parsed, so a year/month/day text followed by a time still
    // converts, dropping the time. Both slash and dash forms are accepted.
    for (const char* f : {"yyyy/MM/dd", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(text.left(10), QLatin1String(f));
        if (d.isValid())
            return m_ctx.formats().FormatShortDate(d);
    }
    return text;
}
