#pragma once

#include "ReportTemplate.h"

#include <QDate>
#include <QSqlRecord>
#include <QString>

class AppContext;

// The printed documents of a sale or a payment: invoices and notes, receipts, sale tickets.
// Every function logs its own failure and returns normally: the sale or billing that asked for
// the document is not undone by a printer or a template problem.
class Documents {
public:
    // An invoice head and its lines.
    struct InvoiceData {
        QSqlRecord head;            // empty when there is no such invoice
        ReportConnection lines;     // as data connection RvDSCTmpInvoiceDet
    };

    explicit Documents(AppContext& ctx)
        : m_ctx(ctx) {}

    InvoiceData GetInvoiceData(int InvoiceNo);
    // Invoices of types "CS" and "IS" print with ReportCash-IS_Inv.rav, every other type with
    // ReportNote.rav. The parameters come from the invoice just read, never from a window.
    // Copies is left to the print dialog. Nothing happens for an unknown invoice number.
    void PrintInvoice(int InvoiceNo, int Copies);
    void PrintReceipt(int ReceiptNo);
    // "PM" Sale Payment, "RV" Reverse Payment, "AC" Advance Payment, "RF" Refund Payment,
    // "DP" Deposit, "CN" Credit Note; empty for anything else.
    QString GetAllocDescript(const QString& PaymType);
    // The ticket of a sale: its lines and serial ranges from the temporary rows of SaleRef as
    // TransID while they exist, else from the day cash sales, else from the invoices; the
    // payment handed over, when one is recorded. Location: the window's class followed by
    // ".PrintSaleTicket".
    void PrintSaleTicket(const QString& ClassName, int SaleRef, double NetAmount,
                         const QString& SaleDate, const QString& Currency);

    // The path of the last PDF written (PDF output), for the caller's status bar and for tests.
    const QString& lastDocument() const { return m_lastDocument; }

private:
    struct Customer {
        QString name, address, contract;
    };
    Customer customer(const QString& ContNo, const QString& ClientCode);
    QString saleDateText(const QString& text) const;
    QString money(const QVariant& v) const;
    AppContext& m_ctx;
    QString m_lastDocument;
};
