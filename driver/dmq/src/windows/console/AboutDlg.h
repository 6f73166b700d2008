// The console's About dialog: the product line and the versions text.
#pragma once

#include <QDialog>
#include <string>

class CAboutDlg : public QDialog {
public:
    CAboutDlg(QWidget* parent, const std::string& versions);
};
