/*
 * Drives one sales transaction codes tab: it finds the tab's controls by object name, fills a
 * read-only grid from SalesTransactions::list, and copies the current row into the detail fields.
 * m_rows holds the loaded rows in grid order, so grid row i and m_rows[i] are the same record.
 * m_mode (dsBrowse, dsInsert or dsEdit) decides what Save writes, so New or Edit must run before
 * Save does anything. After a save or a delete the list is reloaded and the detail panel is
 * disabled again. Each command runs inside m_ctx.guardedVoid, under a log location that depends on
 * whether the host is the main window or the sale window.
 */
#include "SalesTransTab.h"

#include "core/AppContext.h"
#include "core/CodeLists.h"
#include "core/ConfigFiles.h"
#include "core/Messages.h"
#include "data/Numbering.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>

namespace {

// Throws Failure when the tab has no child with this name, so construction stops at once instead
// of storing a null pointer that later commands would dereference.
template <class W> W* child(QWidget* tab, const char* name) {
    auto* w = tab->findChild<W*>(QLatin1String(name));
    if (!w)
        throw Failure(
            QStringLiteral("The sales transactions tab has no %1").arg(QLatin1String(name)));
    return w;
}

// An editable combo takes the text as typed; a fixed combo selects the matching item, and findText
// returns -1 when nothing matches, which leaves the combo with no selection.
void setText(QComboBox* box, const QString& text) {
    if (box->isEditable())
        box->setEditText(text);
    else
        box->setCurrentIndex(box->findText(text));
}

} // namespace

// Parenting to the tab ties this object's lifetime to the tab; the model is parented to this
// object.
SalesTransTab::SalesTransTab(AppContext& ctx, QWidget* tab, Host host, const QString& ClassName,
                             QStatusBar* SaleTransBar)
    : QObject(tab)
    , m_ctx(ctx)
    , m_host(host)
    , m_className(ClassName)
    , m_bar(SaleTransBar)
    , m_model(new QStandardItemModel(this))
    , m_grid(child<QTableView>(tab, "DBGTrans"))
    , m_panel(child<QWidget>(tab, "PTransDet"))
    , m_no(child<QLineEdit>(tab, "EdTransNo"))
    , m_code(child<QLineEdit>(tab, "EdTransCode"))
    , m_desc(child<QLineEdit>(tab, "EdTransDesc"))
    , m_acctType(child<QComboBox>(tab, "CbAcctType"))
    , m_saleType(child<QComboBox>(tab, "CbSaleType"))
    , m_payMode(child<QComboBox>(tab, "CbPayMod"))
    , m_billCode(child<QComboBox>(tab, "CbTransBillCode"))
    , m_amtRange(child<QComboBox>(tab, "CbTransAmtRange"))
    , m_key(child<QComboBox>(tab, "CbTransKey"))
    , m_value(child<QLineEdit>(tab, "EdTransValue")) {
    // The main window shows seven columns with translated titles; the sale window adds a leading
    // NUMB column, which matches the extra first item DisplaySaleTrans puts on each row for that
    // host.
    if (m_host == Host::MainWindow) {
        m_model->setHorizontalHeaderLabels(
            {Msg::text(Msg::Code), Msg::text(Msg::Description), Msg::text(Msg::AcctTypeShort),
             Msg::text(Msg::SaleTypeTitle), Msg::text(Msg::PayModeTitle), Msg::text(Msg::BillCode),
             Msg::text(Msg::AmtRangeShort)});
    } else {
        m_model->setHorizontalHeaderLabels(
            {QStringLiteral("NUMB"), QStringLiteral("TRANSCODE"), QStringLiteral("DESCRIPTION"),
             QStringLiteral("ACCTTYPE"), QStringLiteral("SALETYPE"), QStringLiteral("PAYMODCODE"),
             QStringLiteral("BILLCODE"), QStringLiteral("AMOUNTRANGE")});
    }
    m_grid->setModel(m_model);
    // Editing happens only in the detail panel, so the grid is read-only and selects one whole row
    // at a time.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_code->setMaxLength(2);
    // The number is filled in by code (from the loaded row or from Numbering), never typed.
    m_no->setReadOnly(true);
    m_no->setMaxLength(10);
    m_desc->setMaxLength(SalesTransactions::kDescriptionLength);
    // A click on any cell copies that row into the detail fields.
    connect(m_grid, &QTableView::clicked, this, [this] { DisplayCurrentSaleTrans(); });
    // Forces upper case: setText emits textChanged again, but that second call already sees
    // upper-case text, so it stops after one round.
    connect(m_no, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t != t.toUpper())
            m_no->setText(t.toUpper());
    });
}

