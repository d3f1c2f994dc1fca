/*
 * Drives the stock windows (stock reports, serial ranges, items list, serial-number trace) against
 * a database that SetUp seeds for each backend the fixture runs on. The helpers at the top read
 * grids and combo boxes back as text. They run checks on whatever modal window an action opens,
 * using a zero-delay timer that fires inside that window's event loop, and they pull the text out
 * of printed PDFs with the pdftotext tool. SetUp installs the report templates, sends PDF output
 * to a documents folder under the test context's folder, and inserts products, warehouses,
 * statuses, per-bin stock quantities and per-item serial rows. Each test clicks named controls and
 * compares the grids, captions, database rows, printed text, log lines and prompts with the values
 * it expects.
 */
#include "app/MainForm.h"
#include "app/WindowRights.h"
#include "data/Schema.h"
#include "printing/ReportTemplates.h"
#include "stock/ItemsSNModel.h"
#include "stock/ItemsSNWindow.h"
#include "stock/SNMoveWindow.h"
#include "stock/SerialNoWindow.h"
#include "stock/StockReportsWindow.h"
#include "support/TestContext.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Searches every descendant of w, not only direct children. A missing control is recorded as a
// non-fatal failure and null is returned, so the test goes on; tests that must stop there ASSERT
// on the result themselves.
template <class T> T* child(const QObject& w, const char* name) {
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        ADD_FAILURE() << "no control " << name;
    return found;
}

// The grid as the user reads it: "cell|cell|..." per row, in the grid's order.
QStringList rowsOf(const QTableView* grid) {
    // Reads through the model rather than the view, so only rows the model has already fetched are
    // listed; a paged model shows its first page until fetchMore is called.
    const QAbstractItemModel* m = grid->model();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join('|');
    }
    return out;
}

QStringList titlesOf(const QTableView* grid) {
    QStringList out;
    // Takes the header text from the model's horizontal header data, in model column order.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

QStringList itemsOf(const QComboBox* c) {
    // Keeps the combo box's own order; callers sort the result when order is not part of the
    // check.
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// One column of a grid, top to bottom.
QStringList columnOf(const QTableView* grid, int column) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString();
    return out;
}

QString pdfText(const QString& path) {
    QProcess p;
    // The -layout option keeps each printed row on one line, and "-" sends the text to standard
    // output. If the tool cannot start or does not finish within 30 seconds, the text is whatever
    // was read, possibly empty, and the content checks fail.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    // Non-breaking spaces become plain spaces, so contains() checks written with ordinary spaces
    // match.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xA0), QLatin1Char(' '));
}

// Runs check on the modal window that the next action opens, then closes it if it is still open.
void onNextModal(std::function<void(QDialog&)> check) {
    // The timer is queued before the caller's action. The dialog's exec() then starts a nested
    // event loop, and the timer fires there while the dialog is the active modal widget. A check
    // may queue another onNextModal for a window it opens itself.
    QTimer::singleShot(0, [check = std::move(check)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal window opened";
            return;
        }
        check(*dialog);
        // The check may already have closed the dialog with its own button. Rejecting only a
        // visible one ends its exec() so the action that opened it returns.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Runs an action that must not open a modal window; a window it opens anyway is closed and
// reported.
void withoutModal(const std::function<void()>& action) {
    // The flag is captured by reference. If the action opened a modal window, the timer fires
    // inside it; otherwise the processEvents call after the action gives the timer its turn before
    // the flag is read.
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            opened = true;
            w->close();
        }
    });
    action();
    QApplication::processEvents();
    EXPECT_FALSE(opened) << "a window opened";
}

// SIM card serial numbers (19 digits) from this base.
QString iccid(qint64 k) {
    // For example, iccid(1) is 8923701000000000001 and iccid(101) is 8923701000000000101. Every k
    // used here keeps the result at 19 digits.
    return QString::number(8923701000000000000LL + k);
}

class StockWindowsTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // When the base fixture skipped the test, no templates are installed and no rows are
        // seeded.
        if (IsSkipped())
            return;
        const QString reports = QDir(tc().folder()).filePath("Reports");
        // The templates go under the test folder, and the context's report folder points there so
        // the windows' Print finds them.
        ReportTemplates::install(reports);
        ctx().values().ReportFolder = reports;
        // Printing writes PDF files into the Documents folder, which pdfs() and onlyPdfText() read
        // back.
        ctx().reportOutput().mode = ReportOutput::Mode::Pdf;
        ctx().reportOutput().documentsFolder = QDir(tc().folder()).filePath("Documents");

        // SIM and HS are flagged serialized and ACC is not; the SN Range test relies on ACC to get
        // the "not serialized" message.
        db().exec("INSERT INTO Products (ProdCode, Description, Serialized) VALUES "
                  "('SIM', 'SIM card', 'Y'), ('HS', 'Handset', 'Y'), ('ACC', 'Charger', 'N')");
        db().exec("INSERT INTO Warehouse (WH_Code) VALUES ('CENTRAL'), ('SHOP')");
        db().exec("INSERT INTO ItemStatus (Status) VALUES ('AVAILABLE'), ('DAMAGED'), ('SOLD')");
        // SIM cards available in two bins of the central warehouse, two sold there, four in the
        // shop; one handset, and two damaged handsets taken out of stock before they were
        // counted in (a quantity below zero); chargers are not serial-numbered.
        const QVariantList stock[] = {
            {"SIM", "CENTRAL", "MAIN", "AVAILABLE", 5},
            {"SIM", "CENTRAL", "STORE", "AVAILABLE", 3},
            {"SIM", "CENTRAL", "MAIN", "SOLD", 2},
            {"SIM", "SHOP", "COUNTER", "AVAILABLE", 4},
            {"HS", "CENTRAL", "MAIN", "AVAILABLE", 1},
            {"HS", "CENTRAL", "MAIN", "DAMAGED", -2},
            {"ACC", "SHOP", "COUNTER", "AVAILABLE", 10},
        };
        // Each stock row binds its five values in the column order of the INSERT.
        for (const QVariantList& row : stock)
            db().exec("INSERT INTO Stock (ProdCode, WH_Code, Bin_Code, Status, Quantity) "
                      "VALUES (?, ?, ?, ?, ?)",
                      row);
        // Each run makes count consecutive item numbers and serials. For example, {11, 3, 101,
        // ...} gives items 11, 12 and 13 with iccid(101) to iccid(103) in CENTRAL/STORE. The sold
        // items 6 and 7 lie between the MAIN items 1 to 5 and the STORE items 11 to 13. Available
        // serial items total 5 + 3 + 4 SIM plus the handset, which is 13.
        const struct {
            qint64 firstItem, count, firstSerial;
            const char *wh, *bin, *status;
        } runs[] = {
            {1, 5, 1, "CENTRAL", "MAIN", "AVAILABLE"},
            {6, 2, 6, "CENTRAL", "MAIN", "SOLD"},
            {11, 3, 101, "CENTRAL", "STORE", "AVAILABLE"},
            {20, 4, 201, "SHOP", "COUNTER", "AVAILABLE"},
        };
        for (const auto& run : runs) {
            for (qint64 i = 0; i < run.count; ++i)
                item(run.firstItem + i, "SIM", run.wh, run.bin, run.status,
                     iccid(run.firstSerial + i));
        }
        // The single available handset gets item 30. The -2 damaged handsets have no serial rows.
        item(30, "HS", "CENTRAL", "MAIN", "AVAILABLE", "356938035643809");
    }

    void item(qint64 itemNo, const char* product, const char* wh, const char* bin,
              const char* status, const QString& serial) {
        // Writes one serial row per physical item. The item number is what the items list selects
        // ranges by.
        db().exec("INSERT INTO Stock_SN (ItemNo, ProdCode, WH_Code, Bin_Code, Status, SerialNo) "
                  "VALUES (?, ?, ?, ?, ?, ?)",
                  {itemNo, product, wh, bin, status, serial});
    }

    // Chooses the texts of the three search lists, as a user picks them (empty: nothing
    // chosen), and presses the query button.
    static void query(TFStockReports& w, const QString& product, const QString& status,
                      const QString& warehouse) {
        const QPair<const char*, QString> choices[] = {
            {"CbProduct", product}, {"CbStatus", status}, {"CbWarehouse", warehouse}};
        for (const auto& [name, text] : choices) {
            auto* box = child<QComboBox>(w, name);
            // An empty text gives index -1, which clears the selection. A text not found in the
            // list also gives -1 and is then put in the edit field as typed; this is how "NONE"
            // and the quoted text reach the window.
            const int index = text.isEmpty() ? -1 : box->findText(text);
            box->setCurrentIndex(index);
            if (index < 0)
                box->setEditText(text);
        }
        child<QPushButton>(w, "BtnQuery")->click();
    }

    static void selectRow(QTableView* grid, int row) {
        // Column 0 is enough; the windows act on the current row, and the grids select whole rows.
        grid->setCurrentIndex(grid->model()->index(row, 0));
    }

    QString documentsFolder() { return ctx().reportOutput().documentsFolder; }
    QStringList pdfs() {
        // Lists only files matching *.pdf, sorted by name, so the checks see a stable order.
        return QDir(documentsFolder()).entryList({"*.pdf"}, QDir::Files, QDir::Name);
    }
    QString onlyPdfText() {
        // Exactly one document must have been written since the folder was last emptied. Any other
        // count is a failure, and an empty text is returned so the content checks fail as well.
        const QStringList files = pdfs();
        if (files.size() != 1) {
            ADD_FAILURE() << files.size() << " documents written";
            return {};
        }
        return pdfText(QDir(documentsFolder()).filePath(files.first()));
    }
    int count(const char* sql, const QVariantList& binds = {}) {
        // The first column of the first row, read as an int.
        return db().scalar(sql, binds).toInt();
    }
};

// ---------------------------------------------------------------------------------------------
// The stock reports window

