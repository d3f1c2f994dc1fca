#pragma once

#include "TestDatabase.h"
#include "core/AppContext.h"

#include <QString>
#include <QStringList>

#include <memory>

#include <tuple>

class TestContext;

// The sale tests run on both databases in both builds.
using ShopParam = std::tuple<Backend, Edition>;
std::string shopParamName(const ::testing::TestParamInfo<ShopParam>& info);

// A shop for the sale tests: one counter (W1/B1) holding SIM cards 0001..0030 (items 1 to 30,
// the first ten delivered by stock transfer 500 to the seller's contract SLR001) and five
// headsets without serial numbers; prices by quantity band (1-9 at 100, 10 and more at 90,
// pick hours all day) and a 10 % tax; cash, indirect, proforma, mobile-money and credit-note
// transactions the cashier QZK may use, a refund one she may not, and a mobile-money pay mode
// costing 2 % up to 1000. Two decimals, currency XAF.
void addShop(TestContext& tc);
// The workstation's files: PathConfig.xml naming Params.xml, which remembers the counter seller
// (login QZK, W1/B1, paydesk PDK01) and the walk-in customer under the given transaction.
void rememberCounterAndWalkIn(TestContext& tc,
                              const QString& transaction = QStringLiteral("Cash Sale"));

// The shop in a working folder of its own, on the database and in the build of the case.
class ShopTest : public ::testing::TestWithParam<ShopParam> {
protected:
    void SetUp() override;
    void TearDown() override;
    AppContext& ctx();
    Db& db();
    int count(const QString& sql, const QVariantList& binds = {});
    int selectedItems();
    QStringList messages();

    std::unique_ptr<TestContext> tc;

private:
    QString m_previous;
};
