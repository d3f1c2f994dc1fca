/*
 * Checks the tax-details dialog TFTaxDet against two row sources: Tmp_OperTax_Det for a sale still
 * being entered (Mode 0) and SalesTax_Det for a saved sale (Mode 1). SetUp fills both tables with
 * overlapping transaction numbers and products, so each case proves that only rows matching
 * TransID, ProductCode and the chosen source reach the grid. Every test sets the window's
 * properties before show(), because the grid is filled when the window is shown, and gridOf reads
 * the result back as sorted text. Further tests cover an unknown mode, the fixed layout and close
 * button, and group rights applied on show.
 */
#include "pricing/TaxDetailsWindow.h"
#include "app/WindowRights.h"
#include "support/TestContext.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTableView>

namespace {

class TaxDetailsWindowTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        // Two decimals make the Amount column read, for example, 38.5 as "38.50" and 100.0 as
        // "100.00", as the expected rows show.
        ctx().values().DecimalDigits = 2;
        // Transaction 7 valued product P1 twice and P2 once; transaction 8 valued P1 too.
        const QVariantList entered[] = {
            {7, "P1", "TVA-TL", "LTX", "ORIGIN", 10.0, 100.0},
            {7, "P1", "TVA-TL", "VAT", "TAXED", 19.25, 211.75},
            {7, "P2", "TVA", "VAT", "ORIGIN", 19.25, 38.5},
            {8, "P1", "TVA-TL", "LTX", "ORIGIN", 10.0, 3.0},
            {7, "P1", "TVA-TL", "LTX", "ORIGIN", 10.0, 50.0},
            {7, "P1", "TVA-TL", "VAT", "TAXED", 19.25, 105.88},
        };
        // These rows give TaxGroup before TaxCode, so {7, "P1", "TVA-TL", "LTX", ...} is tax LTX
        // in group TVA-TL. The two identical LTX rows of P1 differ only in amount, so the grid
        // must keep both rather than merge them.
        for (const QVariantList& row : entered)
            db().exec("INSERT INTO Tmp_OperTax_Det (TransID, ProductCode, TaxGroup, TaxCode, Base, "
                      "TaxRate, TaxAmount) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      row);
        // Sale 7 was saved with other amounts; sale 9 holds P1 as well.
        const QVariantList saved[] = {
            {7, "P1", "EXC", "RCH", 2.0, "ORIGIN", 20.0},
            {7, "P2", "VAT", "TVA", 19.25, "ORIGIN", 1.5},
            {9, "P1", "VAT", "TVA", 19.25, "ORIGIN", 77.0},
        };
        // Here TaxCode comes before TaxGroup, the reverse of the entered rows. Transaction 7
        // appears in both tables with different amounts, so a Mode 1 case that read the entered
        // rows would fail.
        for (const QVariantList& row : saved)
            db().exec("INSERT INTO SalesTax_Det (SaleRef, ProductCode, TaxCode, TaxGroup, TaxRate, "
                      "Base, TaxAmount) VALUES (?, ?, ?, ?, ?, ?, ?)",
                      row);
    }

    // The grid as the user reads it: "cell|cell|..." per row, sorted (the rows of one product
    // have no order of their own).
    static QStringList gridOf(TFTaxDet& w) {
        // Reads the display text of the model behind the grid named DBGTaxDet, so the check
        // matches what the user sees, with its formatting, rather than raw database values.
        const QAbstractItemModel* m = w.findChild<QTableView*>("DBGTaxDet")->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join('|');
        }
        // Plain string order puts "...|100.00" before "...|50.00"; the expected lists below are
        // written in that sorted order.
        out.sort();
        return out;
    }
};

