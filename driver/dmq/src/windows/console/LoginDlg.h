// dmq's own login dialog: the user name, pre-filled, and the password.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

class CLoginDlg : public QDialog {
public:
    CLoginDlg(QWidget* parent, const std::string& user);
    ~CLoginDlg() override;
    std::string User() const;
    // The password as typed; the field is cleared when the dialog goes.
    std::string Password() const;

private:
    QLineEdit* user_;
    QLineEdit* password_;
};
