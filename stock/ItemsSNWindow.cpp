/*
 * Lists every item of one item-number range in a paged grid and prints them. The constructor
 * builds the form once; each showing then re-reads the range from FirstItemNo and LastItemNo
 * through the model, selects the first row and puts the range's item count in the status bar.
 * Printing queries the whole range afresh rather than the pages the grid has read, so the report
 * covers every item even when the user has scrolled through few of them.
 */
#include "ItemsSNWindow.h"

#include "GridNavigator.h"
#include "ItemsSNModel.h"
#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/Messages.h"
#include "data/Db.h"
#include "printing/ReportRunner.h"
#include "ui_ItemsSNWindow.h"

#include <QHeaderView>

TFItemsSN::TFItemsSN(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_ui(std::make_unique<Ui::ItemsSNWindow>())
    , m_model(new ItemsSNModel(ctx, QStringLiteral("TFItemsSN.FromShow"), this)) {
    m_ui->setupUi(this);
    // Fixes the window at the size the designer form gave it.
    setFixedSize(size());
    FormCreate();
}

TFItemsSN::~TFItemsSN() = default;

void TFItemsSN::FormCreate() {
    m_ctx.guardedVoid(QStringLiteral("TFItemsSN.FormCreate"), 0, [&] {
        setWindowTitle(Msg::text(Msg::ItemsList));
        m_ui->Ptitle->setText(Msg::text(Msg::SerialNoLabel));
        m_model->setTitles({Msg::text(Msg::Products), Msg::text(Msg::SerialNoLabel),
                            Msg::text(Msg::Status), Msg::text(Msg::Warehouse),
                            Msg::text(Msg::Bin)});
        m_ui->DBGrid1->setModel(m_model);
        m_ui->DBGrid1->verticalHeader()->hide();
        m_ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
        m_ui->DBGrid1->setColumnWidth(ItemsSNModel::ProdCode, 110);
        m_ui->DBGrid1->setColumnWidth(ItemsSNModel::SerialNo, 170);
        m_ui->DBBtnPrior->setToolTip(Msg::text(Msg::GoToPreviousRecord));
        m_ui->DBBtnNext->setToolTip(Msg::text(Msg::GoToNextRecord));
        m_ui->BtnPrint->setText(Msg::text(Msg::Print));
        m_ui->BtnClose->setText(Msg::text(Msg::CloseButton));
        connect(m_ui->DBBtnPrior, &QToolButton::clicked, this,
                [this] { GridNavigator::step(m_ui->DBGrid1, -1); });
        connect(m_ui->DBBtnNext, &QToolButton::clicked, this,
                [this] { GridNavigator::step(m_ui->DBGrid1, 1); });
        connect(m_ui->BtnPrint, &QPushButton::clicked, this, &TFItemsSN::BtnPrintClick);
        connect(m_ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    });
}

// Runs on every showing, so setRange recounts the range and rereads its first page each time the
// dialog is shown again.
void TFItemsSN::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FromShow();
}

void TFItemsSN::FromShow() {
    m_ctx.guardedVoid(QStringLiteral("TFItemsSN.FromShow"), 0, [&] {
        m_ctx.applyWindowRights(this);
        m_model->setRange(FirstItemNo, LastItemNo);
        // Row 0 is selected only when the range holds items; an empty range leaves no current
        // index.
        if (m_model->rowCount() > 0)
            m_ui->DBGrid1->setCurrentIndex(m_model->index(0, 0));
        // The count shown is total(), every item of the range, not rowCount(), which covers only
        // the pages read so far.
        CodeLists(m_ctx).AfficherNombreRecord(int(m_model->total()), true, m_ui->StatusBar);
    });
}

// The items of the range in item order, under the product of the current row and their number.
void TFItemsSN::BtnPrintClick() {
    m_ctx.guardedVoid(QStringLiteral("TFItemsSN.BtnPrintClick"), 0, [&] {
        // Nothing is printed for an empty range.
        if (m_model->total() == 0 || m_model->rowCount() == 0)
            return;
        const QModelIndex current = m_ui->DBGrid1->currentIndex();
        // With no current row, the first row's product heads the report.
        const int row = current.isValid() ? current.row() : 0;
        const QString product = m_model->index(row, ItemsSNModel::ProdCode).data().toString();
        QSqlQuery q = m_ctx.db().query(
            QStringLiteral("SELECT ItemNo, ProdCode, WH_Code, Bin_Code, Status, SerialNo FROM "
                           "Stock_SN WHERE ItemNo BETWEEN ? AND ? ORDER BY ItemNo"),
            {m_model->firstItemNo(), m_model->lastItemNo()});
        // ProdQt is the number of rows of the connection built from this query, so it counts the
        // whole range, e.g. items 1001 to 1500 give at most 500 whatever the grid has fetched.
        const ReportConnection items = ReportRunner::connection(QStringLiteral("RvDSCStock_SN"), q);
        ReportRunner(m_ctx).run(QStringLiteral("ReportItemSerialNo.rav"),
                                {{QStringLiteral("ProdCode"), product},
                                 {QStringLiteral("ProdQt"), QString::number(items.rows.size())}},
                                {items});
    });
}
