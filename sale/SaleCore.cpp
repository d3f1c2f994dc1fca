/*
 * Runs one till sale from its start to its recording. start draws a TransID, takes a SaleClaim and
 * brings back the last seller and customer. Lines are checked against the product last shown
 * (showProduct, takeTransferLine) and stored by recordLine in one transaction that first confirms
 * the claim, then writes the temporary rows, taxes, serial ranges and stock reservations. m_lines
 * follows the order of kLinesInOrder through placeStoredLine or reload, and every change of lines
 * or pay mode flows through totalsFollowLines, computeFees and computeChange. validate records the
 * sale in one whole transaction with document numbers drawn beforehand, prints, and calls
 * finished; cancel and leave give the sale back through AbandonedSales, and lookUp loads a
 * recorded sale so that recordOnDisplayed can add a payment or a delivery to it.
 */
#include "SaleCore.h"

#include "AbandonedSales.h"
#include "SaleClaim.h"
#include "SaleLookups.h"
#include "access/AccessControl.h"
#include "billing/Billing.h"
#include "core/AppContext.h"
#include "core/ConfigFiles.h"
#include "core/Messages.h"
#include "core/ParamsFile.h"
#include "core/StoredCodes.h"
#include "core/ValueFormats.h"
#include "data/Db.h"
#include "data/Numbering.h"
#include "data/ReferenceLists.h"
#include "payments/AccountFigures.h"
#include "payments/AdvancesAndNotes.h"
#include "payments/CollectionFees.h"
#include "payments/Payments.h"
#include "payments/SaleHeads.h"
#include "pricing/Pricing.h"
#include "pricing/Taxes.h"
#include "printing/Documents.h"
#include "stock/SerialRanges.h"
#include "stock/StockMovements.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

#include <limits>

namespace {

// Thrown inside a line's transaction when a step refused or failed: the step has already told
// the cashier or written the log, and everything of the line is rolled back.
struct LineAbandoned {};

// The two values m_mode takes: kInsert from start until the sale ends, kBrowse after clear.
// applySaleType drops the billed flag only in kInsert, and rememberSellerAndCustomer keeps the
// sale's lookups only for a kInsert sale.
const QString kInsert = QStringLiteral("dsInsert");
const QString kBrowse = QStringLiteral("dsBrowse");

// Whether the totals are those of the stored lines (amount-only sales keep the amount typed).
bool totalsFromLines(const QString& saleType) {
    // An empty type counts as line-based, so a sale whose type is not yet set still totals its
    // lines. Debit notes, deposits and credit notes keep the amounts set by setNetAmount or
    // paidAmountLeft, which totalsFollowLines leaves alone.
    return saleType == Code::CashSale || saleType == Code::IndirectSale ||
           saleType == Code::Proforma || saleType.isEmpty();
}

// The four amount columns of a sale's lines, summed and then rounded once each.
struct Totals {
    double gross = 0;
    double tax = 0;
    double discount = 0;
    double net = 0;
};

// Sums every line first and rounds each total once at the end, so per-line rounding errors do not
// pile up across many lines.
Totals totalsOf(const QVector<SaleCore::Line>& lines, int decimals) {
    Totals t;
    for (const SaleCore::Line& l : lines) {
        t.gross += l.gross;
        t.tax += l.tax;
        t.discount += l.discount;
        t.net += l.net;
    }
    // At least 6 places: with DecimalDigits 2 the sums are rounded to 6 places, with 8 to 8
    // places. Floating noise such as 0.1 + 0.2 = 0.30000000000000004 comes back to 0.3 either way.
    const int digits = std::max(decimals, 6);
    t.gross = ValueFormats::roundTo(t.gross, digits);
    t.tax = ValueFormats::roundTo(t.tax, digits);
    t.discount = ValueFormats::roundTo(t.discount, digits);
    t.net = ValueFormats::roundTo(t.net, digits);
    return t;
}

// The lines a sale shows are read in this order (reload).
const QString kLinesInOrder = QStringLiteral(
    "SELECT ProductCode, UnitPrice, Quantity, FstSerialNo, GrossAmount, TaxGroup, TaxAmount, "
    "DiscCode, DiscAmount, NetAmount FROM Tmp_Invoice_Det WHERE TransID = ? "
    "ORDER BY ProductCode, UnitPrice");

// Where the line of a product and price stands among a sale's lines, read before it is stored:
// the quantity it holds already (null when it is new), how many lines the sale has, and how many
// come before it in the order of kLinesInOrder. The database orders them, as it does on reading.
const QString kLinePlace = QStringLiteral(
    "SELECT MAX(CASE WHEN ProductCode = ? AND UnitPrice = ? THEN Quantity END), COUNT(*), "
    "COALESCE(SUM(CASE WHEN ProductCode < ? OR (ProductCode = ? AND UnitPrice < ?) THEN 1 "
    "ELSE 0 END), 0) FROM Tmp_Invoice_Det WHERE TransID = ?");

// Puts the line just stored (new, or merged into the line of its product and price) among the
// lines read before it, where reading them again would put it. False when the lines read before
// do not match what the sale held (count, before: kLinePlace): they must be read again.
bool placeStoredLine(QVector<SaleCore::Line>& lines, const SaleCore::Line& stored, bool merged,
                     qint64 count, qint64 before) {
    // The count read before storing must equal the lines held; otherwise the list does not match
    // the stored rows and must be read again. before may equal the size: the line then goes last.
    // Example: with 3 lines held, count 3 and before 3 append the line at the end.
    if (count != lines.size() || before > lines.size())
        return false;
    // True only for a row inside the list that holds the stored line's product and exact unit
    // price. Rows out of range, such as -1 or the size, are false.
    const auto isTheLine = [&](qint64 row) {
        return row >= 0 && row < lines.size() && lines.at(row).product == stored.product &&
               lines.at(row).unitPrice == stored.unitPrice;
    };
    // kLinePlace counted the lines strictly ahead of the merged one, so the merged line must
    // already sit at exactly that position in the list held.
    if (merged) {
        if (!isTheLine(before))
            return false;
        // The stored line keeps its first serial number, tax group and discount code.
        SaleCore::Line& l = lines[before];
        l.quantity = stored.quantity;
        l.gross = stored.gross;
        l.tax = stored.tax;
        l.discount = stored.discount;
        l.net = stored.net;
        return true;
    }
    // A new line's product and price must not already be at its place or just ahead of it, or the
    // list held has a line the database did not count. Example: held [A@1, B@2], new B@3 with
    // before 2: row 2 is past the end and row 1 is B@2, not B@3, so B@3 is inserted at 2.
    if (isTheLine(before) || isTheLine(before - 1))
        return false;
    lines.insert(before, stored);
    return true;
}

} // namespace

// m_className prefixes each operation name given to the failure guard and to the error log,
// through at.
SaleCore::SaleCore(AppContext& ctx, QString className)
    : m_ctx(ctx)
    , m_className(std::move(className)) {}

SaleCore::~SaleCore() = default;

// Example: a class name Sale and the operation SaveNewSale give Sale.SaveNewSale.
QString SaleCore::at(const char* operation) const {
    return m_className + QLatin1Char('.') + QLatin1String(operation);
}

// Shows the text and answers false, so that a check can refuse and return in one statement.
bool SaleCore::refuse(const QString& text) {
    m_ctx.prompt().message(text);
    return false;
}

bool SaleCore::saveFailed() {
    // A database out of reach has been told already, with the sale kept: nothing more to say.
    if (!m_ctx.lastFailureWasOutage())
        m_ctx.prompt().message(Msg::text(Msg::SaleSaveFailed));
    return false;
}

// Uses the configured DecimalDigits and the regional decimal separator, as in the remove-line
// question.
QString SaleCore::amountText(double value) const {
    return ValueFormats::fixedText(value, m_ctx.values().DecimalDigits,
                                   m_ctx.regional().decimalSeparator);
}

// ---------------------------------------------------------------------------------------------
// Start and end

void SaleCore::clear() {
    // Resets what belongs to one sale. The seller, warehouse, bin, bins, paydesk, customer,
    // client, transaction, sale types, claim and kept lookups are left as they are: the next sale
    // starts from them until restoreLastSellerAndCustomer replaces them.
    m_mode = kBrowse;
    m_transId = 0;
    m_proforma = false;
    m_billed = false;
    m_note.clear();
    m_delivered.clear();
    m_currency.clear();
    m_billNow = false;
    m_saleDate = QDate();
    // Drops the displayed-sale state, so that validate no longer takes the recordOnDisplayed path.
    m_saved = Saved();
    m_stockIssue.clear();
    m_stockIssueLocked = false;
    m_product = Product();
    m_lines.clear();
    m_transfer.clear();
    m_lastProduct.clear();
    m_lastUnitPrice = 0;
    // m_salePaid is what a looked-up sale had already been paid; m_paid is what the cashier hands
    // over now. The pay mode goes back to its default code below.
    m_gross = m_tax = m_discount = m_net = m_salePaid = m_paid = m_fees = m_change = 0;
    m_payMode = QStringLiteral("CH");
    m_feeSchemes.clear();
}

