#pragma once

#include <QDialog>

#include <memory>

class AppContext;
class QStandardItemModel;

namespace Ui {
class TaxDetailsWindow;
}

// The tax details of one product of a sale: mode 0 a sale being entered (its temporary tax
// details), mode 1 a saved sale. Shown modally; a new window for every display.
class TFTaxDet : public QDialog {
    Q_OBJECT
public:
    TFTaxDet(AppContext& ctx, QWidget* parent = nullptr);
    ~TFTaxDet() override;

    // Inputs, set before the window is shown.
    int TransID = 0;
    QString ProductCode;
    int Mode = 0;
    QString SaleType;

    QStandardItemModel* model() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    AppContext& m_ctx;
    std::unique_ptr<Ui::TaxDetailsWindow> m_ui;
    QStandardItemModel* m_model;
};