// Builds the log location as class name, a dot and the handler for the current host, e.g.
// "X.BtnNewTransClick" on the sale window.
QString SalesTransTab::at(const char* mainWindowHandler, const char* saleWindowHandler) const {
    return m_className + QLatin1Char('.') +
           QLatin1String(m_host == Host::MainWindow ? mainWindowHandler : saleWindowHandler);
}

// With no current index, falls back to row 0 when rows are loaded and to -1 when none are, so
// callers get 0 on a three-row list with nothing selected.
int SalesTransTab::currentRow() const {
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? index.row() : (m_rows.isEmpty() ? -1 : 0);
}

// Out-of-range rows are ignored, so a caller can pass an index from an older, longer list without
// effect.
void SalesTransTab::selectRow(int row) {
    if (row < 0 || row >= m_rows.size())
        return;
    // The current index is set as well as the selection because currentRow reads currentIndex, not
    // the selection.
    m_grid->setCurrentIndex(m_model->index(row, 0));
    m_grid->selectRow(row);
}

SaleTransRow SalesTransTab::rowAt(int row) const {
    // An out-of-range index yields a default-constructed row rather than an error.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : SaleTransRow{};
}

void SalesTransTab::setMode(const QString& mode) {
    m_mode = mode;
    // The status bar shows the display string for the mode, and only when a bar was passed, which
    // the header reserves for the sale window.
    if (m_bar)
        CodeLists(m_ctx).AfficherDisplayStatus(ConfigFiles(m_ctx).GetDBModeStr(mode), m_bar);
}

void SalesTransTab::setDetailEnabled(bool enabled) {
    m_panel->setEnabled(enabled);
}

// Runs on entering the tab. The sale window fills its own combos from the database, and both hosts
// reset to browse mode with a disabled panel. All rows are loaded only the first time, when the
// list is empty and a database exists.
void SalesTransTab::TSSalesTransEnter() {
    const QString loc = m_host == Host::MainWindow
                            ? QStringLiteral("UUtils.")
                            : m_className + QStringLiteral(".TSSalesTransEnter");
    m_ctx.guardedVoid(loc, 0, [&] {
        if (m_host == Host::SaleWindow) {
            SalesTransactions codes(m_ctx);
            CodeLists::setItems(m_payMode, codes.payModes());
            CodeLists::setItems(m_billCode, codes.billCodes());
            CodeLists lists(m_ctx);
            lists.FillCombo(QStringLiteral("PAYACCT_TYPE"), m_acctType);
            lists.FillCombo(QStringLiteral("SALE_TYPE"), m_saleType);
            lists.FillCombo(QStringLiteral("PAYAMT_RANGE"), m_amtRange);
        }
        // Only Code and Description are given as search keys; the other slots are empty strings.
        CodeLists(m_ctx).SetIndexNames(
            m_key, {Msg::text(Msg::Code), Msg::text(Msg::Description), QString(), QString(),
                    QString(), QString(), QString(), QString(), QString(), QString(), QString()});
        m_mode = QStringLiteral("dsBrowse");
        setDetailEnabled(false);
        m_grid->setFocus();
        // The list is shown as soon as the tab is entered.
        if (m_rows.isEmpty() && m_ctx.hasDb())
            DisplaySaleTrans(QStringLiteral("ALL"));
    });
}