// clear runs first, so a failed start leaves no half-open sale behind. The connection is opened
// and probed with SELECT 1 before any number is drawn.
bool SaleCore::start() {
    clear();
    // Nothing is started on a database that does not answer: one message, and no sale.
    try {
        m_ctx.db().open();
        m_ctx.db().scalar(QStringLiteral("SELECT 1"));
    } catch (const std::exception& e) {
        // An outage is told once by the report itself.
        m_ctx.reportFailure(at("SetNewSale"), 0, e);
        // Only a Failure flagged as an outage has already been shown by reportFailure. Every other
        // exception, or a Failure that is not an outage, gets the message here.
        const auto* failure = dynamic_cast<const Failure*>(&e);
        if (!failure || !failure->isOutage())
            m_ctx.prompt().message(Msg::text(Msg::DatabaseUnavailable));
        return false;
    }
    return m_ctx.guarded(at("SetNewSale"), 0, false, [&] {
        // Each new sale takes its number from the cash-sale counter. A later transaction choice
        // can change the sale type but not the TransID. An id of 0 or less means no number could
        // be drawn.
        const int id = Numbering(m_ctx).GetOperationID(Code::CashSale,
                                                       m_ctx.values().CurrentUserLogin, QString());
        if (id <= 0)
            return refuse(Msg::text(Msg::DatabaseUnavailable));
        // Without its hold (logged) the sale still goes on: only a clean-up after a crash could
        // not find it.
        m_claim = SaleClaim::take(m_ctx, id, Code::CashSale);
        m_transId = id;
        m_mode = kInsert;
        m_saleType = Code::CashSale;
        m_transSaleType = Code::InvCashSale;
        // Runs after the cash-sale defaults are set, because restoring may change the sale type
        // through applySaleType (restoreKept or setTransaction).
        restoreLastSellerAndCustomer();
        // A new number holds no line yet.
        totalsFollowLines();
        return true;
    });
}

void SaleCore::restoreLastSellerAndCustomer() {
    m_ctx.guardedVoid(at("DisplayLastSalerInfos"), 0, [&] {
        ParamsFile params(m_ctx);
        LastSaler saler;
        LastClient client;
        // Both parameter file entries must read for anything to be restored; a failed seller read
        // skips the client read.
        const bool read =
            params.GetLastSalerContractInfos(saler) && params.GetLastClientInfos(client);
        if (!read) {
            // The sale goes on; the cashier types the seller and the customer.
            QString path = ConfigFiles(m_ctx).GetFilePath(QStringLiteral("ParamsFile"));
            path = path.isEmpty() ? ConfigFiles::pathFileName()
                                  : QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
            m_ctx.log().WriteErrorLog(
                at("DisplayLastSalerInfos"),
                QStringLiteral("The parameters file %1 cannot be read").arg(path),
                QStringLiteral("1.0"), 0, QStringLiteral("Standard"));
            m_ctx.prompt().message(Msg::text(Msg::ParamsFileUnreadable).arg(path));
            return;
        }
        if (restoreKept(saler, client))
            return;
        // The seller is restored only for the same login. Its warehouse and bin come back only
        // when the contract is still known, since setSeller clears them. The paydesk comes back
        // for the same login even when the seller does not.
        if (saler.Login == m_ctx.values().CurrentUserLogin) {
            if (setSeller(saler.ContractCode)) {
                setWarehouse(saler.WHCode);
                setBin(saler.BINCode);
            }
            setPaydesk(saler.Paydesk);
        }
        if (!m_remembersCustomer) {
            // Each sale names its customer afresh: nothing of the sale before stays.
            forgetCustomer();
            return;
        }
        // The remembered client is set only when setCustomer found the contract and that client
        // differs from the one setCustomer already picked (the first of its clients).
        if (!client.ContractCode.trimmed().isEmpty() && setCustomer(client.ContractCode) &&
            !client.Code.trimmed().isEmpty() && client.Code.trimmed() != m_client)
            setClient(client.Code);
        // The transaction is restored on its own; setTransaction still checks that the login may
        // use it.
        if (!client.SaleTransact.trimmed().isEmpty())
            setTransaction(client.SaleTransact);
    });
}

// The sale before was recorded a short while ago by this login with the seller, customer and
// transaction the parameters file names: the new sale shows them as that sale's lookups answered.
bool SaleCore::restoreKept(const LastSaler& saler, const LastClient& client) {
    // kKeptMs bounds how long the kept lookups are trusted. Past it, with nothing kept, or when
    // customers are not remembered, every lookup runs again.
    if (!m_kept || m_kept->since.hasExpired(kKeptMs) || !m_remembersCustomer)
        return false;
    const Kept& k = *m_kept;
    const QString login = m_ctx.values().CurrentUserLogin;
    // Every value in the file must equal the kept one exactly, and the seller, customer and
    // transaction must not be empty. Any difference falls back to the full lookups.
    if (k.login != login || saler.Login != login || saler.ContractCode.trimmed() != k.seller ||
        saler.WHCode.trimmed() != k.warehouse || k.seller.isEmpty() ||
        client.ContractCode.trimmed() != k.customer || k.customer.isEmpty() ||
        client.Code.trimmed() != k.client || client.SaleTransact.trimmed() != k.transaction ||
        k.transaction.isEmpty())
        return false;
    m_seller = k.seller;
    m_sellerName = k.sellerName;
    // The seller's transfers change as the warehouse issues stock: they are read afresh.
    m_stockIssues = SaleLookups(m_ctx).GetContractStockIssue(m_seller);
    m_warehouse = k.warehouse;
    m_bins = k.bins;
    // The bin and the paydesk are not part of the kept copy; they are taken from the file, as
    // after a normal lookup.
    setBin(saler.BINCode);
    setPaydesk(saler.Paydesk);
    m_customer = k.customer;
    m_customerName = k.customerName;
    m_customerKnown = true;
    m_clients = k.clients;
    m_client = k.client;
    m_clientName = k.clientName;
    m_clientAddress = k.clientAddress;
    m_feeSchemes = k.feeSchemes;
    m_transaction = k.transaction;
    m_payMode = k.payMode;
    // applySaleType also updates the claim and recomputes the fees, as after a transaction choice.
    applySaleType(k.transSaleType);
    return true;
}

// A sale without a TransID has stored nothing, so there is nothing to give back.
bool SaleCore::giveBack() {
    if (m_transId <= 0)
        return true;
    // Everything of the sale is given back together, or nothing is; the hold goes after.
    if (!AbandonedSales(m_ctx).giveBack(m_transId, m_saleType, m_stockIssue))
        return false;
    // finish runs only after AbandonedSales::giveBack has committed, as SaleClaim::finish
    // requires. On failure the claim stays with this till and the sale stays open.
    if (m_claim)
        m_claim->finish();
    m_claim.reset();
    return true;
}

bool SaleCore::cancel(bool ask) {
    // No open sale counts as cancelled. On a failed give-back the sale stays open; an outage has
    // already been told, so only other failures get the give-back message.
    if (!isOpen())
        return true;
    if (ask && !m_ctx.prompt().confirm(Msg::text(Msg::CancelOperationQuestion),
                                       UserPrompt::Buttons::YesCancel))
        return false;
    if (!giveBack())
        return m_ctx.lastFailureWasOutage() ? false : refuse(Msg::text(Msg::SaleGiveBackFailed));
    clear();
    return true;
}

bool SaleCore::leave() {
    if (!isOpen())
        return true;
    // The question, with the TransID and the line count, is asked only when lines exist. An open
    // sale with no line is given back without asking.
    if (!m_lines.isEmpty() &&
        !m_ctx.prompt().confirm(
            Msg::text(Msg::LeaveOpenSaleQuestion).arg(m_transId).arg(m_lines.size())))
        return false;
    if (!giveBack())
        return m_ctx.lastFailureWasOutage() ? false : refuse(Msg::text(Msg::SaleGiveBackFailed));
    clear();
    return true;
}

// Ends a recorded sale: the registration and the hold go, then the sale is reset. Unlike giveBack,
// nothing goes back to stock.
void SaleCore::finished() {
    if (m_claim)
        m_claim->finish();
    m_claim.reset();
    clear();
}

// ---------------------------------------------------------------------------------------------
// Seller, customer, transaction

bool SaleCore::setSeller(const QString& contract) {
    // The guard's operation name follows the build (isTillane), as does the handling of an empty
    // code below.
    const char* name = m_ctx.isTillane() ? "EdSalerLoginExit" : "EdSalerContractExit";
    bool known = false;
    m_ctx.guardedVoid(at(name), 0, [&] {
        const QString code = contract.trimmed();
        // The full build leaves an empty seller alone; the till refuses it as unknown.
        if (!m_ctx.isTillane() && code.isEmpty()) {
            known = true;
            return;
        }
        SaleLookups lookups(m_ctx);
        QString description;
        // An unknown code clears the seller so that no earlier seller stays behind. The warehouse,
        // bins and stock issues are left as they were in that case.
        if (code.isEmpty() || !lookups.GetContractDescription(code, description)) {
            m_ctx.prompt().message(Msg::text(Msg::UnknowContractCode));
            m_seller.clear();
            m_sellerName.clear();
            return;
        }
        known = true;
        m_seller = code;
        m_sellerName = description;
        // A known seller resets the warehouse, bin and bins, which belonged to the previous one,
        // and reads its stock issues. The chosen stock issue is kept only while lines lock it.
        m_warehouse.clear();
        m_bin.clear();
        m_bins.clear();
        m_stockIssues = lookups.GetContractStockIssue(code);
        if (!m_stockIssueLocked)
            m_stockIssue.clear();
    });
    return known;
}

void SaleCore::setWarehouse(const QString& warehouse) {
    m_ctx.guardedVoid(at("edSalerWHExit"), 0, [&] {
        m_warehouse = warehouse.trimmed();
        const QStringList bins = SaleLookups(m_ctx).GetWarehouseBins(m_warehouse);
        if (!bins.isEmpty()) // a warehouse without bins leaves the previous ones
            m_bins = bins;
    });
}

