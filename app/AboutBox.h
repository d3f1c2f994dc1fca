#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutBox;
}

// The about box: the product name, three fixed lines and an OK button.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);
    ~TAboutBox() override;

private:
    std::unique_ptr<Ui::AboutBox> m_ui;
};
