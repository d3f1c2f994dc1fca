#pragma once

#include <QDialog>

#include <memory>

class AppContext;
class ItemsSNModel;
class QStatusBar;

namespace Ui {
class ItemsSNWindow;
}

// The items of one serial range: product, serial number, status, warehouse and bin of every
// item numbered from FirstItemNo to LastItemNo, with their number in the status bar; printable.
// The rows are read a page at a time as the grid scrolls. Shown modally.
class TFItemsSN : public QDialog {
    Q_OBJECT
public:
    explicit TFItemsSN(AppContext& ctx, QWidget* parent = nullptr);
    ~TFItemsSN() override;

    // Inputs, set before the window is shown.
    qint64 FirstItemNo = 0;
    qint64 LastItemNo = 0;

    ItemsSNModel* model() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FromShow();
    void BtnPrintClick();
    AppContext& m_ctx;
    std::unique_ptr<Ui::ItemsSNWindow> m_ui;
    ItemsSNModel* m_model;
};