// Also written into the shared program values as CurrentPaydesk, so everything reading that value
// sees the same paydesk.
void SaleCore::setPaydesk(const QString& paydesk) {
    m_paydesk = paydesk;
    m_ctx.values().CurrentPaydesk = paydesk;
}

// With m_customerKnown false, checkLine refuses lines and customerBalance answers nothing until a
// contract is found again.
void SaleCore::forgetCustomer() {
    m_customer.clear();
    m_customerName.clear();
    m_customerKnown = false;
    m_clients.clear();
    m_client.clear();
    m_clientName.clear();
    m_clientAddress.clear();
}

bool SaleCore::setCustomer(const QString& contract) {
    const char* name = m_ctx.isTillane() ? "EdSalerLoginExit" : "EdSalerContractExit";
    bool known = false;
    m_ctx.guardedVoid(at(name), 0, [&] {
        const QString code = contract.trimmed();
        // A contract that is not known leaves no customer behind: no line can be added then.
        forgetCustomer();
        // In the full build an empty contract simply leaves no customer, with no message; the till
        // refuses it as unknown.
        if (!m_ctx.isTillane() && code.isEmpty())
            return;
        SaleLookups lookups(m_ctx);
        QString description;
        if (code.isEmpty() || !lookups.GetContractDescription(code, description)) {
            m_ctx.prompt().message(Msg::text(Msg::UnknowContractCode));
            return;
        }
        known = true;
        m_customer = code;
        m_customerName = description;
        m_customerKnown = true;
        m_clients = lookups.GetContractClients(code);
        // The first client of the contract is chosen by default; restoring may replace it
        // afterwards.
        if (!m_clients.isEmpty())
            setClient(m_clients.first());
    });
    return known;
}

void SaleCore::setClient(const QString& client) {
    m_ctx.guardedVoid(at("CbClientChange"), 0, [&] {
        m_client = client.trimmed();
        m_clientName.clear();
        m_clientAddress.clear();
        if (!m_client.isEmpty())
            SaleLookups(m_ctx).GetClientData(m_client, m_clientName, m_clientAddress);
    });
}

// Applies only when the login may use the transaction under SALE and, with lines present, the
// transaction's sale type matches theirs. Answers whether it was applied.
bool SaleCore::setTransaction(const QString& description) {
    bool applied = false;
    m_ctx.guardedVoid(at("CbSaleTransChange"), 0, [&] {
        const QString transaction = description.trimmed();
        if (transaction.isEmpty())
            return;
        if (!AccessControl(m_ctx).IsAuthTransForUser(QStringLiteral("SALE"), transaction,
                                                     m_ctx.values().CurrentUserLogin)) {
            m_ctx.prompt().message(Msg::text(Msg::NotAuthorisedTransaction));
            return;
        }
        QString saleType;
        QString payMode;
        // The sale type read here is an invoice-side code, compared with m_transSaleType rather
        // than with m_saleType.
        SaleLookups(m_ctx).GetSaleTransInfo(transaction, saleType, payMode);
        // Lines of another kind cannot stay on the sale: the cashier removes them first.
        if (!m_lines.isEmpty() && saleType != m_transSaleType) {
            m_ctx.prompt().message(Msg::text(Msg::TransactionChangeWithLines));
            return;
        }
        m_transaction = transaction;
        m_payMode = payMode;
        applySaleType(saleType);
        applied = true;
    });
    return applied;
}

// m_transSaleType keeps the invoice code; m_saleType keeps the code used by lines, stock and
// recording. The cash and indirect invoice codes map to CashSale and IndirectSale, any other
// non-empty code is used as it is, and an empty code leaves m_saleType unchanged.
void SaleCore::applySaleType(const QString& code) {
    m_transSaleType = code;
    if (code == Code::InvCashSale || code == Code::InvIndirectSale) {
        m_saleType = code == Code::InvCashSale ? Code::CashSale : Code::IndirectSale;
        // Only a new sale loses its billed flag; a looked-up sale keeps the flag it was recorded
        // with.
        if (m_mode == kInsert)
            m_billed = false;
        m_proforma = false;
    } else if (code == Code::InvDebitNote || code == Code::InvDeposit) {
        m_saleType = code;
        m_proforma = false;
        // A deposit drops any amount handed over and the billed flag; a debit note keeps both.
        if (code == Code::InvDeposit) {
            m_paid = 0;
            m_billed = false;
        }
    } else if (code == Code::InvProforma) {
        m_saleType = code;
        m_proforma = true;
        m_billed = false;
    } else if (!code.isEmpty()) {
        m_saleType = code;
        m_proforma = false;
    }
    // The claim gets the current type and stock issue, so a clean-up would give the sale back
    // correctly. The fees follow, since the pay mode may have changed with the transaction.
    m_ctx.values().CurrentSaleType = m_saleType;
    if (m_claim)
        m_claim->update(m_saleType, m_stockIssue);
    computeFees();
}

// ---------------------------------------------------------------------------------------------
// Lines

SaleCore::Product SaleCore::showProduct(const QString& code) {
    // The answer is also stored in m_product, even when the code is empty or unknown, so that
    // checkLine refuses that product.
    Product p;
    p.code = code.trimmed();
    m_ctx.guardedVoid(at("CbProductExit"), 0, [&] {
        if (p.code.isEmpty())
            return;
        const Pricing::ProductFacts facts = Pricing(m_ctx).GetProductFacts(p.code);
        p.known = facts.known;
        if (!p.known) {
            m_ctx.prompt().message(Msg::text(Msg::UnknownProduct).arg(p.code));
            return;
        }
        p.name = facts.name;
        p.tariff = facts.tariff;
        p.taxGroup = facts.taxGroup;
        p.serialized = facts.serialized;
        // An indirect sale sells what the transfer line still holds.
        if (m_saleType == Code::IndirectSale) {
            // For an indirect sale the quantity left on the transfer line is the availability; the
            // on-hand query below is skipped for that type.
            for (const TransferLine& t : m_transfer) {
                if (t.product == p.code)
                    p.available = t.available();
            }
        }
        // The quantity on hand and the first serial number on hand, asked at once.
        static const QString kOnHand =
            QStringLiteral("(SELECT SUM(Quantity) FROM Stock WHERE ProdCode = ? AND WH_Code = ? "
                           "AND Bin_Code = ? AND Status = ?)");
        static const QString kFirstSerial =
            QLatin1Char('(') + SerialRanges::firstAvailableSerialSql() + QLatin1Char(')');
        // The query runs only with a bin chosen: on hand for sale types other than indirect, first
        // serial for serialized products. Both go into one SELECT, so the serial is column 1 when
        // both are asked and column 0 alone. The binds follow the same order as the columns.
        const bool onHand = m_saleType != Code::IndirectSale && !m_bin.isEmpty();
        const bool firstSerial = p.serialized && !m_bin.isEmpty();
        if (onHand || firstSerial) {
            QStringList columns;
            QVariantList binds;
            if (onHand) {
                columns << kOnHand;
                binds << p.code << m_warehouse << m_bin << Code::Available;
            }
            if (firstSerial) {
                columns << kFirstSerial;
                binds << p.code << m_warehouse << m_bin;
            }
            const QVariantList r = m_ctx.db().row(
                QStringLiteral("SELECT ") + columns.join(QLatin1String(", ")), binds);
            if (onHand)
                p.available = r.value(0).toDouble();
            if (firstSerial)
                p.firstSerial = r.value(onHand ? 1 : 0).toString();
        }
        // A proforma takes nothing from stock, so it gets no stock warning.
        if (p.available <= 0 && !m_proforma)
            p.stockMessage = Msg::text(Msg::NoStockAvailable);
    });
    m_product = p;
    return p;
}

// Once lines lock the stock issue, another transfer is refused. Choosing the same one reads its
// lines again, which is how addLine and removeLine show the new QtySelected.
bool SaleCore::chooseTransfer(const QString& transfer) {
    return m_ctx.guarded(at("CbStockIssueChange"), 0, false, [&] {
        if (m_stockIssueLocked && transfer.trimmed() != m_stockIssue)
            return false; // the sale's lines came from the transfer already chosen
        // The transfer lines are cleared before the number is checked: text that is not a number
        // leaves no transfer lines, while m_stockIssue keeps its earlier value.
        m_transfer.clear();
        bool ok = false;
        const int issue = transfer.trimmed().toInt(&ok);
        if (!ok)
            return false;
        m_stockIssue = transfer.trimmed();
        Db::RowSet q = m_ctx.db().rowSet(
            QStringLiteral("SELECT Stock_Move_Head.To_WH, Stock_Move_Head.To_Bin, "
                           "Stock_Move_Det.ProductCode, Stock_Move_Det.Quantity, "
                           "Stock_Move_Det.QtySelected, Stock_Move_Det.QtyDeclared, "
                           "Stock_Move_Det.QtyReturned, Stock_Move_Det.TariffCode, "
                           "Stock_Move_Det.TaxGroup, Stock_Move_Det.DiscCode FROM Stock_Move_Head, "
                           "Stock_Move_Det WHERE "
                           "Stock_Move_Head.OperNo = ? AND Stock_Move_Head.OperNo = "
                           "Stock_Move_Det.OperNo ORDER BY Stock_Move_Det.ProductCode"),
            {issue});
        // Every row joins the same head, so the first row gives the warehouse and bin for all. A
        // transfer with no rows leaves them unchanged and the transfer lines empty.
        bool first = true;
        while (q.next()) {
            if (first) {
                // An indirect sale sells from where the transfer went.
                m_warehouse = q.value(0).toString();
                m_bin = q.value(1).toString();
                // The transfer's bin joins the bin choices so that it can be shown as the chosen
                // one.
                if (!m_bins.contains(m_bin))
                    m_bins << m_bin;
                first = false;
            }
            TransferLine t;
            t.product = q.value(2).toString();
            t.quantity = q.value(3).toDouble();
            t.selected = q.value(4).toDouble();
            t.declared = q.value(5).toDouble();
            t.returned = q.value(6).toDouble();
            t.tariff = q.value(7).toString();
            t.taxGroup = q.value(8).toString();
            t.discCode = q.value(9).toString();
            m_transfer << t;
        }
        // The claim records the stock issue, so a clean-up can take QtySelected back from it.
        if (m_claim)
            m_claim->update(m_saleType, m_stockIssue);
        return true;
    });
}

