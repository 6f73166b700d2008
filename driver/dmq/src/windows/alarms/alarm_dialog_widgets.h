// Small builders shared by the alarm dialogs and pages: controls named by
// their control ids, and the OK and "Annuler" button row.
#pragma once

#include "ControlName.h"

class QBoxLayout;
class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace dmq::alarms {

template <typename Widget> Widget* Named(Widget* widget, int id) {
    widget->setObjectName(ControlName(id));
    return widget;
}

QPushButton* Button(const char* text, int id);
QCheckBox* CheckBox(const char* text, int id);
// A label whose mnemonic moves the focus to buddy.
QLabel* Label(const char* text, QWidget* buddy);
// A row with "OK" (the default) and the cancel button text; both end dialog.
QBoxLayout* DialogButtons(QDialog& dialog, const char* cancelText);

} // namespace dmq::alarms
