/*
 * A modal dialog that reports stock from SQL statements built here with bound values. The
 * constructor calls FormCreate once to set the texts, the serial validator, the grid model and the
 * signal connections. FormShow then runs on every show: it applies window rights and reloads the
 * product, warehouse and status lists with nothing chosen. The query button fills both m_rows and
 * the model from the list statement, then reads the total. Printing and the serial-range listing
 * work from m_rows and the grid's current row, while the serial trace hands the movement rows it
 * reads to a TFSNMove window. Every handler runs inside an AppContext guard, named through at().
 */
#include "StockReportsWindow.h"

#include "GridNavigator.h"
#include "SNMoveWindow.h"
#include "SerialNoWindow.h"
#include "SerialRanges.h"
#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/Messages.h"
#include "data/Db.h"
#include "data/Numbering.h"
#include "data/ReferenceLists.h"
#include "printing/ReportRunner.h"
#include "ui_StockReportsWindow.h"

#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>

#include <algorithm>

namespace {

// Builds the name each guard reports under; for example, at("FormShow") gives
// "TFStockReports.FormShow".
QString at(const char* handler) {
    return QStringLiteral("TFStockReports.") + QLatin1String(handler);
}

// The conditions of the chosen product, status and warehouse.
TFStockReports::Statement filterOf(const QString& product, const QString& status,
                                   const QString& warehouse) {
    // Each condition appends one placeholder and its value in the same order, so the binds match
    // the placeholders by position. For example, product "P1", status empty and warehouse "W2"
    // give " WHERE ProdCode = ? AND WH_Code = ?" with {"P1", "W2"}. With all three empty, the SQL
    // is empty and there are no binds, so the whole table is read.
    QStringList conditions;
    QVariantList binds;
    if (!product.isEmpty()) {
        conditions << QStringLiteral("ProdCode = ?");
        binds << product;
    }
    if (!status.isEmpty()) {
        conditions << QStringLiteral("Status = ?");
        binds << status;
    }
    if (!warehouse.isEmpty()) {
        conditions << QStringLiteral("WH_Code = ?");
        binds << warehouse;
    }
    return {conditions.isEmpty()
                ? QString()
                : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
            binds};
}

// False for empty text, and true only when every character is an ASCII digit, so signs, spaces and
// decimal points fail. "0012" passes.
bool isWholeNumber(const QString& text) {
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
}

// Indexes the query columns, the model columns and the entries of each m_rows row alike, so its
// order must match the SELECT in listStatement.
enum Column { ProdCode, WH_Code, Status, Quantity };

} // namespace

TFStockReports::Statement TFStockReports::listStatement(const QString& product,
                                                        const QString& status,
                                                        const QString& warehouse) {
    const Statement filter = filterOf(product, status, warehouse);
    // The filter sits between the table name and GROUP BY, so it selects stock rows before their
    // quantities are summed per product, warehouse and status.
    return {QStringLiteral("SELECT ProdCode, WH_Code, Status, SUM(Quantity) AS Quantity FROM "
                           "Stock%1 GROUP BY ProdCode, WH_Code, Status "
                           "ORDER BY ProdCode, WH_Code, Status")
                .arg(filter.sql),
            filter.binds};
}

TFStockReports::Statement TFStockReports::totalStatement(const QString& product,
                                                         const QString& status,
                                                         const QString& warehouse) {
    const Statement filter = filterOf(product, status, warehouse);
    // When no row matches, SUM gives NULL, which SetStockTotals shows as an empty total.
    return {QStringLiteral("SELECT SUM(Quantity) FROM Stock%1").arg(filter.sql), filter.binds};
}