// A row out of range leaves the shown product as it was. showProduct supplies the name and kind
// first; the transfer line's tariff, tax group and remaining quantity then replace its answers.
SaleCore::Product SaleCore::takeTransferLine(int row) {
    if (row < 0 || row >= m_transfer.size())
        return m_product;
    const TransferLine t = m_transfer.at(row);
    Product p = showProduct(t.product);
    m_ctx.guardedVoid(at("DBGTransferDetCellClick"), 0, [&] {
        p.tariff = t.tariff;
        p.taxGroup = t.taxGroup;
        p.available = t.available();
        p.stockMessage = p.available > 0 ? QString() : Msg::text(Msg::NoStockAvailable);
    });
    m_product = p;
    return p;
}

// Checks run in order and the first failure is shown: open sale, product code, known product,
// customer, a type that takes lines, a transfer for a non-proforma indirect sale, and a quantity
// in 1..kMaxQuantity. A proforma stops there; other sales also need a serial for a serialized
// product and enough available.
bool SaleCore::checkLine(int quantity, const QString& firstSerial) {
    const Product& p = m_product;
    if (!isOpen())
        return false;
    if (p.code.isEmpty())
        return refuse(Msg::text(Msg::MandatoryFieldMissing));
    if (!p.known)
        return refuse(Msg::text(Msg::UnknownProduct).arg(p.code));
    if (!m_customerKnown)
        return refuse(Msg::text(Msg::CustomerContractFirst));
    // Sale types without lines take their amount in the amount field.
    if (m_saleType != Code::CashSale && m_saleType != Code::IndirectSale &&
        m_saleType != Code::Proforma)
        return refuse(Msg::text(Msg::NoLinesForThisSaleType));
    if (m_saleType == Code::IndirectSale && !m_proforma && m_stockIssue.isEmpty())
        return refuse(Msg::text(Msg::NoTransferChosen));
    if (quantity <= 0 || quantity > kMaxQuantity)
        return refuse(Msg::text(Msg::QuantityOutOfRange).arg(kMaxQuantity));
    // A proforma is only priced: nothing is taken from the stock, no serial number is needed.
    if (m_proforma)
        return true;
    if (p.serialized && firstSerial.trimmed().isEmpty())
        return refuse(Msg::text(Msg::MandatoryFieldMissing));
    // available is a double: with 2.5 available a quantity of 3 is refused and 2 is allowed.
    if (p.available < double(quantity))
        return refuse(Msg::text(Msg::NotEnoughItem));
    return true;
}

// quantity becomes -1 whenever the text is not a whole number in 1..kMaxQuantity, so checkLine
// refuses it with the range message. Example: 0, -4, abc and a number above kMaxQuantity all give
// -1. Empty text gets its own message first.
bool SaleCore::addLine(const QString& quantityText, const QString& firstSerial) {
    bool added = false;
    m_ctx.guardedVoid(at("EdSaleQtyExit"), 0, [&] {
        bool ok = false;
        const qint64 typed = quantityText.trimmed().toLongLong(&ok);
        const int quantity = ok && typed > 0 && typed <= kMaxQuantity ? int(typed) : -1;
        if (quantityText.trimmed().isEmpty()) {
            m_ctx.prompt().message(Msg::text(Msg::MandatoryFieldMissing));
            return;
        }
        if (!checkLine(quantity, firstSerial))
            return;
        // Priced for the quantity typed, with the sale's customer, even when the line merges into
        // an existing one.
        const double unitPrice =
            Pricing(m_ctx).GetUnitPrice(m_product.code, m_product.tariff, m_customer, quantity);
        // A proforma stores no serial number.
        added = recordLine(quantity, m_proforma ? QString() : firstSerial.trimmed(), unitPrice);
        if (added) {
            m_lastProduct = m_product.code;
            m_lastUnitPrice = unitPrice;
            // The first stored line of an indirect sale locks its stock issue, and the transfer is
            // read again so its lines show the new QtySelected.
            if (m_saleType == Code::IndirectSale && !m_proforma) {
                m_stockIssueLocked = true;
                chooseTransfer(m_stockIssue);
            }
        }
    });
    // After any refusal or failure the lines and totals are read again from the database, as the
    // list held may no longer match them.
    if (!added) {
        reload();
        return false;
    }
    // The lines hold the line just stored (recordLine): the totals follow them.
    totalsFollowLines();
    if (m_proforma)
        return true;
    // What is left of the product, and where its next line starts.
    const double left = m_product.available - int(quantityText.trimmed().toLongLong());
    if (m_saleType == Code::IndirectSale) {
        // Its transfer line tells what is left; the product shows as chosen from the list.
        showProduct(m_product.code);
        m_product.available = left;
        if (left > 0)
            m_product.stockMessage.clear();
        return true;
    }
    // The same product: its name, tariff, tax group and kind are as shown. Only its next item
    // changes, and what is left.
    Product p = m_product;
    p.available = left;
    p.firstSerial.clear();
    p.stockMessage.clear();
    m_ctx.guardedVoid(at("CbProductExit"), 0, [&] {
        Db& db = m_ctx.db();
        // The next available serial is read afresh now that the line has been stored.
        if (p.serialized && !m_bin.isEmpty())
            p.firstSerial =
                db.scalar(SerialRanges::firstAvailableSerialSql(), {p.code, m_warehouse, m_bin})
                    .toString();
        // Nothing left by this count: the stock rows tell whether there is any.
        if (left <= 0) {
            const double stock =
                m_bin.isEmpty()
                    ? 0.0
                    : db.scalar(QStringLiteral("SELECT SUM(Quantity) FROM Stock WHERE ProdCode = ? "
                                               "AND WH_Code = ? AND Bin_Code = ? AND Status = ?"),
                                {p.code, m_warehouse, m_bin, Code::Available})
                          .toDouble();
            if (stock <= 0)
                p.stockMessage = Msg::text(Msg::NoStockAvailable);
        }
    });
    m_product = p;
    return true;
}

