/*
 * Turns an open SaleCore into what a sale screen shows. Amounts are written with the shop's
 * decimal digits and the workstation's separators, both read from the context on each call. Lines
 * and transfer lines become rows of standard items that carry both the shown text and the raw
 * value, and totals go into the screen's line edits. It also sets key filters on input fields and
 * decides when a typed reference is worth looking up; nothing here changes the sale.
 */
#include "SaleDisplay.h"

#include "core/AppContext.h"
#include "core/ValueFormats.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>

QString SaleDisplay::money(double value) const {
    return ValueFormats::amountText(value, m_ctx.values().DecimalDigits,
                                    m_ctx.regional().decimalSeparator,
                                    m_ctx.regional().groupSeparator);
}

double SaleDisplay::amountOf(const QString& text) const {
    // Starts at 0 so that a text holding no amount yields 0; the parse result itself is not
    // checked.
    double value = 0;
    ValueFormats::parseAmount(text, m_ctx.regional().decimalSeparator,
                              m_ctx.regional().groupSeparator, value);
    return value;
}

// The raw value sits under Qt::UserRole so a handler can read the number or code without parsing
// formatted text; the item is returned unowned until a model row takes it.
QStandardItem* SaleDisplay::cell(const QString& text, const QVariant& value, bool number) {
    auto* item = new QStandardItem(text);
    item->setData(value, Qt::UserRole);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

void SaleDisplay::showLines(const SaleCore& sale, QTableView* grid, QStandardItemModel* model,
                            const QVector<Column>& columns) const {
    // The grid is rebuilt on every call. The order of columns sets the order of cells, e.g.
    // {Product, Quantity, Net} gives three cells per line.
    model->removeRows(0, model->rowCount());
    for (const SaleCore::Line& l : sale.lines()) {
        QList<QStandardItem*> row;
        for (Column c : columns) {
            switch (c) {
            case Column::Product:
                row << cell(l.product, l.product, false);
                break;
            case Column::UnitPrice:
                row << cell(money(l.unitPrice), l.unitPrice, true);
                break;
            case Column::Quantity:
                row << cell(QString::number(l.quantity), l.quantity, true);
                break;
            case Column::FirstSerial:
                row << cell(l.firstSerial, l.firstSerial, false);
                break;
            case Column::Gross:
                row << cell(money(l.gross), l.gross, true);
                break;
            case Column::TaxGroup:
                row << cell(l.taxGroup, l.taxGroup, false);
                break;
            case Column::Tax:
                row << cell(money(l.tax), l.tax, true);
                break;
            case Column::DiscCode:
                row << cell(l.discCode, l.discCode, false);
                break;
            case Column::Discount:
                row << cell(money(l.discount), l.discount, true);
                break;
            case Column::Net:
                row << cell(money(l.net), l.net, true);
                break;
            }
        }
        model->appendRow(row);
    }
    // The newest line is the one selected.
    const int current = sale.lastLineRow();
    if (current >= 0)
        grid->setCurrentIndex(model->index(current, 0));
    grid->resizeColumnsToContents();
}

void SaleDisplay::showTransfer(const SaleCore& sale, QStandardItemModel* model) const {
    model->removeRows(0, model->rowCount());
    for (const SaleCore::TransferLine& t : sale.transferLines()) {
        // Transfer quantities are doubles shown with QString::number rather than money, so 2.5
        // shows as "2.5".
        model->appendRow({cell(t.product, t.product, false),
                          cell(QString::number(t.quantity), t.quantity, true),
                          cell(QString::number(t.selected), t.selected, true),
                          cell(QString::number(t.declared), t.declared, true),
                          cell(QString::number(t.returned), t.returned, true)});
    }
}

void SaleDisplay::showTotals(const SaleCore& sale, const Totals& fields) const {
    fields.gross->setText(money(sale.SaleGross()));
    fields.tax->setText(money(sale.SaleTax()));
    fields.discount->setText(money(sale.SaleDiscount()));
    fields.netToPay->setText(money(sale.SaleNet()));
    // The payment fields are refreshed with the totals, so balance and change always follow the
    // new net.
    showPayment(sale, fields);
}

void SaleDisplay::showPayment(const SaleCore& sale, const Totals& fields) const {
    fields.balance->setText(money(sale.balance()));
    fields.fees->setText(money(sale.fees()));
    fields.change->setText(money(sale.change()));
}

int SaleDisplay::currentRow(const QTableView* grid, const QStandardItemModel* model) {
    // With no current index the row is -1; max turns it into 0, the first row.
    return model->rowCount() == 0 ? -1 : std::max(grid->currentIndex().row(), 0);
}

void SaleDisplay::digitsOnly(QLineEdit* field, int maxDigits) {
    // maxDigits 6 gives "[0-9]{0,6}"; 0 or less allows any count. The validator is parented to the
    // field and goes with it.
    const QString pattern =
        maxDigits > 0 ? QStringLiteral("[0-9]{0,%1}").arg(maxDigits) : QStringLiteral("[0-9]*");
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), field));
}

void SaleDisplay::amountOnly(QLineEdit* field) const {
    // The separator is escaped so that "." is matched literally. With "," this accepts "12," and
    // ",5", but no sign or group separator.
    const QRegularExpression amount(
        QStringLiteral("[0-9]*(%1[0-9]*)?")
            .arg(QRegularExpression::escape(QString(m_ctx.regional().decimalSeparator))));
    field->setValidator(new QRegularExpressionValidator(amount, field));
}

QString SaleDisplay::referenceToLookUp(const QLineEdit* field, QString& shownRef) {
    if (field->isReadOnly() || !field->isEnabled())
        return QString();
    const QString typed = field->text().trimmed();
    // Retyping the shown reference returns empty, so leaving the field again does not repeat the
    // look-up. shownRef changes before any look-up, so a failed reference is not tried again until
    // the text changes.
    if (typed.isEmpty() || typed == shownRef)
        return QString();
    shownRef = typed;
    return typed;
}