// Reloads m_rows and the grid, then puts the selection back on the record that had the same Numb
// before the reload.
void SalesTransTab::DisplaySaleTrans(const QString& Mode, const QString& Key,
                                     const QString& Value) {
    m_ctx.guardedVoid(m_className + QStringLiteral(".DisplaySaleTrans"), 0, [&] {
        // The number is kept rather than the index because rows can shift after a reload; with no
        // rows, rowAt(-1) gives the default row's Numb.
        const int keep = currentRow();
        const int keepNumb = rowAt(keep).Numb;
        m_rows = SalesTransactions(m_ctx).list(Mode, Key, Value);
        // m_rows is replaced before the model is emptied and refilled in the same order, which
        // keeps grid row i equal to m_rows[i].
        m_model->removeRows(0, m_model->rowCount());
        for (const SaleTransRow& r : m_rows) {
            QList<QStandardItem*> items;
            if (m_host == Host::SaleWindow)
                items << new QStandardItem(QString::number(r.Numb));
            for (const QString& v : {r.TransCode, r.Description, r.AcctType, r.SaleType,
                                     r.PayModCode, r.BillCode, r.AmountRange})
                items << new QStandardItem(v);
            m_model->appendRow(items);
        }
        m_grid->resizeColumnsToContents();
        m_grid->horizontalHeader()->setStretchLastSection(true);
        // If the kept number is gone, e.g. after a delete, row stays 0 and the first row is
        // selected; on an empty list selectRow ignores it.
        int row = 0;
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).Numb == keepNumb)
                row = i;
        }
        selectRow(row);
        // With no rows DisplayCurrentSaleTrans returns early, so the detail fields keep their last
        // values.
        DisplayCurrentSaleTrans();
        if (m_bar)
            CodeLists(m_ctx).AfficherNombreRecord(m_rows.size(), false, m_bar);
    });
}

// Copies the current row into the detail controls; when there are no rows it leaves them
// unchanged.
void SalesTransTab::DisplayCurrentSaleTrans() {
    m_ctx.guardedVoid(m_className + QStringLiteral(".DisplayCurrentSaleTrans"), 0, [&] {
        const int row = currentRow();
        if (row < 0)
            return;
        const SaleTransRow r = rowAt(row);
        m_no->setText(QString::number(r.Numb));
        m_code->setText(r.TransCode);
        m_desc->setText(r.Description);
        setText(m_acctType, r.AcctType);
        setText(m_saleType, r.SaleType);
        setText(m_payMode, r.PayModCode);
        setText(m_billCode, r.BillCode);
        setText(m_amtRange, r.AmountRange);
    });
}

// Clears the fields, enables the code field again after Edit disabled it, and proposes the next
// record number from Numbering. The panel is enabled here only for the main window; New enables it
// for both hosts.
void SalesTransTab::InitSaleTransDetail() {
    m_no->clear();
    m_code->clear();
    m_desc->clear();
    for (QComboBox* box : {m_acctType, m_saleType, m_payMode, m_billCode, m_amtRange})
        setText(box, QString());
    m_code->setEnabled(true);
    m_no->setText(QString::number(Numbering(m_ctx).GetTableNewRecordNo()));
    if (m_host == Host::MainWindow)
        setDetailEnabled(true);
}

void SalesTransTab::New() {
    m_ctx.guardedVoid(at("SetNewSaleTransaction", "BtnNewTransClick"), 0, [&] {
        // The mode must be dsInsert before Save, which otherwise does nothing.
        setMode(QStringLiteral("dsInsert"));
        setDetailEnabled(true);
        InitSaleTransDetail();
        m_code->setFocus();
    });
}

void SalesTransTab::Edit() {
    m_ctx.guardedVoid(at("SetSaleTransEdition", "BtnEditTransClick"), 0, [&] {
        if (m_rows.isEmpty())
            return;
        setDetailEnabled(true);
        // The code is not sent by the UPDATE either, so editing it would have no effect.
        m_code->setEnabled(false); // the code of an existing row does not change
        setMode(QStringLiteral("dsEdit"));
        m_desc->setFocus();
    });
}