// Writes everything of one line in a single whole transaction. A step that refuses throws
// LineAbandoned and the whole line rolls back, so false means nothing of it was stored. Messages
// are held back while the transaction runs.
bool SaleCore::recordLine(int quantity, const QString& firstSerial, double unitPrice) {
    Db& db = m_ctx.db();
    const QString product = m_product.code;
    AppContext::DeferredMessages hold(m_ctx);
    Line stored; // the line as it is stored
    bool merged = false;
    qint64 linesBefore = -1; // the sale's lines before this one is stored
    qint64 linesAhead = 0;   // those that come before it
    try {
        db.wholeTransaction([&] {
            hold.startAttempt();
            // First, so that no clean-up gives the sale back under the line's rows.
            if (m_claim && !m_claim->stillHeld()) {
                m_ctx.prompt().message(Msg::text(Msg::SaleGivenBackMeanwhile));
                throw LineAbandoned{};
            }
            // A product already in the sale at that price adds to its line.
            const QVariantList place =
                db.row(kLinePlace, {product, unitPrice, product, product, unitPrice, m_transId});
            const QVariant before = place.value(0);
            const int quantityBefore = before.isNull() ? 0 : before.toInt();
            merged = !before.isNull();
            linesBefore = place.value(1).toLongLong();
            linesAhead = place.value(2).toLongLong();
            // The sum is checked in 64 bits before it is formed, so a held quantity plus the typed
            // one can never pass kMaxQuantity or overflow an int.
            if (merged && qint64(quantityBefore) + quantity > kMaxQuantity) {
                m_ctx.prompt().message(Msg::text(Msg::QuantityOutOfRange).arg(kMaxQuantity));
                throw LineAbandoned{};
            }
            const int lineQuantity = quantityBefore + quantity;
            Taxes::LineValue value;
            // Merging deletes the tax rows of the whole product; those of the product's lines at
            // other prices are applied again below.
            if (merged)
                db.exec(QStringLiteral("DELETE FROM Tmp_OperTax_Det WHERE TransID = ? AND "
                                       "ProductCode = ?"),
                        {m_transId, product});
            // A new line's tax rows are written with it.
            QVector<Db::Change> taxRows;
            // The line is valued for its full quantity (held plus typed), so a merged line's
            // amounts replace the old ones instead of adding to them. Only a new line gets its tax
            // rows back to write with it.
            if (!Taxes(m_ctx).ValoriseStockIssueLine(
                    m_transId, lineQuantity, product, unitPrice, m_customer, m_client,
                    m_product.taxGroup, m_product.discCode, value, merged ? nullptr : &taxRows))
                throw LineAbandoned{};
            StockMovements::SaleLine line;
            line.ProductCode = product;
            line.ProdStatus = Code::Available;
            line.FstSerialNo = firstSerial;
            line.TariffCode = m_product.tariff;
            line.TaxGroup = m_product.taxGroup;
            line.DiscCode = m_product.discCode;
            line.BillCode = m_product.billCode;
            line.DiscMode = value.DiscMode;
            line.Quantity = lineQuantity;
            line.UnitPrice = unitPrice;
            line.GrossAmount = value.GrossAmount;
            line.TaxAmount = value.TaxAmount;
            line.Discount = value.Discount;
            line.DiscAmount = value.DiscAmount;
            line.NetAmount = value.NetAmount;
            // stored mirrors the row as written, for placeStoredLine once the transaction has
            // committed.
            stored = Line{product,           unitPrice,          lineQuantity,    firstSerial,
                          value.GrossAmount, m_product.taxGroup, value.TaxAmount, line.DiscCode,
                          value.DiscAmount,  value.NetAmount};
            StockMovements moves(m_ctx);
            if (merged) {
                if (!moves.ReplaceSaleDetInTmptable(m_transId, line))
                    throw LineAbandoned{};
                // The product's other lines keep their taxes.
                Db::RowSet others = db.rowSet(
                    QStringLiteral("SELECT TaxGroup, GrossAmount, DiscAmount FROM Tmp_Invoice_Det "
                                   "WHERE TransID = ? AND ProductCode = ? AND UnitPrice <> ?"),
                    {m_transId, product, unitPrice});
                Taxes taxes(m_ctx);
                while (others.next()) {
                    double total = 0;
                    if (!taxes.ApplicateTaxGroup(
                            m_transId, others.value(0).toString(), m_customer, product, m_client,
                            others.value(1).toDouble() - others.value(2).toDouble(), total))
                        throw LineAbandoned{};
                }
            } else if (!moves.SaveSaleDetToTmptable(m_transId, line, taxRows)) {
                throw LineAbandoned{};
            }
            // A proforma stops after its detail and tax rows: no serial ranges, no cash-sale
            // counts and no QtySelected.
            if (m_proforma)
                return;
            QVector<SerialRanges::Range> taken;
            // Serials are taken for the typed quantity only, starting at firstSerial. The ranges
            // taken feed the cash-sale counts below.
            if (m_product.serialized) {
                bool ok = true;
                SerialRanges(m_ctx).SaveSaleSerialNo(m_transId, m_saleType, product, firstSerial,
                                                     Code::Available, m_warehouse, m_bin, quantity,
                                                     unitPrice, ok, &taken);
                if (!ok)
                    throw LineAbandoned{};
            }
            // A cash sale records which stock issues its items came from, through the ranges
            // taken. An indirect sale adds the typed quantity to QtySelected of its chosen issue,
            // which removeLine or AbandonedSales::giveBack takes back.
            if (m_saleType == Code::CashSale) {
                if (!moves.SaveCashSaleTransfer(m_transId, product, taken))
                    throw LineAbandoned{};
            } else if (m_saleType == Code::IndirectSale) {
                bool ok = true;
                moves.UpdateStockTransferQty(m_stockIssue, product, QStringLiteral("QtySelected"),
                                             QStringLiteral("ADD"), quantity, ok);
                if (!ok)
                    throw LineAbandoned{};
            }
        });
    } catch (const LineAbandoned&) {
        return false;
    }
    m_ctx.reached("after-reservation");
    // The line just stored joins the lines read before it, unless they must be read again.
    if (!placeStoredLine(m_lines, stored, merged, linesBefore, linesAhead))
        reload();
    return true;
}

// Throws LineAbandoned, so it belongs inside a line transaction (removeLine). It deletes the
// product's tax rows and applies each remaining line's tax group again on its gross less discount.
// With no line of the product left, no tax row remains.
void SaleCore::rebuildTaxes(const QString& product) {
    Db& db = m_ctx.db();
    db.exec(QStringLiteral("DELETE FROM Tmp_OperTax_Det WHERE TransID = ? AND ProductCode = ?"),
            {m_transId, product});
    Db::RowSet rest =
        db.rowSet(QStringLiteral("SELECT TaxGroup, GrossAmount, DiscAmount FROM Tmp_Invoice_Det "
                                 "WHERE TransID = ? AND ProductCode = ?"),
                  {m_transId, product});
    Taxes taxes(m_ctx);
    while (rest.next()) {
        double total = 0;
        if (!taxes.ApplicateTaxGroup(m_transId, rest.value(0).toString(), m_customer, product,
                                     m_client, rest.value(1).toDouble() - rest.value(2).toDouble(),
                                     total))
            throw LineAbandoned{};
    }
}

// The line is copied before anything changes, since reload replaces m_lines afterwards.
bool SaleCore::removeLine(int row, bool ask) {
    if (!isOpen() || row < 0 || row >= m_lines.size())
        return false;
    const Line line = m_lines.at(row);
    if (ask && !m_ctx.prompt().confirm(Msg::text(Msg::RemoveLineQuestion)
                                           .arg(line.product)
                                           .arg(line.quantity)
                                           .arg(amountText(line.unitPrice))))
        return false;
    bool removed = false;
    m_ctx.guardedVoid(at("RemoveSaleItem"), 0, [&] {
        Db& db = m_ctx.db();
        AppContext::DeferredMessages hold(m_ctx);
        // Whether the product is serialized is read from the product before the transaction, not
        // from the line.
        const bool serialized = SerialRanges(m_ctx).IsSerializedProd(line.product);
        try {
            db.transaction([&] {
                if (m_claim && !m_claim->stillHeld()) {
                    m_ctx.prompt().message(Msg::text(Msg::SaleGivenBackMeanwhile));
                    throw LineAbandoned{};
                }
                StockMovements moves(m_ctx);
                if (!m_proforma) {
                    // Only a serialized cash-sale line has ranges in Tmp_Invoice_SN to hand back
                    // to its stock issues' counts. An indirect line takes its whole quantity off
                    // QtySelected.
                    if (m_saleType == Code::CashSale && serialized) {
                        // The line's items go back to the counts of the stock issues they came
                        // from.
                        QVector<SerialRanges::Range> given;
                        Db::RowSet q = db.rowSet(
                            QStringLiteral("SELECT FstItemNo, LastItemNo, Quantity FROM "
                                           "Tmp_Invoice_SN WHERE TransID = ? AND ProductCode = ? "
                                           "AND UnitPrice = ?"),
                            {m_transId, line.product, line.unitPrice});
                        while (q.next()) {
                            SerialRanges::Range r;
                            r.FstItemNo = q.value(0).toLongLong();
                            r.LastItemNo = q.value(1).toLongLong();
                            r.Quantity = q.value(2).toLongLong();
                            given << r;
                        }
                        // With no range rows there is nothing to give back, and the call is
                        // skipped.
                        if (!given.isEmpty() &&
                            !moves.RemoveCashSaleTransfer(m_transId, line.product, given))
                            throw LineAbandoned{};
                    } else if (m_saleType == Code::IndirectSale) {
                        bool ok = true;
                        moves.UpdateStockTransferQty(m_stockIssue, line.product,
                                                     QStringLiteral("QtySelected"),
                                                     QStringLiteral("REMOVE"), line.quantity, ok);
                        if (!ok)
                            throw LineAbandoned{};
                    }
                }
                if (serialized && !SerialRanges(m_ctx).DeleteSalesItemsSerie(
                                      m_transId, line.product, line.unitPrice))
                    throw LineAbandoned{};
                if (!moves.DeleteSalesDetails(m_transId, line.product, line.unitPrice) ||
                    !moves.DeleteStockMoveDetails(m_transId, line.product))
                    throw LineAbandoned{};
                // The tax details of the product are those of its remaining lines.
                rebuildTaxes(line.product);
            });
            removed = true;
        } catch (const LineAbandoned&) {
        }
    });
    // reload runs whether or not the line went, so the list and totals match the database.
    reload();
    // Removing the last line of an indirect sale unlocks the stock issue; the transfer is read
    // again for its QtySelected.
    if (m_saleType == Code::IndirectSale && !m_proforma) {
        if (m_lines.isEmpty())
            m_stockIssueLocked = false;
        chooseTransfer(m_stockIssue);
    }
    // The product shown gets its availability again, as the removal gave items back.
    if (removed && !m_product.code.isEmpty())
        showProduct(m_product.code);
    return removed;
}

// m_lines is replaced only at the end, so a failed read leaves the previous lines. With no TransID
// the lines become empty. The totals are recomputed in both cases.
void SaleCore::reload() {
    m_ctx.guardedVoid(at("DisplaySaleDetail"), 0, [&] {
        QVector<Line> lines;
        if (m_transId > 0) {
            Db::RowSet q = m_ctx.db().rowSet(kLinesInOrder, {m_transId});
            while (q.next()) {
                Line l;
                l.product = q.value(0).toString();
                l.unitPrice = q.value(1).toDouble();
                l.quantity = q.value(2).toInt();
                l.firstSerial = q.value(3).toString();
                l.gross = q.value(4).toDouble();
                l.taxGroup = q.value(5).toString();
                l.tax = q.value(6).toDouble();
                l.discCode = q.value(7).toString();
                l.discount = q.value(8).toDouble();
                l.net = q.value(9).toDouble();
                lines << l;
            }
        }
        m_lines = lines;
    });
    totalsFollowLines();
}

