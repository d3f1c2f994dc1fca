#pragma once

#include <QDialog>

#include <memory>

class AppContext;
class QStandardItemModel;

namespace Ui {
class SerialNoWindow;
}

// The serial ranges of one product of a sale (being entered or saved), or of a stock listing:
// first and last serial number and quantity of each range. "Serial No" lists the items of the
// current range. Shown modally; a new window for every display.
class TFSerialNo : public QDialog {
    Q_OBJECT
public:
    explicit TFSerialNo(AppContext& ctx, QWidget* parent = nullptr);
    ~TFSerialNo() override;

    // Inputs, set before the window is shown: the operation type ("CSH", "INV" or "INVENTORY"),
    // the transaction or sale reference, whether the cash sale was billed, the product of the
    // sale line, and the display mode (0 a sale being entered, 1 a saved sale). A stock listing
    // ("INVENTORY") shows every product of the transaction and needs only TransID.
    QString OperType;
    int TransID = 0;
    bool Billed = false;
    QString ProductCode;
    int Mode = 0;

    QStandardItemModel* model() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void BtnSerialNoClick();
    AppContext& m_ctx;
    std::unique_ptr<Ui::SerialNoWindow> m_ui;
    QStandardItemModel* m_model;
};
