#pragma once

#include "Billing.h"

#include <QDialog>
#include <QVector>

#include <memory>

class AppContext;
class QStandardItemModel;

namespace Ui {
class DayCashSaleBillingWindow;
}

// The day cash sales not billed yet, for a shop supervisor to bill: a contract (or all of them)
// and a period chosen, "Query" lists the sales with their amounts and whether they can be billed;
// "Billing" (F12) bills the selected ones, each in a billing of its own, and lists again. A sale
// the billing refuses stays listed with the billing's message. Shown modally; a new window for
// every display.
class TFCshSaleBilling : public QDialog {
    Q_OBJECT
public:
    // The grid's columns.
    enum Column {
        SaleRefCol,
        SaleDateCol,
        ContNoCol,
        ClientCodeCol,
        NetAmountCol,
        PaidAmountCol,
        PaidCol,
        DeliveredCol,
        BillableCol,
        ColumnCount
    };

    explicit TFCshSaleBilling(AppContext& ctx, QWidget* parent = nullptr);
    ~TFCshSaleBilling() override;

    QStandardItemModel* model() const { return m_model; }
    // The sales listed, row by row.
    const QVector<Billing::UnbilledSale>& sales() const { return m_sales; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void BtnQueryClick();
    void BtnBilledCSClick();
    // The references of the selected rows, top first; the current row's when none is selected.
    QVector<int> selectedSales() const;

    AppContext& m_ctx;
    std::unique_ptr<Ui::DayCashSaleBillingWindow> m_ui;
    QStandardItemModel* m_model;
    QVector<Billing::UnbilledSale> m_sales;
    bool m_shown = false;
};