// The totals are those of the lines held (amount-only sales keep the amount typed); the fees
// follow them.
void SaleCore::totalsFollowLines() {
    if (totalsFromLines(m_saleType)) {
        const Totals t = totalsOf(m_lines, m_ctx.values().DecimalDigits);
        m_gross = t.gross;
        m_tax = t.tax;
        m_discount = t.discount;
        m_net = t.net;
    }
    computeFees();
}

// Finds the line last added by product and exact unit price. When it is gone the last row is the
// answer, and -1 when there are no lines.
int SaleCore::lastLineRow() const {
    for (int i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).product == m_lastProduct && m_lines.at(i).unitPrice == m_lastUnitPrice)
            return i;
    }
    return m_lines.isEmpty() ? -1 : int(m_lines.size()) - 1;
}

// ---------------------------------------------------------------------------------------------
// Payment

void SaleCore::computeFees() {
    // Fees on the whole net amount; computeChange may then work them out again on the amount
    // handed over.
    m_ctx.guardedVoid(at("UpdateSaleCumul"), 0, [&] {
        m_fees = ValueFormats::roundTo(feesOf(m_net), m_ctx.values().DecimalDigits);
    });
    computeChange();
}

// As CollectionFees::GetCollectionFees, the pay mode's scheme read once for the sale.
double SaleCore::feesOf(double amount) {
    // A zero amount needs no read. Each pay mode's scheme is cached in m_feeSchemes; clear empties
    // the cache, and the kept lookups carry it to the next sale. A failed read is not cached, and
    // an empty scheme code means no fees.
    if (amount == 0)
        return 0.0;
    CollectionFees fees(m_ctx);
    auto scheme = m_feeSchemes.constFind(m_payMode);
    if (scheme == m_feeSchemes.constEnd()) {
        FeeScheme read;
        if (!fees.GetPayModeCollFees(m_payMode, read.code, read.mode))
            return 0.0; // told and logged; read again next time
        scheme = m_feeSchemes.insert(m_payMode, read);
    }
    if (scheme->code.isEmpty())
        return 0.0;
    return fees.GetCollFeesValue(scheme->code, scheme->mode, amount);
}

void SaleCore::computeChange() {
    m_ctx.guardedVoid(at("EdNetToPayChange"), 0, [&] {
        // Example, with balance() at 100 and net 100: paid 120 with fees of 2 on 100 gives change
        // 120 - 100 - 2 = 18. Paid 50 takes the fees on 50 instead.
        if (m_net == 0 || m_paid == 0) {
            m_change = 0;
            return;
        }
        const double base = m_paid >= m_net ? m_net : m_paid;
        m_fees = ValueFormats::roundTo(feesOf(base), m_ctx.values().DecimalDigits);
        // Rounded to 9 places to drop floating noise, not to DecimalDigits.
        m_change = ValueFormats::roundTo(m_paid - balance() - m_fees, 9);
    });
}

// For amount-only sales the typed amount is both gross and net, with no tax or discount;
// totalsFollowLines leaves it alone for those types.
void SaleCore::setNetAmount(double amount) {
    m_gross = amount;
    m_tax = 0;
    m_discount = 0;
    m_net = m_gross + m_tax - m_discount;
    computeFees();
}

void SaleCore::setPaidAmount(double amount) {
    m_paid = amount;
    computeChange();
}

