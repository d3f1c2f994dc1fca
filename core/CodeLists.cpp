/*
 * Serves fixed lists of codes by name. Each entry is either a translated string-table text or a
 * literal code. items() gives the texts to show and codes() the values to store, in the same
 * order. FillCombo puts the two together as a combo box's text and item data, and currentCode and
 * setCurrentCode read and select by that data. Sale types and invoice types are mapped to each
 * other, and two helpers write record counts and status text to a status bar. Every wrapped method
 * reports failures, including a missing control, through the context's guarded helpers, so they
 * are logged instead of reaching the caller.
 */
#include "CodeLists.h"

#include "AppContext.h"
#include "Messages.h"
#include "StoredCodes.h"

#include <QComboBox>
#include <QLabel>
#include <QStatusBar>

namespace {

// Items are either string-table texts (translated) or fixed codes.
struct Item {
    Msg::Id id;
    const char* code;
};
// Msg::Count lies past every real message id, so it marks the entries that carry a literal code
// instead.
constexpr Msg::Id kNone = Msg::Count;

struct List {
    const char* name;
    std::initializer_list<Item> items;
};

// Lists are found by a linear search on the name, and with a duplicate name the first one wins. An
// entry's position is its combo index, so reordering entries changes what stored indexes mean.
const List kLists[] = {
    {"YESNO", {{Msg::No, nullptr}, {Msg::Yes, nullptr}}},
    {"YESNOSI", {{Msg::No, nullptr}, {Msg::Yes, nullptr}, {Msg::Conditional, nullptr}}},
    {"PACKAGE", {{Msg::Single, nullptr}, {Msg::Composed, nullptr}}},
    {"ITEMTYPE", {{Msg::Input, nullptr}, {Msg::Finish, nullptr}}},
    {"DISCTYPE", {{Msg::Amount, nullptr}, {Msg::Volume, nullptr}}},
    {"DISCMODE", {{Msg::Rate, nullptr}, {Msg::Amount, nullptr}}},
    {"CONDITION", {{Msg::Mandatory, nullptr}}},
    {"SALESTOCK_OWNER",
     {{Msg::Commercial, nullptr}, {Msg::Distributor, nullptr}, {Msg::Agency, nullptr}}},
    {"CLIENT_TYPE",
     {{Msg::Client, nullptr}, {Msg::Commercial, nullptr}, {Msg::Distributor, nullptr}}},
    {"SALER_TYPE", {{Msg::Commercial, nullptr}, {Msg::Distributor, nullptr}}},
    {"INVOICETYPE", {{kNone, "OPEN"}, {kNone, "CLOSED"}}},
    {"RECEIPTTYPE", {{Msg::Invoice, nullptr}, {Msg::Advance, nullptr}}},
    {"CREDITTYPE", {{Msg::Credit, nullptr}, {Msg::Debit, nullptr}}},
    {"RETURN_REASON",
     {{Msg::StatusDamaged, nullptr},
      {Msg::StatusExpired, nullptr},
      {Msg::StatusStolen, nullptr},
      {Msg::NotSold, nullptr}}},
    {"RETURN_STATUS",
     {{Msg::StatusAvailable, nullptr},
      {Msg::StatusDamaged, nullptr},
      {Msg::StatusExpired, nullptr},
      {Msg::StatusStolen, nullptr}}},
    {"TRIGGER_TYPE",
     {{kNone, "DateTime"}, {kNone, "BeforeActionStart"}, {kNone, "AfterActionEnd"}}},
    {"PROMO_STATUS",
     {{Msg::StatusPending, nullptr},
      {Msg::StatusActiv, nullptr},
      {Msg::StatusStarted, nullptr},
      {Msg::StatusSuspended, nullptr},
      {Msg::StatusOver, nullptr},
      {Msg::StatusCanceled, nullptr}}},
    {"ACTION_TYPE",
     {{kNone, "INST"},
      {kNone, "DISC"},
      {kNone, "SUSP"},
      {kNone, "RECN"},
      {kNone, "COMD"},
      {kNone, "STCK"},
      {kNone, "CHRG"}}},
    {"ACTION_STATUS", {{kNone, "ACTIVE"}, {kNone, "SUSPEND"}, {kNone, "CANCEL"}}},
    {"ACTION_LEVEL", {{kNone, "00"}, {kNone, "SUBS"}}},
    {"SERVICE_STATUS",
     {{kNone, "READY"},
      {kNone, "ACTIVE"},
      {kNone, "INACTIVE"},
      {kNone, "SUSPEND"},
      {kNone, "CANCEL"}}},
    {"STOCK_TYPE", {{Msg::SaleStock, nullptr}, {Msg::SharedStock, nullptr}}},
    {"CHARGE_TYPE", {{kNone, "ONEOFF"}, {kNone, "RENTAL"}}},
    {"CHARGED_ITEMS", {{Msg::Duration, nullptr}, {Msg::Volume, nullptr}, {Msg::Quantity, nullptr}}},
    {"BASIC_SVCES", {{Msg::Voice, nullptr}, {Msg::Data, nullptr}, {Msg::Fax, nullptr}}},
    {"SUBS_STATUS", {{kNone, "ACTIV"}, {kNone, "SUSPENDED"}, {kNone, "CANCELED"}}},
    {"SUBS_TYPE", {{kNone, "PREPAID"}, {kNone, "POSTPAID"}}},
    {"NETWORK", {{kNone, "GSM"}, {kNone, "FIX"}, {kNone, "INTERNET"}}},
    {"ASSIGNMODE", {{Msg::Manual, nullptr}}},
    {"OPER_TYPE",
     {{Msg::CashSale, nullptr},
      {Msg::IndirectSale, nullptr},
      {Msg::CreditNote, nullptr},
      {Msg::DebitNote, nullptr},
      {Msg::Proforma, nullptr}}},
    {"OPER_STATUS", {{Msg::StatusPending, nullptr}, {Msg::StatusClosed, nullptr}}},
    {"TAXBASE", {{kNone, "ORIGIN"}, {kNone, "TAXED"}}},
    {"TAXTYPE", {{kNone, "PRODUCT"}, {kNone, "INVOICE"}}},
    {"STK_TRANSFER",
     {{Msg::SaleStockIssue, nullptr},
      {Msg::InterWarehouseTransfer, nullptr},
      {Msg::StockReturn, nullptr}}},
    {"PAYACCT_TYPE", {{kNone, "AR"}, {kNone, "AP"}}},
    {"SALE_TYPE", {{kNone, "CS"}, {kNone, "IS"}, {kNone, "DN"}, {kNone, "PF"}, {kNone, "DP"}}},
    {"PAYOPER_TYPE", {{kNone, "PM"}, {kNone, "RV"}, {kNone, "RF"}}},
    {"PAYAMT_RANGE",
     {{kNone, "0 to +9999999999"},
      {kNone, "-9999999999 to 0"},
      {kNone, "-9999999999 to +9999999999"}}},
    {"PAY_TARGET", {{kNone, "CS"}, {kNone, "IS"}, {kNone, "DP"}, {kNone, "AT"}}},
};

// These codes are the same as sale type and as invoice type, so getInvoiceType and getSaleType
// pass them through unchanged.
const char* const kSameCode[] = {"AC", "RF", "CF", "PF", "DP", "AT", "DN"};

bool isSameCode(const QString& code) {
    for (const char* c : kSameCode) {
        if (code == QLatin1String(c))
            return true;
    }
    return false;
}

// Throwing a Failure here lets a wrapped method turn a null control into a logged failure.
template <class W> W* need(W* widget) {
    if (!widget)
        throw Failure(QStringLiteral("No control given"));
    return widget;
}

QLabel* firstPanel(QStatusBar* bar) {
    // The panel is created on the first use and found by its object name afterwards. Stretch 1
    // gives it the bar's free width.
    auto* panel = bar->findChild<QLabel*>(QStringLiteral("Panel0"));
    if (!panel) {
        panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("Panel0"));
        bar->addWidget(panel, 1);
    }
    return panel;
}

} // namespace

