#pragma once

#include "SalesTransactions.h"

#include <QObject>
#include <QString>

class AppContext;
class QComboBox;
class QLineEdit;
class QStandardItemModel;
class QStatusBar;
class QTableView;
class QWidget;

// The sales transaction codes tab: a list with a search box, a detail panel, and the commands
// new, edit, save, delete, previous and next. The main window and the sale window each have one,
// working on their own controls (found by name under the tab).
class SalesTransTab : public QObject {
    Q_OBJECT
public:
    enum class Host { MainWindow, SaleWindow };

    // ClassName is the window's class, for the log. The sale window passes its status bar.
    SalesTransTab(AppContext& ctx, QWidget* tab, Host host, const QString& ClassName,
                  QStatusBar* SaleTransBar = nullptr);

    void TSSalesTransEnter();
    void DisplaySaleTrans(const QString& Mode, const QString& Key = {}, const QString& Value = {});
    void DisplayCurrentSaleTrans();
    void InitSaleTransDetail();

    void New();
    void Edit();
    void Save();
    void Delete();
    void Prior();
    void Next();
    void Search();

    const QString& TransEditMode() const { return m_mode; }
    QStandardItemModel* model() const { return m_model; }

private:
    QString at(const char* mainWindowHandler, const char* saleWindowHandler) const;
    int currentRow() const;
    void selectRow(int row);
    void setMode(const QString& mode);
    void setDetailEnabled(bool enabled);
    SaleTransRow rowAt(int row) const;

    AppContext& m_ctx;
    Host m_host;
    QString m_className;
    QStatusBar* m_bar;
    QString m_mode = QStringLiteral("dsBrowse");
    QStandardItemModel* m_model;
    QVector<SaleTransRow> m_rows;
    // Controls
    QTableView* m_grid;
    QWidget* m_panel;
    QLineEdit* m_no;
    QLineEdit* m_code;
    QLineEdit* m_desc;
    QComboBox* m_acctType;
    QComboBox* m_saleType;
    QComboBox* m_payMode;
    QComboBox* m_billCode;
    QComboBox* m_amtRange;
    QComboBox* m_key;
    QLineEdit* m_value;
};
