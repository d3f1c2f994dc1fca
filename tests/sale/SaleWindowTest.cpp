// The separate sale window of both programs, driven by its controls as a cashier would: each
// kind of sale entered and recorded (the window then stays on it), the customer's balance, the
// window opened on a recorded sale, and closing it giving the open sale back.
#include "sale/SaleWindow.h"
#include "core/Messages.h"
#include "core/ParamsFile.h"
#include "printing/ReportTemplates.h"
#include "refdata/RefDataCache.h"
#include "sale/SaleCore.h"
#include "support/ShopFixture.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// The sale shop (tests/support/ShopFixture.h) with a paydesk for the cashier, debit-note and
// deposit transactions, a 10 % discount, and a bill code on the SIM cards.
class SaleWindowTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* sql : {
                 "INSERT INTO Paydesk (PaydeskCode, BranchCode) VALUES ('PDK01', 'DLA')",
                 "INSERT INTO PaydeskUser (PaydeskCode, UserLogin) VALUES ('PDK01', 'QZK')",
                 "INSERT INTO Sales_Transact (Numb, Description, SaleType, PayModCode) VALUES "
                 "(7, 'Debit Note', 'DN', 'CH'), (8, 'Deposit', 'DP', 'CH')",
                 "INSERT INTO GroupsAuth_Trans VALUES ('CASHIERS', 'SALE', 7), "
                 "('CASHIERS', 'SALE', 8)",
                 "INSERT INTO Discount (DiscCode, DiscMode, Discount) VALUES ('D10', 'Rate', 10)",
                 "INSERT INTO BillCode (BillCode, Description) VALUES ('BC1', 'Airtime')",
                 "UPDATE Products SET BillCode = 'BC1' WHERE ProdCode = 'SIM'",
             })
            db().exec(sql);
        if (ctx().isTillane()) {
            ctx().setPosCache(std::make_shared<RefDataCache>(ctx()));
            ASSERT_TRUE(ctx().posCache()->GetSetupData());
        }
        const QString reports = QDir(tc->folder()).filePath("Reports");
        ReportTemplates::install(reports);
        ctx().values().ReportFolder = reports;
        ctx().reportOutput().mode = ReportOutput::Mode::Pdf;
        ctx().reportOutput().documentsFolder = QDir(tc->folder()).filePath("Documents");
        open();
    }
    void TearDown() override {
        window.reset();
        ShopTest::TearDown();
    }
    void open(const QString& reference = {}) {
        window = std::make_unique<TFSales>(ctx());
        window->showModal = [this](QDialog& d) { shownWindows << d.metaObject()->className(); };
        if (!reference.isEmpty())
            window->queryOnShow(reference);
        window->resize(1000, 700);
        window->show();
    }

    template <class T = QLineEdit> T* w(const char* name) {
        T* widget = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString field(const char* name) { return w(name)->text(); }
    QString comboText(const char* name) { return w<QComboBox>(name)->currentText(); }
    bool enabled(const char* name) { return w<QWidget>(name)->isEnabled(); }
    // Leaving a field, as Tab does.
    void leave(QWidget* widget) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(widget, &out);
    }
    void type(const char* name, const QString& text) {
        QLineEdit* edit = w(name);
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    void typeAndLeave(const char* name, const QString& text) {
        type(name, text);
        leave(w(name));
    }
    void choose(const char* name, const QString& text) {
        auto* combo = w<QComboBox>(name);
        const int i = combo->findText(text);
        if (i >= 0)
            combo->setCurrentIndex(i);
        else
            combo->setEditText(text);
    }
    // Picks the transaction from the list, as the mouse does.
    void transaction(const QString& description) {
        choose("CbSaleTrans", description);
        emit w<QComboBox>("CbSaleTrans")->textActivated(description);
    }
    void click(const char* name) { w<QPushButton>(name)->click(); }
    void newSale() {
        click("BtnSaleNew");
        ASSERT_TRUE(window->sale().isOpen()) << messages().join(" | ").toStdString();
    }
    void customer(const QString& contract) { typeAndLeave("EdContractNo", contract); }
    // A line: the product left, the quantity typed and Enter.
    void sell(const QString& product, const QString& quantity) {
        choose("CbProduct", product);
        leave(w<QComboBox>("CbProduct"));
        type("EdSaleQty", quantity);
        QTest::keyClick(w("EdSaleQty"), Qt::Key_Return);
    }
    QStringList gridRow(int row) {
        QStringList out;
        for (int c = 0; c < window->lines()->columnCount(); ++c)
            out << window->lines()->item(row, c)->text();
        return out;
    }
    int transferSelected() {
        return count("SELECT QtySelected FROM Stock_Move_Det WHERE OperNo = 500");
    }
    int sold() { return count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SOLD'"); }
    int temporaryRows(int transId) {
        int rows =
            count("SELECT COUNT(*) FROM Tmp_CashSales_Transfer WHERE SaleRef = ?", {transId});
        for (const char* table :
             {"Tmp_Invoice_Det", "Tmp_Invoice_SN", "Tmp_OperTax_Det", "Open_Sales"})
            rows += count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TransID = ?").arg(table),
                          {transId});
        return rows;
    }
    // The window stays on the sale it recorded: that reference, in query mode, its lines shown.
    void expectShowing(int reference, int lineCount) {
        EXPECT_EQ(window->sale().SaleMode(), "dsBrowse");
        EXPECT_EQ(field("EdSaleRef"), QString::number(reference));
        EXPECT_TRUE(enabled("EdSaleRef"));
        EXPECT_FALSE(enabled("EdContractNo"));
        EXPECT_TRUE(window->sale().saved().shown);
        EXPECT_EQ(window->lines()->rowCount(), lineCount);
        EXPECT_FALSE(window->sale().isOpen());
    }

    std::unique_ptr<TFSales> window;
    QStringList shownWindows;
};