// For a credit note the amount paid becomes its whole amount.
void SaleCore::paidAmountLeft() {
    m_ctx.guardedVoid(at("EdPaidAmountExit"), 0, [&] {
        if (m_paid == 0)
            m_fees = 0;
        if (m_saleType == Code::CreditNote) {
            m_gross = m_paid;
            m_tax = 0;
            m_discount = 0;
            m_net = m_paid;
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Recording

void SaleCore::setNote(const QString& note) {
    constexpr int kNoteLength = 255; // the Note column of the heads and of the payments
    m_note = ValueFormats::columnText(note, kNoteLength);
}

// Sales that take lines need at least one line, a customer and a seller.
bool SaleCore::SaleCorrect() const {
    // Notes and deposits are amounts: they take no product lines.
    if (m_saleType == Code::Deposit || m_saleType == Code::DebitNote ||
        m_saleType == Code::CreditNote)
        return !m_customer.isEmpty();
    return !m_lines.isEmpty() && !m_customer.isEmpty() && !m_seller.isEmpty();
}

// What a payment applies: the balance, or what was handed over less the fees when that does
// not cover the balance and the fees.
double SaleCore::appliedAmount(double handed, double fees) const {
    // Example, with 2 decimals, owed 100 and fees 3: handed 90 applies 87, while handed 103 or
    // more applies 100.
    const double owed = balance();
    return ValueFormats::roundTo(owed + fees > handed ? handed - fees : owed,
                                 m_ctx.values().DecimalDigits);
}

// A date set on the sale comes first, then the session date, then today from the clock.
QDate SaleCore::recordingDay() const {
    if (m_saleDate.isValid())
        return m_saleDate;
    const QDate session = m_ctx.values().SessionDate;
    return session.isValid() ? session : m_ctx.clock().today();
}

QString SaleCore::recordingCurrency() const {
    return m_currency.isEmpty() ? m_ctx.values().BaseCurr : m_currency;
}

bool SaleCore::validate() {
    // A second Save while one runs (a double click, Enter held down) records nothing.
    if (m_saving)
        return false;
    // The guard sets the flag for the whole call and clears it on every return, early ones
    // included.
    struct Saving {
        bool& flag;
        explicit Saving(bool& f)
            : flag(f) {
            flag = true;
        }
        ~Saving() { flag = false; }
    } saving(m_saving);
    // A looked-up sale only takes a further payment or a delivery.
    if (m_saved.shown)
        return recordOnDisplayed();
    if (!isOpen() || !SaleCorrect())
        return false;

    const ProgramValues& v = m_ctx.values();
    const QString saleType = m_saleType;
    const int transId = m_transId;
    const QDate day = recordingDay();
    const QString currency = recordingCurrency();
    const double handed = m_paid;
    // Nothing handed means no fees are recorded, even when fees were computed.
    const double fees = handed == 0 ? 0.0 : m_fees;
    const double applied = appliedAmount(handed, fees);
    // A negative change, when not enough was handed, is recorded as 0.
    const double change = m_change > 0 ? m_change : 0.0;
    const bool paydesk = !m_paydesk.isEmpty();
    // Read in the unit that records the sale: a server that stops answering is waited for once,
    // not once for each of the limits.
    const auto validStatus = [&] {
        return AccessControl(m_ctx).UserCanValidateOper(saleType, v.CurrentUserLogin, m_net);
    };
    // The recorded references start as the TransID, no invoice (-1) and no receipt (0); the
    // document numbers are set only once the recording succeeds.
    m_recordedRef = transId;
    m_recordedInvoice = -1;
    m_recordedReceipt = 0;

    // Deposits and notes are recorded whole by their own functions, and print their document.
    if (saleType == Code::Deposit || saleType == Code::CreditNote || saleType == Code::DebitNote) {
        bool ok = true;
        int invoice = -1;
        int receipt = 0;
        if (saleType == Code::Deposit)
            AdvancesAndNotes(m_ctx).SaveDepositInvoice(transId, saleType, m_customer, ok, invoice,
                                                       applied, m_net, validStatus(), m_payMode,
                                                       day, QString(), m_client);
        else
            ok = AdvancesAndNotes(m_ctx).SaveCreditDebitNote(
                saleType, m_customer, m_client, applied, m_net, invoice, transId, validStatus(),
                currency, m_note, m_payMode, day, receipt);
        if (!ok)
            return saveFailed();
        m_recordedInvoice = invoice;
        m_recordedReceipt = receipt;
        rememberSellerAndCustomer();
        // The temporary rows are deleted after the note or deposit was saved by its own function.
        Numbering(m_ctx).DeleteSaleTempTablesRecords(transId);
        finished();
        return true;
    }

    // Immediate billing applies only to a cash sale, not a proforma, with billNow set.
    const bool bill = m_billNow && saleType == Code::CashSale && !m_proforma;
    int invoiceNo = -1;
    int receipt = 0;
    bool recorded = false;
    // The document numbers are drawn before the unit, each by a short statement of its own: the
    // counters are not held locked while the sale is recorded (tills would queue behind each
    // other, and take them in different orders). A recording that fails leaves a gap.
    const int drawnInvoice = saleType != Code::CashSale ? SaleHeads(m_ctx).GetInvoiceNo() : -1;
    // A receipt number is drawn only when a paydesk will collect a non-zero amount, and a bill
    // number only for immediate billing. A cash sale otherwise needs no invoice number.
    const int drawnReceipt =
        !m_proforma && paydesk && applied != 0 ? SaleHeads(m_ctx).GetReceiptNo() : 0;
    const int drawnBill = bill ? SaleHeads(m_ctx).GetInvoiceNo() : -1;
    {
        // Nothing is shown while the unit holds its locks: refusals wait for its end.
        AppContext::DeferredMessages hold(m_ctx);
        recorded = m_ctx.guardedVoid(at("SaveNewSale"), 0, [&] {
            // Its parts set no savepoints: any of them failing abandons the recording.
            m_ctx.db().wholeTransaction([&] {
                hold.startAttempt();
                invoiceNo = -1;
                receipt = 0;
                // Checked first inside the unit: a sale that a clean-up gave back is never
                // recorded.
                if (m_claim && !m_claim->stillHeld())
                    throw Failure(QStringLiteral("Sale %1 was given back meanwhile").arg(transId));
                SaleHeads heads(m_ctx);
                // A cash sale is recorded with invoice number -1; every other type needs the
                // number drawn before.
                if (saleType != Code::CashSale) {
                    invoiceNo = drawnInvoice;
                    if (invoiceNo <= 0)
                        throw Failure(QStringLiteral("No invoice number for sale %1").arg(transId));
                }
                bool ok = true;
                QString invoiceType;
                heads.SaveNewInvoice(transId, invoiceNo, saleType, ok, invoiceType, false,
                                     QString(), Code::Receivable, m_delivered, m_note, 0, m_net,
                                     m_discount, m_tax, m_gross, validStatus(), m_payMode, day,
                                     QString(), m_client, m_customer);
                if (!ok)
                    throw Failure(
                        QStringLiteral("The head of sale %1 was not written").arg(transId));
                m_ctx.reached("after-head");
                if (!m_proforma) {
                    // Without a paydesk the sale is recorded unpaid. A failed SavePayment also
                    // records it unpaid, with receipt 0, and the recording goes on.
                    if (!paydesk) {
                        // The sale is recorded without its payment.
                        m_ctx.prompt().message(Msg::text(Msg::UserNotAllowToCollect));
                    } else {
                        Payments payments(m_ctx);
                        receipt = drawnReceipt;
                        // The payment and what it gives to the sale are written together.
                        const Payments::Paying paying{invoiceNo, transId, applied, invoiceType};
                        if (payments.SavePayment(m_customer, m_client, QString(), receipt, change,
                                                 fees, applied, handed, m_paydesk, m_note,
                                                 QString(), currency, m_payMode, day,
                                                 Payments::SalePayment, &paying)) {
                            if (!heads.UpdateSalePayment(invoiceNo, transId, saleType, false,
                                                         applied))
                                throw Failure(QStringLiteral("The payment of sale %1 was not "
                                                             "applied")
                                                  .arg(transId));
                        } else {
                            receipt = 0;
                        }
                    }
                    SerialRanges ranges(m_ctx);
                    StockMovements moves(m_ctx);
                    ranges.SoldItems(transId, ok);
                    if (ok)
                        moves.UpdateTransferQtyAfterSale(transId, saleType, m_stockIssue, true, ok);
                    if (!ok)
                        throw Failure(
                            QStringLiteral("The stock of sale %1 was not updated").arg(transId));
                    // The sale's status is set only when a receipt was written.
                    if (receipt > 0 && !heads.UpdateSaleStatus(saleType, invoiceNo, transId, false))
                        throw Failure(
                            QStringLiteral("The status of sale %1 was not set").arg(transId));
                    // The rows every till shares, the stock counts and the queue of sold ranges
                    // (whose numbering keeps the tills recording at the same moment in line),
                    // are written last: they stay locked until the commit. Billing reuses the
                    // sale's temporary rows: they come before it.
                    if (!moves.UpdateInventoryAfterSale(transId, Code::Available, Code::Sold,
                                                        m_warehouse, m_bin, m_warehouse, m_bin))
                        ok = false;
                    // Unless billing reuses them, the temporary rows go with the queue.
                    if (ok)
                        ranges.SaveSoldSNRange(transId, ok,
                                               bill ? QVector<Db::Change>()
                                                    : Numbering::saleTempRowsDeletes(transId));
                    if (!ok)
                        throw Failure(
                            QStringLiteral("The stock of sale %1 was not updated").arg(transId));
                    // The cash sale's status is set first, then it is billed under the number
                    // drawn before. invoiceNo becomes the bill's number, which is printed below.
                    if (bill) {
                        if (!heads.UpdateSaleStatus(Code::CashSale, invoiceNo, transId, false))
                            throw Failure(
                                QStringLiteral("The status of sale %1 was not set").arg(transId));
                        bool billed = true;
                        int billInvoice = drawnBill;
                        if (!Billing(m_ctx).BilledCashSale(transId, billInvoice, billed) || !billed)
                            throw Failure(QStringLiteral("Sale %1 was not billed").arg(transId));
                        invoiceNo = billInvoice;
                    }
                }
                // The sale's temporary rows go with the recording (with the queue, unless billing
                // reused them); a proforma's stay for its ticket (they hold no stock).
                if (!m_proforma && bill && !Numbering(m_ctx).DeleteSaleTempTablesRecords(transId))
                    throw Failure(QStringLiteral("The temporary rows of sale %1 were not removed")
                                      .arg(transId));
                m_ctx.reached("before-commit");
            });
        });
    }
    if (!recorded)
        return saveFailed();
    m_recordedInvoice = invoiceNo;
    m_recordedReceipt = receipt;
    // Copied before finished clears the sale, since printing and the advances use them afterwards.
    const double net = m_net;
    const QString customer = m_customer;
    const QString client = m_client;
    const bool proforma = m_proforma;
    rememberSellerAndCustomer();
    m_ctx.reached("before-print");
    // The documents, from what was recorded.
    Documents documents(m_ctx);
    // Only one document is printed: the billed invoice, else the receipt, else the sale ticket.
    if (bill)
        Billing(m_ctx).PrintBilledInvoice(invoiceNo);
    else if (receipt > 0)
        documents.PrintReceipt(receipt);
    else
        documents.PrintSaleTicket(m_className, transId, net, m_ctx.formats().DateToISOStr(day),
                                  currency);
    // The ticket is printed, so a proforma's temporary rows go now.
    if (proforma)
        Numbering(m_ctx).DeleteSaleTempTablesRecords(transId);
    finished();
    // The customer's open advances are spent on what the sale left owed.
    if (!proforma) {
        QString level;
        Payments(m_ctx).getPaymentLevel(customer, client, QString(), level);
        // Runs after finished, outside the recording: nothing done here can undo the sale.
        AdvancesAndNotes(m_ctx).AutoACAllocation(customer, client, QString(), saleType, level);
    }
    return true;
}

// The seller is saved on every recording, the customer only when customers are remembered. The
// kept copy is dropped each time and rebuilt only for a new sale from stock on hand with a known
// customer, so a looked-up or indirect sale leaves none.
void SaleCore::rememberSellerAndCustomer() {
    m_ctx.guardedVoid(at("SaveLastSalerInfos"), 0, [&] {
        ParamsFile params(m_ctx);
        LastSaler saler{m_ctx.values().CurrentUserLogin, m_seller, m_warehouse, m_paydesk, m_bin};
        params.SaveLastSalerInfos(saler);
        if (!m_remembersCustomer)
            return;
        LastClient client{m_customer, m_client, m_transaction};
        params.SaveLastClientInfos(client);
        // Kept for a sale entered here, from the stock on hand, to a known customer.
        m_kept.reset();
        if (m_mode != kInsert || !m_stockIssue.isEmpty() || !m_customerKnown)
            return;
        Kept k;
        k.since.start();
        k.login = saler.Login;
        k.seller = m_seller;
        k.sellerName = m_sellerName;
        k.warehouse = m_warehouse;
        k.bins = m_bins;
        k.customer = m_customer;
        k.customerName = m_customerName;
        k.clients = m_clients;
        k.client = m_client;
        k.clientName = m_clientName;
        k.clientAddress = m_clientAddress;
        k.transaction = m_transaction;
        k.transSaleType = m_transSaleType;
        k.payMode = m_payMode;
        k.feeSchemes = m_feeSchemes;
        m_kept = k;
    });
}

// ---------------------------------------------------------------------------------------------
// Looking a recorded sale up

bool SaleCore::lookUp(const QString& reference) {
    // Refused while a sale is open, so an open sale is never replaced. The reference must be a
    // whole number in 1..INT_MAX: 0, -3, 12x and 3000000000 are logged and refused without a
    // message.
    if (isOpen())
        return false;
    clear();
    bool ok = false;
    const qint64 typed = reference.trimmed().toLongLong(&ok);
    if (!ok || typed <= 0 || typed > std::numeric_limits<int>::max()) {
        m_ctx.log().WriteErrorLog(at("EdSaleRefExit"),
                                  QStringLiteral("'%1' is not a sale reference").arg(reference),
                                  QStringLiteral("1.0"), 0, QStringLiteral("Standard"));
        return false;
    }
    const int ref = int(typed);
    bool found = false;
    const bool answered = m_ctx.guardedVoid(QStringLiteral(".GetSaleInfos"), 0, [&] {
        Db& db = m_ctx.db();
        // The cash sale tables first: a reference in both is a cash sale.
        for (const char* table : {"DayCshSale_Head", "CashSales_Head"}) {
            const QVariantList r = db.row(
                QStringLiteral("SELECT ContNo, ClientCode, GrossAmount, TaxAmount, DiscAmount, "
                               "NetAmount, PaidAmount, Note, SaleDate, PayModCode, Delivered, "
                               "Paid, Billed, InvoiceNo FROM %1 WHERE SaleRef = ?")
                    .arg(QLatin1String(table)),
                {ref});
            if (r.isEmpty())
                continue;
            found = true;
            m_saleType = Code::CashSale;
            // The billed flag decides which detail table holds the lines below.
            m_billed = r.value(12).toString() == Code::Yes;
            m_customer = r.value(0).toString();
            m_client = r.value(1).toString();
            m_gross = r.value(2).toDouble();
            m_tax = r.value(3).toDouble();
            m_discount = r.value(4).toDouble();
            m_net = r.value(5).toDouble();
            m_salePaid = r.value(6).toDouble();
            m_note = r.value(7).toString();
            m_saved.date = Db::toDate(r.value(8));
            m_payMode = r.value(9).toString();
            m_saved.delivered = r.value(10).toString();
            m_saved.deliverable = m_saved.delivered != Code::Yes;
            m_saved.payable = r.value(11).toString() != Code::Yes;
            // A null invoice number becomes -1, the value recordOnDisplayed passes for an unbilled
            // cash sale.
            m_saved.invoiceNo = r.value(13).isNull() ? -1 : r.value(13).toInt();
            break;
        }
        if (!found) {
            const QVariantList r =
                db.row(QStringLiteral("SELECT ContNo, ClientCode, GrossAmount, TaxAmount, "
                                      "DiscAmount, NetAmount, PaidAmount, Note, InvoiceDate, "
                                      "NULL, Paymt_Status, InvoiceNo, InvoiceType FROM "
                                      "Invoice_Head WHERE SaleRef = ? ORDER BY InvoiceNo"),
                       {ref});
            if (r.isEmpty())
                return;
            found = true;
            m_saleType = Code::IndirectSale;
            m_customer = r.value(0).toString();
            m_client = r.value(1).toString();
            m_gross = r.value(2).toDouble();
            m_tax = r.value(3).toDouble();
            m_discount = r.value(4).toDouble();
            m_net = r.value(5).toDouble();
            m_salePaid = r.value(6).toDouble();
            m_note = r.value(7).toString();
            m_saved.date = Db::toDate(r.value(8));
            // A payment on a displayed invoice reaches it: its number comes from its head.
            m_saved.payable = r.value(10).toString() != Code::Closed &&
                              r.value(12).toString() != Code::InvProforma;
            m_saved.invoiceNo = r.value(11).toInt();
        }
        // The recorded lines: a billed cash sale's from the billed tables.
        const QString detail =
            m_saleType == Code::CashSale
                ? (m_billed ? QStringLiteral("CashSales_Det") : QStringLiteral("DayCshSale_Det"))
                : QStringLiteral("Invoice_Det");
        QVector<Line> lines;
        for (const QVariantList& l :
             db.rows(QStringLiteral("SELECT ProductCode, UnitPrice, Quantity, FstSerialNo, "
                                    "GrossAmount, TaxGroup, TaxAmount, DiscCode, DiscAmount, "
                                    "NetAmount FROM %1 WHERE SaleRef = ? ORDER BY ProductCode, "
                                    "UnitPrice")
                         .arg(detail),
                     {ref}))
            lines.append(Line{l.value(0).toString(), l.value(1).toDouble(), l.value(2).toInt(),
                              l.value(3).toString(), l.value(4).toDouble(), l.value(5).toString(),
                              l.value(6).toDouble(), l.value(7).toString(), l.value(8).toDouble(),
                              l.value(9).toDouble()});
        m_lines = lines;
    });
    // answered is false when the guard caught and reported a failure; the unknown-reference
    // message is only for a lookup that ran and found nothing.
    if (!found) {
        clear();
        if (answered)
            m_ctx.prompt().message(Msg::text(Msg::UnknownSaleReference));
        return false;
    }
    m_transId = ref;
    m_saved.shown = true;
    // The payment fields start at zero: only a new payment is typed on a displayed sale.
    m_paid = 0;
    m_fees = 0;
    m_change = 0;
    // The customer's description and customers, as when the contract is typed; the sale's own
    // customer code stays.
    const QString client = m_client;
    if (!m_customer.isEmpty()) {
        const QString contract = m_customer;
        // setCustomer clears and fills the customer fields and may tell of an unknown contract,
        // held back here. The recorded contract code is put back whatever it answered, and the
        // recorded client replaces the one setCustomer chose.
        AppContext::DeferredMessages hold(m_ctx);
        setCustomer(contract);
        m_customer = contract;
    }
    setClient(client);
    return true;
}

// A further payment, and for a cash sale its delivery, on the displayed sale: one unit; the
// receipt printed after it.
bool SaleCore::recordOnDisplayed() {
    if (!canSaveDisplayed())
        return false;
    const int ref = m_transId;
    const QDate day = recordingDay();
    const QString currency = recordingCurrency();
    // handed is zero once the sale is no longer payable, so then only a delivery can be recorded.
    const double handed = m_saved.payable ? m_paid : 0.0;
    const double fees = handed == 0 ? 0.0 : m_fees;
    const double applied = appliedAmount(handed, fees);
    // A delivery is recorded only for a cash sale not yet delivered that the cashier marked
    // delivered.
    const bool deliver =
        m_saleType == Code::CashSale && m_saved.deliverable && m_delivered == Code::Yes;
    // Nothing to deliver and nothing handed: no unit runs, and the answer is false.
    if (!deliver && handed <= 0)
        return false;
    // The invoice type and number follow the sale: an unbilled cash sale has neither (-1), a
    // billed one its cash-sale invoice, and an indirect sale its own invoice.
    const QString invoiceType = m_saleType == Code::CashSale
                                    ? (m_billed ? QString(Code::InvCashSale) : QString())
                                    : QString(Code::InvIndirectSale);
    const int invoiceNo = m_saleType == Code::IndirectSale || m_billed ? m_saved.invoiceNo : -1;
    int receipt = 0;
    bool recorded = false;
    {
        AppContext::DeferredMessages hold(m_ctx);
        recorded = m_ctx.guardedVoid(at("SaveSaleModif"), 0, [&] {
            m_ctx.db().transaction([&] {
                receipt = 0;
                SaleHeads heads(m_ctx);
                if (deliver && !heads.UpdateDeliveredSale(ref, m_billed))
                    throw Failure(QStringLiteral("Sale %1 was not marked delivered").arg(ref));
                // A delivery on its own commits here.
                if (handed <= 0)
                    return;
                // Without a paydesk the delivery still commits, and the cashier is told the
                // payment is not allowed.
                if (m_paydesk.isEmpty()) {
                    m_ctx.prompt().message(Msg::text(Msg::UserNotAllowToCollect));
                    return;
                }
                Payments payments(m_ctx);
                if (!payments.SavePayment(m_customer, m_client, QString(), receipt, m_change, fees,
                                          applied, handed, m_paydesk, m_note, QString(), currency,
                                          m_payMode, day, Payments::SalePayment)) {
                    // No payment is applied and the receipt stays 0; a delivery made above still
                    // commits.
                    receipt = 0;
                    return;
                }
                if (!payments.SaveInvoicePayment(invoiceNo, ref, receipt, applied, invoiceType) ||
                    !heads.UpdateSalePayment(invoiceNo, ref, m_saleType, m_billed, applied) ||
                    !heads.UpdateSaleStatus(m_saleType, invoiceNo, ref, m_billed))
                    throw Failure(
                        QStringLiteral("The payment of sale %1 was not applied").arg(ref));
            });
        });
    }
    if (!recorded)
        return saveFailed();
    m_recordedRef = ref;
    m_recordedInvoice = invoiceNo;
    m_recordedReceipt = receipt;
    if (receipt > 0)
        Documents(m_ctx).PrintReceipt(receipt);
    // The displayed sale holds no claim, so it is only cleared after its receipt is printed.
    clear();
    return true;
}

// ---------------------------------------------------------------------------------------------
// What the sale window adds

void SaleCore::chooseLineCodes(const QString& taxGroup, const QString& discCode,
                               const QString& billCode) {
    // No code is a null text: the line is valued without looking a discount up.
    const auto code = [](const QString& text) {
        // Empty or blank text gives a null QString, not an empty one. The tax group changes only
        // when a code is given, while the discount and bill codes are always replaced, null
        // included.
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? QString() : trimmed;
    };
    if (!code(taxGroup).isNull())
        m_product.taxGroup = code(taxGroup);
    m_product.discCode = code(discCode);
    m_product.billCode = code(billCode);
}

// A blank product answers a null text without asking Pricing.
QString SaleCore::productBillCode(const QString& product) {
    const QString code = product.trimmed();
    return code.isEmpty() ? QString() : Pricing(m_ctx).GetProductBillCode(code);
}

// No answer without a known customer, or when no payment level is found; the level chooses which
// balance GetOwnerBalance reads.
std::optional<double> SaleCore::customerBalance(const QString& client) {
    if (!m_customerKnown)
        return std::nullopt;
    QString level;
    Payments(m_ctx).getPaymentLevel(m_customer, client.trimmed(), QString(), level);
    if (level.isEmpty())
        return std::nullopt;
    return AccountFigures(m_ctx).GetOwnerBalance(m_customer, client.trimmed(), QString(), level);
}

// Each list is read afresh on every call: transactions, products and tariffs through SaleLookups,
// tax groups and the code lists through ReferenceLists.
SaleCore::Choices SaleCore::choices() {
    Choices c;
    SaleLookups lookups(m_ctx);
    ReferenceLists lists(m_ctx);
    // Each code list is an ordered query without binds, filled from the named column.
    const auto codes = [&](const char* sql, const char* column) {
        return lists.FillComboWithDataSet(QLatin1String(sql), {}, QLatin1String(column));
    };
    c.transactions = lookups.transactionList();
    c.products = lookups.productList();
    c.tariffs = lookups.tariffList();
    c.taxGroups = lists.FillTaxGroupCombo(QStringLiteral("PRODUCT"));
    c.discounts = codes("SELECT DiscCode FROM Discount ORDER BY 1", "DiscCode");
    c.billCodes = codes("SELECT BillCode FROM BillCode ORDER BY 1", "BillCode");
    c.payModes = codes("SELECT PayModeCode FROM PayMode ORDER BY 1", "PayModeCode");
    c.currencies = codes("SELECT CurCode FROM Currency ORDER BY 1", "CurCode");
    return c;
}
