// The Who-Has dialog: an object by type and instance, or by name.
#pragma once

#include <QDialog>

#include "BrowserView.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace objscout {

class CWhoHasDlg : public QDialog {
public:
    static constexpr int kTemplate = 20042;
    CWhoHasDlg(const WhoHasChoice& choice, QWidget* parent = nullptr);
    WhoHasChoice Choice() const;

private:
    void KindChanged();

    QRadioButton* byId_;
    QRadioButton* byName_;
    QComboBox* type_;
    QLineEdit* instance_;
    QLineEdit* name_;
};

} // namespace objscout