// A cash sale as the window takes it: the seller restored (not the customer), a line with the
// discount and bill code chosen, the date picked; recorded, the window stays on it and the
// workstation's remembered customer is left as it was.
TEST_P(SaleWindowTest, ACashSaleIsRecordedAndTheWindowStaysOnIt) {
    ParamsFile params(ctx());
    ASSERT_TRUE(params.SaveLastClientInfos({"NOCLT", "", "Proforma"}));
    EXPECT_FALSE(enabled("GbCustomer")); // nothing is entered before "New"
    newSale();
    const int ref = window->sale().TransID();
    EXPECT_EQ(field("EdSaleRef"), QString::number(ref));
    EXPECT_FALSE(enabled("EdSaleRef"));
    EXPECT_EQ(w<QLabel>("PTitle")->text(), Msg::text(Msg::CashSale));
    EXPECT_EQ(field("EdSalerContract"), "SLR001");
    EXPECT_EQ(field("EdSalerContDesc"), "Counter seller");
    EXPECT_EQ(comboText("CbSalerWH"), "W1");
    EXPECT_EQ(comboText("CbSalerBin"), "B1");
    EXPECT_EQ(comboText("CbUserPdk"), "PDK01");
    EXPECT_EQ(field("EdContractNo"), ""); // the window restores the seller only
    EXPECT_EQ(comboText("CBDelivered"), Msg::text(Msg::No));
    EXPECT_EQ(w<QDateEdit>("DTPSaleDate")->date(), QDate(2024, 12, 31));
    EXPECT_FALSE(enabled("CbOperStatus"));

    customer("WALKIN");
    EXPECT_EQ(field("EdContractDesc"), "Walk-in customers");
    EXPECT_EQ(comboText("CbClient"), "CASH");
    EXPECT_EQ(field("EdCltBalance"), "0.00");
    choose("CbProduct", "SIM");
    leave(w<QComboBox>("CbProduct"));
    EXPECT_EQ(w<QLabel>("LbAvailQty")->text(), "30");
    EXPECT_EQ(field("Ed1stSN"), "0001");
    EXPECT_EQ(comboText("CbTariff"), "T1");
    EXPECT_EQ(comboText("CbProdTaxGp"), "G1");
    EXPECT_EQ(comboText("CbBillCode"), "BC1");
    choose("CbDiscount", "D10");
    type("EdSaleQty", "3");
    QTest::keyClick(w("EdSaleQty"), Qt::Key_Return);
    ASSERT_EQ(window->lines()->rowCount(), 1) << messages().join(" | ").toStdString();
    // product, first serial number, quantity, unit price, gross, discount, tax
    EXPECT_EQ(gridRow(0), QStringList({"SIM", "0001", "3", "100.00", "300.00", "30.00", "27.00"}));
    EXPECT_EQ(field("EdNetToPay"), "297.00");
    EXPECT_EQ(w<QLabel>("LbAvailQty")->text(), "27");
    EXPECT_EQ(field("Ed1stSN"), "0004");
    EXPECT_FALSE(enabled("GbCustomer")); // the customer no longer changes for this sale
    EXPECT_EQ(selectedItems(), 3);

    w<QDateEdit>("DTPSaleDate")->setDate(QDate(2024, 12, 30));
    type("EdPaidAmount", "300");
    EXPECT_EQ(field("EdChange"), "3.00");
    click("BtnSaleValid");
    EXPECT_EQ(db().scalar("SELECT Paid FROM DayCshSale_Head WHERE SaleRef = ?", {ref}).toString(),
              "YES")
        << messages().join(" | ").toStdString();
    EXPECT_EQ(
        Db::toDate(db().scalar("SELECT SaleDate FROM DayCshSale_Head WHERE SaleRef = ?", {ref})),
        QDate(2024, 12, 30));
    EXPECT_EQ(db().scalar("SELECT DiscCode || '/' || BillCode FROM DayCshSale_Det WHERE "
                          "SaleRef = ?",
                          {ref})
                  .toString(),
              "D10/BC1");
    EXPECT_EQ(sold(), 3);
    EXPECT_EQ(temporaryRows(ref), 0);
    expectShowing(ref, 1);
    EXPECT_EQ(field("EdBalance"), "0.00");
    EXPECT_FALSE(field("EdReceiptNo").isEmpty());
    // Paid but not delivered: only its delivery can still be recorded.
    EXPECT_FALSE(enabled("EdPaidAmount"));
    EXPECT_TRUE(enabled("CBDelivered"));
    EXPECT_TRUE(enabled("BtnSaleValid"));
    LastClient client;
    ASSERT_TRUE(params.GetLastClientInfos(client));
    EXPECT_EQ(client.ContractCode, "NOCLT");
    EXPECT_EQ(client.SaleTransact, "Proforma");
}

