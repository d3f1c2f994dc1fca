#include "DocumentDialogs.h"

#include "shell/AccessControl.h"
#include "shell/AppContext.h"
#include "shell/Messages.h"

TDocumentDialog::TDocumentDialog(AppContext& ctx, const QString& objectName, const QString& caption,
                                 QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx) {
    setObjectName(objectName);
    setWindowTitle(caption);
}

void TDocumentDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    AccessControl(m_ctx).ScanForm(m_ctx.values().CurrentUserGroup, this);
}

TFSaleTicket::TFSaleTicket(AppContext& ctx, QWidget* parent)
    : TDocumentDialog(ctx, QStringLiteral("FSaleTicket"), Msg::text(Msg::SaleTicket), parent) {}

TFReceipt::TFReceipt(AppContext& ctx, QWidget* parent)
    : TDocumentDialog(ctx, QStringLiteral("FReceipt"), Msg::text(Msg::Receipt), parent) {}

TFSaleInvoice::TFSaleInvoice(AppContext& ctx, QWidget* parent)
    : TDocumentDialog(ctx, QStringLiteral("FSaleInvoice"), Msg::text(Msg::SalesInvoice), parent) {}
