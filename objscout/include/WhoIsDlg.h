// The Who-Is dialog: global, local or the remote broadcast of a network.
#pragma once

#include <QDialog>

#include "BrowserView.h"

class QRadioButton;
class QSpinBox;

namespace objscout {

class CWhoIsDlg : public QDialog {
public:
    static constexpr int kTemplate = 20056;
    CWhoIsDlg(const WhoIsChoice& choice, QWidget* parent = nullptr);
    WhoIsChoice Choice() const;

private:
    void ChoiceChanged();

    QRadioButton* global_;
    QRadioButton* local_;
    QRadioButton* remote_;
    QSpinBox* network_;
};

} // namespace objscout