QStringList CodeLists::items(const QString& ListName) {
    for (const List& list : kLists) {
        if (ListName != QLatin1String(list.name))
            continue;
        QStringList out;
        for (const Item& item : list.items)
            out << (item.code ? QString::fromLatin1(item.code) : Msg::text(item.id));
        return out;
    }
    // An unknown list name gives an empty list, not a failure.
    return {};
}

QStringList CodeLists::codes(const QString& ListName) {
    for (const List& list : kLists) {
        if (ListName != QLatin1String(list.name))
            continue;
        QStringList out;
        for (const Item& item : list.items)
            out << QString::fromLatin1(item.code ? item.code : Msg::source(item.id));
        return out;
    }
    return {};
}

void CodeLists::FillCombo(const QString& ListName, QComboBox* Combo) {
    m_ctx.guardedVoid(QStringLiteral("UUtils.FillCombo"), 0, [&] {
        // An unknown list name leaves the combo box cleared and empty. Both lists come from the
        // same entries, so they always have the same length and at(i) stays in range.
        need(Combo)->clear();
        const QStringList shown = items(ListName);
        const QStringList stored = codes(ListName);
        for (qsizetype i = 0; i < shown.size(); ++i)
            Combo->addItem(shown.at(i), stored.at(i));
    });
}