TEST_P(StockWindowsTest, QueryListsTheSummedQuantitiesAndTheirTotal) {
    TFStockReports w(ctx());
    w.show();
    auto* grid = child<QTableView>(w, "DBGInventory");
    auto* total = child<QLineEdit>(w, "EdTotal");
    auto* bar = child<QStatusBar>(w, "StatusBar");
    // Every later line uses these three controls, so the test stops here if any is missing.
    ASSERT_TRUE(grid && total && bar);

    // The lists come from their tables, nothing chosen.
    const QPair<const char*, QStringList> lists[] = {{"CbProduct", {"ACC", "HS", "SIM"}},
                                                     {"CbStatus", {"AVAILABLE", "DAMAGED", "SOLD"}},
                                                     {"CbWarehouse", {"CENTRAL", "SHOP"}}};
    // The lists are sorted before comparing, since their order is not checked. An empty current
    // text means nothing is chosen.
    for (const auto& [name, items] : lists) {
        auto* box = child<QComboBox>(w, name);
        QStringList listed = itemsOf(box);
        listed.sort();
        EXPECT_EQ(listed, items) << name;
        EXPECT_EQ(box->currentText(), "") << name;
    }
    EXPECT_EQ(rowsOf(grid), QStringList()) << "nothing is listed before the query";

    // Rows are product|warehouse|status|quantity, summed over bins. SIM/CENTRAL/AVAILABLE is 5
    // (MAIN) + 3 (STORE) = 8, and the first total is 10 + 1 − 2 + 8 + 2 + 4 = 23, so the negative
    // row lowers the total.
    const struct {
        const char *product, *status, *warehouse;
        QStringList rows;
        const char* total;
    } cases[] = {
        // Nothing chosen: every product, warehouse and status, summed over the bins.
        {"",
         "",
         "",
         {"ACC|SHOP|AVAILABLE|10", "HS|CENTRAL|AVAILABLE|1", "HS|CENTRAL|DAMAGED|-2",
          "SIM|CENTRAL|AVAILABLE|8", "SIM|CENTRAL|SOLD|2", "SIM|SHOP|AVAILABLE|4"},
         "23"},
        {"SIM",
         "",
         "",
         {"SIM|CENTRAL|AVAILABLE|8", "SIM|CENTRAL|SOLD|2", "SIM|SHOP|AVAILABLE|4"},
         "14"},
        {"", "DAMAGED", "", {"HS|CENTRAL|DAMAGED|-2"}, "-2"},
        {"", "", "SHOP", {"ACC|SHOP|AVAILABLE|10", "SIM|SHOP|AVAILABLE|4"}, "14"},
        // Product and warehouse: one row per status.
        {"SIM", "", "CENTRAL", {"SIM|CENTRAL|AVAILABLE|8", "SIM|CENTRAL|SOLD|2"}, "10"},
        {"SIM", "SOLD", "", {"SIM|CENTRAL|SOLD|2"}, "2"},
        {"", "AVAILABLE", "CENTRAL", {"HS|CENTRAL|AVAILABLE|1", "SIM|CENTRAL|AVAILABLE|8"}, "9"},
        {"SIM", "AVAILABLE", "CENTRAL", {"SIM|CENTRAL|AVAILABLE|8"}, "8"},
        // Nothing matches: no row and an empty total; a typed text is only ever a value.
        {"NONE", "", "", {}, ""},
        {"x' OR '1'='1", "", "", {}, ""},
    };
    for (const auto& c : cases) {
        // Labels any failure with the three choices, joined by slashes.
        SCOPED_TRACE(
            QStringLiteral("%1/%2/%3").arg(c.product, c.status, c.warehouse).toStdString());
        // The same window is queried again and again, so each case also checks that nothing is
        // left over from the one before.
        query(w, c.product, c.status, c.warehouse);
        EXPECT_EQ(rowsOf(grid), c.rows);
        EXPECT_EQ(total->text(), c.total);
        // The message has no space after the colon, and its count is the number of grid rows, 0
        // when nothing matches.
        EXPECT_EQ(bar->currentMessage(),
                  QStringLiteral("Number of Records :%1").arg(c.rows.size()));
    }
    // Across all the queries, nothing is logged and no prompt is shown.
    EXPECT_EQ(tc().logLines(), QStringList());
    EXPECT_TRUE(tc().prompt().shown().isEmpty());
}