// Digit strings compare as numbers when the one with fewer digits is the smaller and strings of
// the same length compare character by character; blanks and leading zeros are set aside on both
// sides first. No cast, so that a serial number of any length works on every database.
TFStockReports::Statement TFStockReports::traceStatement(const QString& serial) {
    // Example: "000123" becomes "123", length 3. A range "0100"–"0200" trims to "100" and "200";
    // both have length 3, and "100" <= "123" and "200" >= "123" hold, so the range matches. A
    // range "99"–"150" matches on its first bound because length 2 < 3.
    QString digits = serial.trimmed();
    while (digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    const int length = int(digits.size());
    const QString first = QStringLiteral("LTRIM(TRIM(s.FstSerialNo), '0')");
    const QString last = QStringLiteral("LTRIM(TRIM(s.LastSerialNo), '0')");
    // The six binds follow the placeholders in order: length, length, digits for the first bound,
    // then the same for the last. Sorting by date, time and operation number lists the movements
    // in the order they happened.
    return {QStringLiteral("SELECT h.OperNo, h.MoveType, h.MoveDate, h.ContNo, h.OldStatus, "
                           "h.Status, h.From_WH, h.From_Bin, h.To_WH, h.To_Bin "
                           "FROM Stock_Move_SN s JOIN Stock_Move_Head h ON h.OperNo = s.OperNo "
                           "WHERE (LENGTH(%1) < ? OR (LENGTH(%1) = ? AND %1 <= ?)) "
                           "AND (LENGTH(%2) > ? OR (LENGTH(%2) = ? AND %2 >= ?)) "
                           "ORDER BY h.MoveDate, h.MoveTime, h.OperNo")
                .arg(first, last),
            {length, length, digits, length, length, digits}};
}

TFStockReports::TFStockReports(AppContext& ctx, QWidget* parent)
    : QDialog(parent)
    , m_ctx(ctx)
    , m_ui(std::make_unique<Ui::StockReportsWindow>())
    , m_model(new QStandardItemModel(this)) {
    // setupUi must run first, so that size() is the designed size when it is fixed and so that
    // FormCreate finds the widgets.
    m_ui->setupUi(this);
    setFixedSize(size());
    FormCreate();
}

TFStockReports::~TFStockReports() = default;

void TFStockReports::FormCreate() {
    m_ctx.guardedVoid(at("FormCreate"), 0, [&] {
        Ui::StockReportsWindow& u = *m_ui;
        setWindowTitle(Msg::text(Msg::StockReports));
        u.PageControl1->setTabText(u.PageControl1->indexOf(u.TSInventory),
                                   Msg::text(Msg::Inventory));
        u.PInventtitle->setText(Msg::text(Msg::Inventory));
        u.GBInventSearch->setTitle(Msg::text(Msg::SearchBy));
        u.LbProduct->setText(Msg::text(Msg::Product));
        u.LbStatus->setText(Msg::text(Msg::Status));
        u.LbWarehouse->setText(Msg::text(Msg::Warehouse));
        u.BtnQuery->setText(Msg::text(Msg::Query));
        u.BtnSNQuery->setText(Msg::text(Msg::Query));
        u.BtnInventPrint->setText(Msg::text(Msg::Print));
        u.BtnSerialNo->setText(Msg::text(Msg::SNRange));
        u.BtnInventClose->setText(Msg::text(Msg::CloseButton));
        u.LbTotal->setText(Msg::text(Msg::Total));
        u.LbSN->setText(Msg::text(Msg::SNTrace));
        u.DBInventNavPrior->setToolTip(Msg::text(Msg::GoToPreviousRecord));
        u.DBInventNavNext->setToolTip(Msg::text(Msg::GoToNextRecord));
        // Serial numbers of SIM cards and handsets run to 19 or 20 digits.
        u.EdSN->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,20}")), u.EdSN));

        // The labels follow the Column order: product, warehouse, status, quantity.
        m_model->setHorizontalHeaderLabels({Msg::text(Msg::Product), Msg::text(Msg::Warehouse),
                                            Msg::text(Msg::Status), Msg::text(Msg::Quantity)});
        u.DBGInventory->setModel(m_model);
        u.DBGInventory->verticalHeader()->hide();
        u.DBGInventory->horizontalHeader()->setStretchLastSection(true);
        // The widths are set by Column index; the quantity column is last and stretches to fill
        // the rest.
        u.DBGInventory->setColumnWidth(ProdCode, 180);
        u.DBGInventory->setColumnWidth(WH_Code, 160);
        u.DBGInventory->setColumnWidth(Status, 140);

        connect(u.BtnQuery, &QPushButton::clicked, this, &TFStockReports::BtnQueryClick);
        connect(u.BtnInventPrint, &QPushButton::clicked, this, &TFStockReports::BtnPrintClick);
        connect(u.BtnSerialNo, &QPushButton::clicked, this, &TFStockReports::BtnTransfSNClick);
        connect(u.BtnSNQuery, &QPushButton::clicked, this, &TFStockReports::BtnSNQueryClick);
        connect(u.EdSN, &QLineEdit::returnPressed, this, &TFStockReports::BtnSNQueryClick);
        connect(u.BtnInventClose, &QPushButton::clicked, this, &QDialog::accept);
        // The navigation buttons move the grid's current row back or forward by one through
        // GridNavigator.
        connect(u.DBInventNavPrior, &QToolButton::clicked, this,
                [this] { GridNavigator::step(m_ui->DBGInventory, -1); });
        connect(u.DBInventNavNext, &QToolButton::clicked, this,
                [this] { GridNavigator::step(m_ui->DBGInventory, 1); });
    });
}

