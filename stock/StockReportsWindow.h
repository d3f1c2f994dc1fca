#pragma once

#include <QDialog>
#include <QVariantList>
#include <QVector>

#include <memory>

class AppContext;
class QStandardItemModel;

namespace Ui {
class StockReportsWindow;
}

// The stock reports: the stock quantities per product, warehouse and item status, filtered by
// any of the three, with the total of the selection; the serial ranges of the items behind a
// row; and the stock movements a serial number went through. Shown modally.
class TFStockReports : public QDialog {
    Q_OBJECT
public:
    // A statement and its values.
    struct Statement {
        QString sql;
        QVariantList binds;
    };
    // The quantity list (product, warehouse, status, summed quantity "Quantity") and its total,
    // for the product, status and warehouse chosen; an empty text chooses them all.
    static Statement listStatement(const QString& product, const QString& status,
                                   const QString& warehouse);
    static Statement totalStatement(const QString& product, const QString& status,
                                    const QString& warehouse);
    // The stock movements whose serial ranges hold the serial number, given as digits. The
    // serial number and the bounds of the ranges are compared as whole numbers of any length.
    static Statement traceStatement(const QString& serial);

    explicit TFStockReports(AppContext& ctx, QWidget* parent = nullptr);
    ~TFStockReports() override;

    QStandardItemModel* model() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void TSInventoryEnter();
    Statement GetStockQueryText();
    Statement getQueryText();
    void SetStockTotals(const Statement& total);
    void BtnQueryClick();
    void BtnPrintClick();
    void BtnTransfSNClick();
    void BtnSNQueryClick();
    QString product() const;
    QString status() const;
    QString warehouse() const;

    AppContext& m_ctx;
    std::unique_ptr<Ui::StockReportsWindow> m_ui;
    QStandardItemModel* m_model;
    // The listed rows as read: product, warehouse, status, quantity.
    QVector<QVariantList> m_rows;
};
