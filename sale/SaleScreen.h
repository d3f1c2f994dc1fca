#pragma once

#include <QObject>
#include "core/StoredCodes.h"
#include <QString>

#include <functional>

class AppContext;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QWidget;

// The sale screen of the main window's sale tab: who sells, to whom, under which transaction,
// the lines (priced, stored in the temporary sale tables of the sale's TransID and their serial
// items reserved, each as one unit), the running totals, the collection fees, balance and change.
// Binds itself to the tab's controls by their object names.
class SaleScreen : public QObject {
    Q_OBJECT
public:
    struct Host {
        QString className = QStringLiteral("TMainForm"); // log locations
        QStatusBar* saleStatusBar = nullptr;              // till build: the stock message
        std::function<void()> startNewSale;               // what tool button 0 does
    };

    SaleScreen(AppContext& ctx, QWidget* tab, Host host);
    ~SaleScreen() override;

    // Screen state.
    QString SaleMode = QStringLiteral("dsBrowse");
    QString CurrentSaleType = Code::CashSale;
    int TransID = -1;
    double SaleGross = 0;
    double SaleTax = 0;
    double SaleDiscount = 0;
    double SaleNet = 0;
    double SalePaid = 0;
    bool SaleBilled = false;
    int SaleInvoiceNo = 0;
    bool ProformaMode = false;
    QString CurrentPaydesk;
    int ProformaValidityDays = 0;

    // Shows a window modally; tests replace it to look at the window instead.
    std::function<void(QDialog&)> showModal;

    // Start, seller, customer, transaction.
    void SetNewSale();
    void InitSale();
    void DisplayLastSalerUsefulInfos();
    void EdSalerContractExit(QLineEdit* sender);
    void edSalerWHExit();
    void EdUserPdkChange();
    void CbClientChange();
    void CbSaleTransChange();
    void DisplaySaleTypeDetail(const QString& code);
    void DisplaySaleDetail(const QString& mode, const QString& type, int reference, bool billed);
    void ProcessSaleCancel();
    void CancelCurrentSale();
    // Lookup mode until the sale lookup exists: the reference becomes editable.
    void SaleQuery();

    // Lines, totals, payment.
    void CbProductExit();
    void DisplayProdAvailQty();
    QString GetSale1stSerialNo();
    void CbStockIssueChange();
    void DBGStkIssueDetCellClick(int row);
    bool SaleParamOK();
    void EdSaleQtyExit();
    // The totals follow the stored lines, then the collection fees.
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
    // Amounts typed with the workstation's decimal separator.
    double amountOf(const QString& text) const;
    // Plain decimal text with the workstation's decimal separator.
    QString plain(double value) const;
    QString fixed(double value) const;
    void fillProducts();
    void showTotals();
    void showStockMessage(const QString& text);
    // Stores, values, reserves and counts the line as one unit; false when nothing was kept.
    bool recordLine(const QString& product, int quantity, const QString& firstSerial,
                    double unitPrice);
    bool removeLine(const QString& product, double unitPrice, int quantity);
    bool isTillane() const;

    AppContext& m_ctx;
    QWidget* m_tab;
    Host m_host;
    bool m_busy = false;
    QString m_productShown; // the product whose details the fields show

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