QString CodeLists::currentCode(const QComboBox* Combo) {
    if (!Combo || Combo->currentIndex() < 0)
        return {};
    const QVariant code = Combo->currentData();
    // Items added without data, as setItems and SetIndexNames add them, have invalid data, so
    // their shown text is returned instead.
    return code.isValid() ? code.toString() : Combo->currentText();
}

void CodeLists::setCurrentCode(QComboBox* Combo, const QString& Code) {
    if (!Combo)
        return;
    // A code not found in the item data falls back to matching the shown text, or to the edit text
    // of an editable combo.
    const int index = Combo->findData(Code);
    if (index >= 0)
        Combo->setCurrentIndex(index);
    else
        setComboText(Combo, Code);
}

void CodeLists::SetIndexNames(QComboBox* Combo, const QStringList& Names) {
    const bool ok = m_ctx.guardedVoid(QStringLiteral("UUtils.SetIndexNames"), 0, [&] {
        need(Combo)->clear();
        for (const QString& name : Names) {
            // Blank names are skipped, so an item's index can be lower than its position in Names.
            // For example, names "A", "", "B" put "B" at index 1.
            if (!name.trimmed().isEmpty())
                Combo->addItem(name);
        }
        Combo->setEditable(false);
        Combo->setCurrentIndex(-1);
    });
    // A failure clears the selection too, unless the combo box was null.
    if (!ok && Combo)
        Combo->setCurrentIndex(-1);
}

QString CodeLists::getInvoiceType(const QString& SaleType) {
    return m_ctx.guarded(QStringLiteral("UUtils.getInvoiceType"), 0, QString(), [&] {
        // Cash sale and day cash sale both give the cash-sale invoice type. getSaleType maps that
        // type back only to cash sale, so the round trip loses the day cash sale.
        if (SaleType == Code::CashSale || SaleType == Code::DayCashSale)
            return QString(Code::InvCashSale);
        if (SaleType == Code::IndirectSale)
            return QString(Code::InvIndirectSale);
        // A code that is neither mapped nor in kSameCode gives an empty string.
        return isSameCode(SaleType) ? SaleType : QString();
    });
}

QString CodeLists::getSaleType(const QString& InvoiceType) {
    return m_ctx.guarded(QStringLiteral("UUtils.getSaleType"), 0, QString(), [&] {
        if (InvoiceType == Code::InvCashSale)
            return QString(Code::CashSale);
        if (InvoiceType == Code::InvIndirectSale)
            return QString(Code::IndirectSale);
        return isSameCode(InvoiceType) ? InvoiceType : QString();
    });
}

void CodeLists::AfficherNombreRecord(int RecordCount, bool Show, QStatusBar* StatusBar) {
    m_ctx.guardedVoid(QStringLiteral("UUtils.AfficherNombreRecord"), 1, [&] {
        // With a null bar, need throws before either branch runs, and the failure is logged with
        // number 1. When Show is false, the message is cleared. The count is appended directly
        // after the text, with no separator added.
        if (need(StatusBar) && Show)
            StatusBar->showMessage(Msg::text(Msg::NumberOfRecords) + QString::number(RecordCount));
        else
            StatusBar->clearMessage();
    });
}

void CodeLists::AfficherDisplayStatus(const QString& Text, QStatusBar* StatusBar) {
    m_ctx.guardedVoid(QStringLiteral("UUtils.AfficherDisplayStatus"), 1, [&] {
        // QStatusBar hides its normal widgets while a temporary message shows, so the message is
        // cleared first to make the panel visible.
        need(StatusBar)->clearMessage();
        firstPanel(StatusBar)->setText(Text);
    });
}

void CodeLists::setItems(QComboBox* Combo, const QStringList& Values) {
    // Unlike FillCombo, a null combo box is ignored here without a log line.
    if (!Combo)
        return;
    Combo->clear();
    Combo->addItems(Values);
}

void CodeLists::setComboText(QComboBox* Combo, const QString& Text) {
    // This does not check for null, so callers pass a valid combo box. A text that is not found,
    // on a non-editable combo, leaves the selection unchanged unless the text is empty.
    const int index = Combo->findText(Text);
    if (index >= 0)
        Combo->setCurrentIndex(index);
    else if (Combo->isEditable())
        Combo->setEditText(Text);
    else if (Text.isEmpty())
        Combo->setCurrentIndex(-1);
}
