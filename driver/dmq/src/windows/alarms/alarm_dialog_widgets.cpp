/*
 * Builds the alarm dialogs' labels, buttons and check boxes from UTF-8 text, naming the clickable
 * ones after their control ids so that they can be looked up by object name.
 */
#include "alarm_dialog_widgets.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "AlarmDialogIds.h"

namespace dmq::alarms {

QPushButton* Button(const char* text, int id) {
    return alarms::Named(new QPushButton(QString::fromUtf8(text)), id);
}

QCheckBox* CheckBox(const char* text, int id) {
    return alarms::Named(new QCheckBox(QString::fromUtf8(text)), id);
}

QLabel* Label(const char* text, QWidget* buddy) {
    auto label = new QLabel(QString::fromUtf8(text));
    label->setBuddy(buddy);
    return label;
}

// The row and its buttons have no parent yet; the caller must add the row to the dialog's layout,
// which then takes them over. Both buttons end the dialog through its virtual accept and reject,
// so an override there still runs.
QBoxLayout* DialogButtons(QDialog& dialog, const char* cancelText) {
    QPushButton* ok = Button("OK", dmqctl::alarm_dialog::kOk);
    QPushButton* cancel = Button(cancelText, dmqctl::alarm_dialog::kCancel);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace dmq::alarms
