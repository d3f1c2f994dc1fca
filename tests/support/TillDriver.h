#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class AppContext;
class SaleCore;
class ScriptedPrompt;

// A till without a window: it sells an order through the sale core exactly as a cashier does on
// the sale tab (start, transaction, seller and counter, customer, each line shown then added,
// the amount handed over, Save) and says what came of it. It decides nothing itself: every rule
// is the sale core's. A line refused or failed gives the sale back (the cashier cancels it); a
// recording that fails is given back the same way, as the cashier would abandon it.
class TillDriver {
public:
    struct Line {
        QString product;
        // Empty: the first serial number the till shows for the product, or the one the cashier
        // picks from it (fromShown, when set).
        QString firstSerial;
        int quantity = 1;
        std::function<QString(const QString& shown)> fromShown;
    };
    struct Order {
        // The sales transaction, as the cashier picks it ("Cash Sale", "Indirect Sale", ...).
        QString transaction = QStringLiteral("Cash Sale");
        QString seller;
        // The seller's counter; an indirect sale sells from where its stock transfer went.
        QString warehouse;
        QString bin;
        QString transfer; // the stock transfer an indirect sale sells from
        QString paydesk;
        QString customer;
        QString client; // empty: the customer's first client
        QVector<Line> lines;
        // Handed over; unset: the net to pay.
        std::optional<double> paid;
        bool billNow = false;
    };
    enum class Result { Saved, Refused, Failed };
    struct Outcome {
        Result result = Result::Failed;
        int TransID = 0;    // the sale's identifier while it was open (0: none was started)
        int saleRef = 0;    // recorded: the sale reference
        int invoiceNo = -1; // recorded: the invoice number, -1 for none
        int receiptNo = 0;  // recorded: the receipt of the payment, 0 for none
        QString saleType;   // the sale core's sale type ("CSH", "INV", ...)
        double net = 0;
        QStringList told; // every text shown to the cashier while the order was sold
        // Statements sent to the database for the order (round trips), and for its recording.
        quint64 statements = 0;
        quint64 recordingStatements = 0;
        bool saved() const { return result == Result::Saved; }
    };

    // The till works on ctx; prompt is the scripted prompt ctx was built with (what the cashier
    // is told is read from it). The sale core lives as long as the till, as on a workstation.
    TillDriver(AppContext& ctx, ScriptedPrompt& prompt);
    ~TillDriver();
    TillDriver(const TillDriver&) = delete;
    TillDriver& operator=(const TillDriver&) = delete;

    Outcome sell(const Order& order);
    SaleCore& sale() { return *m_sale; }
    // Called with the TransID of each sale once it is started, before any of its lines is
    // entered: a load driver notes the sale in flight, in case the till dies before it ends.
    std::function<void(int TransID)> onStart;

    static const char* resultName(Result result);
    // The files a workstation keeps in its current folder for the sale screen to remember the
    // last seller and customer (PathConfig.xml naming Params.xml, both empty). False when they
    // cannot be written.
    static bool writeWorkstationFiles(const QString& folder);

private:
    // Ends the order: the sale given back when it is still open.
    Outcome close(Outcome outcome, Result result);

    AppContext& m_ctx;
    ScriptedPrompt& m_prompt;
    std::unique_ptr<SaleCore> m_sale;
    quint64 m_sentBefore = 0;
};
