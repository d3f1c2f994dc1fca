#pragma once

#include "SaleCore.h"
#include "SaleDisplay.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AppContext;
class QCheckBox;
class QPushButton;
class QComboBox;
class QDialog;
class QGroupBox;
class QLineEdit;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QWidget;

// The sale tab's fields bound to one open sale (SaleCore): a handler reads the fields it needs,
// calls the sale, and shows the sale's answer. The rules live in the sale, not here. Binds
// itself to the tab's controls by their object names.
class SaleScreen : public QObject {
    Q_OBJECT
public:
    struct Host {
        QString className = QStringLiteral("TMainForm"); // log locations
        QStatusBar* saleStatusBar = nullptr;             // till build: the stock message
        std::function<void()> startNewSale;              // what tool button 0 does
    };

    SaleScreen(AppContext& ctx, QWidget* tab, Host host);
    ~SaleScreen() override;

    SaleCore& sale() { return m_sale; }
    const SaleCore& sale() const { return m_sale; }

    // Shows a window modally; tests replace it to look at the window instead.
    std::function<void(QDialog&)> showModal;

    // Start, seller, customer, transaction.
    void SetNewSale();
    void InitSale();
    void EdSalerContractExit(QLineEdit* sender);
    void edSalerWHExit();
    void EdUserPdkChange();
    void CbClientChange();
    void CbSaleTransChange();
    void DisplaySaleTypeDetail(const QString& code);
    void DisplaySaleDetail();
    void ProcessSaleCancel();
    // Before the program or the tab leaves the sale: false when the cashier stays on it.
    bool LeaveSale();
    // Lookup mode until the sale lookup exists: the reference becomes editable.
    void SaleQuery();
    // "Save" (F12): records the sale; a new one is started when it is recorded, else the sale
    // stays as it is to be corrected.
    void BtnSaleValidClick();
    // Leaving the sale reference in look-up mode shows that recorded sale.
    void EdSaleRefExit();
    void DisplaySale();

    // Lines, totals, payment.
    void CbProductExit();
    void CbStockIssueChange();
    void DBGStkIssueDetCellClick(int row);
    void EdSaleQtyExit();
    void UpdateSaleCumul();
    void EdNetAmountExit();
    void EdPaidAmountChange();
    void EdPaidAmountExit();
    void RemoveSaleItem();
    void DisplayTaxDet();
    void DisplaySNRange();

    // The seller field: EdSalerContract, or EdSalerLogin in the till build.
    QLineEdit* sellerField() const { return m_seller; }
    QStandardItemModel* lines() const { return m_lines; }
    QStandardItemModel* transferLines() const { return m_transfer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class T> T* find(const char* name) const;
    QString at(const char* operation) const;
    QString text(const QComboBox* c) const;
    // Amounts as the screens show them: the shop's decimals, digits grouped.
    QString money(double value) const;
    double amountOf(const QString& text) const;
    void fillLists();
    void showSellerAndCustomer();
    void showProduct(const SaleCore::Product& p);
    void showLines();
    void showTransfer();
    void showTotals();
    void showPayment();
    void showStockMessage(const QString& text);
    void nextLine();
    int currentRow() const;

    AppContext& m_ctx;
    QWidget* m_tab;
    Host m_host;
    SaleCore m_sale;
    SaleDisplay m_display;
    SaleDisplay::Totals m_totals;
    bool m_busy = false;

    QWidget* m_gbCustomer;
    QLineEdit* m_seller;
    QLineEdit* m_salerWH;
    QComboBox* m_salerBin;
    QLineEdit* m_userPdk;
    QLineEdit* m_saleRef;
    QComboBox* m_saleTrans;
    QLineEdit* m_saleDate;
    QLineEdit* m_contractNo;
    QLineEdit* m_contractDesc;
    QComboBox* m_client;
    QLineEdit* m_cltName;
    QLineEdit* m_cltAddr;
    QComboBox* m_product;
    QLineEdit* m_prodName;
    QLineEdit* m_availQty;
    QComboBox* m_tariff;
    QLineEdit* m_prodTaxGp;
    QLineEdit* m_firstSN;
    QLineEdit* m_saleQty;
    QLineEdit* m_netAmount;
    QLineEdit* m_unitPrice;
    QTableView* m_lineGrid;
    QGroupBox* m_stkIssueGroup;
    QComboBox* m_stockIssue;
    QTableView* m_transferGrid;
    QWidget* m_other;
    QComboBox* m_payMode;
    QComboBox* m_currency;
    QLineEdit* m_receiptNo;
    QLineEdit* m_profValidity;
    QCheckBox* m_billed;
    QPushButton* m_saleValid;
    QString m_shownRef; // the reference of the recorded sale shown
    QLineEdit* m_note;
    QLineEdit* m_grossAmt;
    QLineEdit* m_discAmount;
    QLineEdit* m_taxAmount;
    QLineEdit* m_netToPay;
    QLineEdit* m_balance;
    QLineEdit* m_collectFees;
    QLineEdit* m_paidAmount;
    QLineEdit* m_change;
    QComboBox* m_delivered;
    QStandardItemModel* m_lines;
    QStandardItemModel* m_transfer;
};
