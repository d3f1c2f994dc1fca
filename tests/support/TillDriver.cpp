/*
 * Plays a cashier at one till to run an Order through SaleCore and report what happened. sell
 * clears the prompt, counts the statements sent from that point, starts a sale and then sets the
 * transaction, seller, stock source, paydesk, customer and lines in that order. After each step it
 * stops at the first false answer. close abandons any sale left open and fills in the messages and
 * statement count. writeWorkstationFiles prepares the two XML files a till reads.
 */
#include "TillDriver.h"

#include "core/AppContext.h"
#include "core/UserPrompt.h"
#include "data/Db.h"
#include "sale/SaleCore.h"

#include <QDir>
#include <QFile>

TillDriver::TillDriver(AppContext& ctx, ScriptedPrompt& prompt)
    : m_ctx(ctx)
    , m_prompt(prompt)
    , m_sale(std::make_unique<SaleCore>(ctx, QStringLiteral("TMainForm"))) {}

TillDriver::~TillDriver() = default;

// Failed, and any value outside the enum, both give "failed".
const char* TillDriver::resultName(Result result) {
    switch (result) {
    case Result::Saved:
        return "saved";
    case Result::Refused:
        return "refused";
    case Result::Failed:
        break;
    }
    return "failed";
}

// False when either file cannot be opened, when PathConfig.xml reports a write error, or when
// nothing is written to Params.xml.
bool TillDriver::writeWorkstationFiles(const QString& folder) {
    QFile path(QDir(folder).filePath(QStringLiteral("PathConfig.xml")));
    if (!path.open(QIODevice::WriteOnly) ||
        path.write("<P><ParamsFile>Params.xml</ParamsFile></P>") < 0)
        return false;
    path.close();
    QFile params(QDir(folder).filePath(QStringLiteral("Params.xml")));
    return params.open(QIODevice::WriteOnly) &&
           params.write("<Params><LastSaler><ContractCode/><Login/><WHCode/><BINCode/><Paydesk/>"
                        "</LastSaler><LastClient><ContractCode/><Code/><SaleTransact/>"
                        "</LastClient></Params>") > 0;
}

// Called on every way out of sell. The statement count runs from the start of sell, so it also
// includes what the cancel sends.
TillDriver::Outcome TillDriver::close(Outcome outcome, Result result) {
    outcome.result = result;
    // The cashier abandons the sale: everything it took goes back.
    if (m_sale->isOpen())
        m_sale->cancel(false);
    outcome.told = m_prompt.shown();
    outcome.statements = m_ctx.db().statementsSent() - m_sentBefore;
    return outcome;
}

TillDriver::Outcome TillDriver::sell(const Order& order) {
    // Clearing first means shown() holds only this sale's messages, which the refused/failed test
    // depends on.
    m_prompt.clear();
    m_sentBefore = m_ctx.db().statementsSent();
    Outcome outcome;
    // A step that answers false was refused when the cashier was told why, and failed when she
    // was told nothing (the log says what went wrong).
    const auto step = [&](bool done, qsizetype toldBefore) {
        // An empty optional lets sell go on. Given 2 messages before a false answer, 3 after gives
        // Refused, while still 2 gives Failed.
        if (done)
            return std::optional<Result>();
        return std::optional<Result>(m_prompt.shown().size() > toldBefore ? Result::Refused
                                                                          : Result::Failed);
    };
    if (!m_sale->start())
        return close(outcome, Result::Failed);
    // Kept before any step can stop, so a refused or failed outcome still carries the transaction
    // id.
    outcome.TransID = m_sale->TransID();
    if (onStart)
        onStart(outcome.TransID);
    // The new sale shows the seller, customer and transaction of the one before: the cashier
    // types only what differs.
    qsizetype told = m_prompt.shown().size();
    // Each setter is called only when the carried-over value differs from the order.
    if (m_sale->saleTransaction() != order.transaction)
        if (auto r = step(m_sale->setTransaction(order.transaction), told))
            return close(outcome, *r);
    told = m_prompt.shown().size();
    if (m_sale->seller() != order.seller)
        if (auto r = step(m_sale->setSeller(order.seller), told))
            return close(outcome, *r);
    // A transfer takes the place of warehouse and bin. Without one, the warehouse is set again
    // when no bins are loaded, even if its code already matches.
    if (!order.transfer.isEmpty()) {
        told = m_prompt.shown().size();
        if (auto r = step(m_sale->chooseTransfer(order.transfer), told))
            return close(outcome, *r);
    } else {
        if (m_sale->warehouse() != order.warehouse || m_sale->bins().isEmpty())
            m_sale->setWarehouse(order.warehouse);
        if (m_sale->bin() != order.bin)
            m_sale->setBin(order.bin);
    }
    m_sale->setPaydesk(order.paydesk);
    told = m_prompt.shown().size();
    // The customer is set again when the current one is not known, even under the same code.
    if (m_sale->customer() != order.customer || !m_sale->customerKnown())
        if (auto r = step(m_sale->setCustomer(order.customer), told))
            return close(outcome, *r);
    if (!order.client.isEmpty() && m_sale->client() != order.client)
        m_sale->setClient(order.client);
    outcome.saleType = m_sale->CurrentSaleType();

    for (const Line& line : order.lines) {
        told = m_prompt.shown().size();
        const SaleCore::Product shown = m_sale->showProduct(line.product);
        if (auto r = step(shown.known, told))
            return close(outcome, *r);
        // An explicit first serial wins. Otherwise fromShown maps the product's shown first
        // serial, or that serial is used as it is.
        QString first = line.firstSerial;
        if (first.isEmpty())
            first = line.fromShown ? line.fromShown(shown.firstSerial) : shown.firstSerial;
        told = m_prompt.shown().size();
        if (auto r = step(m_sale->addLine(QString::number(line.quantity), first), told))
            return close(outcome, *r);
    }

    m_sale->setBillNow(order.billNow);
    // Without an amount in the order, the cashier pays exactly the net.
    m_sale->setPaidAmount(order.paid.value_or(m_sale->SaleNet()));
    m_sale->paidAmountLeft();
    outcome.net = m_sale->SaleNet();
    // A recording that fails is not a refusal, whatever it shows ("Sale save failed !").
    const quint64 beforeRecording = m_ctx.db().statementsSent();
    const bool recorded = m_sale->validate();
    outcome.recordingStatements = m_ctx.db().statementsSent() - beforeRecording;
    if (!recorded)
        return close(outcome, Result::Failed);
    // The recorded numbers are read only after validate succeeds.
    outcome.saleRef = m_sale->recordedSaleRef();
    outcome.invoiceNo = m_sale->recordedInvoiceNo();
    outcome.receiptNo = m_sale->recordedReceiptNo();
    return close(outcome, Result::Saved);
}