// An indirect sale takes its products from the transfer grid only; its line counts against the
// transfer, and recorded it is an invoice whose quantities are declared on the transfer. The
// window, with the transfer panel shown, fits a 1024 x 768 screen.
TEST_P(SaleWindowTest, AnIndirectSaleSellsFromTheTransferGrid) {
    newSale();
    customer("WALKIN");
    transaction("Indirect Sale");
    EXPECT_EQ(w<QLabel>("PTitle")->text(), Msg::text(Msg::IndirectSale));
    EXPECT_FALSE(enabled("pProduct"));
    EXPECT_FALSE(enabled("CbSalerWH"));
    EXPECT_FALSE(enabled("ChkbBilled"));
    EXPECT_TRUE(w<QGroupBox>("GBStkIssue")->isVisibleTo(window.get()));
    choose("CbStockIssue", "500");
    emit w<QComboBox>("CbStockIssue")->textActivated("500");
    ASSERT_EQ(window->transferLines()->rowCount(), 1);
    // Nothing chosen in the grid: no product to sell.
    type("EdSaleQty", "2");
    QTest::keyClick(w("EdSaleQty"), Qt::Key_Return);
    EXPECT_EQ(window->lines()->rowCount(), 0);
    EXPECT_TRUE(messages().contains(Msg::text(Msg::MandatoryFieldMissing)));
    auto* transfer = w<QTableView>("DBGStkIssueDet");
    emit transfer->clicked(window->transferLines()->index(0, 0));
    EXPECT_EQ(comboText("CbProduct"), "SIM");
    EXPECT_EQ(w<QLabel>("LbAvailQty")->text(), "10");
    EXPECT_EQ(field("Ed1stSN"), "0001");
    type("EdSaleQty", "4");
    QTest::keyClick(w("EdSaleQty"), Qt::Key_Return);
    ASSERT_EQ(window->lines()->rowCount(), 1) << messages().join(" | ").toStdString();
    EXPECT_EQ(transferSelected(), 4);
    EXPECT_EQ(window->transferLines()->item(0, 2)->text(), "4");
    EXPECT_FALSE(enabled("CbStockIssue"));
    EXPECT_LE(window->minimumSizeHint().width(), 1024);
    EXPECT_LE(window->minimumSizeHint().height(), 740); // the screen less the title bar

    const int ref = window->sale().TransID();
    click("BtnSaleValid");
    const int invoice =
        db().scalar("SELECT InvoiceNo FROM Invoice_Head WHERE SaleRef = ? AND InvoiceType = 'IS'",
                    {ref})
            .toInt();
    EXPECT_GT(invoice, 0) << messages().join(" | ").toStdString();
    EXPECT_EQ(count("SELECT QtyDeclared FROM Stock_Move_Det WHERE OperNo = 500"), 4);
    EXPECT_EQ(transferSelected(), 0);
    EXPECT_EQ(sold(), 4);
    expectShowing(ref, 1);
    EXPECT_EQ(w<QLabel>("PTitle")->text(), Msg::text(Msg::IndirectSale));
    EXPECT_TRUE(enabled("EdPaidAmount")); // nothing paid yet: a payment can follow
}

