/*
 * Turns a set of rules into a dialog and keeps the two in step. The constructor walks the rules'
 * order and makes widgets for the parts; a user's change goes into the rules first, and Refresh
 * then shows their state again. On OK the rules may refuse; otherwise the commit function hands
 * the working value to the caller before the dialog closes. The constructors at the end differ in
 * the rules they create and in how commit passes on the result.
 */
#include "FieldsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "FieldEditRunner.h"
#include "WindowValueDialogs.h"

using namespace dmq::input;

namespace {
constexpr int kTextWidth = 320;
}

// m_row is a reference, so the FieldRow must stay in place for as long as the widget can be
// clicked or refreshed.
CFieldRow::CFieldRow(const FieldRow& row, QWidget* parent) : QWidget(parent), m_row(row) {
    m_caption = new QLabel(QString::fromStdString(row.caption));
    m_text = new QLineEdit;
    m_text->setReadOnly(true);
    // Tab moves between what can be changed: the text is only shown.
    m_text->setFocusPolicy(Qt::ClickFocus);
    m_text->setMinimumWidth(kTextWidth);
    m_button = new QPushButton("...");
    m_button->setFixedWidth(m_button->fontMetrics().horizontalAdvance("...") + 24);
    // The caption's shortcut key goes to the button, as the text cannot be edited.
    m_caption->setBuddy(m_button);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_row.ask) {
            CWindowValueDialogs dialogs(window());
            RunFieldEdit(dialogs, m_row.ask());
        }
        // One edit may change what other rows show or allow, so inside a CFieldsDlg the whole
        // dialog is refreshed; in another window the row refreshes itself alone.
        if (auto* dialog = dynamic_cast<CFieldsDlg*>(window()))
            dialog->Refresh();
        else
            Refresh();
    });
    Refresh();
}

void CFieldRow::Refresh() {
    m_text->setText(QString::fromStdString(m_row.text()));
    // A row without an enabled function counts as enabled, but without ask its button stays off.
    const bool enabled = !m_row.enabled || m_row.enabled();
    m_button->setEnabled(enabled && static_cast<bool>(m_row.ask));
}

// The base is built before the members, so Caption() is read while rules still owns the object
// that m_rules then takes over.
CFieldsDlg::CFieldsDlg(std::unique_ptr<CFieldRules> rules, std::function<void()> commit,
                       const std::string& label, plxprompt::MessageBox& errors, QWidget* parent)
    : CInputDialogBase(rules->Caption(), label, errors, parent), m_rules(std::move(rules)),
      m_commit(std::move(commit)) {
    int line = 0;
    QHBoxLayout* buttons = nullptr;
    for (const auto& [part, index] : m_rules->Order()) {
        if (part == CFieldRules::Part::Choice)
            AddChoice(m_rules->Choices()[index], line++);
        if (part == CFieldRules::Part::Check)
            AddCheck(m_rules->Checks()[index], line++);
        if (part == CFieldRules::Part::Row) {
            auto* widget = new CFieldRow(m_rules->Rows()[index]);
            Fields()->addWidget(widget->Caption(), line, 0);
            Fields()->addWidget(widget, line++, 1);
            m_rows.push_back(widget);
        }
        if (part == CFieldRules::Part::Button) {
            if (buttons == nullptr) {
                buttons = new QHBoxLayout;
                Fields()->addLayout(buttons, line++, 0, 1, 2);
            }
            AddAction(m_rules->Buttons()[index], *buttons);
        }
    }
    if (buttons != nullptr)
        buttons->addStretch();
    Fields()->setColumnStretch(1, 1);
}

void CFieldsDlg::AddChoice(const KindChoice& choice, int line) {
    auto* box = new QComboBox;
    for (const std::string& entry : choice.entries)
        box->addItem(QString::fromStdString(entry));
    box->setCurrentIndex(choice.current());
    AddRow(line, choice.caption.c_str(), box);
    // The handler refers to choice without copying it, so the rules must not move their choices
    // while the dialog lives. The activated signal reports user picks only, so Refresh does not
    // call back into choose.
    connect(box, &QComboBox::activated, this, [this, &choice](int index) {
        choice.choose(index);
        Refresh();
    });
    m_choices.push_back(box);
}

