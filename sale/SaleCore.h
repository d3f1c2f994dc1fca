#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

class AppContext;
struct LastSaler;
struct LastClient;
class SaleClaim;

// One open sale, without a window: who sells, to whom, under which transaction, its lines
// (priced, stored in the temporary sale tables of its TransID with their serial items reserved,
// each line as one unit), its totals, collection fees, balance and change. The sale screens bind
// their fields to it; a test, a benchmark or a load driver runs it alone. Every refusal reaches
// the cashier through the context's prompts, in words that say what to do.
class SaleCore {
public:
    // The largest quantity of one line; the screens let no larger number be typed.
    static constexpr int kMaxQuantity = 1000000;

    struct Line {
        QString product;
        double unitPrice = 0;
        int quantity = 0;
        QString firstSerial;
        double gross = 0;
        QString taxGroup;
        double tax = 0;
        QString discCode;
        double discount = 0;
        double net = 0;
    };
    // A line of the stock transfer an indirect sale takes its stock from.
    struct TransferLine {
        QString product;
        double quantity = 0;
        double selected = 0;
        double declared = 0;
        double returned = 0;
        QString tariff;
        QString taxGroup;
        QString discCode;
        double available() const { return quantity - (declared + selected + returned); }
    };
    // What the screen shows of the product being entered.
    struct Product {
        QString code;
        QString name;
        QString tariff;
        QString taxGroup;
        bool known = false;
        bool serialized = false;
        double available = 0;
        QString firstSerial;
        QString stockMessage; // "No Stock available for this item !" when there is none
        // The codes its next line is stored with (chooseLineCodes); none unless chosen.
        QString discCode;
        QString billCode;
    };

    // Where the sale's log lines say they come from ("TMainForm", "TFSales").
    SaleCore(AppContext& ctx, QString className);
    ~SaleCore();
    SaleCore(const SaleCore&) = delete;
    SaleCore& operator=(const SaleCore&) = delete;

    // Start and end ----------------------------------------------------------------------------
    // Opens a new sale: a new TransID held by this till, the last seller and customer of the
    // workstation. False (with one clear message) when no sale could be started: nothing is
    // open then and TransID is 0.
    bool start();
    // Gives back everything the sale took (items, transfer quantities, temporary rows) after
    // the cashier confirms; false when she declines or when the give-back failed.
    bool cancel(bool ask = true);
    // Before the sale is left for another (a new sale, leaving the program): a sale with lines
    // is given back after the cashier confirms. False: she wants to stay on it.
    bool leave();
    // The sale was recorded elsewhere: drop this till's hold without giving anything back.
    void finished();
    bool isOpen() const { return m_transId > 0 && m_mode == QLatin1String("dsInsert"); }

    // Seller, customer, transaction -----------------------------------------------------------
    // False for an unknown contract (the cashier was told; the field should be cleared).
    bool setSeller(const QString& contract);
    void setWarehouse(const QString& warehouse);
    void setBin(const QString& bin) { m_bin = bin.trimmed(); }
    void setPaydesk(const QString& paydesk);
    bool setCustomer(const QString& contract);
    void setClient(const QString& client);
    // Checks the cashier's right to the transaction and applies its sale type and pay mode;
    // false when refused (state unchanged).
    bool setTransaction(const QString& description);
    void setPayMode(const QString& payMode) { m_payMode = payMode; }

    // Lines ------------------------------------------------------------------------------------
    // Looks the product up and keeps it as the one being entered.
    Product showProduct(const QString& code);
    // The stock transfer of an indirect sale: its lines; the warehouse and bin follow it.
    bool chooseTransfer(const QString& transfer);
    // Takes a transfer line as the product to sell.
    Product takeTransferLine(int row);
    // Prices, stores and reserves a line of the product shown; the quantity as typed. A product
    // already in the sale at the same price adds to that line. False when refused (told) or
    // failed (logged): nothing of the line remains.
    bool addLine(const QString& quantityText, const QString& firstSerial);
    // Removes the line after the cashier confirms (unless ask is false).
    bool removeLine(int row, bool ask = true);
    // Reloads the lines and the totals from the stored lines.
    void reload();

    // Payment ----------------------------------------------------------------------------------
    // The amount of a debit note or a deposit.
    void setNetAmount(double amount);
    // The amount handed over: fees, balance and change follow.
    void setPaidAmount(double amount);
    // Leaving the paid field: fees 0 for nothing paid; a credit note takes the amount.
    void paidAmountLeft();

