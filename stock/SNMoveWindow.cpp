/*
 * Shows a list of stock movements that the caller supplies through setMoves, one grid row per
 * movement in the column order of TFSNMove::Column. The constructor builds the headers and grid
 * once, setMoves replaces the rows, and each showing applies the user's window rights and selects
 * the first row if there is one.
 */
#include "SNMoveWindow.h"

#include "core/AppContext.h"
#include "core/Messages.h"
#include "data/Db.h"
#include "ui_SNMoveWindow.h"

#include <QHeaderView>
#include <QStandardItemModel>

TFSNMove::TFSNMove(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_ui(std::make_unique<Ui::SNMoveWindow>())
    , m_model(new QStandardItemModel(this)) {
    m_ui->setupUi(this);
    setFixedSize(size());
    FormCreate();
}

TFSNMove::~TFSNMove() = default;

void TFSNMove::FormCreate() {
    m_ctx.guardedVoid(QStringLiteral("TFSNMove.FormCreate"), 0, [&] {
        setWindowTitle(Msg::text(Msg::MovementSN));
        m_model->setHorizontalHeaderLabels({Msg::text(Msg::OperNo), Msg::text(Msg::MoveType),
                                            Msg::text(Msg::Date), Msg::text(Msg::Contract),
                                            Msg::text(Msg::OldStatus), Msg::text(Msg::NewStatus),
                                            Msg::text(Msg::FromWarehouse), Msg::text(Msg::FromBin),
                                            Msg::text(Msg::ToWarehouse), Msg::text(Msg::ToBin)});
        m_ui->DBgMoveList->setModel(m_model);
        m_ui->DBgMoveList->verticalHeader()->hide();
        m_ui->DBgMoveList->horizontalHeader()->setStretchLastSection(true);
        m_ui->BtnClose->setText(Msg::text(Msg::CloseButton));
        connect(m_ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    });
}

void TFSNMove::setMoves(const QVector<QVariantList>& moves) {
    // Earlier rows are removed, so each call replaces the list rather than adding to it.
    m_model->removeRows(0, m_model->rowCount());
    for (const QVariantList& move : moves) {
        QList<QStandardItem*> row;
        for (int c = 0; c < ColumnCount; ++c) {
            // A movement with fewer values than columns gets empty cells, since QList::value
            // returns an empty QVariant past the end.
            const QVariant value = move.value(c);
            const QString text = c == MoveDate ? m_ctx.formats().FormatShortDate(Db::toDate(value))
                                               : value.toString();
            auto* item = new QStandardItem(text);
            if (c == OperNo)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            row << item;
        }
        m_model->appendRow(row);
    }
    // Every column but the last is fitted to its text; the last stretches over the remaining
    // width.
    for (int c = 0; c < ColumnCount - 1; ++c)
        m_ui->DBgMoveList->resizeColumnToContents(c);
}

void TFSNMove::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFSNMove::FormShow() {
    m_ctx.guardedVoid(QStringLiteral("TFSNMove.FormShow"), 0, [&] {
        m_ctx.applyWindowRights(this);
        // setMoves has to run before the dialog is shown for a first row to be selected here.
        if (m_model->rowCount() > 0)
            m_ui->DBgMoveList->setCurrentIndex(m_model->index(0, 0));
    });
}
