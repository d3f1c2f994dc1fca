#pragma once

#include <QMainWindow>

#include <functional>
#include <memory>

class AppContext;
class QDialog;
class QLabel;
class QShowEvent;
class QStatusBar;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class SaleScreen;
class PaymentScreen;
class SalesTransTab;
class TAboutBox;

namespace Ui {
class MainForm;
class SaleTab;
class SalesTransTab;
class PaymentTab;
} // namespace Ui

// The main window of both programs: the navigation pane on the left, the tool panel with its
// nine command buttons, and the page control with the sale tab, the sales transaction codes tab
// (full build only) and the payment tab. Opens the database once the window is on screen.
//
// The commands of the sale and transactions tabs are protected virtual functions; the sale
// screen, the transaction codes and the reports fill them in.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kToolButtonCount = 9;

    explicit TMainForm(AppContext& ctx, QWidget* parent = nullptr);
    ~TMainForm() override;

    AppContext& context() { return m_ctx; }

    // The tab the tool buttons act on: the sale tab until the page control's tab changes.
    QWidget* currentTab() const { return m_currentTab; }
    QTabWidget* pageControl() const;
    QWidget* saleTab() const { return m_saleTab; }
    QWidget* salesTransTab() const { return m_salesTransTab; } // null in the till build
    QWidget* paymentTab() const { return m_paymentTab; }
    QToolButton* toolButton(int index) const;
    QTreeWidget* customerTree() const;
    QTreeWidget* productTree() const;
    QStatusBar* saleStatusBar() const { return m_saleStatusBar; }   // null in the full build
    SalesTransTab* salesTransactions() const { return m_transTab; } // null in the till build
    SaleScreen* saleScreen() const { return m_sale; }
    PaymentScreen* paymentScreen() const { return m_payment; }
    TAboutBox* aboutBox() const { return m_aboutBox; }

    // The hint of tool button Index; empty for an index without a button.
    QString GetToolBtnHint(int Index);
    // Runs the command of tool button Index on the current tab.
    void DoToolButtonClick(int Index);
    // Enables and disables buttons 0 to 7 for the current tab; button 8 keeps its state.
    void ActiveDeactiveToolBtns();

    // How the day cash sale billing window is shown: modally (tests look at it instead).
    std::function<void(QDialog&)> showModal;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void fitPane();
    // Leaving the program with an open sale asks first and gives the sale back.
    void closeEvent(QCloseEvent* event) override;

    // Sale tab commands.
    virtual void SetNewSale();
    virtual void SaleQuery();
    virtual void RemoveSaleItem();
    virtual void DisplaySNRange();
    virtual void DisplayTaxDet();
    virtual void ProcessSaleCancel();
    // Transactions tab commands (full build).
    virtual void SetNewSaleTransaction();
    virtual void SetSaleTransEdition();
    virtual void RemoveSaleTrans();
    virtual void GoToPrevSaleTrans();
    virtual void GoToNextSaleTrans();
    // Report windows of the menu.
    virtual void MStockReportsClick();
    virtual void MSalesReportsClick();
    // The day cash sales not billed yet, to bill them.
    virtual void MCshSaleBillClick();
    // Till build: builds the customer and product trees once the database is open.
    virtual void DrawNavigationTrees();
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // Full build: takes over the items newly delivered into the operator's stock database.
    void btnStockUpdClick();

private:
    void FormCreate();
    void createNavigationTrees();
    void createToolButtons();
    void createPages();
    void setCaptions();
    void setColours();
    void setValidators();
    void FormShow();
    void BtnOpenDBClick();
    // Till build: the pay modes and currencies (from the database until the local cache exists).
    void FillTillPayModeAndCurrency();
    // Till build: the navigation trees' clicks, acting only when the pointer is on a caption.
    void TViewCustomerClick();
    void TViewCustomerDblClick();
    void TViewProductDblClick();
    static bool onCaption(QTreeWidget* tree, const QPoint& viewportPos);
    void TSPaymentChange();
    void FileExit1Execute();
    void HelpAbout1Execute();
    void runMenuHook(const char* handler, void (TMainForm::*hook)());

    AppContext& m_ctx;
    std::unique_ptr<Ui::MainForm> m_ui;
    std::unique_ptr<Ui::SaleTab> m_saleUi;
    std::unique_ptr<Ui::SalesTransTab> m_salesTransUi;
    std::unique_ptr<Ui::PaymentTab> m_paymentUi;
    QWidget* m_saleTab = nullptr;
    QWidget* m_salesTransTab = nullptr;
    QWidget* m_paymentTab = nullptr;
    QWidget* m_currentTab = nullptr;
    QToolButton* m_toolButtons[kToolButtonCount] = {};
    QStatusBar* m_saleStatusBar = nullptr;
    QLabel* m_dbStatus = nullptr;
    TAboutBox* m_aboutBox = nullptr;
    SalesTransTab* m_transTab = nullptr;
    SaleScreen* m_sale = nullptr;
    PaymentScreen* m_payment = nullptr;
    bool m_shown = false;
};