    // Recording --------------------------------------------------------------------------------
    // Kept to the size of the note column, whole characters.
    void setNote(const QString& note);
    // "YES" or "NO" (stored codes); empty for sales that are not delivered over the counter.
    void setDelivered(const QString& code) { m_delivered = code; }
    // A cash sale billed at once, in its recording.
    void setBillNow(bool bill) { m_billNow = bill; }
    void setCurrency(const QString& currency) { m_currency = currency; }
    // Whether the sale may be recorded: a deposit, a debit or a credit note (amounts, without
    // lines) needs its customer; any other sale its lines, its customer and its seller. Nothing
    // is told.
    bool SaleCorrect() const;
    // Records the open sale as one unit: its head, lines, ranges and taxes, the payment taken
    // and what it pays, the items sold and the stock moved, the cash sale billed when asked,
    // the temporary rows gone. All of it or nothing: on failure "Sale save failed !" is shown
    // and the sale stays open with its lines, to be corrected and recorded again. Documents are
    // printed after the commit from what was recorded (the invoice of a billed sale, else the
    // receipt of a payment, else the ticket); the customer's open advances are then spent and
    // the seller and customer remembered. A second call while one runs does nothing.
    // True when recorded; the sale is then closed (start() opens the next one).
    bool validate();
    // Looking a recorded sale up ---------------------------------------------------------------
    // Shows the recorded sale of that reference (the reference as typed): a day cash sale, then
    // a billed cash sale, then an invoice, the first that holds it; its customer, amounts and
    // lines. An unknown reference is told ("Unknown Sale Reference !"), a text that is not a
    // reference logged; false then, and nothing is shown. The open sale must have been left.
    bool lookUp(const QString& reference);
    // What a displayed sale still takes: a delivery (cash sale not delivered), a payment (not
    // paid). Save is offered while either is possible.
    struct Saved {
        bool shown = false;
        QDate date;
        QString delivered; // "YES" / "NO" of a cash sale, empty for an invoice
        bool deliverable = false;
        bool payable = false;
        int invoiceNo = -1;
    };
    const Saved& saved() const { return m_saved; }
    const QString& note() const { return m_note; }
    bool canSaveDisplayed() const {
        return m_saved.shown && (m_saved.deliverable || m_saved.payable);
    }
    // What the last recording wrote: sale reference, invoice number (-1 for none), receipt
    // number (0 for no payment).
    int recordedSaleRef() const { return m_recordedRef; }
    int recordedInvoiceNo() const { return m_recordedInvoice; }
    int recordedReceiptNo() const { return m_recordedReceipt; }

    // What the sale window adds -------------------------------------------------------------------
    // Whether a new sale restores, and a recorded one remembers, the workstation's last customer
    // and transaction besides its seller. The sale tab does; the sale window keeps the seller only.
    void setRemembersCustomer(bool remembers) { m_remembersCustomer = remembers; }
    // The day the sale is recorded under, its payment with it; an invalid date (the default, and
    // after every start or look-up) is the session's day.
    void setSaleDate(const QDate& day) { m_saleDate = day; }
    // The tax group, discount code and bill code of the next lines of the product shown, as the
    // screen chose them: an empty tax group keeps the product's, an empty code means none.
    void chooseLineCodes(const QString& taxGroup, const QString& discCode, const QString& billCode);
    // The bill code of a product, from its catalogue row.
    QString productBillCode(const QString& product);
    // What the customer owes: the whole account of the sale's contract, or the account of one of
    // its customer codes. No value when it could not be read (logged), never a made-up zero.
    std::optional<double> customerBalance(const QString& client = {});
    // The codes a sale screen offers in its lists.
    struct Choices {
        QStringList transactions; // descriptions
        QStringList products;
        QStringList tariffs;
        QStringList taxGroups; // of products
        QStringList discounts;
        QStringList billCodes;
        QStringList payModes;
        QStringList currencies;
    };
    Choices choices();

    // State -------------------------------------------------------------------------------------
    int TransID() const { return m_transId; }
    const QString& SaleMode() const { return m_mode; }
    const QString& CurrentSaleType() const { return m_saleType; }
    const QString& transactionSaleType() const { return m_transSaleType; }
    bool ProformaMode() const { return m_proforma; }
    bool SaleBilled() const { return m_billed; }
    const QString& CurrentPaydesk() const { return m_paydesk; }
    const QString& payMode() const { return m_payMode; }
    const QString& saleTransaction() const { return m_transaction; }
    const QString& stockIssue() const { return m_stockIssue; }
    bool stockIssueLocked() const { return m_stockIssueLocked; }

