#pragma once

#include <QDialog>

class AppContext;

// Titled dialogs of the sale ticket, the receipt and the sales invoice. They hold no controls;
// when shown they apply the window rights of the current user group.
class TDocumentDialog : public QDialog {
    Q_OBJECT
public:
    TDocumentDialog(AppContext& ctx, const QString& objectName, const QString& caption,
                    QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppContext& m_ctx;
};

class TFSaleTicket : public TDocumentDialog {
    Q_OBJECT
public:
    explicit TFSaleTicket(AppContext& ctx, QWidget* parent = nullptr);
};

class TFReceipt : public TDocumentDialog {
    Q_OBJECT
public:
    explicit TFReceipt(AppContext& ctx, QWidget* parent = nullptr);
};

class TFSaleInvoice : public TDocumentDialog {
    Q_OBJECT
public:
    explicit TFSaleInvoice(AppContext& ctx, QWidget* parent = nullptr);
};
