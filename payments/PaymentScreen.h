#pragma once

#include "PaymentDesk.h"

#include <QObject>
#include <QString>

class AppContext;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;

// The payment tab's fields bound to one paydesk payment (PaymentDesk): leaving the contract,
// customer or service number shows the account's figures and open invoices, the amount and pay
// mode show the collection fee, Save records the payment and shows its receipt number. The rules
// live in the desk, not here. Binds itself to the tab's controls by their object names.
class PaymentScreen : public QObject {
    Q_OBJECT
public:
    PaymentScreen(AppContext& ctx, QWidget* tab);

    PaymentDesk& desk() { return m_desk; }
    QStandardItemModel* dueDocuments() const { return m_due; }

    // Once the database is open: the pay modes, the user and the paydesk.
    void fillLists();

    void EdPayContNoExit();
    void EdPayClientCodeExit();
    void EdPayServNumberExit();
    void EdPayAmountExit();
    void CbPayAllocModeChange();
    void BtnPaySaveClick();

    // Columns of the open-invoice grid.
    enum Column {
        CInvoiceNo,
        CType,
        CNetAmount,
        CPaidAmount,
        CAssignedAmt,
        CBalance,
        CDueDate,
        ColumnCount
    };

private:
    template <class T> T* find(const char* name) const;
    QString money(double value) const;
    void showAccount();
    void showPayment();
    void showDistribution();

    AppContext& m_ctx;
    QWidget* m_tab;
    PaymentDesk m_desk;
    bool m_busy = false;

    QLineEdit* m_contNo;
    QLineEdit* m_clientCode;
    QLineEdit* m_servNumber;
    QLineEdit* m_user;
    QLineEdit* m_paydesk;
    QLineEdit* m_unbilledDue;
    QLineEdit* m_unbilledPaid;
    QLineEdit* m_unbilledBal;
    QLineEdit* m_billedDue;
    QLineEdit* m_billedPaid;
    QLineEdit* m_billedBal;
    QLineEdit* m_pastDue;
    QLineEdit* m_totalBalance;
    QLineEdit* m_amount;
    QComboBox* m_payMode;
    QLineEdit* m_receiptNo;
    QLineEdit* m_collFees;
    QTableView* m_grid;
    QLineEdit* m_allocated;
    QLineEdit* m_distBalance;
    QLineEdit* m_note;
    QPushButton* m_save;
    QCheckBox* m_reserve = nullptr; // "Reserve Generated Advance "
    QString m_amountRead;           // the amount text last read
    QStandardItemModel* m_due;
};
