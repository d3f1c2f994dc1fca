/*
 * Builds the about dialog from its designed form, fills each caption from the message table, and
 * makes OK accept the dialog.
 */
#include "AboutBox.h"

#include "core/Messages.h"
#include "ui_AboutBox.h"

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::AboutBox>()) {
    m_ui->setupUi(this);
    setWindowTitle(Msg::text(Msg::AboutCaption));
    m_ui->ProductName->setText(Msg::text(Msg::ProductName));
    m_ui->Version->setText(Msg::text(Msg::AboutVersion));
    m_ui->Copyright->setText(Msg::text(Msg::AboutCopyright));
    m_ui->Comments->setText(Msg::text(Msg::AboutComments));
    m_ui->OKButton->setText(Msg::text(Msg::OkPlain));
    connect(m_ui->OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

TAboutBox::~TAboutBox() = default;
