/*
 * Provides titled, control-less dialogs for the sale ticket, the receipt and the sales invoice.
 * The base class sets the object name and caption, and applies the context's window rights each
 * time the dialog is shown. Each subclass only fixes its own name and caption.
 */
#include "DocumentDialogs.h"

#include "core/AppContext.h"
#include "core/Messages.h"

TDocumentDialog::TDocumentDialog(AppContext& ctx, const QString& objectName, const QString& caption,
                                 QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx) {
    setObjectName(objectName);
    setWindowTitle(caption);
}

void TDocumentDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The rights are applied after the base show handling, on every show and not just the first.
    m_ctx.applyWindowRights(this);
}

TFSaleTicket::TFSaleTicket(AppContext& ctx, QWidget* parent)
    : TDocumentDialog(ctx, QStringLiteral("FSaleTicket"), Msg::text(Msg::SaleTicket), parent) {}

TFReceipt::TFReceipt(AppContext& ctx, QWidget* parent)
    : TDocumentDialog(ctx, QStringLiteral("FReceipt"), Msg::text(Msg::Receipt), parent) {}

TFSaleInvoice::TFSaleInvoice(AppContext& ctx, QWidget* parent)
    : TDocumentDialog(ctx, QStringLiteral("FSaleInvoice"), Msg::text(Msg::SalesInvoice), parent) {}