void CFieldsDlg::AddCheck(const CheckOption& option, int line) {
    auto* check = new QCheckBox(QString::fromStdString(option.caption));
    // Set before the connection: toggled also fires on changes made by code, and would call
    // option.set at once.
    check->setChecked(option.checked());
    Fields()->addWidget(check, line, 0, 1, 2);
    connect(check, &QCheckBox::toggled, this, [this, &option](bool checked) {
        option.set(checked);
        Refresh();
    });
    m_checks.push_back(check);
}

void CFieldsDlg::AddAction(const ActionButton& action, QHBoxLayout& buttons) {
    auto* button = new QPushButton(QString::fromStdString(action.caption));
    connect(button, &QPushButton::clicked, this, [this, &action] {
        CWindowValueDialogs dialogs(this);
        RunFieldEdit(dialogs, action.ask());
        Refresh();
    });
    buttons.addWidget(button);
    m_actions.push_back(button);
}

void CFieldsDlg::Refresh() {
    for (size_t at = 0; at < m_choices.size(); ++at) {
        const QSignalBlocker quiet(m_choices[at]);
        m_choices[at]->setCurrentIndex(m_rules->Choices()[at].current());
    }
    for (CFieldRow* row : m_rows)
        row->Refresh();
}

void CFieldsDlg::accept() {
    if (const std::optional<Rejection> refused = m_rules->Accept()) {
        // A field below kChoiceField becomes a huge size_t and fails the bound check. With two
        // drop-downs, kChoiceField + 1 picks the second and kChoiceField + 2 picks none, which
        // just leaves the dialog open.
        const size_t choice = static_cast<size_t>(refused->field - kChoiceField);
        QWidget* field = choice < m_choices.size() ? m_choices[choice] : nullptr;
        if (field != nullptr)
            return Refuse(refused->text, field);
        return;
    }
    // The caller's value is complete before the dialog reports acceptance.
    m_commit();
    QDialog::accept();
}

// The commit lambda needs a finished base for FieldRules(), which holds because only accept calls
// it. The static_cast fits because the rules are created in this same call.
CInputAnyPrimitiveDlg::CInputAnyPrimitiveDlg(const std::string& label, CPropertyContents& value,
                                             plxprompt::MessageBox& errors, QWidget* parent)
    : CFieldsDlg(
          std::make_unique<CAnyPrimitiveRules>(value),
          [this, &value] {
              value.CopyFrom(static_cast<CAnyPrimitiveRules&>(FieldRules()).Value());
          },
          label, errors, parent) {}

CInputTimeValueDlg::CInputTimeValueDlg(const std::string& label, PELORIX_TIME_VALUE& value,
                                       Parts& parts, plxprompt::MessageBox& errors, QWidget* parent)
    : CFieldsDlg(
          std::make_unique<CTimeValueRules>(value),
          [this, &value, &parts] {
              value = static_cast<CTimeValueRules&>(FieldRules()).Commit(parts);
          },
          label, errors, parent) {}

CInputSpecialEventDlg::CInputSpecialEventDlg(const std::string& label, PELORIX_SPECIAL_EVENT& value,
                                             Parts& parts, plxprompt::MessageBox& errors,
                                             QWidget* parent)
    : CFieldsDlg(
          std::make_unique<CSpecialEventRules>(value),
          [this, &value, &parts] {
              auto& rules = static_cast<CSpecialEventRules&>(FieldRules());
              // The rules are destroyed with the dialog, so what the copied record still needs
              // from them must go to parts now.
              value = rules.Value();
              rules.KeepParts(parts);
          },
          label, errors, parent) {}

CInputEventParameterDlg::CInputEventParameterDlg(const std::string& label,
                                                 PELORIX_EVENT_PARAMETER2& value, Parts& parts,
                                                 plxprompt::MessageBox& errors, QWidget* parent)
    : CFieldsDlg(
          std::make_unique<CEventParameterRules>(value),
          [this, &value, &parts] {
              auto& rules = static_cast<CEventParameterRules&>(FieldRules());
              value = rules.Value();
              rules.KeepParts(parts);
          },
          label, errors, parent) {}

CInputEpDlg::CInputEpDlg(ValueDialog dialog, const std::string& label,
                         PELORIX_EVENT_PARAMETER2& value, Parts& parts,
                         plxprompt::MessageBox& errors, QWidget* parent)
    : CFieldsDlg(
          std::make_unique<CEpRules>(dialog, value),
          [this, &value, &parts] {
              auto& rules = static_cast<CEpRules&>(FieldRules());
              value = rules.Value();
              rules.KeepParts(parts);
          },
          label, errors, parent) {}