void TFStockReports::showEvent(QShowEvent* event) {
    // The base handler runs first; FormShow then reapplies rights and reloads the lists on every
    // show, which drops earlier choices.
    QDialog::showEvent(event);
    FormShow();
}

void TFStockReports::FormShow() {
    m_ctx.guardedVoid(at("FormShow"), 0, [&] {
        m_ctx.applyWindowRights(this);
        m_ui->PageControl1->setCurrentWidget(m_ui->TSInventory);
        TSInventoryEnter();
        m_ui->DBGInventory->setFocus();
    });
}

// The search lists, from the product, warehouse and item status tables; nothing chosen.
void TFStockReports::TSInventoryEnter() {
    m_ctx.guardedVoid(at("FormShow"), 0, [&] {
        ReferenceLists lists(m_ctx);
        const struct {
            ReferenceLists::Table table;
            const char* column;
            QComboBox* combo;
        } choices[] = {
            {ReferenceLists::Table::Products, "ProdCode", m_ui->CbProduct},
            {ReferenceLists::Table::Warehouse, "WH_Code", m_ui->CbWarehouse},
            {ReferenceLists::Table::ItemStatus, "Status", m_ui->CbStatus},
        };
        for (const auto& list : choices) {
            CodeLists::setItems(
                list.combo, lists.FillComboWithTableValue(list.table, QLatin1String(list.column)));
            // Index -1 leaves each box blank, so its trimmed text is empty and the first query
            // applies no filter for it.
            list.combo->setCurrentIndex(-1);
        }
    });
}

QString TFStockReports::product() const {
    // The text is trimmed, so a box holding only spaces adds no condition.
    return m_ui->CbProduct->currentText().trimmed();
}
QString TFStockReports::status() const {
    return m_ui->CbStatus->currentText().trimmed();
}
QString TFStockReports::warehouse() const {
    return m_ui->CbWarehouse->currentText().trimmed();
}

TFStockReports::Statement TFStockReports::GetStockQueryText() {
    // Statement() is the fallback value handed to the guard, next to the statement built from the
    // current box texts.
    return m_ctx.guarded(at("GetStockQueryText"), 0, Statement(),
                         [&] { return listStatement(product(), status(), warehouse()); });
}

TFStockReports::Statement TFStockReports::getQueryText() {
    return m_ctx.guarded(at("getQueryText"), 0, Statement(),
                         [&] { return totalStatement(product(), status(), warehouse()); });
}

void TFStockReports::SetStockTotals(const Statement& total) {
    // The box is cleared before the guarded read, so a failed read leaves it empty instead of
    // showing the previous total.
    m_ui->EdTotal->clear();
    m_ctx.guardedVoid(at("SetStockTotals"), 0, [&] {
        const QVariant sum = m_ctx.db().scalar(total.sql, total.binds);
        m_ui->EdTotal->setText(sum.isNull() ? QString() : sum.toString());
    });
}

void TFStockReports::BtnQueryClick() {
    m_ctx.guardedVoid(at("BtnQueryClick"), 0, [&] {
        // Both statements are built from the same box texts before anything is cleared, so the
        // list and its total share one filter.
        const Statement list = GetStockQueryText();
        const Statement total = getQueryText();
        // The model and m_rows are cleared and then filled together, keeping model row n equal to
        // m_rows entry n; BtnTransfSNClick relies on this when it reads the current row.
        m_model->removeRows(0, m_model->rowCount());
        m_rows.clear();
        m_ui->EdTotal->clear();
        m_ui->StatusBar->clearMessage();
        QSqlQuery q = m_ctx.db().query(list.sql, list.binds);
        while (q.next()) {
            const QVariantList row{q.value(ProdCode), q.value(WH_Code), q.value(Status),
                                   q.value(Quantity)};
            m_rows.append(row);
            QList<QStandardItem*> cells;
            for (const QVariant& value : row)
                cells << new QStandardItem(value.toString());
            // Quantity is the only cell aligned to the right.
            cells.at(Quantity)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_model->appendRow(cells);
        }
        q.finish();
        // The first row becomes current, so the serial-range button has a row to act on straight
        // after a query.
        if (!m_rows.isEmpty())
            m_ui->DBGInventory->setCurrentIndex(m_model->index(0, 0));
        CodeLists(m_ctx).AfficherNombreRecord(int(m_rows.size()), true, m_ui->StatusBar);
        SetStockTotals(total);
    });
}

