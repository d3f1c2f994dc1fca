/*
 * Seeds a benchmark database with fixed reference rows. It runs a list of literal INSERT
 * statements in order, then adds one TimeBand row whose values are bound as parameters.
 */
#include "BenchShop.h"

#include "data/Db.h"

#include <QVariantList>

void addCounterShop(Db& db) {
    // Several of these INSERTs give no column list, so they depend on the exact column order and
    // count of the tables as the schema creates them.
    const char* rows[] = {
        "INSERT INTO Parametres (DecimalDigits, BaseCurr) VALUES (2, 'XAF')",
        "INSERT INTO PayMode VALUES ('CH', 'Cash')",
        "INSERT INTO Currency (CurCode) VALUES ('XAF')",
        "INSERT INTO Tariff_Head VALUES ('T1', 'Retail', 'PRODUCT')",
        "INSERT INTO Tariff_Details VALUES ('T1', 1, 9, 100, 80), ('T1', 10, 99999, 90, 70)",
        "INSERT INTO DayCateg VALUES ('DC1', 'Every day', 1, 1, 1, 1, 1, 1, 1)",
        "INSERT INTO Tax (TaxCode, RateValue) VALUES ('VAT', 19.25), ('LOC', 2)",
        "INSERT INTO TaxGroup_Det VALUES ('G1', 'VAT', 'ORIGIN', 19.25, 1), "
        "('G1', 'LOC', 'TAXED', 2, 2)",
        "INSERT INTO Warehouse VALUES ('W1', 'Counter')",
        "INSERT INTO Bin (WH_Code, Bin_Code) VALUES ('W1', 'B1')",
        "INSERT INTO Contract (ContNo, ContCateg, Description) VALUES "
        "('SLR001', 'STAFF', 'Counter seller'), ('WALKIN', 'RETAIL', 'Walk-in customers')",
        "INSERT INTO Client (Code, ContNo, FirstName, Address) VALUES "
        "('CASH', 'WALKIN', 'Walk-in', 'Akwa')",
        "INSERT INTO Sales_Transact (Numb, Description, SaleType, PayModCode) VALUES "
        "(1, 'Cash Sale', 'CS', 'CH')",
        "INSERT INTO Groups_Members VALUES ('QZK', 'CASHIERS')",
        "INSERT INTO GroupsAuth_Trans VALUES ('CASHIERS', 'SALE', 1)",
    };
    for (const char* sql : rows)
        db.exec(QString::fromLatin1(sql));
    // The TimeBand row is the day category DC1, then 1, then 24 hourly flags all set to 1. That
    // makes 2 + 24 = 26 values, one for each of the 26 placeholders below.
    QVariantList band{QStringLiteral("DC1"), 1};
    for (int h = 0; h < 24; ++h)
        band << 1;
    db.exec(QStringLiteral("INSERT INTO TimeBand VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            band);
}
