/*
 * Builds the shop the sale tests run against and the fixture that prepares it for each case. SetUp
 * keeps a fixed order: skip when the backend is unavailable, remember the working directory, make
 * a TestContext, move into its folder, insert the shop rows, then write the workstation files.
 * TearDown destroys the context before going back to the remembered directory. The helpers at the
 * end read the database and prompt of the context made in SetUp.
 */
#include "ShopFixture.h"

#include "TestContext.h"
#include "core/ParamsFile.h"

#include <QDir>
#include <QFile>

// Names each case from its parameter pair, e.g. Sqlite with Mercanto gives "SQLite_Mercanto"; any
// edition other than Mercanto is named "_Tillane".
std::string shopParamName(const ::testing::TestParamInfo<ShopParam>& info) {
    return std::string(std::get<0>(info.param) == Backend::Sqlite ? "SQLite" : "PostgreSQL") +
           (std::get<1>(info.param) == Edition::Mercanto ? "_Mercanto" : "_Tillane");
}

void addShop(TestContext& tc) {
    Db& db = tc.db();
    const char* rows[] = {
        "INSERT INTO Parametres (DecimalDigits, BaseCurr) VALUES (2, 'XAF')",
        "INSERT INTO PayMode VALUES ('CH', 'Cash'), ('MM', 'Mobile money')",
        "INSERT INTO Currency (CurCode) VALUES ('XAF')",
        "INSERT INTO Products (ProdCode, Description, TariffCode, TaxGroup, DayCateg, Serialized) "
        "VALUES "
        "('SIM', 'Prepaid SIM', 'T1', 'G1', 'DC1', 'Y'), ('HEADSET', 'Headset', 'T1', 'G1', 'DC1', "
        "'N')",
        "INSERT INTO Tariff_Head VALUES ('T1', 'Retail', 'PRODUCT')",
        "INSERT INTO Tariff_Details VALUES ('T1', 1, 9, 100, 80), ('T1', 10, 999, 90, 70)",
        "INSERT INTO DayCateg VALUES ('DC1', 'Every day', 1, 1, 1, 1, 1, 1, 1)",
        "INSERT INTO Tax (TaxCode, RateValue) VALUES ('VAT', 10)",
        "INSERT INTO TaxGroup_Det VALUES ('G1', 'VAT', 'ORIGIN', 10, 1)",
        "INSERT INTO Warehouse VALUES ('W1', 'Counter'), ('W2', 'Back room')",
        "INSERT INTO Bin (WH_Code, Bin_Code) VALUES ('W1', 'B1'), ('W1', 'B2')",
        "INSERT INTO Contract (ContNo, ContCateg, Description) VALUES "
        "('SLR001', 'STAFF', 'Counter seller'), ('WALKIN', 'RETAIL', 'Walk-in customers'), "
        "('NOCLT', 'RETAIL', 'No client yet')",
        "INSERT INTO Client (Code, ContNo, FirstName, Address) VALUES "
        "('CASH', 'WALKIN', 'Walk-in', 'Akwa, Douala')",
        "INSERT INTO Sales_Transact (Numb, Description, SaleType, PayModCode) VALUES "
        "(1, 'Cash Sale', 'CS', 'CH'), (2, 'Indirect Sale', 'IS', 'CH'), "
        "(3, 'Proforma', 'PF', 'CH'), (4, 'Mobile Money Sale', 'CS', 'MM'), "
        "(5, 'Refund', 'CS', 'CH'), (6, 'Credit Note', 'CN', 'CH')",
        "INSERT INTO Groups_Members VALUES ('QZK', 'CASHIERS')",
        "INSERT INTO GroupsAuth_Trans VALUES ('CASHIERS', 'SALE', 1), ('CASHIERS', 'SALE', 2), "
        "('CASHIERS', 'SALE', 3), ('CASHIERS', 'SALE', 4), ('CASHIERS', 'SALE', 6)",
        "INSERT INTO Collection_Fees VALUES ('MMF', 'Rate', 'MM')",
        "INSERT INTO CollFees_Details VALUES ('MMF', 0, 1000, 2)",
        "INSERT INTO Stock VALUES ('SIM', 'W1', 'B1', 'AVAILABLE', 30), "
        "('HEADSET', 'W1', 'B1', 'AVAILABLE', 5)",
        "INSERT INTO Stock_Move_Head (OperNo, MoveType, ContNo, To_WH, To_Bin) VALUES "
        "(500, 'WHS', 'SLR001', 'W1', 'B1')",
        "INSERT INTO Stock_Move_Det (OperNo, ProductCode, Quantity, QtySelected, QtyDeclared, "
        "QtyReturned, TariffCode, TaxGroup) VALUES (500, 'SIM', 10, 0, 0, 0, 'T1', 'G1')",
        "INSERT INTO Stock_Move_SN (OperNo, ProductCode, FstSerialNo, LastSerialNo, "
        "FstItemNo, LastItemNo) VALUES (500, 'SIM', '0001', '0010', 1, 10)",
    };
    for (const char* sql : rows)
        db.exec(sql);
    // The TimeBand row is the day category, a 1, then one 1 for each of the 24 hours: 2 + 24 = 26
    // values for the 26 placeholders below.
    QVariantList band{QStringLiteral("DC1"), 1};
    for (int h = 0; h < 24; ++h)
        band << 1;
    db.exec("INSERT INTO TimeBand VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?, ?, ?, ?, ?, ?, ?, ?, ?)",
            band);
    // One Stock_SN row per SIM in the Stock row above: item i with its serial padded to four
    // digits, e.g. i = 7 gives '0007'. The 30 inserts run in one transaction.
    db.transaction([&] {
        for (int i = 1; i <= 30; ++i)
            db.exec("INSERT INTO Stock_SN VALUES (?, 'SIM', 'W1', 'B1', 'AVAILABLE', ?)",
                    {i, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))});
    });
    // These repeat the Parametres row in the context values, so code that reads the context
    // instead of the table sees the same digits and currency.
    tc.ctx().values().DecimalDigits = 2;
    tc.ctx().values().BaseCurr = QStringLiteral("XAF");
}