// The id means a transaction for Mode 0 and a sale reference for Mode 1.
TEST_P(TaxDetailsWindowTest, ShowsTheDetailsOfOneProductOfTheSale) {
    const struct {
        int mode;
        int id;
        const char* product;
        QStringList rows;
    } cases[] = {
        // A sale being entered: both valuations of P1 in transaction 7, nothing else.
        {0,
         7,
         "P1",
         {"P1|LTX|TVA-TL|10|100.00", "P1|LTX|TVA-TL|10|50.00", "P1|VAT|TVA-TL|19.25|105.88",
          "P1|VAT|TVA-TL|19.25|211.75"}},
        {0, 7, "P2", {"P2|VAT|TVA|19.25|38.50"}},
        {0, 7, "P3", {}},
        // A saved sale: its saved details, not the ones being entered.
        {1, 7, "P1", {"P1|EXC|RCH|2|20.00"}},
        {1, 9, "P1", {"P1|VAT|TVA|19.25|77.00"}},
    };
    // A fresh window per case, so rows from one case cannot linger into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.id << " " << c.product);
        TFTaxDet w(ctx());
        w.TransID = c.id;
        w.ProductCode = c.product;
        w.Mode = c.mode;
        w.SaleType = "CSH";
        w.show();
        EXPECT_EQ(gridOf(w), c.rows);
    }
    // P3 has no rows in either table, yet nothing is logged: an empty grid is not an error.
    EXPECT_EQ(tc().logLines(), QStringList());
}

TEST_P(TaxDetailsWindowTest, AnUnknownModeShowsNothingAndIsLogged) {
    TFTaxDet w(ctx());
    w.TransID = 7;
    w.ProductCode = "P1";
    // Mode 2 is neither the entered (0) nor the saved (1) source.
    w.Mode = 2;
    w.show();
    // The window still opens; only the grid stays empty and FormShow writes one log line.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(gridOf(w), QStringList());
    ASSERT_EQ(tc().logLines().size(), 1);
    EXPECT_TRUE(tc().logLines().last().contains(" TFTaxDet.FormShow 0 1.0 Standard"))
        << tc().logLines().last().toStdString();
}

TEST_P(TaxDetailsWindowTest, LayoutAndClosing) {
    TFTaxDet w(ctx());
    EXPECT_EQ(w.objectName(), "FTaxDet");
    EXPECT_EQ(w.windowTitle(), "Tax Details");
    auto* grid = w.findChild<QTableView*>("DBGTaxDet");
    ASSERT_NE(grid, nullptr);
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    // Five columns in this order; gridOf and the expected rows depend on it.
    EXPECT_EQ(titles, QStringList({"Product", "Tax", "Tax group", "Rate", "Amount"}));
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->selectionBehavior(), QAbstractItemView::SelectRows);
    auto* close = w.findChild<QPushButton*>("BtnClose");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "&Close");

    w.show();
    // Clicking Close hides the dialog and ends it as accepted.
    close->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(tc().logLines(), QStringList());
}

// The rights of the current user group govern the window's controls when it is shown.
TEST_P(TaxDetailsWindowTest, WindowRightsAppliedOnShow) {
    // Puts login ADMIN in group CASH and ties spec TAX_CLOSE to the control BtnClose of form
    // FTaxDet, the window's object name.
    db().exec("INSERT INTO Groups_Members (Login, GroupCode) VALUES ('ADMIN', 'CASH')");
    db().exec("INSERT INTO AccesEntry (EntryCode, SpecCode, FormName, ObjectName) "
              "VALUES ('E1', 'TAX_CLOSE', 'FTaxDet', 'BtnClose')");
    // The rights must be installed before any window is built for them to apply on show.
    WindowRights::install(ctx()); // as the program does when it starts
    // With "F" the spec is unchecked and Close must be disabled; with "T" it stays enabled.
    for (const char* checked : {"F", "T"}) {
        SCOPED_TRACE(checked);
        // Cleared each pass so exactly one rights row for CASH exists at a time.
        db().exec("DELETE FROM Groups_Acces");
        db().exec("INSERT INTO Groups_Acces (GroupCode, SpecCode, Checked) "
                  "VALUES ('CASH', 'TAX_CLOSE', ?)",
                  {checked});
        TFTaxDet w(ctx());
        w.TransID = 7;
        w.ProductCode = "P1";
        auto* close = w.findChild<QPushButton*>("BtnClose");
        EXPECT_TRUE(close->isEnabled()) << "enabled as designed until shown";
        w.show();
        EXPECT_EQ(close->isEnabled(), QString(checked) == "T");
        // Mode is left unset, and the grid still shows the same four P1 rows of transaction 7 as
        // the Mode 0 case.
        EXPECT_EQ(gridOf(w).size(), 4);
    }
    EXPECT_EQ(tc().logLines(), QStringList());
}

MERCANTO_BACKENDS(TaxDetailsWindowTest);

} // namespace
