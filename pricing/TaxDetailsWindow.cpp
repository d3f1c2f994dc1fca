/*
 * Shows, as a table, the tax detail rows recorded for one product of a sale. The constructor
 * builds the form, and FormCreate sets up the column headings, the model and the close button
 * once. Each time the window is shown, FormShow clears the model and reloads it from the table
 * chosen by Mode. TransID, ProductCode and Mode must therefore be set before the window is shown.
 */
#include "TaxDetailsWindow.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "data/Db.h"
#include "ui_TaxDetailsWindow.h"

#include <QHeaderView>
#include <QStandardItemModel>

TFTaxDet::TFTaxDet(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_ui(std::make_unique<Ui::TaxDetailsWindow>())
    , m_model(new QStandardItemModel(this)) {
    m_ui->setupUi(this);
    // Closing the window leaves the object alive, so its lifetime stays with whoever created it
    // and its model can still be read after it closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    FormCreate();
}

TFTaxDet::~TFTaxDet() = default;

void TFTaxDet::FormCreate() {
    m_ctx.guardedVoid(QStringLiteral("TFTaxDet.FormCreate"), 0, [&] {
        setWindowTitle(Msg::text(Msg::TaxDetails));
        m_model->setHorizontalHeaderLabels({Msg::text(Msg::Product), Msg::text(Msg::Tax),
                                            Msg::text(Msg::TaxGroup), Msg::text(Msg::Rate),
                                            Msg::text(Msg::Amount)});
        m_ui->DBGTaxDet->setModel(m_model);
        m_ui->DBGTaxDet->verticalHeader()->hide();
        m_ui->DBGTaxDet->horizontalHeader()->setStretchLastSection(true);
        m_ui->BtnClose->setText(Msg::text(Msg::CloseButton));
        connect(m_ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    });
}

void TFTaxDet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFTaxDet::FormShow() {
    m_ctx.guardedVoid(QStringLiteral("TFTaxDet.FormShow"), 0, [&] {
        m_ctx.applyWindowRights(this);
        // The model is cleared on every show, so showing the window again does not append the same
        // rows twice; the header labels are kept.
        m_model->removeRows(0, m_model->rowCount());
        QString sql;
        // TransID is bound in both modes. In mode 1 it is matched against SaleRef, so for a saved
        // sale it must hold the sale reference. Any other mode throws before the query runs, which
        // leaves the table empty.
        if (Mode == 0)
            sql = QStringLiteral("SELECT ProductCode, TaxCode, TaxGroup, TaxRate, TaxAmount FROM "
                                 "Tmp_OperTax_Det WHERE TransID = ? AND ProductCode = ? "
                                 "ORDER BY TaxGroup, TaxCode");
        else if (Mode == 1)
            sql = QStringLiteral("SELECT ProductCode, TaxCode, TaxGroup, TaxRate, TaxAmount FROM "
                                 "SalesTax_Det WHERE SaleRef = ? AND ProductCode = ? "
                                 "ORDER BY TaxGroup, TaxCode");
        else
            throw Failure(QStringLiteral("Unknown display mode %1").arg(Mode));
        QSqlQuery q = m_ctx.db().query(sql, {TransID, ProductCode});
        while (q.next()) {
            QList<QStandardItem*> row;
            // The five columns follow the SELECT order: product, tax, group, rate and amount.
            for (int i = 0; i < 5; ++i) {
                QString text = q.value(i).toString();
                // The rate keeps its general number text with the dot swapped for the regional
                // separator, so a rate reading 7.5 shows as 7,5 where the separator is a comma.
                if (i == 3)
                    text = ValueFormats::generalText(q.value(i).toDouble())
                               .replace(QLatin1Char('.'), m_ctx.regional().decimalSeparator);
                if (i == 4)
                    text = m_ctx.formats().FloatToFixedStr(m_ctx.values().DecimalDigits,
                                                           q.value(i).toDouble());
                auto* item = new QStandardItem(text);
                // The rate and amount columns (indexes 3 and 4) are right-aligned.
                if (i >= 3)
                    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                row << item;
            }
            m_model->appendRow(row);
        }
        // Widths are fitted after the rows are loaded, so they match the loaded text.
        m_ui->DBGTaxDet->resizeColumnsToContents();
    });
}
