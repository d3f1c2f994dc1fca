// The sale tab of both programs driven as a cashier would: the remembered seller and customer,
// lines added and removed, reservations and transfer quantities following, totals, fees and
// change, a refused transaction, a proforma, and cancelling.
#include "app/MainForm.h"
#include "core/Messages.h"
#include "core/ParamsFile.h"
#include "printing/ReportTemplates.h"
#include "refdata/RefDataCache.h"
#include "sale/SaleScreen.h"
#include "support/ShopFixture.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// A shop: one counter (W1/B1) holding SIM cards SIM0001..SIM0030 (items 1 to 30, the first ten
// delivered by stock transfer 500 to the seller's contract) and five headsets without serial
// numbers; prices by quantity band (1-9 at 100, 10 and more at 90, pick hours all day) and a
// 10 % tax; cash, indirect and proforma transactions the cashier may use, a refund one she may
// not, and a mobile-money pay mode costing 2 % up to 1000 and 50 above.
class SaleTabTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        if (IsSkipped())
            return;
        form = std::make_unique<TMainForm>(ctx());
        if (ctx().isTillane()) {
            ASSERT_TRUE(ctx().posCache()->GetSetupData());
        }
        screen = form->saleScreen();
        screen->showModal = [this](QDialog& d) { shownWindows << d.metaObject()->className(); };
        tc->prompt().clear();
    }
    void TearDown() override {
        form.reset();
        ShopTest::TearDown();
    }

    template <class T = QLineEdit> T* w(const char* name) {
        T* widget = form->saleTab()->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString field(const char* name) { return w(name)->text(); }
    QLineEdit* customerField() { return w("EdContractNo"); }
    QLineEdit* sellerField() { return screen->sellerField(); }
    void choose(const char* combo, const QString& text) {
        QComboBox* c = w<QComboBox>(combo);
        const int i = c->findText(text);
        if (i >= 0)
            c->setCurrentIndex(i);
        else
            c->setEditText(text);
    }
    // Picks the product, leaves it, types the quantity and leaves that too.
    void sell(const QString& product, const QString& quantity) {
        choose("CbProduct", product);
        screen->CbProductExit();
        w("EdSaleQty")->clear();
        QTest::keyClicks(w("EdSaleQty"), quantity);
        screen->EdSaleQtyExit();
    }
    int transferSelected() {
        return count("SELECT QtySelected FROM Stock_Move_Det WHERE OperNo = 500");
    }
    QStringList gridRow(int row) {
        QStringList out;
        for (int c = 0; c < screen->lines()->columnCount(); ++c)
            out << screen->lines()->item(row, c)->text();
        return out;
    }
    QStringList totals() {
        return {field("EdSaleGrossAmt"), field("EdTaxAmount"), field("EdDiscAmount"),
                field("EdNetToPay"), field("EdBalance")};
    }

    std::unique_ptr<TMainForm> form;
    SaleScreen* screen = nullptr;
    QStringList shownWindows;
};

TEST_P(SaleTabTest, ANewSaleStartsFromTheRememberedSellerAndCustomer) {
    form->DoToolButtonClick(0);
    EXPECT_EQ(screen->sale().SaleMode(), "dsInsert");
    EXPECT_GT(screen->sale().TransID(), 0);
    EXPECT_EQ(field("EdSaleRef"), QString::number(screen->sale().TransID()));
    EXPECT_FALSE(w("EdSaleRef")->isEnabled());
    EXPECT_EQ(screen->sellerField()->objectName(),
              ctx().isTillane() ? "EdSalerLogin" : "EdSalerContract");
    EXPECT_EQ(screen->sellerField()->text(), "SLR001");
    EXPECT_EQ(field("edSalerWH"), "W1");
    EXPECT_EQ(w<QComboBox>("CbSalerBin")->currentText(), "B1");
    EXPECT_EQ(field("EdUserPdk"), "PDK01");
    EXPECT_EQ(screen->sale().CurrentPaydesk(), "PDK01");
    EXPECT_EQ(field("EdContractNo"), "WALKIN");
    EXPECT_EQ(field("EdContractDesc"), "Walk-in customers");
    EXPECT_EQ(w<QComboBox>("CbClient")->currentText(), "CASH");
    EXPECT_EQ(field("EdCltName"), "Walk-in");
    EXPECT_EQ(field("EdCltAddr"), "Akwa, Douala");
    EXPECT_EQ(w<QComboBox>("CbSaleTrans")->currentText(), "Cash Sale");
    EXPECT_EQ(screen->sale().CurrentSaleType(), "CSH");
    EXPECT_EQ(w<QComboBox>("CbPayMode")->currentText(), "CH");
    EXPECT_EQ(w<QComboBox>("CBDelivered")->currentText(), "YES");
    EXPECT_EQ(field("EDSaleDate"), "2024/12/31");
    EXPECT_EQ(field("EdProfValidity"), "0");
    EXPECT_FALSE(w<QGroupBox>("GBStkIssue")->isEnabled());
    EXPECT_EQ(w<QComboBox>("CbStockIssue")->itemText(0), "500");
    EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();
    EXPECT_EQ(screen->lines()->rowCount(), 0);
}

