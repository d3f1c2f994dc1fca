#pragma once

#include "SaleCore.h"
#include "SaleDisplay.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class AppContext;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QStatusBar;
class SalesTransTab;

namespace Ui {
class SaleWindow;
class SalesTransTab;
} // namespace Ui

// TFSales, the separate sale window: the sale workflow of the main window's sale tab in a modal
// window of its own, over an open sale of its own (its own TransID: a sale here leaves the sale
// tab's open sale alone). "New" enters a sale, "Query" calls a recorded one back by its
// reference; its second tab maintains the sales transaction codes.
//
// What differs from the sale tab: the title names the sale type; the paydesk is chosen among the
// cashier's and the sale dated with a date picker; the customer's balance shows once the
// contract is accepted; each line takes a tax group, a discount code and a bill code; an
// indirect sale takes its products from the transfer grid only; a debit note is recorded with
// nothing paid; the window restores and remembers the seller only; after a sale is recorded the
// window stays on it (a next sale needs "New"); and closing the window, whatever its state, gives
// the open sale back. The rules are the sale's (SaleCore): the handlers read fields, call it and
// show its answers.
class TFSales : public QDialog {
    Q_OBJECT
public:
    explicit TFSales(AppContext& ctx, QWidget* parent = nullptr);
    ~TFSales() override;

    // The sales reports' "Details": the recorded sale of that reference (a day cash sale, a
    // billed cash sale or an invoice) shown with its lines in a new window, in query mode, until
    // the user closes it.
    static void showSale(AppContext& ctx, const QString& reference, QWidget* parent);
    // Before the window is shown: it opens in query mode on that reference.
    void queryOnShow(const QString& reference);

    SaleCore& sale() { return m_sale; }
    const SaleCore& sale() const { return m_sale; }
    QStandardItemModel* lines() const { return m_lines; }
    QStandardItemModel* transferLines() const { return m_transfer; }
    SalesTransTab* salesTransactions() const { return m_transTab; }
    // Shows the tax details and serial-number windows modally; tests look at them instead.
    std::function<void(QDialog&)> showModal;

    // The window's handlers, as its controls call them.
    void TSSalesEnter();
    void BtnSaleNewClick();
    void BtnSaleSearchClick();
    void EdSaleRefExit();
    void EdSalerContractExit(QLineEdit* sender);
    void CbSalerWHExit();
    void CbUserPdkChange();
    void CbClientChange();
    void CbSaleTransChange();
    void DisplaySaleTypeDetail(const QString& code);
    void CbProductExit();
    void CbStockIssueChange();
    void DBGStkIssueDetCellClick(int row);
    void EdSaleQtyExit();
    void EdNetAmountExit();
    void EdNetToPayChange();
    void EdPaidAmountExit();
    void BtnSaleValidClick();
    void BtnSNRangeClick();
    void BtnTaxDetClick();
    void BtnDelItemsClick();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing, whichever way: the open sale is given back first.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString at(const char* handler) const;
    void FormCreate();
    void createTransactionsTab();
    void FormShow();
    void FormCloseQuery();
    void InitSale();
    void fillLists();
    void setEntryEnabled(bool enabled);
    void queryMode();
    void DisplaySale();
    void showRecorded(int reference, int receipt);
    void showSellerAndCustomer();
    void showBalance(const QString& client = {});
    void showProduct(const SaleCore::Product& p);
    void showLines();
    void showTransfer();
    void showTotals();
    void CbCurrencyChange();
    int currentRow() const;
    QString text(const QComboBox* combo) const;

    AppContext& m_ctx;
    std::unique_ptr<Ui::SaleWindow> m_ui;
    std::unique_ptr<Ui::SalesTransTab> m_transUi;
    SaleCore m_sale;
    SaleDisplay m_display;
    SaleDisplay::Totals m_totals;
    QStandardItemModel* m_lines = nullptr;
    QStandardItemModel* m_transfer = nullptr;
    SalesTransTab* m_transTab = nullptr;
    QStatusBar* m_transBar = nullptr;
    QString m_queryRef; // SaleQueryOnShow: the reference to show when the window opens
    QString m_shownRef; // the reference of the recorded sale shown
    bool m_shown = false;
    bool m_busy = false;
};