    const QString& seller() const { return m_seller; }
    const QString& sellerName() const { return m_sellerName; } // the contract's description
    const QString& warehouse() const { return m_warehouse; }
    const QString& bin() const { return m_bin; }
    const QStringList& bins() const { return m_bins; }
    const QStringList& stockIssues() const { return m_stockIssues; }
    const QString& customer() const { return m_customer; }
    const QString& customerName() const { return m_customerName; }
    bool customerKnown() const { return m_customerKnown; }
    const QStringList& clients() const { return m_clients; }
    const QString& client() const { return m_client; }
    const QString& clientName() const { return m_clientName; }
    const QString& clientAddress() const { return m_clientAddress; }
    const Product& product() const { return m_product; }

    const QVector<Line>& lines() const { return m_lines; }
    const QVector<TransferLine>& transferLines() const { return m_transfer; }
    // The row of the line last added to, for the screen to select; -1 when none.
    int lastLineRow() const;
    double lastUnitPrice() const { return m_lastUnitPrice; }

    double SaleGross() const { return m_gross; }
    double SaleTax() const { return m_tax; }
    double SaleDiscount() const { return m_discount; }
    double SaleNet() const { return m_net; }
    double SalePaid() const { return m_salePaid; }
    double paidAmount() const { return m_paid; }
    double fees() const { return m_fees; }
    double balance() const { return m_net - m_salePaid; }
    double change() const { return m_change; }

private:
    QString at(const char* operation) const;
    void clear();
    void restoreLastSellerAndCustomer();
    void rememberSellerAndCustomer();
    void applySaleType(const QString& code);
    bool checkLine(int quantity, const QString& firstSerial);
    bool recordLine(int quantity, const QString& firstSerial, double unitPrice);
    bool giveBack();
    void rebuildTaxes(const QString& product);
    void computeFees();
    void totalsFollowLines();
    void computeChange();
    bool refuse(const QString& text);
    // "Sale save failed !" unless the outage behind it was told; false.
    bool saveFailed();
    // No customer, no client.
    void forgetCustomer();
    QString amountText(double value) const;

    AppContext& m_ctx;
    QString m_className;
    std::unique_ptr<SaleClaim> m_claim;

    QString m_mode = QStringLiteral("dsBrowse");
    int m_transId = 0;
    QString m_saleType;
    QString m_transSaleType;
    QString m_transaction;
    QString m_payMode;
    // The fee scheme of a pay mode, read once per sale for each pay mode it uses.
    struct FeeScheme {
        QString code;
        QString mode;
    };
    QHash<QString, FeeScheme> m_feeSchemes;
    double feesOf(double amount);
    bool m_proforma = false;
    bool m_billed = false;
    QString m_note;
    QString m_delivered;
    QString m_currency;
    bool m_billNow = false;
    bool m_remembersCustomer = true;
    // What the sale recorded last showed, as its lookups answered: a new sale started soon after
    // that names the same seller, customer and transaction takes them from here rather than ask
    // the database again.
    struct Kept {
        QElapsedTimer since;
        QString login;
        QString seller, sellerName, warehouse;
        QStringList bins;
        QString customer, customerName, client, clientName, clientAddress;
        QStringList clients;
        QString transaction, transSaleType, payMode;
        QHash<QString, FeeScheme> feeSchemes;
    };
    std::optional<Kept> m_kept;
    static constexpr qint64 kKeptMs = 60'000;
    bool restoreKept(const LastSaler& saler, const LastClient& client);
    QDate m_saleDate;
    Saved m_saved;
    bool recordOnDisplayed();
    double appliedAmount(double handed, double fees) const;
    QDate recordingDay() const;
    QString recordingCurrency() const;
    bool m_saving = false;
    int m_recordedRef = 0;
    int m_recordedInvoice = -1;
    int m_recordedReceipt = 0;
    QString m_paydesk;
    QString m_stockIssue;
    bool m_stockIssueLocked = false;

    QString m_seller;
    QString m_sellerName;
    QString m_warehouse;
    QString m_bin;
    QStringList m_bins;
    QStringList m_stockIssues;
    QString m_customer;
    QString m_customerName;
    bool m_customerKnown = false;
    QStringList m_clients;
    QString m_client;
    QString m_clientName;
    QString m_clientAddress;

    Product m_product;
    QVector<Line> m_lines;
    QVector<TransferLine> m_transfer;
    QString m_lastProduct;
    double m_lastUnitPrice = 0;

    double m_gross = 0;
    double m_tax = 0;
    double m_discount = 0;
    double m_net = 0;
    double m_salePaid = 0;
    double m_paid = 0;
    double m_fees = 0;
    double m_change = 0;
};