TEST_P(StockWindowsTest, PrintWritesTheListUnderItsFilters) {
    TFStockReports w(ctx());
    w.show();
    auto* print = child<QPushButton>(w, "BtnInventPrint");

    // An empty list prints nothing: before any query, and after one that finds nothing.
    print->click();
    query(w, "NONE", "", "");
    print->click();
    // Neither click wrote a document.
    EXPECT_EQ(pdfs(), QStringList());

    const struct {
        const char *product, *status, *warehouse;
        // An empty filter is printed as "All", as in "Status All".
        const char* heading; // the filters as printed
        QStringList rows;
        QStringList absent;
    } cases[] = {
        {"SIM",
         "",
         "CENTRAL",
         "Product SIM Status All Warehouse CENTRAL",
         {"SIM CENTRAL AVAILABLE 8", "SIM CENTRAL SOLD 2"},
         {"SHOP", "HS"}},
        {"",
         "DAMAGED",
         "",
         "Product All Status DAMAGED Warehouse All",
         {"HS CENTRAL DAMAGED -2"},
         {"SIM", "AVAILABLE"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        // Emptying the folder first means the one-document check covers only this case's print.
        QDir(documentsFolder()).removeRecursively();
        query(w, c.product, c.status, c.warehouse);
        print->click();
        // simplified() collapses the layout's column spacing to single spaces, so a grid row reads
        // "SIM CENTRAL AVAILABLE 8".
        const QString text = onlyPdfText().simplified();
        EXPECT_TRUE(text.contains(c.heading)) << text.toStdString();
        for (const QString& row : c.rows)
            EXPECT_TRUE(text.contains(row)) << row.toStdString() << " in " << text.toStdString();
        // The filter values also appear in the heading: look only below the column titles.
        const QString body = text.mid(text.indexOf("Quantity"));
        for (const QString& word : c.absent)
            EXPECT_FALSE(body.contains(word)) << word.toStdString();
    }
    EXPECT_EQ(tc().logLines(), QStringList());
}

TEST_P(StockWindowsTest, SNRangeListsTheRangesOfTheRowOverAllBinsThenClearsThem) {
    TFStockReports w(ctx());
    w.show();
    // This query leaves one row, SIM/CENTRAL/AVAILABLE with 8 items, and SN Range acts on that
    // row.
    query(w, "SIM", "AVAILABLE", "CENTRAL");
    QStringList ranges;
    int heldWhileOpen = -1;
    int transID = 77;
    QString caption;
    onNextModal([&](QDialog& serials) {
        EXPECT_EQ(serials.objectName(), "FSerialNo");
        caption = serials.windowTitle();
        ranges = rowsOf(child<QTableView>(serials, "DBGrid1"));
        // The cast relies on the object-name check above: this is a TFSerialNo, and its TransID
        // says which staged rows belong to the listing.
        transID = static_cast<TFSerialNo&>(serials).TransID;
        heldWhileOpen =
            count("SELECT COUNT(*) FROM Tmp_Stock_Move_SN WHERE TransID = ?", {transID});
        child<QPushButton>(serials, "BtnClose")->click();
    });
    child<QPushButton>(w, "BtnSerialNo")->click();

    EXPECT_EQ(caption, "Items S/N");
    // The items of the MAIN bin and those of the STORE bin, not the sold ones between them.
    EXPECT_EQ(ranges, QStringList({iccid(1) + "|" + iccid(5) + "|5",
                                   iccid(101) + "|" + iccid(103) + "|3"}));
    EXPECT_EQ(heldWhileOpen, 2);
    EXPECT_GT(transID, 0) << "an identifier of its own for the listing";
    // Closing the range window clears the listing and its log entry; no item changed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Stock_Move_SN"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Transactions WHERE TransID = ?", {transID}), 0);
    // All 13 available items are still available, so the listing moved nothing.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'AVAILABLE'"), 13);

    // A product without serial numbers: the message, and nothing else.
    query(w, "ACC", "", "");
    // The message goes through the context's prompt, so no modal window may open.
    withoutModal([&] { child<QPushButton>(w, "BtnSerialNo")->click(); });
    EXPECT_EQ(tc().prompt().shown(), QStringList({"This product is not serialized !"}));
    // No transaction was logged for the refused product.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Transactions"), 0);
    EXPECT_EQ(tc().logLines(), QStringList());
}

// From a range of the listing, "Serial No" lists its items; they print.
TEST_P(StockWindowsTest, SerialNoListsTheItemsOfTheCurrentRange) {
    TFStockReports w(ctx());
    w.show();
    // The same single row as in the SN Range test, with its two ranges.
    query(w, "SIM", "AVAILABLE", "CENTRAL");
    QStringList items;
    QString caption, title, status, printed;
    onNextModal([&](QDialog& serials) {
        auto* ranges = child<QTableView>(serials, "DBGrid1");
        // Row 1 is the STORE range, items 11 to 13.
        selectRow(ranges, 1);
        // Queued from inside the range window's check, so it fires in the items list's own event
        // loop, which nests inside the range window's.
        onNextModal([&](QDialog& list) {
            EXPECT_EQ(list.objectName(), "FItemsSN");
            caption = list.windowTitle();
            title = child<QLabel>(list, "Ptitle")->text();
            items = rowsOf(child<QTableView>(list, "DBGrid1"));
            status = child<QStatusBar>(list, "StatusBar")->currentMessage();
            child<QPushButton>(list, "BtnPrint")->click();
            // Printed while the list is open; the folder is empty at this point, so this is the
            // only document.
            printed = onlyPdfText().simplified();
            child<QPushButton>(list, "BtnClose")->click();
        });
        child<QPushButton>(serials, "BtnSerialNo")->click();
    });
    child<QPushButton>(w, "BtnSerialNo")->click();

    EXPECT_EQ(caption, "Items list");
    EXPECT_EQ(title, "Serial No");
    // Columns are product|serial|status|warehouse|bin, in item-number order.
    EXPECT_EQ(items, QStringList({"SIM|" + iccid(101) + "|AVAILABLE|CENTRAL|STORE",
                                  "SIM|" + iccid(102) + "|AVAILABLE|CENTRAL|STORE",
                                  "SIM|" + iccid(103) + "|AVAILABLE|CENTRAL|STORE"}));
    EXPECT_EQ(status, "Number of Records :3");
    EXPECT_TRUE(printed.contains("Product SIM Items 3")) << printed.toStdString();
    // Each printed row starts with the item number. Serial k belongs to item k − 90; for example,
    // iccid(101) is item 11.
    for (qint64 k : {101, 102, 103})
        EXPECT_TRUE(printed.contains(
            QStringLiteral("%1 %2 SIM CENTRAL STORE AVAILABLE").arg(k - 90).arg(iccid(k))))
            << printed.toStdString();
    EXPECT_EQ(tc().logLines(), QStringList());
}

// With no range at all the items list opens for item numbers 0 to 0: empty, and Print does
// nothing.
TEST_P(StockWindowsTest, SerialNoOnAnEmptyRangeListOpensAnEmptyItemsList) {
    // Item 0 with serial "0" gives the 0-to-0 range an item to find.
    item(0, "SIM", "CENTRAL", "MAIN", "DAMAGED", "0");
    // No range rows exist for TransID 4040, so the range list opens empty and no range is current.
    TFSerialNo serials(ctx());
    serials.OperType = "INVENTORY";
    serials.TransID = 4040;
    serials.show();
    EXPECT_EQ(rowsOf(child<QTableView>(serials, "DBGrid1")), QStringList());
    QStringList items;
    QString status;
    onNextModal([&](QDialog& list) {
        items = rowsOf(child<QTableView>(list, "DBGrid1"));
        status = child<QStatusBar>(list, "StatusBar")->currentMessage();
        child<QPushButton>(list, "BtnPrint")->click();
    });
    child<QPushButton>(serials, "BtnSerialNo")->click();
    // Item 0 is the only one numbered 0 to 0.
    EXPECT_EQ(items, QStringList({"SIM|0|DAMAGED|CENTRAL|MAIN"}));
    EXPECT_EQ(status, "Number of Records :1");
    // A list with one row prints one document.
    EXPECT_EQ(pdfs().size(), 1u);

    // With item 0 gone, the same click gives an empty list; Print then writes nothing, which the
    // empty folder shows.
    db().exec("DELETE FROM Stock_SN WHERE ItemNo = 0");
    QDir(documentsFolder()).removeRecursively();
    onNextModal([&](QDialog& list) {
        items = rowsOf(child<QTableView>(list, "DBGrid1"));
        status = child<QStatusBar>(list, "StatusBar")->currentMessage();
        child<QPushButton>(list, "BtnPrint")->click();
    });
    child<QPushButton>(serials, "BtnSerialNo")->click();
    EXPECT_EQ(items, QStringList());
    EXPECT_EQ(status, "Number of Records :0");
    EXPECT_EQ(pdfs(), QStringList());
    EXPECT_EQ(tc().logLines(), QStringList());
}

// A long range is read a page at a time as the user moves down, without a gap or a repeat at
// the page boundaries.
TEST_P(StockWindowsTest, ItemsListReadsALongRangePageByPage) {
    const qint64 first = 1000;
    // The range spans two full pages plus 203 rows (last − first + 1), so a third read is a
    // partial page.
    const qint64 last = first + 2 * ItemsSNModel::kPageRows + 202;
    {
        Transaction t(db());
        // One extra item on each side of the range, first − 1 and last + 1. A query that overshot
        // either end would add it to the checked column.
        for (qint64 n = first - 1; n <= last + 1; ++n)
            item(n, "RC", "CENTRAL", "MAIN", "AVAILABLE", QString::number(5000000000LL + n));
        t.commit();
    }
    TFItemsSN w(ctx());
    w.FirstItemNo = first;
    w.LastItemNo = last;
    w.show();
    auto* grid = child<QTableView>(w, "DBGrid1");
    // The status bar counts the whole range, not just the rows read so far.
    EXPECT_EQ(child<QStatusBar>(w, "StatusBar")->currentMessage(),
              QStringLiteral("Number of Records :%1").arg(last - first + 1));
    EXPECT_EQ(grid->model()->rowCount(), ItemsSNModel::kPageRows) << "one page read at first";

    // The navigator's next button reads the next page at the end of the rows read.
    selectRow(grid, ItemsSNModel::kPageRows - 1);
    child<QToolButton>(w, "DBBtnNext")->click();
    EXPECT_EQ(grid->currentIndex().row(), ItemsSNModel::kPageRows);
    EXPECT_EQ(grid->model()->rowCount(), 2 * ItemsSNModel::kPageRows);
    child<QToolButton>(w, "DBBtnPrior")->click();
    // Prior goes back across the page boundary to the last row of the first page.
    EXPECT_EQ(grid->currentIndex().row(), ItemsSNModel::kPageRows - 1);

    // Fetching until the model reports no more reads the partial last page. The serial column must
    // then equal the range exactly, with no gap, no repeat and neither outside item.
    while (grid->model()->canFetchMore({}))
        grid->model()->fetchMore({});
    QStringList expected;
    for (qint64 n = first; n <= last; ++n)
        expected << QString::number(5000000000LL + n);
    EXPECT_EQ(columnOf(grid, ItemsSNModel::SerialNo), expected);
    EXPECT_EQ(tc().logLines(), QStringList());
}

// ---------------------------------------------------------------------------------------------
// The serial-number trace

TEST_P(StockWindowsTest, TraceComparesSerialNumbersAsNumbers) {
    // Serial ranges are stored as text. Operation 6 has leading zeros, and operation 4 uses
    // 19-digit serials, beyond the 32-bit range.
    const struct {
        int operNo;
        QDate date;
        const char *first, *last;
    } moves[] = {
        {1, QDate(2024, 11, 5), "10", "99"},
        {2, QDate(2024, 11, 6), "100", "200"},
        {3, QDate(2024, 11, 7), "1", "9"},
        {4, QDate(2024, 11, 8), "8923701000000000001", "8923701000000000999"},
        {5, QDate(2024, 12, 2), "50", "60"},
        {6, QDate(2024, 12, 3), "0300", "0400"},
    };
    // Each operation gets one movement head and one SIM serial range under the same OperNo.
    for (const auto& m : moves) {
        db().exec("INSERT INTO Stock_Move_Head (OperNo, MoveType, MoveDate, MoveTime, ContNo, "
                  "OldStatus, Status, From_WH, From_Bin, To_WH, To_Bin) VALUES (?, 'WHS', ?, "
                  "'09:00:00', 'C100001', 'AVAILABLE', 'AVAILABLE', 'CENTRAL', 'MAIN', 'SHOP', "
                  "'COUNTER')",
                  {m.operNo, m.date});
        db().exec("INSERT INTO Stock_Move_SN (OperNo, ProductCode, FstSerialNo, LastSerialNo) "
                  "VALUES (?, 'SIM', ?, ?)",
                  {m.operNo, m.first, m.last});
    }
    TFStockReports w(ctx());
    w.show();
    auto* serial = child<QLineEdit>(w, "EdSN");
    auto* trace = child<QPushButton>(w, "BtnSNQuery");

    const struct {
        const char* typed;
        QStringList operations;
    } cases[] = {
        {"55", {"1", "5"}},
        // Compared as text, 9 and 100 would both lie between 10 and 99.
        {"9", {"3"}},
        {"100", {"2"}},
        {"10", {"1"}},
        {"99", {"1"}},
        {"0055", {"1", "5"}},
        {"350", {"6"}},
        {"8923701000000000500", {"4"}},
        {"89237010000000005000", {}},
        {"1000", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        serial->setText(c.typed);
        QStringList found;
        QString caption;
        onNextModal([&](QDialog& moves) {
            EXPECT_EQ(moves.objectName(), "FSNMove");
            caption = moves.windowTitle();
            // Only the operation-number column is compared here; the full row is checked below.
            found = columnOf(child<QTableView>(moves, "DBgMoveList"), TFSNMove::OperNo);
        });
        trace->click();
        EXPECT_EQ(caption, "Movement SN");
        EXPECT_EQ(found, c.operations);
    }

    // A whole movement as shown, with its date in the workstation's short format.
    serial->setText("7");
    QStringList rows, titles;
    onNextModal([&](QDialog& moves) {
        rows = rowsOf(child<QTableView>(moves, "DBgMoveList"));
        titles = titlesOf(child<QTableView>(moves, "DBgMoveList"));
    });
    trace->click();
    EXPECT_EQ(
        rows,
        QStringList({"3|WHS|07/11/2024|C100001|AVAILABLE|AVAILABLE|CENTRAL|MAIN|SHOP|COUNTER"}));
    EXPECT_EQ(titles,
              QStringList({"Oper No", "Move Type", "Date", "Contract", "Old Status", "New Status",
                           "From Warehouse", "From Bin", "To Warehouse", "To Bin"}));
    EXPECT_EQ(tc().logLines(), QStringList());
    EXPECT_TRUE(tc().prompt().shown().isEmpty());
}

TEST_P(StockWindowsTest, TraceFieldTakesDigitsOnlyAndRefusesWhatIsNotASerialNumber) {
    TFStockReports w(ctx());
    w.show();
    auto* serial = child<QLineEdit>(w, "EdSN");
    auto* trace = child<QPushButton>(w, "BtnSNQuery");

    // Typed by the user: letters are refused, and 20 digits (an ICCID) fit.
    QTest::keyClicks(serial, "12ab34");
    EXPECT_EQ(serial->text(), "1234");
    serial->clear();
    QTest::keyClicks(serial, "8923701000000000500123456");
    EXPECT_EQ(serial->text(), "89237010000000005001");

    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"", "Type the serial number to trace."},
        {"   ", "Type the serial number to trace."},
        {"12A", "\"12A\" is not a serial number: type its digits only."},
        {"-5", "\"-5\" is not a serial number: type its digits only."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        // The prompt is cleared so each case sees only its own message.
        tc().prompt().clear();
        // Blank and whitespace-only text get the "type" message. Letters and a minus sign get the
        // "digits only" message, which quotes the text.
        serial->setText(r.text); // pasted or set, past the field's own check
        withoutModal([&] { trace->click(); });
        EXPECT_EQ(tc().prompt().shown(), QStringList({r.message}));
    }
    EXPECT_EQ(tc().logLines(), QStringList());
}

// ---------------------------------------------------------------------------------------------
// The serial range window of the sale screens

TEST_P(StockWindowsTest, SerialNoWindowShowsTheRangesOfTheOperation) {
    // Reference 7 in every table, with product P1 and a decoy product; reference 8 as well.
    const struct {
        const char* table;
        const char* reference;
        const char* tag;
    } tables[] = {
        {"Tmp_Invoice_SN", "TransID", "T"},    {"DayCshSale_SN", "SaleRef", "D"},
        {"CashSales_SN", "SaleRef", "C"},      {"Invoice_SN", "SaleRef", "I"},
        {"Tmp_Stock_Move_SN", "TransID", "S"},
    };
    // Each table gets the same four rows, with a tag letter in the serials, so the expected rows
    // show which table was read: two P1 ranges and a P2 range under reference 7, and a P1 range
    // under reference 8.
    for (const auto& t : tables) {
        // Values follow the INSERT's columns: reference, product, range code, first item, first
        // serial, quantity, last item, last serial.
        const QVariantList rows[] = {
            {7, "P1", 2, 12, QString(t.tag) + "-12", 3, 14, QString(t.tag) + "-14"},
            {7, "P1", 1, 1, QString(t.tag) + "-1", 1, 1, QString(t.tag) + "-1"},
            {7, "P2", 1, 40, QString(t.tag) + "-40", 1, 40, QString(t.tag) + "-40"},
            {8, "P1", 1, 50, QString(t.tag) + "-50", 1, 50, QString(t.tag) + "-50"},
        };
        for (const QVariantList& row : rows)
            db().exec(QStringLiteral("INSERT INTO %1 (%2, ProductCode, SNRangeCode, FstItemNo, "
                                     "FstSerialNo, Quantity, LastItemNo, LastSerialNo) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(t.table, t.reference),
                      row);
    }
    const struct {
        const char* operType;
        int mode;
        bool billed;
        QStringList rows;
    } cases[] = {
        {"CSH", 0, false, {"T-1|T-1|1", "T-12|T-14|3"}},
        {"CSH", 1, false, {"D-1|D-1|1", "D-12|D-14|3"}},
        {"CSH", 1, true, {"C-1|C-1|1", "C-12|C-14|3"}},
        {"INV", 0, false, {"T-1|T-1|1", "T-12|T-14|3"}},
        {"INV", 1, false, {"I-1|I-1|1", "I-12|I-14|3"}},
        {"INV", 1, true, {"I-1|I-1|1", "I-12|I-14|3"}},
        // A stock listing shows every product of the transaction.
        {"INVENTORY", 1, false, {"S-1|S-1|1", "S-12|S-14|3", "S-40|S-40|1"}},
        {"DN", 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.operType << " mode " << c.mode << " billed " << c.billed);
        // A new window each case, given operation type, reference, product, mode and billed before
        // show, since show is when the ranges are read.
        TFSerialNo w(ctx());
        w.OperType = c.operType;
        w.TransID = 7;
        w.ProductCode = "P1";
        w.Mode = c.mode;
        w.Billed = c.billed;
        w.show();
        // Even the failing DN case leaves the window shown, with an empty grid.
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(rowsOf(child<QTableView>(w, "DBGrid1")), c.rows);
    }
    // Only the debit note failed, and it was logged.
    ASSERT_EQ(tc().logLines().size(), 1);
    EXPECT_TRUE(tc().logLines().last().contains(" TFSerialNo.FormShow 0 1.0 Standard"))
        << tc().logLines().last().toStdString();
}

// ---------------------------------------------------------------------------------------------
// Layout, rights, failures and the main window

TEST_P(StockWindowsTest, WindowsLayoutAndClosing) {
    TFStockReports reports(ctx());
    TFSerialNo serials(ctx());
    serials.OperType = "INVENTORY";
    TFItemsSN items(ctx());
    TFSNMove moves(ctx());
    const struct {
        QDialog* window;
        const char* name;
        const char* caption;
        const char* grid;
        QStringList titles;
        QStringList buttons; // "name=text"
    } windows[] = {
        {&reports,
         "FStockReports",
         "Stock Reports",
         "DBGInventory",
         {"Product", "Warehouse", "Status", "Quantity"},
         {"BtnInventPrint=Print", "BtnSerialNo=SN Range", "BtnInventClose=&Close"}},
        {&serials,
         "FSerialNo",
         "Items S/N",
         "DBGrid1",
         {"First Serial N°", "Last Serial N°", "Quantity"},
         {"BtnSerialNo=Serial No", "BtnClose=&Close"}},
        {&items,
         "FItemsSN",
         "Items list",
         "DBGrid1",
         {"Products", "Serial No", "Status", "Warehouse", "Bin"},
         {"BtnPrint=Print", "BtnClose=&Close"}},
        {&moves,
         "FSNMove",
         "Movement SN",
         "DBgMoveList",
         {"Oper No", "Move Type", "Date", "Contract", "Old Status", "New Status", "From Warehouse",
          "From Bin", "To Warehouse", "To Bin"},
         {"BtnClose=&Close"}},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.name);
        EXPECT_EQ(w.window->objectName(), w.name);
        EXPECT_EQ(w.window->windowTitle(), w.caption);
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        EXPECT_EQ(w.window->minimumSize(), w.window->maximumSize()) << "a fixed-size dialog";
        auto* grid = child<QTableView>(*w.window, w.grid);
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(titlesOf(grid), w.titles);
        EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
        // Each entry splits at "=" into object name and caption. The last entry is the close
        // button, which is used below.
        for (const QString& button : w.buttons) {
            const QStringList parts = button.split('=');
            auto* b = child<QPushButton>(*w.window, parts[0].toLatin1().constData());
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->text(), parts[1]);
        }
        // Esc closes, and so does the close button.
        w.window->show();
        // Esc triggers the dialog's reject, which hides it.
        QTest::keyClick(w.window, Qt::Key_Escape);
        EXPECT_FALSE(w.window->isVisible());
        w.window->show();
        child<QPushButton>(*w.window, w.buttons.last().split('=')[0].toLatin1().constData())
            ->click();
        EXPECT_FALSE(w.window->isVisible());
    }

    // The captions of the stock reports window.
    auto* pages = child<QTabWidget>(reports, "PageControl1");
    EXPECT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->widget(0)->objectName(), "TSInventory");
    EXPECT_EQ(pages->tabText(0), "Inventory");
    const QPair<const char*, const char*> labels[] = {
        {"PInventtitle", "Inventory"}, {"LbProduct", "Product"}, {"LbStatus", "Status"},
        {"LbWarehouse", "Warehouse"},  {"LbTotal", "Total"},     {"LbSN", "SN Trace"}};
    for (const auto& [name, text] : labels)
        EXPECT_EQ(child<QLabel>(reports, name)->text(), text);
    EXPECT_EQ(child<QGroupBox>(reports, "GBInventSearch")->title(), "Search By");
    EXPECT_TRUE(child<QLineEdit>(reports, "EdTotal")->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(reports, "EdSN")->maxLength(), 20);
    // Found as plain widgets, since only their presence is checked.
    for (const char* name : {"BtnQuery", "BtnSNQuery", "DBInventNav", "StatusBar"})
        EXPECT_NE(reports.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_NE(items.findChild<QWidget*>("DBBtnPriorNext"), nullptr);

    // On show the inventory page is active and the grid has the focus.
    reports.show();
    // Activating the window lets the focus check see the widget that took focus on show.
    QApplication::setActiveWindow(&reports);
    EXPECT_EQ(pages->currentWidget()->objectName(), "TSInventory");
    EXPECT_EQ(reports.focusWidget(), child<QTableView>(reports, "DBGInventory"));
    EXPECT_EQ(tc().logLines(), QStringList());
}

// The rights of the current user group govern the windows' controls when they are shown.
TEST_P(StockWindowsTest, WindowRightsAppliedOnShow) {
    // Puts ADMIN in group STOCK and ties each print button to a spec code through the access
    // entries.
    db().exec("INSERT INTO Groups_Members (Login, GroupCode) VALUES ('ADMIN', 'STOCK')");
    db().exec("INSERT INTO AccesEntry (EntryCode, SpecCode, FormName, ObjectName) VALUES "
              "('E1', 'STK_PRINT', 'FStockReports', 'BtnInventPrint'), "
              "('E2', 'SN_PRINT', 'FItemsSN', 'BtnPrint')");
    // Installed before any window is built, so each window shown below applies the rights.
    WindowRights::install(ctx()); // as the program does when it starts
    // "F" then "T" as the Checked flag; each pass replaces the group's rights.
    for (const char* checked : {"F", "T"}) {
        SCOPED_TRACE(checked);
        db().exec("DELETE FROM Groups_Acces");
        db().exec("INSERT INTO Groups_Acces (GroupCode, SpecCode, Checked) VALUES "
                  "('STOCK', 'STK_PRINT', ?), ('STOCK', 'SN_PRINT', ?)",
                  {checked, checked});
        const bool granted = QString(checked) == "T";
        TFStockReports reports(ctx());
        auto* print = child<QPushButton>(reports, "BtnInventPrint");
        // Rights are applied on show, so the button stays enabled as built until then.
        EXPECT_TRUE(print->isEnabled()) << "enabled as designed until shown";
        reports.show();
        EXPECT_EQ(print->isEnabled(), granted);
        // SN Range has no access entry, so it stays enabled either way.
        EXPECT_TRUE(child<QPushButton>(reports, "BtnSerialNo")->isEnabled());

        TFItemsSN items(ctx());
        items.show();
        EXPECT_EQ(child<QPushButton>(items, "BtnPrint")->isEnabled(), granted);
    }
    EXPECT_EQ(tc().logLines(), QStringList());
}

TEST_P(StockWindowsTest, AFailingQueryIsLoggedUnderItsHandler) {
    TFStockReports w(ctx());
    w.show();
    // A successful first query fills the grid, total and status, so the checks below show that the
    // failure clears them.
    query(w, "", "", "");
    // With Stock dropped, the next query's SQL fails.
    db().exec("DROP TABLE Stock");
    query(w, "SIM", "", "");
    EXPECT_EQ(rowsOf(child<QTableView>(w, "DBGInventory")), QStringList());
    EXPECT_EQ(child<QLineEdit>(w, "EdTotal")->text(), "") << "no total left from the last query";
    EXPECT_EQ(child<QStatusBar>(w, "StatusBar")->currentMessage(), "");
    ASSERT_EQ(tc().logLines().size(), 1);
    // The log line names the click handler, and no prompt is shown to the user.
    EXPECT_TRUE(tc().logLines().last().contains(" TFStockReports.BtnQueryClick 0 1.0 Standard"))
        << tc().logLines().last().toStdString();
    EXPECT_TRUE(tc().prompt().shown().isEmpty());
}

// The main window's Stock Reports menu opens the window, a new one each time; the full build's
// Stock Update takes the operator's new items over and says how many.
TEST_P(StockWindowsTest, MainWindowMenusOpenStockReportsAndRunTheStockUpdate) {
    TMainForm main(ctx());
    // Opened twice: each opening is a new modal window listing the 3 seeded products.
    for (int opening = 0; opening < 2; ++opening) {
        QString name;
        QStringList products;
        onNextModal([&](QDialog& reports) {
            name = reports.objectName();
            products = itemsOf(child<QComboBox>(reports, "CbProduct"));
        });
        child<QAction>(main, "MStockReports")->trigger();
        EXPECT_EQ(name, "FStockReports");
        EXPECT_EQ(products.size(), 3);
    }
    // Events are processed first, so a release queued when the window closed has run before the
    // count.
    QApplication::processEvents();
    EXPECT_EQ(main.findChildren<TFStockReports*>().size(), 0) << "released when closed";

    // A second database of the same backend holds the operator stock that the Stock Update reads.
    TestDatabase keld(GetParam(), false);
    auto keldDb = keld.connect();
    Schema::create(*keldDb, Schema::operatorStockStatements(keldDb->kind()));
    // Two rows have no Flex_Fld3 mark and one is marked 'UPD'. Only the two unmarked ones are
    // expected to be taken over.
    keldDb->exec("INSERT INTO STOCKS (Item_ID, Item_Code, WH_Code, Bin_ID, Item_No, Flex_Fld3) "
                 "VALUES (501, 'SIM', 'CENTRAL', 'MAIN', '8923701000000000501', NULL), "
                 "(502, 'SIM', 'CENTRAL', 'MAIN', '8923701000000000502', NULL), "
                 "(400, 'SIM', 'CENTRAL', 'MAIN', '8923701000000000400', 'UPD')");
    ctx().setKeld(keldDb);
    // The first run takes 2 items over. The second finds nothing new, which gives the second
    // message, and TMP_KELD_NEWSN still holds 2 rows.
    child<QAction>(main, "MStockUpdate")->trigger();
    child<QAction>(main, "MStockUpdate")->trigger();
    EXPECT_EQ(tc().prompt().shown(),
              QStringList({"Stock update done: 2 new items taken over from the operator stock.",
                           "No new item was taken over from the operator stock. Any error is "
                           "written in MsgLog.txt."}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM TMP_KELD_NEWSN"), 2);
    EXPECT_EQ(tc().logLines(), QStringList());
}

MERCANTO_BACKENDS(StockWindowsTest);

} // namespace
