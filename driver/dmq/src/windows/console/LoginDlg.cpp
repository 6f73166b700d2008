/*
 * Shows a form for a user name and a masked password and gives both back as strings once the user
 * has confirmed it. The texts stay in the widgets after the dialog closes, so a caller must read
 * them while the object still exists.
 */
#include "LoginDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int kFieldChars = 24;
} // namespace

CLoginDlg::CLoginDlg(QWidget* parent, const std::string& user)
    : QDialog(parent), user_(new QLineEdit(QString::fromStdString(user))),
      password_(new QLineEdit) {
    setWindowTitle(QStringLiteral("Login"));
    user_->setObjectName(QStringLiteral("user"));
    password_->setObjectName(QStringLiteral("password"));
    password_->setEchoMode(QLineEdit::Password);
    // At most 23 characters fit; a longer name given by the caller is cut to 23 as well.
    user_->setMaxLength(kFieldChars - 1);
    int width = fontMetrics().averageCharWidth() * kFieldChars;
    user_->setMinimumWidth(width);
    auto form = new QFormLayout;
    form->addRow(QStringLiteral("&User name:"), user_);
    form->addRow(QStringLiteral("&Password:"), password_);
    auto buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setTabOrder(user_, password_);
    // Focus goes to the first field that still needs typing.
    if (user_->text().isEmpty()) {
        user_->setFocus();
    } else {
        password_->setFocus();
    }
}

CLoginDlg::~CLoginDlg() {
    password_->clear();
}

std::string CLoginDlg::User() const {
    return user_->text().toStdString();
}

std::string CLoginDlg::Password() const {
    return password_->text().toStdString();
}
