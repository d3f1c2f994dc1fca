#pragma once

#include "SaleCore.h"

#include <QString>
#include <QVariant>
#include <QVector>

class AppContext;
class QLineEdit;
class QStandardItem;
class QStandardItemModel;
class QTableView;

// What the two sale screens (the main window's sale tab and the sale window) show of their open
// sale, shown the same way on both: amounts in the shop's format, the lines and the transfer
// grids, the totals and the payment fields. Each screen hands over its own controls; nothing here
// decides anything about the sale.
class SaleDisplay {
public:
    // What a column of a lines grid shows; each screen lists its columns in its own order.
    enum class Column {
        Product,
        UnitPrice,
        Quantity,
        FirstSerial,
        Gross,
        TaxGroup,
        Tax,
        DiscCode,
        Discount,
        Net
    };
    // The totals and payment fields of a screen.
    struct Totals {
        QLineEdit* gross = nullptr;
        QLineEdit* tax = nullptr;
        QLineEdit* discount = nullptr;
        QLineEdit* netToPay = nullptr;
        QLineEdit* balance = nullptr;
        QLineEdit* fees = nullptr;
        QLineEdit* change = nullptr;
    };

    explicit SaleDisplay(AppContext& ctx)
        : m_ctx(ctx) {}

    // Amounts as the screens show them: the shop's decimals, digits grouped.
    QString money(double value) const;
    // An amount as typed (the workstation's separators); 0 for a text that is none.
    double amountOf(const QString& text) const;

    // The sale's lines in the grid's model, the newest line selected.
    void showLines(const SaleCore& sale, QTableView* grid, QStandardItemModel* model,
                   const QVector<Column>& columns) const;
    // The lines of the sale's stock transfer: product, quantity, selected, declared, returned.
    void showTransfer(const SaleCore& sale, QStandardItemModel* model) const;
    // Totals, then the payment fields.
    void showTotals(const SaleCore& sale, const Totals& fields) const;
    // Balance, collection fees and change.
    void showPayment(const SaleCore& sale, const Totals& fields) const;
    // The grid's current row, the first one when none is current; -1 for an empty grid.
    static int currentRow(const QTableView* grid, const QStandardItemModel* model);

    // Key filters: digits only (at most maxDigits of them when given), or an amount typed with
    // the workstation's decimal separator.
    static void digitsOnly(QLineEdit* field, int maxDigits = 0);
    void amountOnly(QLineEdit* field) const;

    // The sale reference typed in field when it is one to look up: the field takes input and holds
    // a reference other than the one shown (which it then becomes); empty otherwise.
    static QString referenceToLookUp(const QLineEdit* field, QString& shownRef);

    // A grid cell: its text, the value behind it, numbers aligned right.
    static QStandardItem* cell(const QString& text, const QVariant& value, bool number);

private:
    AppContext& m_ctx;
};

// Re-entry guard of a screen's handlers: a second click or a focus change while an operation
// runs does nothing.
class SaleBusy {
public:
    explicit SaleBusy(bool& flag)
        : m_flag(flag)
        , m_entered(!flag) {
        m_flag = true;
    }
    ~SaleBusy() {
        if (m_entered)
            m_flag = false;
    }
    SaleBusy(const SaleBusy&) = delete;
    SaleBusy& operator=(const SaleBusy&) = delete;
    bool entered() const { return m_entered; }

private:
    bool& m_flag;
    bool m_entered;
};