// Writes both files with empty elements first, then lets ParamsFile save the seller and the
// customer into them.
void rememberCounterAndWalkIn(TestContext& tc, const QString& transaction) {
    QFile path(QDir(tc.folder()).filePath("PathConfig.xml"));
    // An ASSERT in a helper returns only from the helper, so the caller carries on after a failure
    // here.
    ASSERT_TRUE(path.open(QIODevice::WriteOnly));
    path.write("<P><ParamsFile>Params.xml</ParamsFile></P>");
    path.close();
    QFile file(QDir(tc.folder()).filePath("Params.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Params><LastSaler><ContractCode/><Login/><WHCode/><BINCode/><Paydesk/>"
               "</LastSaler><LastClient><ContractCode/><Code/><SaleTransact/></LastClient>"
               "</Params>");
    file.close();
    ParamsFile params(tc.ctx());
    ASSERT_TRUE(params.SaveLastSalerInfos({"QZK", "SLR001", "W1", "PDK01", "B1"}));
    ASSERT_TRUE(params.SaveLastClientInfos({"WALKIN", "CASH", transaction}));
}

void ShopTest::SetUp() {
    // After a skip tc stays null and m_previous stays empty, so TearDown has nothing to restore.
    if (!backendAvailable(std::get<0>(GetParam())))
        GTEST_SKIP();
    // The current directory belongs to the whole process, so it is put back in TearDown.
    m_previous = QDir::currentPath();
    tc = std::make_unique<TestContext>(std::get<0>(GetParam()), std::get<1>(GetParam()));
    // Relative paths opened by the code under test then resolve inside this case's temporary
    // folder.
    QDir::setCurrent(tc->folder());
    addShop(*tc);
    rememberCounterAndWalkIn(*tc);
}

void ShopTest::TearDown() {
    // The context goes first, together with its temporary folder, and only then is the old
    // directory restored.
    tc.reset();
    if (!m_previous.isEmpty())
        QDir::setCurrent(m_previous);
}

AppContext& ShopTest::ctx() {
    return tc->ctx();
}

Db& ShopTest::db() {
    return tc->db();
}

// The first value of the query as an int; a NULL or non-numeric result gives 0.
int ShopTest::count(const QString& sql, const QVariantList& binds) {
    return db().scalar(sql, binds).toInt();
}

int ShopTest::selectedItems() {
    return count("SELECT COUNT(*) FROM Stock_SN WHERE Status = 'SELECTED'");
}

QStringList ShopTest::messages() {
    return tc->prompt().shown();
}
