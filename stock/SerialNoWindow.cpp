/*
 * Lists the serial ranges of a sale line or a stock listing and opens the item list of the
 * selected range. The caller sets OperType, TransID, Mode and, for sales, ProductCode and Billed.
 * Each showing picks the range table from these inputs, reads the ranges into the grid and keeps
 * each range's first and last item numbers on its first cell. The Serial No button reads those
 * numbers back from the current row and passes them to a new modal TFItemsSN.
 */
#include "SerialNoWindow.h"

#include "ItemsSNWindow.h"
#include "core/AppContext.h"
#include "core/Messages.h"
#include "data/Db.h"
#include "ui_SerialNoWindow.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {

// Where the ranges of each kind of operation are kept: the table, the column of the reference,
// and whether the ranges are those of one product.
struct RangeSource {
    // The table and reference column are written into the SQL text rather than bound as values.
    const char* table;
    const char* reference;
    // When true, the query also filters on ProductCode, bound after TransID.
    bool oneProduct;
};

// The item numbers of a range row, kept beside its first serial number.
constexpr int kFirstItemRole = Qt::UserRole + 1;
// Both roles sit on the column-0 item of each row, where BtnSerialNoClick reads them back.
constexpr int kLastItemRole = Qt::UserRole + 2;

} // namespace

TFSerialNo::TFSerialNo(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_ui(std::make_unique<Ui::SerialNoWindow>())
    , m_model(new QStandardItemModel(this)) {
    m_ui->setupUi(this);
    setFixedSize(size());
    FormCreate();
}

TFSerialNo::~TFSerialNo() = default;

void TFSerialNo::FormCreate() {
    m_ctx.guardedVoid(QStringLiteral("TFSerialNo.FormCreate"), 0, [&] {
        setWindowTitle(Msg::text(Msg::ItemsSN));
        m_model->setHorizontalHeaderLabels({Msg::text(Msg::FirstSerialNo),
                                            Msg::text(Msg::LastSerialNo),
                                            Msg::text(Msg::Quantity)});
        m_ui->DBGrid1->setModel(m_model);
        m_ui->DBGrid1->verticalHeader()->hide();
        m_ui->DBGrid1->horizontalHeader()->setStretchLastSection(true);
        m_ui->BtnSerialNo->setText(Msg::text(Msg::SerialNoLabel));
        m_ui->BtnClose->setText(Msg::text(Msg::CloseButton));
        connect(m_ui->BtnSerialNo, &QPushButton::clicked, this, &TFSerialNo::BtnSerialNoClick);
        connect(m_ui->BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    });
}

void TFSerialNo::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFSerialNo::FormShow() {
    // Rows are cleared outside the guard, so a failed read or an unknown operation leaves the grid
    // empty rather than showing the previous ranges.
    m_model->removeRows(0, m_model->rowCount());
    m_ctx.guardedVoid(QStringLiteral("TFSerialNo.FormShow"), 0, [&] {
        RangeSource source{};
        // Example: OperType "CSH", Mode 1 and Billed true read CashSales_SN by SaleRef for one
        // product, and the same with Billed false read DayCshSale_SN; "INVENTORY" ignores Mode and
        // the product.
        if (OperType == QLatin1String("INVENTORY"))
            source = {"Tmp_Stock_Move_SN", "TransID", false};
        else if ((OperType == QLatin1String("CSH") || OperType == QLatin1String("INV")) &&
                 Mode == 0)
            source = {"Tmp_Invoice_SN", "TransID", true};
        else if (OperType == QLatin1String("CSH") && Mode == 1)
            source = {Billed ? "CashSales_SN" : "DayCshSale_SN", "SaleRef", true};
        else if (OperType == QLatin1String("INV") && Mode == 1)
            source = {"Invoice_SN", "SaleRef", true};
        else
            throw Failure(QStringLiteral("No serial ranges for operation type \"%1\", mode %2")
                              .arg(OperType)
                              .arg(Mode));
        // TransID is bound against whichever reference column the source names, TransID or
        // SaleRef.
        QVariantList binds{TransID};
        if (source.oneProduct)
            binds << ProductCode;
        QSqlQuery q = m_ctx.db().query(
            QStringLiteral("SELECT FstSerialNo, LastSerialNo, Quantity, FstItemNo, LastItemNo FROM "
                           "%1 WHERE %2 = ?%3 ORDER BY ProductCode, SNRangeCode, FstItemNo")
                .arg(QLatin1String(source.table), QLatin1String(source.reference),
                     source.oneProduct ? QStringLiteral(" AND ProductCode = ?") : QString()),
            binds);
        while (q.next()) {
            auto* first = new QStandardItem(q.value(0).toString());
            // The item numbers, columns 3 and 4, are kept as 64-bit values but not shown.
            first->setData(q.value(3).toLongLong(), kFirstItemRole);
            first->setData(q.value(4).toLongLong(), kLastItemRole);
            auto* quantity = new QStandardItem(q.value(2).toString());
            quantity->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_model->appendRow({first, new QStandardItem(q.value(1).toString()), quantity});
        }
        // Selecting row 0 lets Serial No work without a click; an empty result leaves no current
        // row.
        if (m_model->rowCount() > 0)
            m_ui->DBGrid1->setCurrentIndex(m_model->index(0, 0));
        // The serial numbers in full; the quantity takes the rest.
        m_ui->DBGrid1->resizeColumnToContents(0);
        m_ui->DBGrid1->resizeColumnToContents(1);
    });
}

// The items of the current range; with no range, the items numbered 0 to 0 (none).
void TFSerialNo::BtnSerialNoClick() {
    m_ctx.guardedVoid(QStringLiteral("TFSerialNo.BtnSerialNoClick"), 0, [&] {
        qint64 first = 0;
        qint64 last = 0;
        const QModelIndex current = m_ui->DBGrid1->currentIndex();
        if (current.isValid()) {
            // The roles are read from column 0, whichever cell of the row is current.
            const QStandardItem* range = m_model->item(current.row(), 0);
            first = range->data(kFirstItemRole).toLongLong();
            last = range->data(kLastItemRole).toLongLong();
        }
        // A fresh dialog for each click; it reads its range when exec shows it.
        TFItemsSN items(m_ctx, this);
        items.FirstItemNo = first;
        items.LastItemNo = last;
        items.exec();
    });
}