// Sales without lines: a debit note takes no payment in this window (it is recorded with
// nothing paid), a deposit starts from nothing paid; each is an invoice of its type.
TEST_P(SaleWindowTest, DebitNotesAndDepositsAreRecordedWithTheirAmount) {
    const struct {
        const char* transaction;
        Msg::Id title;
        bool paidOpen;
        const char* amount;
        const char* shown;
        const char* type;
        double net;
    } cases[] = {
        {"Debit Note", Msg::DebitNote, false, "500", "500.00", "DN", 500},
        {"Deposit", Msg::Deposit, true, "1000", "1,000.00", "DP", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.transaction);
        tc->prompt().clear();
        newSale();
        customer("WALKIN");
        type("EdPaidAmount", "75"); // typed before the transaction: the note takes none of it
        transaction(c.transaction);
        EXPECT_EQ(w<QLabel>("PTitle")->text(), Msg::text(c.title));
        EXPECT_EQ(enabled("EdPaidAmount"), c.paidOpen);
        EXPECT_EQ(field("EdPaidAmount"), "0");
        EXPECT_TRUE(enabled("EdNetAmount"));
        EXPECT_FALSE(enabled("EdSaleQty"));
        EXPECT_FALSE(enabled("pProduct"));
        typeAndLeave("EdNetAmount", c.amount);
        EXPECT_EQ(field("EdNetToPay"), c.shown);
        const int ref = window->sale().TransID();
        click("BtnSaleValid");
        const QVariantList head = db().row(
            "SELECT InvoiceType, NetAmount, PaidAmount FROM Invoice_Head WHERE SaleRef = ?", {ref});
        ASSERT_EQ(head.size(), 3) << messages().join(" | ").toStdString();
        EXPECT_EQ(head.at(0).toString(), c.type);
        EXPECT_DOUBLE_EQ(head.at(1).toDouble(), c.net);
        EXPECT_DOUBLE_EQ(head.at(2).toDouble(), 0);
        expectShowing(ref, 0);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Payments"), 0);
}

// A proforma is priced only: no stock is taken or sold, and the window stays on it.
TEST_P(SaleWindowTest, AProformaIsRecordedWithoutTouchingTheStock) {
    newSale();
    customer("WALKIN");
    transaction("Proforma");
    EXPECT_EQ(w<QLabel>("PTitle")->text(), Msg::text(Msg::ProformaInvoice));
    EXPECT_FALSE(enabled("EdPaidAmount"));
    EXPECT_TRUE(enabled("pProduct"));
    sell("SIM", "40"); // more than the shop holds: a quotation only
    ASSERT_EQ(window->lines()->rowCount(), 1) << messages().join(" | ").toStdString();
    EXPECT_EQ(field("EdSaleGrossAmt"), "3,600.00");
    EXPECT_EQ(selectedItems(), 0);
    const int ref = window->sale().TransID();
    click("BtnSaleValid");
    EXPECT_EQ(
        db().scalar("SELECT InvoiceType FROM Invoice_Head WHERE SaleRef = ?", {ref}).toString(),
        "PF")
        << messages().join(" | ").toStdString();
    EXPECT_EQ(sold(), 0);
    EXPECT_EQ(selectedItems(), 0);
    EXPECT_EQ(window->sale().SaleMode(), "dsBrowse");
    EXPECT_EQ(field("EdSaleRef"), QString::number(ref));
    EXPECT_FALSE(enabled("BtnSaleValid")); // a proforma takes no payment
}

// The customer's balance: the whole contract's account once the contract is accepted (validated
// documents only, other contracts' apart), one customer code's when that code is chosen; an
// unknown contract shows none.
TEST_P(SaleWindowTest, TheCustomersBalanceShowsWhenTheContractIsAccepted) {
    db().exec("INSERT INTO Client (Code, ContNo, FirstName, Address) VALUES "
              "('SHOP2', 'WALKIN', 'Second shop', 'Bonanjo')");
    db().exec("INSERT INTO Invoice_Head (InvoiceNo, SaleRef, AcctType, ContNo, ClientCode, "
              "InvoiceType, NetAmount, PaidAmount, Valid_Status, Paymt_Status) VALUES "
              "(1, 901, 'AR', 'WALKIN', 'CASH', 'IS', 1000, 250, 'CLOSED', 'OPEN'), "
              "(2, 902, 'AR', 'WALKIN', 'SHOP2', 'IS', 400, 0, 'CLOSED', 'OPEN'), "
              "(3, 903, 'AR', 'WALKIN', 'CASH', 'IS', 700, 0, 'PENDING', 'OPEN'), "
              "(4, 904, 'AR', 'NOCLT', '', 'IS', 900, 0, 'CLOSED', 'OPEN')");
    db().exec("INSERT INTO DayCshSale_Head (SaleRef, ContNo, ClientCode, NetAmount, PaidAmount, "
              "Valid_Status, Billed) VALUES (905, 'WALKIN', 'CASH', 330, 30, 'CLOSED', 'NO')");
    newSale();
    customer("WALKIN");
    EXPECT_EQ(field("EdCltBalance"), "1,450.00"); // 750 + 400 + 300
    choose("CbClient", "SHOP2");
    EXPECT_EQ(field("EdCltName"), "Second shop");
    EXPECT_EQ(field("EdCltBalance"), "400.00");
    tc->prompt().clear();
    customer("NOPE");
    EXPECT_EQ(messages(), QStringList{Msg::text(Msg::UnknowContractCode)});
    EXPECT_EQ(field("EdContractNo"), "");
    EXPECT_EQ(field("EdCltBalance"), "");
}

// The sales reports' "Details": the window opens on the recorded sale in query mode with its
// lines: a billed cash sale (its lines from the billed tables) and an invoice.
TEST_P(SaleWindowTest, OpensOnARecordedSaleInQueryMode) {
    SaleCore sale(ctx(), "TMainForm");
    const auto record = [&](const char* transaction, bool bill) {
        EXPECT_TRUE(sale.start());
        EXPECT_TRUE(sale.setTransaction(transaction));
        if (QString(transaction) == "Indirect Sale") {
            EXPECT_TRUE(sale.chooseTransfer("500"));
        }
        const SaleCore::Product p = sale.showProduct("SIM");
        EXPECT_TRUE(sale.addLine("3", p.firstSerial));
        sale.setPaydesk("PDK01");
        sale.setPaidAmount(330);
        sale.setDelivered("YES");
        sale.setBillNow(bill);
        EXPECT_TRUE(sale.validate()) << messages().join(" | ").toStdString();
        return sale.recordedSaleRef();
    };
    const int billed = record("Cash Sale", true);
    const int invoice = record("Indirect Sale", false);
    ASSERT_EQ(count("SELECT COUNT(*) FROM CashSales_Head WHERE SaleRef = ?", {billed}), 1);
    window.reset();

    const struct {
        int reference;
        Msg::Id title;
        bool billed;
    } cases[] = {{billed, Msg::CashSale, true}, {invoice, Msg::IndirectSale, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        tc->prompt().clear();
        QStringList seen;
        // Shown modally: looked at, then closed.
        QTimer::singleShot(0, [&] {
            auto* shown = qobject_cast<TFSales*>(QApplication::activeModalWidget());
            if (!shown) {
                seen << "no window";
                return;
            }
            const auto text = [&](const char* name) {
                return shown->findChild<QLineEdit*>(QLatin1String(name))->text();
            };
            seen << text("EdSaleRef") << shown->sale().SaleMode()
                 << QString::number(shown->lines()->rowCount())
                 << shown->lines()->item(0, 2)->text() << text("EdContractNo") << text("EdNetToPay")
                 << text("EdBalance") << shown->findChild<QLabel*>("PTitle")->text()
                 << (shown->sale().SaleBilled() ? "billed" : "not billed")
                 << (shown->findChild<QPushButton*>("BtnSaleValid")->isEnabled() ? "save"
                                                                                 : "no save");
            // A new sale from there names its customer afresh.
            shown->findChild<QPushButton*>("BtnSaleNew")->click();
            seen << text("EdContractNo") << text("EdCltName")
                 << (shown->sale().customerKnown() ? "customer kept" : "no customer");
            shown->close();
        });
        TFSales::showSale(ctx(), QString::number(c.reference), nullptr);
        EXPECT_EQ(seen, QStringList({QString::number(c.reference), "dsBrowse", "1", "3", "WALKIN",
                                     "330.00", "0.00", Msg::text(c.title),
                                     c.billed ? "billed" : "not billed", "no save", "", "",
                                     "no customer"}));
        EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();
    }
    // A reference that names no sale is told.
    open("999999");
    EXPECT_EQ(messages(), QStringList{Msg::text(Msg::UnknownSaleReference)});
    EXPECT_EQ(window->lines()->rowCount(), 0);
}

// Closing the window, whichever way and with lines entered, gives its sale back: the items
// available again, the transfer's selected quantities restored, no temporary rows left. The
// sale tab's own open sale is left alone.
TEST_P(SaleWindowTest, ClosingGivesTheOpenSaleBack) {
    SaleCore tab(ctx(), "TMainForm");
    ASSERT_TRUE(tab.start());
    ASSERT_TRUE(tab.addLine("2", tab.showProduct("SIM").firstSerial));
    const struct {
        const char* how;
        bool indirect;
    } cases[] = {{"BtnClose", false}, {"Escape", true}, {"destroyed", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        open();
        newSale();
        const int ref = window->sale().TransID();
        EXPECT_NE(ref, tab.TransID());
        customer("WALKIN");
        if (c.indirect) {
            transaction("Indirect Sale");
            emit w<QComboBox>("CbStockIssue")->textActivated("500");
            emit w<QTableView>("DBGStkIssueDet")->clicked(window->transferLines()->index(0, 0));
            type("EdSaleQty", "4");
            QTest::keyClick(w("EdSaleQty"), Qt::Key_Return);
            ASSERT_EQ(transferSelected(), 6) // the tab's two and the window's four
                << messages().join(" | ").toStdString();
        } else {
            sell("SIM", "3");
            sell("HEADSET", "1");
            ASSERT_EQ(window->lines()->rowCount(), 2) << messages().join(" | ").toStdString();
        }
        ASSERT_GT(temporaryRows(ref), 0);
        if (QString(c.how) == "BtnClose")
            click("BtnClose");
        else if (QString(c.how) == "Escape")
            QTest::keyClick(window.get(), Qt::Key_Escape);
        window.reset();
        EXPECT_EQ(temporaryRows(ref), 0);
        EXPECT_EQ(selectedItems(), 2); // the tab's two items only
        EXPECT_EQ(transferSelected(), 2);
    }
    EXPECT_TRUE(tab.isOpen());
    EXPECT_EQ(tab.lines().size(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_Det WHERE TransID = ?", {tab.TransID()}), 1);
}

// The second tab maintains the transaction codes with the window's own buttons and status bar.
TEST_P(SaleWindowTest, TheSalesTransactionsTabAddsACode) {
    auto* pages = w<QTabWidget>("PageControl");
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(1), Msg::text(Msg::SalesTransactions));
    pages->setCurrentIndex(1);
    auto* grid = w<QTableView>("DBGTrans");
    EXPECT_EQ(grid->model()->rowCount(), 8);
    click("BtnNewTrans");
    EXPECT_EQ(field("EdTransNo"), "9");
    EXPECT_EQ(w<QStatusBar>("SaleTransBar")->findChild<QLabel*>("Panel0")->text(),
              Msg::text(Msg::Insertion));
    type("EdTransCode", "MM");
    type("EdTransDesc", "Airtime Sale");
    choose("CbSaleType", "CS");
    choose("CbPayMod", "MM");
    click("BtnTransSave");
    EXPECT_EQ(grid->model()->rowCount(), 9) << messages().join(" | ").toStdString();
    EXPECT_EQ(db().scalar("SELECT Description FROM Sales_Transact WHERE Numb = 9").toString(),
              "Airtime Sale");
}

INSTANTIATE_TEST_SUITE_P(Db, SaleWindowTest,
                         ::testing::Combine(::testing::ValuesIn(allBackends()),
                                            ::testing::Values(Edition::Mercanto, Edition::Tillane)),
                         shopParamName);

} // namespace
