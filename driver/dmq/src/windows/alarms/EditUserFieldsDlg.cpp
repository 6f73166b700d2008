/*
 * Edits the user fields of an alarm, one line each. The opener fills m_fields after construction,
 * showEvent copies them into the edits and accept copies them back, so cancelling leaves m_fields
 * as given.
 */
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "AlarmDialogIds.h"
#include "AlarmDialogs.h"
#include "alarm_dialog_widgets.h"

namespace alarm_ui = dmq::alarms;

CEditUserFieldsDlg::CEditUserFieldsDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Set alarm user fields"));
    auto form = new QFormLayout;
    for (size_t i = 0; i < m_edits.size(); ++i) {
        QLineEdit* edit =
            alarm_ui::Named(new QLineEdit, dmqctl::user_fields::Field(static_cast<int>(i)));
        edit->setMaxLength(kFieldChars);
        edit->setMinimumWidth(260);
        m_edits[i] = edit;
        // The & makes the first digit of the number the row's keyboard shortcut; numbering starts
        // at 0.
        form->addRow(QStringLiteral("Alarm user field &%1").arg(i), edit);
    }
    auto layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(dmq::alarms::DialogButtons(*this, "Annuler"));
}

void CEditUserFieldsDlg::showEvent(QShowEvent* event) {
    for (size_t i = 0; i < m_edits.size(); ++i)
        m_edits[i]->setText(QString::fromStdString(m_fields[i]));
    QDialog::showEvent(event);
}

void CEditUserFieldsDlg::accept() {
    for (size_t i = 0; i < m_edits.size(); ++i)
        m_fields[i] = m_edits[i]->text().toStdString();
    QDialog::accept();
}
