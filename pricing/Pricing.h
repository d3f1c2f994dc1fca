#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class AppContext;
class RefDataCache;

// The unit price of a sale line: the tariff of the product, the quantity band, the contract
// category (exception prices) and the pick or off-pick period of the moment of pricing (the
// product's day category, the weekday, the holidays and the hour). The full build asks the
// database; the till build reads its reference-data cache.
class Pricing {
public:
    explicit Pricing(AppContext& ctx)
        : m_ctx(ctx) {}

    // The product's name; Found tells whether the product exists at all.
    QString GetProductName(const QString& ProdCode, bool& Found);
    // What a sale line needs of its product, read at once.
    struct ProductFacts {
        bool known = false;
        QString name;
        QString tariff;
        QString taxGroup;
        bool serialized = false;
    };
    ProductFacts GetProductFacts(const QString& ProdCode);
    QString GetProductTariff(const QString& ProdCode);
    QString GetProductTaxGroup(const QString& ProdCode);
    QString GetProductBillCode(const QString& ProdCode);
    QString GetProductDayCategCode(const QString& ProdCode);
    QString GetContractCateg(const QString& ContNo);
    QString GetClientNationality(const QString& ClientCode);
    QString GetNationalityGroup(const QString& NatCode);
    QString GetClientNationalityGroup(const QString& ClientCode);

    // Date as year/month/day text.
    bool IsHoliday(const QString& Date);
    // Day type of the date for the day category: 0 on a holiday or without a day-category row,
    // else the DAYn column of the ISO weekday n. 1 on failure.
    int GetDayType(const QString& DayCategCode, const QString& Date);
    // Time type of the hour: column Hh of the time band of that day category and day type,
    // 0 without a row. 1 on failure.
    int GetHourType(const QString& DayCategCode, int DayType, const QTime& Time);
    int GetCalculTimeType(const QString& DayCategCode, const QDate& Date, const QTime& Time);

    // An exception price of the product for the tariff and category ("All" matches any); the
    // exact tariff comes before "All", then the exact category before "All".
    bool GetExceptionPrice(const QString& TariffCode, const QString& ProdCode, const QString& Categ,
                           double& PickPrice, double& OffPickPrice);
    // The prices of the quantity band of the tariff (bands by ascending FromQty; the first that
    // holds the quantity); outside every band, the prices of the last band; no band gives 0.
    void GetRightPrice(const QString& TariffCode, int Quantity, double& PickPrice,
                       double& OffPickPrice);
    // The unit price at the moment of pricing (the clock): off-pick for time type 0, pick for 1,
    // 0 for any other time type. 0 on failure.
    double GetUnitPrice(const QString& ProdCode, const QString& TariffCode, const QString& ContNo,
                        int Quantity);

private:
    RefDataCache* cache();
    QString productColumn(const char* location, const char* column, const QString& prodCode,
                          bool logMissing);
    AppContext& m_ctx;
};
