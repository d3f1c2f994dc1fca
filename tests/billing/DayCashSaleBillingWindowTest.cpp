// The day cash sale billing window on both databases, driven from the keyboard as a supervisor
// would: the query lists the unbilled sales of the contract and period typed, a sale that cannot
// be billed is refused with the billing's message and stays, a billed one leaves the list with
// its invoice written and printed.
#include "billing/DayCashSaleBillingWindow.h"
#include "DayCashSaleFixture.h"
#include "core/Messages.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

namespace {

class DayCashSaleBillingWindowTest : public DayCashSaleTest {
protected:
    template <class T> T* child(const QWidget& w, const char* name) {
        T* found = w.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            ADD_FAILURE() << "no control " << name;
        return found;
    }
    // The grid as the user reads it: one line per row, cells separated by "|".
    static QStringList gridOf(const TFCshSaleBilling& w) {
        QStringList out;
        const QStandardItemModel* m = w.model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->item(r, c)->text();
            out << cells.join('|');
        }
        return out;
    }
};

TEST_P(DayCashSaleBillingWindowTest, QueriesAndBillsFromTheKeyboard) {
    ctx().values().SessionDate = kToday;
    paidSale(71);                                          // paid, billable
    daySale(73, "YES", "YES", 1234.5, 1000, "NO", "OPEN"); // still open: refused
    dayLine(73, "HS", 1234.5, 1, "");
    daySale(75, "YES", "NO", 40, 40, "NO", "CLOSED", kSaleDay, "CT2");            // other contract
    daySale(77, "YES", "NO", 30, 30, "NO", "CLOSED", QDate(2024, 11, 30), "CT1"); // last month

    TFCshSaleBilling w(ctx());
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    EXPECT_LE(w.frameGeometry().width(), 1024);
    EXPECT_LE(w.frameGeometry().height(), 768);
    EXPECT_EQ(w.windowTitle(), "Day Cash Sale Billing");

    // Opened on the month so far, every contract, in the workstation's date format.
    auto* from = child<QDateEdit>(w, "DtpFromDate");
    auto* to = child<QDateEdit>(w, "DtpToDate");
    EXPECT_EQ(from->text(), "01/12/2024");
    EXPECT_EQ(to->text(), "31/12/2024");
    auto* grid = child<QTableView>(w, "DBGCshSales");
    EXPECT_EQ(gridOf(w).size(), 3);

    // A contract typed and Enter: its two unbilled sales of the period, with their amounts.
    auto* contract = child<QLineEdit>(w, "EdContractNo");
    contract->setFocus();
    QTest::keyClicks(contract, "CT1");
    QTest::keyClick(contract, Qt::Key_Return);
    const QString refused73 = "73|30/12/2024|CT1|C1|1,234.50|1,000.00|YES|YES|NO";
    EXPECT_EQ(gridOf(w), QStringList({"71|30/12/2024|CT1|C1|315.00|315.00|YES|NO|YES", refused73}));
    EXPECT_EQ(child<QStatusBar>(w, "StatusBar")->currentMessage(),
              Msg::text(Msg::NumberOfRecords) + "2");
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // Down to the open sale, F12: refused with the billing's message, nothing billed, still listed.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    QTest::keyClick(grid, Qt::Key_F12);
    EXPECT_EQ(tc().prompt().shown(), QStringList{Msg::text(Msg::SaleBillingFailed)});
    EXPECT_EQ(count("SELECT COUNT(*) FROM Invoice_Head"), 0);
    EXPECT_EQ(gridOf(w).size(), 2);
    EXPECT_EQ(gridOf(w).at(1), refused73);
    EXPECT_EQ(printed(), 0);

    // Up to the paid sale, "Billing": its invoice is written and printed, it leaves the list.
    tc().prompt().clear();
    QTest::keyClick(grid, Qt::Key_Up);
    child<QPushButton>(w, "BtnBilledCS")->click();
    EXPECT_TRUE(tc().prompt().shown().isEmpty()) << tc().prompt().shown().join('\n').toStdString();
    EXPECT_EQ(rowsOf("SELECT SaleRef, InvoiceType, NetAmount FROM Invoice_Head"),
              QStringList{"71|CS|315"});
    EXPECT_EQ(count("SELECT COUNT(*) FROM CashSales_Head WHERE SaleRef = 71"), 1);
    EXPECT_EQ(printed(), 1);
    EXPECT_EQ(gridOf(w), QStringList{refused73});
    EXPECT_EQ(grid->currentIndex().row(), 0);

    // Both other sales selected: each billed on its own, the refused one told and kept.
    tc().prompt().clear();
    contract->clear();
    contract->setFocus();
    QTest::keyClick(contract, Qt::Key_Return);
    EXPECT_EQ(gridOf(w).size(), 2); // 73 and the other contract's 75
    grid->selectAll();
    QTest::keyClick(grid, Qt::Key_F12);
    EXPECT_EQ(tc().prompt().shown(), QStringList{Msg::text(Msg::SaleBillingFailed)});
    EXPECT_EQ(gridOf(w), QStringList{refused73});
    EXPECT_EQ(rowsOf("SELECT SaleRef FROM Invoice_Head"), QStringList({"71", "75"}));
    EXPECT_EQ(printed(), 2);

    // The period moved back a month finds the sale of November.
    from->setDate(QDate(2024, 11, 1));
    from->setFocus();
    QTest::keyClick(from, Qt::Key_Return);
    EXPECT_EQ(w.sales().size(), 2);
    EXPECT_EQ(w.sales().first().SaleRef, 77);
    EXPECT_TRUE(tc().logLines().isEmpty()) << tc().logLines().join('\n').toStdString();
}

MERCANTO_BACKENDS(DayCashSaleBillingWindowTest);

} // namespace