// The listed rows under the product, status and warehouse chosen ("All" for an empty box).
void TFStockReports::BtnPrintClick() {
    m_ctx.guardedVoid(at("BtnPrintClick"), 0, [&] {
        // Nothing is printed before a query, or when the query found no rows.
        if (m_rows.isEmpty())
            return;
        const auto orAll = [](const QString& text) {
            return text.isEmpty() ? Msg::text(Msg::All) : text;
        };
        ReportConnection inventory;
        inventory.name = QStringLiteral("RvDSCInventory");
        inventory.columns = QStringList{QStringLiteral("ProdCode"), QStringLiteral("WH_Code"),
                                        QStringLiteral("Status"), QStringLiteral("Quantity")};
        // The report gets the values as read, rather than the model's display text.
        inventory.rows = m_rows;
        ReportRunner(m_ctx).run(QStringLiteral("ReportInventory.rav"),
                                {{QStringLiteral("ProdCode"), orAll(product())},
                                 {QStringLiteral("Status"), orAll(status())},
                                 {QStringLiteral("Warehouse"), orAll(warehouse())}},
                                {inventory});
    });
}

// The serial ranges of the items behind the current row, over all bins, listed under a new
// transaction identifier that is cleared when the range window closes.
void TFStockReports::BtnTransfSNClick() {
    m_ctx.guardedVoid(at("BtnTransfSNClick"), 0, [&] {
        const QModelIndex current = m_ui->DBGInventory->currentIndex();
        // The row must exist in m_rows; an invalid index or a row beyond the list does nothing.
        if (!current.isValid() || current.row() >= m_rows.size())
            return;
        const QVariantList& row = m_rows.at(current.row());
        const QString productCode = row.at(ProdCode).toString();
        SerialRanges ranges(m_ctx);
        if (!ranges.IsSerializedProd(productCode)) {
            m_ctx.prompt().message(Msg::text(Msg::ProductNotSerialized));
            return;
        }
        Numbering numbering(m_ctx);
        // The listing's temporary rows are keyed by this identifier. A non-positive value throws
        // before anything is written under it.
        const int id = numbering.GetOperationID(QStringLiteral("PAYMENT"),
                                                m_ctx.values().CurrentUserLogin, QString());
        if (id <= 0)
            throw Failure(QStringLiteral("No identifier could be issued for the listing"));
        // The temporary rows are deleted both after the window closes and when anything in between
        // throws; the rethrow lets the guard report the failure.
        try {
            bool ok = true;
            ranges.SaveInventorySerialNo(id, QStringLiteral("INVENTORY"), productCode,
                                         row.at(Status).toString(), row.at(WH_Code).toString(), ok);
            TFSerialNo window(m_ctx, this);
            window.OperType = QStringLiteral("INVENTORY");
            window.TransID = id;
            window.exec();
        } catch (...) {
            numbering.DeleteInventorysTempTablesRecords(id);
            throw;
        }
        numbering.DeleteInventorysTempTablesRecords(id);
    });
}

void TFStockReports::BtnSNQueryClick() {
    m_ctx.guardedVoid(at("BtnSNQueryClick"), 0, [&] {
        // The validator already limits the text to at most 20 digits, but it allows an empty text,
        // which is refused here with its own message.
        const QString serial = m_ui->EdSN->text().trimmed();
        if (serial.isEmpty()) {
            m_ctx.prompt().message(Msg::text(Msg::TraceSerialMissing));
            return;
        }
        if (!isWholeNumber(serial)) {
            m_ctx.prompt().message(Msg::text(Msg::TraceSerialNotNumber).arg(serial));
            return;
        }
        const Statement trace = traceStatement(serial);
        QSqlQuery q = m_ctx.db().query(trace.sql, trace.binds);
        QVector<QVariantList> moves;
        while (q.next()) {
            QVariantList move;
            // Each movement keeps the first TFSNMove::ColumnCount columns of the trace row, by
            // position.
            for (int c = 0; c < TFSNMove::ColumnCount; ++c)
                move << q.value(c);
            moves.append(move);
        }
        // finish releases the query before the modal window opens.
        q.finish();
        TFSNMove window(m_ctx, this);
        window.setMoves(moves);
        window.exec();
    });
}
