#pragma once

#include "SalesReportQueries.h"
#include "SalesReportRun.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>
#include <optional>

class AppContext;
class QLineEdit;
class QStatusBar;
class QTableView;
class SalesReportListModel;

namespace Ui {
class SalesReportsWindow;
}

// The sales reports: three pages, each a list with its search boxes, its totals and its record
// count.
// - "Cash Sale": the billed cash sales, or the day cash sales not billed yet; an unbilled one
//   can be billed from here ("Billing").
// - "Invoices": invoice heads of every type; a reserved proforma's reservation can be ended
//   ("Cancel Reserv"); the list prints.
// - "Sales statment": invoice lines of indirect sales, cash sales or both, or of proformas;
//   the list prints.
// "De&tails" opens the chosen sale; "Export" writes a page's list as a CSV file. A list is read
// in the background: after a moment a progress window offers to cancel it, and the window never
// freezes. Shown modally; a new window for every display.
class TFSalesReports : public QDialog {
    Q_OBJECT
public:
    explicit TFSalesReports(AppContext& ctx, QWidget* parent = nullptr);
    ~TFSalesReports() override;

    // "De&tails" calls it with the chosen sale's reference (the cash sale's SaleRef, or the
    // invoice's sale reference); nothing happens without a chosen row. By default the sale
    // window shows that sale; tests replace it.
    std::function<void(const QString& saleRef)> openSale;
    // "Export" asks it for the file to write, offering a name; an empty answer writes nothing.
    // By default a file dialog asks the user.
    std::function<QString(const QString& suggested)> chooseExportFile;

    SalesReportListModel* cashSales() const { return m_cashModel; }
    SalesReportListModel* invoices() const { return m_invoiceModel; }
    SalesReportListModel* statement() const { return m_statementModel; }
    // The sale kind of the statement page ("ALL", "INV" or "CSH") and the cash page's view.
    const QString& saleKind() const { return m_saleKind; }
    const QString& cashView() const { return m_cashView; }

    // How long a list is read before the progress window shows (tests shorten it).
    static constexpr int kProgressDelayMs = 300;
    int progressDelayMs = kProgressDelayMs;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    using Statement = SalesReportQueries::Statement;
    using Totals = SalesReportQueries::Totals;

    void FormCreate();
    void setCaptions();
    void wireControls();
    void FormShow();
    void TSCashSalesEnter();
    void TSIndirectSalesEnter();
    void TSSaleStatEnter();

    void BtnCshSaleQryClick();
    void BtnISQueryClick();
    void BtnQueryClick();
    void RbtnBilledCSHClick(bool billed);
    void RbtnSalesClick(const QString& kind);
    void chkProformaClick(bool ticked);
    void BtnBilledCshDetClick();
    void BtnInvDetClick();
    void BtnBilledCSClick();
    void BtnInvPrintClick();
    void BtnStatPrintClick();
    void BtnCancelReservClick();
    void exportList(QStatusBar* bar, const SalesReportListModel* model, const QString& name);

    void EdCshSaleRefExit();
    void EdCshContNoExit();
    void EdCshClientExit();
    void EdInvNoExit();
    void EdInvContractExit();
    void EdInvCltExit();
    void EdInvServNoExit();
    void EdClientExit();

    // Reads a list and its totals, showing progress after a moment. Nothing when cancelled
    // (the page's status bar says so); throws the list's failure.
    std::optional<SalesReportRun::Result> readList(const Statement& list, const Statement& totals,
                                                   QStatusBar* bar);
    // Shows the rows read in the grid, and their count; the current row kept where it was.
    void showList(SalesReportListModel* model, QTableView* grid, QStatusBar* bar,
                  SalesReportRun::Result& result, int keepRow);
    // Fills the totals boxes, or logs the totals' failure under location and leaves them.
    void setTotals(const SalesReportRun::Result& result, const char* location,
                   std::initializer_list<QLineEdit*> boxes, bool firstIsQuantity);
    void closeList(SalesReportListModel* model, QStatusBar* bar,
                   std::initializer_list<QLineEdit*> totals);
    // The current row of a grid, or -1.
    static int currentRow(const QTableView* grid, const SalesReportListModel* model);
    // The contract box of a page filled with the customer's only contract, when it is empty.
    bool fillContractOfClient(QLineEdit* contract, const QString& client);
    QString contractDescription(const QString& contract, bool* found = nullptr);

    AppContext& m_ctx;
    std::unique_ptr<Ui::SalesReportsWindow> m_ui;
    SalesReportListModel* m_cashModel;
    SalesReportListModel* m_invoiceModel;
    SalesReportListModel* m_statementModel;
    QString m_saleKind;
    QString m_cashView;
    // What leaving each search box does.
    QHash<QObject*, void (TFSalesReports::*)()> m_exits;
    bool m_shown = false;
};
