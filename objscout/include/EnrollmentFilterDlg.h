// The enrollment summary filter: acknowledgement, and the event state, event
// type, priority range and notification class each behind its check box.
#pragma once

#include <QDialog>

#include "plxaccess.h"

class QCheckBox;
class QComboBox;
class QSpinBox;
class QLineEdit;

namespace objscout {

class CEnrollmentFilterDlg : public QDialog {
public:
    static constexpr int kTemplate = 140;
    CEnrollmentFilterDlg(const PELORIX_ENRL_FILTER& filter, QWidget* parent = nullptr);
    // The filter of the controls: the mask rebuilt from the check boxes
    // alone, the recipient left zero.
    PELORIX_ENRL_FILTER Filter() const;

private:
    void Enable();

    QComboBox* ack_;
    QCheckBox* stateOn_;
    QComboBox* state_;
    QCheckBox* typeOn_;
    QComboBox* type_;
    QCheckBox* priorityOn_;
    QSpinBox* minPriority_;
    QSpinBox* maxPriority_;
    QCheckBox* classOn_;
    QLineEdit* notClass_;
};

} // namespace objscout