// Writes the detail fields according to m_mode, then reloads the list and selects the saved
// number.
void SalesTransTab::Save() {
    m_ctx.guardedVoid(m_className + QStringLiteral(".BtnTransSaveClick"), 0, [&] {
        // An empty number is refused before anything else, even in browse mode.
        if (m_no->text().trimmed().isEmpty()) {
            m_ctx.prompt().message(Msg::text(Msg::MandatoryFieldMissing));
            return;
        }
        if (m_mode != QLatin1String("dsInsert") && m_mode != QLatin1String("dsEdit"))
            return; // nothing is being edited
        // A non-numeric number converts to 0.
        const int numb = m_no->text().trimmed().toInt();
        const auto result = SalesTransactions(m_ctx).SaveSaleTransact(
            numb, m_mode, m_code->text(), m_amtRange->currentText(), m_billCode->currentText(),
            m_payMode->currentText(), m_saleType->currentText(), m_acctType->currentText(),
            m_desc->text());
        // The mode stays dsInsert, so pressing Save again retries with the proposed number.
        if (result == SalesTransactions::SaveResult::NumberTaken) {
            // Another workstation used the number meanwhile: keep what was typed, offer the next.
            const int next = Numbering(m_ctx).GetTableNewRecordNo();
            m_no->setText(QString::number(next));
            m_ctx.prompt().message(Msg::text(Msg::NumberTakenMeanwhile).arg(numb).arg(next));
            return;
        }
        // The mode stays unchanged as well, so the next Save tries the same write again.
        if (result == SalesTransactions::SaveResult::Incomplete) {
            // What was typed stays, so the cashier completes it.
            m_ctx.prompt().message(Msg::text(Msg::TransactionIncomplete));
            return;
        }
        // On Failed the mode is kept, but the list is still reloaded and the panel disabled below.
        if (result == SalesTransactions::SaveResult::Failed)
            m_ctx.prompt().message(Msg::text(Msg::SaveFailedSeeLog));
        // Saved: the same row is not inserted a second time by another press of Save.
        if (result == SalesTransactions::SaveResult::Saved)
            setMode(QStringLiteral("dsBrowse"));
        // DisplaySaleTrans restores the previously selected row, and the loop then moves the
        // selection to the saved number if it is in the list.
        DisplaySaleTrans(QStringLiteral("ALL"));
        for (int i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i).Numb == numb)
                selectRow(i);
        }
        DisplayCurrentSaleTrans();
        m_grid->setFocus();
        setDetailEnabled(false);
    });
}

void SalesTransTab::Delete() {
    const QString loc = at("RemoveSaleTrans", "BtnDelTransClick");
    m_ctx.guardedVoid(loc, 0, [&] {
        const int row = currentRow();
        if (m_rows.isEmpty() || row < 0)
            return;
        if (!m_ctx.prompt().confirm(Msg::text(Msg::SureToDelete)))
            return;
        SalesTransactions::DeleteResult result;
        // remove can throw inside its transaction; the failure is logged under the sale window
        // handler name and the list is not reloaded.
        try {
            result = SalesTransactions(m_ctx).remove(rowAt(row).Numb);
        } catch (const std::exception& e) {
            m_ctx.prompt().message(Msg::text(Msg::ImpossibleToDelete));
            m_ctx.reportFailure(m_className + QStringLiteral(".BtnDelTransClick"), 0, e);
            return;
        }
        // The record is still there because an authorisation names it, so the list is left as it
        // is.
        if (result == SalesTransactions::DeleteResult::Referenced) {
            m_ctx.prompt().message(Msg::text(Msg::ImpossibleToDelete));
            return;
        }
        DisplaySaleTrans(QStringLiteral("ALL"));
    });
}

// Moves one row up, staying on row 0 at the top.
void SalesTransTab::Prior() {
    m_ctx.guardedVoid(at("GoToPrevSaleTrans", "DBNavigatorClick"), 0, [&] {
        if (m_rows.isEmpty())
            return;
        selectRow(std::max(0, currentRow() - 1));
        DisplayCurrentSaleTrans();
    });
}

// Moves one row down, staying on the last row at the end.
void SalesTransTab::Next() {
    m_ctx.guardedVoid(at("GoToNextSaleTrans", "DBNavigatorClick"), 0, [&] {
        if (m_rows.isEmpty())
            return;
        selectRow(std::min(int(m_rows.size()) - 1, currentRow() + 1));
        DisplayCurrentSaleTrans();
    });
}

void SalesTransTab::Search() {
    m_ctx.guardedVoid(m_className + QStringLiteral(".BtnTransQryClick"), 0, [&] {
        // An empty value reloads everything; otherwise the key combo's current text picks the
        // search kind in SalesTransactions::list.
        if (m_value->text().isEmpty())
            DisplaySaleTrans(QStringLiteral("ALL"));
        else
            DisplaySaleTrans(QStringLiteral("SEARCH"), m_key->currentText(), m_value->text());
    });
}
