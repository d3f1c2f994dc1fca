#pragma once

#include <QDialog>
#include <QVariantList>
#include <QVector>

#include <memory>

class AppContext;
class QStandardItemModel;

namespace Ui {
class SNMoveWindow;
}

// The stock movements a serial number went through, as the opener found them. Shown modally.
class TFSNMove : public QDialog {
    Q_OBJECT
public:
    // The columns of a movement row, in the grid's order.
    enum Column {
        OperNo,
        MoveType,
        MoveDate,
        ContNo,
        OldStatus,
        Status,
        From_WH,
        From_Bin,
        To_WH,
        To_Bin,
        ColumnCount
    };

    explicit TFSNMove(AppContext& ctx, QWidget* parent = nullptr);
    ~TFSNMove() override;

    // The movements to show, one list of values per movement in column order; the date is
    // shown in the workstation's short date format.
    void setMoves(const QVector<QVariantList>& moves);

    QStandardItemModel* model() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    AppContext& m_ctx;
    std::unique_ptr<Ui::SNMoveWindow> m_ui;
    QStandardItemModel* m_model;
};