TEST_P(SaleTabTest, LinesReserveTheirItemsAndTheTotalsFollowTheStoredLines) {
    form->DoToolButtonClick(0);
    choose("CbProduct", "SIM");
    screen->CbProductExit();
    EXPECT_EQ(field("edAvailQty"), "30");
    EXPECT_EQ(field("Ed1stSN"), "0001");
    EXPECT_EQ(w<QComboBox>("CbTariff")->currentText(), "T1");
    EXPECT_EQ(field("EdProdTaxGp"), "G1");
    EXPECT_EQ(field("EdProdName"), "Prepaid SIM"); // both builds show what the product is
    QTest::keyClicks(w("EdSaleQty"), "3");
    screen->EdSaleQtyExit();
    ASSERT_EQ(screen->lines()->rowCount(), 1) << messages().join(" | ").toStdString();
    EXPECT_EQ(gridRow(0), QStringList({"SIM", "100.00", "3", "0001", "300.00", "G1", "30.00", "",
                                       "0.00", "330.00"}));
    EXPECT_EQ(selectedItems(), 3);
    EXPECT_EQ(totals(), QStringList({"300.00", "30.00", "0.00", "330.00", "330.00"}));
    EXPECT_EQ(field("EdUnitPrice"), "100.00");
    EXPECT_EQ(field("EdSaleQty"), "");
    EXPECT_EQ(field("edAvailQty"), "27");
    EXPECT_EQ(field("Ed1stSN"), "0004"); // where the next line of the product starts
    // The cash sale counts its items against the stock issue that brought them.
    EXPECT_EQ(transferSelected(), 3);

    // A second line at the price of ten or more.
    sell("SIM", "12");
    ASSERT_EQ(screen->lines()->rowCount(), 2);
    EXPECT_EQ(selectedItems(), 15);
    EXPECT_EQ(totals(), QStringList({"1,380.00", "138.00", "0.00", "1,518.00", "1,518.00"}));
    EXPECT_EQ(transferSelected(), 10); // items 4 to 10 came with the issue, 11 to 15 did not

    // Removing the first line gives its items and counts back and leaves the other.
    const int row = gridRow(0).at(1) == "100.00" ? 0 : 1;
    w<QTableView>("DBGSaleDet")->setCurrentIndex(screen->lines()->index(row, 0));
    tc->prompt().answer(true); // "Remove the line …?"
    form->DoToolButtonClick(3);
    ASSERT_EQ(screen->lines()->rowCount(), 1);
    EXPECT_EQ(gridRow(0).mid(0, 3), QStringList({"SIM", "90.00", "12"}));
    EXPECT_EQ(selectedItems(), 12);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SELECTED' AND ItemNo <= 3"), 0);
    EXPECT_EQ(totals(), QStringList({"1,080.00", "108.00", "0.00", "1,188.00", "1,188.00"}));
    EXPECT_EQ(transferSelected(), 7);
    EXPECT_EQ(count("SELECT SUM(TaxAmount) FROM Tmp_OperTax_Det WHERE TransID = ?",
                    {screen->sale().TransID()}),
              108);

    // Removing the only line leaves the grid and the totals empty.
    tc->prompt().answer(true);
    form->DoToolButtonClick(3);
    EXPECT_EQ(screen->lines()->rowCount(), 0);
    EXPECT_EQ(selectedItems(), 0);
    EXPECT_EQ(transferSelected(), 0);
    EXPECT_EQ(totals(), QStringList({"0.00", "0.00", "0.00", "0.00", "0.00"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_OperTax_Det"), 0);
}

TEST_P(SaleTabTest, ProductsWithoutSerialNumbersSellAndGoAwayToo) {
    form->DoToolButtonClick(0);
    choose("CbProduct", "HEADSET");
    screen->CbProductExit();
    EXPECT_FALSE(w("Ed1stSN")->isEnabled());
    EXPECT_EQ(field("edAvailQty"), "5");
    sell("HEADSET", "2");
    ASSERT_EQ(screen->lines()->rowCount(), 1) << messages().join(" | ").toStdString();
    EXPECT_EQ(totals(), QStringList({"200.00", "20.00", "0.00", "220.00", "220.00"}));
    form->DoToolButtonClick(6); // no serial numbers to show
    EXPECT_EQ(messages(), QStringList{Msg::text(Msg::ProductNotSerialized)});
    form->DoToolButtonClick(7);
    EXPECT_EQ(shownWindows, QStringList{"TFTaxDet"});
    tc->prompt().answer(true);
    form->DoToolButtonClick(3);
    EXPECT_EQ(screen->lines()->rowCount(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_Det"), 0);
}

TEST_P(SaleTabTest, BadLinesAreRefusedAndLeaveNothingBehind) {
    form->DoToolButtonClick(0);
    const QString mandatory = Msg::text(Msg::MandatoryFieldMissing);
    const QString notEnough = Msg::text(Msg::NotEnoughItem);
    const struct {
        const char* product;
        const char* firstSerial; // null: as the product's exit left it
        const char* quantity;
        QString message;
    } cases[] = {
        {"SIM", nullptr, "", mandatory},                                        // no quantity
        {"SIM", nullptr, "0", Msg::text(Msg::QuantityOutOfRange).arg(1000000)}, // zero
        {"SIM", nullptr, "31", notEnough},                           // more than the bin holds
        {"SIM", "", "2", mandatory},                                 // no first serial number
        {"SIM", "SIM-X", "2", Msg::text(Msg::UnknownFirstSerialNo)}, // not a number
        {"SIM", "9999", "2", Msg::text(Msg::UnknownFirstSerialNo)},  // no such item here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " / " + (c.firstSerial ? c.firstSerial : "-") +
                     " / " + c.quantity);
        tc->prompt().clear();
        choose("CbProduct", c.product);
        screen->CbProductExit();
        if (c.firstSerial)
            w("Ed1stSN")->setText(c.firstSerial);
        w("EdSaleQty")->setText(c.quantity);
        screen->EdSaleQtyExit();
        EXPECT_TRUE(messages().contains(c.message)) << messages().join(" | ").toStdString();
        EXPECT_EQ(screen->lines()->rowCount(), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_Det"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_SN"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_OperTax_Det"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_CashSales_Transfer"), 0);
        EXPECT_EQ(selectedItems(), 0);
        EXPECT_EQ(totals().at(3), "0.00");
    }
    // The same product at the same price twice adds to the line: one line of four whose items
    // form two ranges, counted once.
    tc->prompt().clear();
    sell("SIM", "2");
    sell("SIM", "2");
    EXPECT_EQ(messages(), QStringList());
    ASSERT_EQ(screen->lines()->rowCount(), 1);
    EXPECT_EQ(gridRow(0).mid(0, 3), QStringList({"SIM", "100.00", "4"}));
    EXPECT_EQ(selectedItems(), 4);
    EXPECT_EQ(transferSelected(), 4);
    EXPECT_EQ(count("SELECT SUM(TaxAmount) FROM Tmp_OperTax_Det"), 40);
    EXPECT_EQ(totals().at(3), "440.00");
}

TEST_P(SaleTabTest, ItemsTakenByAnotherTillMeanwhileLeaveNoHalfLine) {
    form->DoToolButtonClick(0);
    choose("CbProduct", "SIM");
    screen->CbProductExit();
    // Another till takes the first item after this one showed it.
    db().exec("UPDATE Stock_SN SET Status = 'SELECTED' WHERE ItemNo = 1");
    QTest::keyClicks(w("EdSaleQty"), "3");
    screen->EdSaleQtyExit();
    EXPECT_FALSE(messages().isEmpty());
    EXPECT_EQ(screen->lines()->rowCount(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_Det"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_OperTax_Det"), 0);
    EXPECT_EQ(selectedItems(), 1);
    EXPECT_EQ(transferSelected(), 0);
    EXPECT_EQ(field("EdSaleQty"), "3"); // kept, so the cashier can try again
}

TEST_P(SaleTabTest, AnIndirectSaleSellsFromTheTransferAndCountsAgainstIt) {
    form->DoToolButtonClick(0);
    choose("CbSaleTrans", "Indirect Sale");
    screen->CbSaleTransChange();
    EXPECT_EQ(screen->sale().CurrentSaleType(), "INV");
    EXPECT_TRUE(w<QGroupBox>("GBStkIssue")->isEnabled());
    EXPECT_FALSE(w("edSalerWH")->isEnabled());
    EXPECT_FALSE(w<QCheckBox>("ChkbBilled")->isEnabled());
    choose("CbStockIssue", "500");
    screen->CbStockIssueChange();
    ASSERT_EQ(screen->transferLines()->rowCount(), 1);
    EXPECT_EQ(field("edSalerWH"), "W1");
    screen->DBGStkIssueDetCellClick(0);
    EXPECT_EQ(w<QComboBox>("CbProduct")->currentText(), "SIM");
    EXPECT_EQ(field("edAvailQty"), "10");
    EXPECT_EQ(field("Ed1stSN"), "0001");
    QTest::keyClicks(w("EdSaleQty"), "4");
    screen->EdSaleQtyExit();
    ASSERT_EQ(screen->lines()->rowCount(), 1) << messages().join(" | ").toStdString();
    EXPECT_EQ(transferSelected(), 4);
    EXPECT_EQ(screen->transferLines()->item(0, 2)->text(), "4"); // the grid shows it
    EXPECT_FALSE(w<QComboBox>("CbStockIssue")->isEnabled());
    EXPECT_EQ(selectedItems(), 4);
    // Cancelling gives the transfer and the items back and opens a new sale.
    const int before = screen->sale().TransID();
    tc->prompt().answer(true);
    form->DoToolButtonClick(8);
    EXPECT_EQ(transferSelected(), 0);
    EXPECT_EQ(selectedItems(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_Det"), 0);
    EXPECT_GT(screen->sale().TransID(), before);
    EXPECT_EQ(screen->sale().CurrentSaleType(), "CSH"); // the remembered transaction again
}

TEST_P(SaleTabTest, CancellingACashSaleGivesEverythingBack) {
    form->DoToolButtonClick(0);
    sell("SIM", "3");
    sell("HEADSET", "1");
    ASSERT_EQ(screen->lines()->rowCount(), 2);
    const int sale = screen->sale().TransID();
    // Cancel answered "Cancel": nothing happens.
    tc->prompt().answer(false);
    form->DoToolButtonClick(8);
    EXPECT_EQ(screen->sale().TransID(), sale);
    EXPECT_EQ(selectedItems(), 3);
    tc->prompt().answer(true);
    form->DoToolButtonClick(8);
    EXPECT_TRUE(messages().contains(Msg::text(Msg::CancelOperationQuestion)));
    EXPECT_EQ(selectedItems(), 0);
    EXPECT_EQ(transferSelected(), 0);
    for (const char* table : {"Tmp_Invoice_Det", "Tmp_Invoice_SN", "Tmp_OperTax_Det"})
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TransID = ?").arg(table), {sale}),
            0)
            << table;
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_CashSales_Transfer"), 0);
    EXPECT_NE(screen->sale().TransID(), sale);
    EXPECT_EQ(screen->lines()->rowCount(), 0);
    EXPECT_EQ(totals().at(3), "0.00");
}

TEST_P(SaleTabTest, ARefusedTransactionChangesNothing) {
    form->DoToolButtonClick(0);
    choose("CbSaleTrans", "Refund");
    screen->CbSaleTransChange();
    EXPECT_EQ(messages(), QStringList{Msg::text(Msg::NotAuthorisedTransaction)});
    EXPECT_EQ(screen->sale().CurrentSaleType(), "CSH");
    EXPECT_EQ(w<QComboBox>("CbPayMode")->currentText(), "CH");
}

TEST_P(SaleTabTest, AProformaIsPricedWithoutTouchingTheStock) {
    form->DoToolButtonClick(0);
    choose("CbSaleTrans", "Proforma");
    screen->CbSaleTransChange();
    EXPECT_TRUE(screen->sale().ProformaMode());
    EXPECT_FALSE(w("EdPaidAmount")->isEnabled());
    sell("SIM", "40"); // more than the shop holds: a quotation only
    ASSERT_EQ(screen->lines()->rowCount(), 1) << messages().join(" | ").toStdString();
    EXPECT_EQ(totals().at(0), "3,600.00");
    EXPECT_EQ(selectedItems(), 0);
    EXPECT_EQ(transferSelected(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_SN"), 0);
    tc->prompt().answer(true);
    form->DoToolButtonClick(3);
    EXPECT_EQ(screen->lines()->rowCount(), 0);
    EXPECT_EQ(selectedItems(), 0);
}

TEST_P(SaleTabTest, FeesBalanceAndChangeFollowThePayment) {
    form->DoToolButtonClick(0);
    choose("CbSaleTrans", "Mobile Money Sale");
    screen->CbSaleTransChange();
    EXPECT_EQ(w<QComboBox>("CbPayMode")->currentText(), "MM");
    sell("SIM", "2"); // 220 to pay
    EXPECT_EQ(field("EdCollectFees"), "4.40");
    const struct {
        const char* paid;
        const char* fees;
        const char* change;
    } cases[] = {
        {"300", "4.40", "75.60"},   // fees on the net to pay
        {"100", "2.00", "-122.00"}, // fees on what is paid, change negative
        {"224.4", "4.40", "0.00"},
    };
    for (const auto& c : cases) {
        QLineEdit* paid = w("EdPaidAmount");
        paid->clear();
        QTest::keyClicks(paid, c.paid);
        EXPECT_EQ(field("EdCollectFees"), c.fees) << c.paid;
        EXPECT_EQ(field("EdChange"), c.change) << c.paid;
        EXPECT_EQ(field("EdBalance"), "220.00");
    }
    w("EdPaidAmount")->setText("0");
    screen->EdPaidAmountExit();
    EXPECT_EQ(field("EdCollectFees"), "0.00");
}

TEST_P(SaleTabTest, DigitAndAmountFieldsRefuseLetters) {
    form->DoToolButtonClick(0);
    QLineEdit* quantity = w("EdSaleQty");
    QTest::keyClicks(quantity, "1a2-");
    EXPECT_EQ(quantity->text(), "12");
    quantity->insert("x3"); // pasted
    EXPECT_EQ(quantity->text(), "12");
    QLineEdit* paid = w("EdPaidAmount");
    paid->clear();
    QTest::keyClicks(paid, "12.5.0e");
    EXPECT_EQ(paid->text(), "12.50");
    QLineEdit* ref = w("EdSaleRef");
    ref->setEnabled(true);
    ref->clear();
    QTest::keyClicks(ref, "7x7");
    EXPECT_EQ(ref->text(), "77");
}

TEST_P(SaleTabTest, UnknownContractsAreRefusedAndCleared) {
    form->DoToolButtonClick(0);
    const struct {
        bool seller;
        const char* typed;
        bool refused;
    } cases[] = {
        {false, "NOPE", true},
        {true, "NOPE", true},
        // Empty: the full build ignores it, the till refuses it as unknown.
        {false, "", false},
    };
    for (const auto& c : cases) {
        tc->prompt().clear();
        QLineEdit* edit = c.seller ? sellerField() : customerField();
        edit->setText(c.typed);
        screen->EdSalerContractExit(edit);
        const bool refused = c.refused || ctx().isTillane();
        EXPECT_EQ(messages().contains(Msg::text(Msg::UnknowContractCode)), refused)
            << edit->objectName().toStdString() << " '" << c.typed << "'";
        EXPECT_EQ(edit->text(), "");
    }
    // A contract without clients still shows its description; the client list stays empty.
    tc->prompt().clear();
    customerField()->setText("NOCLT");
    screen->EdSalerContractExit(customerField());
    EXPECT_EQ(field("EdContractDesc"), "No client yet");
    EXPECT_EQ(w<QComboBox>("CbClient")->count(), 0);
    EXPECT_TRUE(messages().isEmpty());
    // A warehouse without bins keeps the bins shown.
    w("edSalerWH")->setText("W2");
    screen->edSalerWHExit();
    EXPECT_EQ(w<QComboBox>("CbSalerBin")->count(), 2);
}

TEST_P(SaleTabTest, NoStockIsToldWhereTheBuildTellsIt) {
    form->DoToolButtonClick(0);
    db().exec("UPDATE Stock SET Quantity = 0 WHERE ProdCode = 'HEADSET'");
    choose("CbProduct", "SIM");
    screen->CbProductExit();
    choose("CbProduct", "HEADSET");
    screen->CbProductExit();
    const QString text = Msg::text(Msg::NoStockAvailable);
    if (ctx().isTillane()) {
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_EQ(form->saleStatusBar()->currentMessage(), text);
    } else {
        EXPECT_EQ(messages(), QStringList{text});
    }
    // Nothing of the previous product stays on the screen.
    EXPECT_EQ(field("edAvailQty"), "0");
    EXPECT_EQ(field("Ed1stSN"), "");
}

// A whole line from the keyboard, as a cashier with a scanner works: each Enter moves on, the
// last one stores the line, and the next scan replaces the product code.
// The whole sale from the keyboard: a scanned line, the amount handed over, F12. The sale is
// recorded with its payment, its items sold, nothing left reserved, and the next sale is open.
TEST_P(SaleTabTest, ASaleIsSavedWithF12AndTheNextOneOpens) {
    db().exec("INSERT INTO Paydesk (PaydeskCode, BranchCode) VALUES ('PDK01', 'DLA')");
    db().exec("INSERT INTO PaydeskUser (PaydeskCode, UserLogin) VALUES ('PDK01', 'QZK')");
    const QString reports = QDir(tc->folder()).filePath("Reports");
    ReportTemplates::install(reports);
    ctx().values().ReportFolder = reports;
    ctx().reportOutput().mode = ReportOutput::Mode::Pdf;
    ctx().reportOutput().documentsFolder = QDir(tc->folder()).filePath("Documents");
    form->resize(1024, 720);
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ctx().setDb(tc->database().connect());
    tc->prompt().clear();
    form->DoToolButtonClick(0);
    const QString first = field("EdSaleRef");
    auto* product = w<QComboBox>("CbProduct");
    ASSERT_TRUE(product->hasFocus());
    QTest::keyClicks(product, "SIM");
    QTest::keyClick(product, Qt::Key_Return);
    if (w("Ed1stSN")->hasFocus()) // the first serial number on hand is shown: Enter takes it
        QTest::keyClick(w("Ed1stSN"), Qt::Key_Return);
    ASSERT_TRUE(w("EdSaleQty")->hasFocus());
    QTest::keyClicks(w("EdSaleQty"), "2");
    QTest::keyClick(w("EdSaleQty"), Qt::Key_Return);
    ASSERT_EQ(screen->lines()->rowCount(), 1) << messages().join(" | ").toStdString();
    w("EdPaidAmount")->setFocus();
    QTest::keyClicks(w("EdPaidAmount"), "250");
    QTest::keyClick(w("EdPaidAmount"), Qt::Key_F12);
    for (int i = 0; i < 50 && field("EdSaleRef") == first; ++i)
        QTest::qWait(20);
    EXPECT_NE(field("EdSaleRef"), first) << messages().join(" | ").toStdString();
    EXPECT_EQ(screen->lines()->rowCount(), 0);
    EXPECT_EQ(db().scalar("SELECT Paid FROM DayCshSale_Head WHERE SaleRef = ?", {first.toInt()})
                  .toString(),
              "YES");
    EXPECT_DOUBLE_EQ(db().scalar("SELECT HandedAmt FROM Payments").toDouble(), 250);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SOLD'"), 2);
    EXPECT_EQ(selectedItems(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Tmp_Invoice_Det"), 0);
    EXPECT_TRUE(product->hasFocus());
    EXPECT_TRUE(messages().isEmpty()) << messages().join(" | ").toStdString();

    // F4 calls it back by its reference: paid and delivered, it takes nothing more.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    for (int i = 0; i < 50 && !w("EdSaleRef")->hasFocus(); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(w("EdSaleRef")->hasFocus());
    QTest::keyClicks(w("EdSaleRef"), first);
    QTest::keyClick(w("EdSaleRef"), Qt::Key_Return);
    ASSERT_EQ(screen->lines()->rowCount(), 1) << messages().join(" | ").toStdString();
    EXPECT_EQ(field("EdNetToPay"), "220.00");
    EXPECT_EQ(field("EdBalance"), "0.00");
    EXPECT_FALSE(w<QPushButton>("BtnSaleValid")->isEnabled());
    EXPECT_FALSE(w("EdPaidAmount")->isEnabled());
    EXPECT_EQ(selectedItems(), 0);
}

TEST_P(SaleTabTest, ALineFromTheKeyboardAlone) {
    form->resize(1024, 720);
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Showing the window opened the database of the working folder, which names none here:
    // back to the test's own.
    ctx().setDb(tc->database().connect());
    tc->prompt().clear();
    form->DoToolButtonClick(0);
    auto* product = w<QComboBox>("CbProduct");
    auto* serial = w("Ed1stSN");
    auto* quantity = w("EdSaleQty");
    auto* delivered = w<QComboBox>("CBDelivered");
    delivered->setCurrentIndex(0); // "NO"
    ASSERT_TRUE(product->hasFocus()) << tc->logLines().join("\n").toStdString();

    // A serial-numbered product: Enter goes to the first serial number, the scanned number and
    // its Enter to the quantity, whose Enter stores the line.
    QTest::keyClicks(product, "SIM");
    QTest::keyClick(product, Qt::Key_Return);
    EXPECT_TRUE(serial->hasFocus() || quantity->hasFocus());
    serial->selectAll();
    QTest::keyClicks(serial, "0005");
    QTest::keyClick(serial, Qt::Key_Return);
    EXPECT_TRUE(quantity->hasFocus());
    QTest::keyClicks(quantity, "2");
    QTest::keyClick(quantity, Qt::Key_Return);
    ASSERT_EQ(screen->lines()->rowCount(), 1) << messages().join(" | ").toStdString();
    EXPECT_EQ(gridRow(0).mid(0, 4), QStringList({"SIM", "100.00", "2", "0005"}));
    EXPECT_TRUE(product->hasFocus());
    EXPECT_EQ(product->lineEdit()->selectedText(), "SIM") << "the next scan replaces it";

    // A product without serial numbers: Enter goes straight to the quantity.
    QTest::keyClicks(product, "HEADSET");
    QTest::keyClick(product, Qt::Key_Return);
    EXPECT_TRUE(quantity->hasFocus());
    QTest::keyClicks(quantity, "1");
    QTest::keyClick(quantity, Qt::Key_Return);
    ASSERT_EQ(screen->lines()->rowCount(), 2);
    // The newest line is the one selected.
    EXPECT_EQ(screen->lines()->item(w<QTableView>("DBGSaleDet")->currentIndex().row(), 0)->text(),
              "HEADSET");

    // Removing a line names it and asks; No keeps it. A key, not the mouse, does it.
    tc->prompt().clear();
    tc->prompt().answer(false);
    ASSERT_TRUE(form->toolButton(3)->isVisible() && form->toolButton(3)->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
    for (int i = 0; i < 50 && messages().isEmpty(); ++i)
        QTest::qWait(20); // a button's key clicks it as the mouse would, a moment later
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains("HEADSET")) << messages().first().toStdString();
    EXPECT_EQ(screen->lines()->rowCount(), 2);
    // Tool-button clicks leave the cashier's "Delivered" as chosen.
    EXPECT_EQ(delivered->currentIndex(), 0);

    // Read-only fields are never visited.
    for (const char* name : {"edAvailQty", "EdUnitPrice", "EdProdTaxGp", "EdNetToPay", "EdChange",
                             "EdBalance", "EdCollectFees", "EdProdName"})
        EXPECT_EQ(w(name)->focusPolicy(), Qt::NoFocus) << name;

    // A proforma line is stored by Enter too.
    choose("CbSaleTrans", "Proforma");
    screen->CbSaleTransChange();
    EXPECT_TRUE(messages().last().contains("remove the lines")) << "lines of a cash sale stay";
    tc->prompt().answer(true);
    tc->prompt().answer(true);
    form->DoToolButtonClick(3);
    form->DoToolButtonClick(3);
    ASSERT_EQ(screen->lines()->rowCount(), 0);
    choose("CbSaleTrans", "Proforma");
    screen->CbSaleTransChange();
    ASSERT_TRUE(screen->sale().ProformaMode());
    product->setFocus();
    product->lineEdit()->selectAll();
    QTest::keyClicks(product, "SIM");
    QTest::keyClick(product, Qt::Key_Return);
    QTest::keyClicks(quantity, "3");
    QTest::keyClick(quantity, Qt::Key_Return);
    EXPECT_EQ(screen->lines()->rowCount(), 1) << messages().join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Db, SaleTabTest,
                         ::testing::Combine(::testing::ValuesIn(allBackends()),
                                            ::testing::Values(Edition::Mercanto, Edition::Tillane)),
                         shopParamName);

} // namespace
