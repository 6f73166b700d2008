// The About box: the program's description, version and copyright.
#pragma once

#include <QDialog>
#include <string>

namespace objscout {

class CAboutDlg : public QDialog {
public:
    static constexpr int kTemplate = 136;
    // text as AboutText gives it.
    CAboutDlg(const std::string& text, QWidget* parent = nullptr);
};

} // namespace objscout
