/*
 * Implements four modal dialogs: a read-only value viewer, a communication control duration, a
 * password prompt and the creation of an object with initial property values. Each builds its
 * widgets in the constructor; the duration and new object dialogs gather their results in accept,
 * while the password is read straight from its edit. The new object dialog is the involved one:
 * its table rows and m_rows run in parallel, check marks decide which properties are sent, and
 * edits change the row's value before its text is refreshed. A caller can hand back the index of a
 * refused value and show that dialog again.
 */
#include "BrowserDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "BacGeneral.h"
#include "BrowserIds.h"
#include "ControlName.h"
#include "DeviceCommandRules.h"
#include "ObjectBrowserRules.h"
#include "WindowValueDialogs.h"
#include "plxenums.h"

namespace {

constexpr int kMaxMinutes = 32767;
// Limits the typed length only; whether the number is acceptable is decided by ParseNewInstance on
// OK.
constexpr int kInstanceChars = 7;
constexpr int kNameWidth = 170;
constexpr int kValueWidth = 300;
constexpr int kPasswordWidth = 260;
// A tab of about 12 dialog units.
constexpr int kTabChars = 3;

// Both slots are virtual, so OK reaches the accept overrides of the dialogs below, which can store
// results or refuse to close.
QDialogButtonBox* OkCancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

std::string PrintValue(const CValueEditor& editor, const PELORIX_PROPERTY_CONTENTS& value) {
    std::string text;
    editor.Print(value, text);
    return text;
}

// A value reset to NULL.
std::unique_ptr<CPropertyContents> NullValue() {
    auto value = std::make_unique<CPropertyContents>();
    value->Type = PELORIX_DT_NULL;
    value->ElementsNum = 1;
    return value;
}

} // namespace

// ---- Viewer -----------------------------------------------------------------

CViewValueDlg::CViewValueDlg(const std::string& label, const std::string& value, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("View property value");
    auto* caption = new QLabel(QString::fromStdString(label));
    caption->setWordWrap(true);
    m_text = new QPlainTextEdit(QString::fromStdString(value));
    m_text->setObjectName(ControlName(dmqctl::view_value::kText));
    m_text->setReadOnly(true);
    // Tab stops are set in pixels, so the width is measured in the edit's own font: a space 4
    // pixels wide gives stops every 12.
    m_text->setTabStopDistance(QFontMetrics(m_text->font()).horizontalAdvance(' ') * kTabChars);
    caption->setBuddy(m_text);
    auto* copy = new QPushButton("&Copy");
    auto* format = new QPushButton("&Format");
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(copy, &QPushButton::clicked, this, &CViewValueDlg::OnCopy);
    connect(format, &QPushButton::clicked, this, &CViewValueDlg::OnFormat);
    // Close has the reject role in a button box, so it arrives as rejected and not as accepted.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(copy);
    row->addWidget(format);
    row->addStretch();
    row->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_text);
    layout->addLayout(row);
    resize(460, 300);
}

void CViewValueDlg::OnCopy() {
    // Takes the text as shown, so after Format the clipboard gets the formatted version.
    QApplication::clipboard()->setText(m_text->toPlainText());
}

void CViewValueDlg::OnFormat() {
    // Works on the current text and replaces it; the value first passed in isn't kept, so there is
    // no way back to the unformatted text.
    m_text->setPlainText(
        QString::fromStdString(dmq::browser::FormatValueText(m_text->toPlainText().toStdString())));
    m_text->setFocus();
}

// ---- Communication control --------------------------------------------------

CDccDlg::CDccDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Device Communication Control");
    auto* group = new QGroupBox("Time duration");
    m_indefiniteButton = new QRadioButton("Indefinite");
    m_indefiniteButton->setObjectName(ControlName(dmqctl::dcc::kIndefinite));
    m_minutesButton = new QRadioButton;
    m_minutesButton->setObjectName(ControlName(dmqctl::dcc::kMinutes));
    m_minutesButton->setAccessibleName("Minutes");
    m_spin = new QSpinBox;
    m_spin->setObjectName(ControlName(dmqctl::dcc::kMinutesSpin));
    m_spin->setRange(1, kMaxMinutes);
    m_spin->setValue(1);
    auto* grid = new QGridLayout(group);
    grid->addWidget(m_indefiniteButton, 0, 0, 1, 3);
    grid->addWidget(m_minutesButton, 1, 0);
    grid->addWidget(m_spin, 1, 1);
    grid->addWidget(new QLabel("minutes"), 1, 2);
    m_indefiniteButton->setChecked(true);
    // Checking a button from code doesn't emit clicked, so OnRadio hasn't run and the spin box
    // must be disabled here to match the initial choice.
    m_spin->setEnabled(false);
    connect(m_indefiniteButton, &QRadioButton::clicked, this, &CDccDlg::OnRadio);
    connect(m_minutesButton, &QRadioButton::clicked, this, &CDccDlg::OnRadio);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(OkCancel(this));
    setTabOrder(m_indefiniteButton, m_minutesButton);
    setTabOrder(m_minutesButton, m_spin);
}

// The two buttons exclude each other because they share the group box as parent, so one check
// tells which is chosen.
void CDccDlg::OnRadio() {
    m_indefinite = m_indefiniteButton->isChecked();
    m_spin->setEnabled(!m_indefinite);
}

// Reads the widgets again, so the results are right even if no button was ever clicked. The
// minutes are stored in both cases and matter only when m_indefinite is false.
void CDccDlg::accept() {
    m_minutes = static_cast<uint32_t>(m_spin->value());
    m_indefinite = m_indefiniteButton->isChecked();
    QDialog::accept();
}

// ---- Password -----------------------------------------------------------------

CPasswordDlg::CPasswordDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Password");
    m_edit = new QLineEdit;
    m_edit->setObjectName(ControlName(dmqctl::password::kPassword));
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMaxLength(dmq::browser::kMaxPasswordLength);
    auto* caption = new QLabel("&Password:");
    caption->setBuddy(m_edit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_edit);
    layout->addWidget(OkCancel(this));
    setMinimumWidth(kPasswordWidth);
}

// Reads the edit at the time of the call, so the dialog must still exist; the result is UTF-8.
std::string CPasswordDlg::GetPassword() const {
    return m_edit->text().toStdString();
}

// ---- New object -----------------------------------------------------------------

CNewObjectDlg::CNewObjectDlg(uint32_t objectType, plxprompt::MessageBox& errors, QWidget* parent)
    : QDialog(parent), m_errors(errors) {
    setWindowTitle("New object");
    m_specifier.Type = PELORIX_OBJECT_SPEC_TYPE;
    m_specifier.ObjType = objectType;
    m_type = new QComboBox;
    m_type->setObjectName(ControlName(dmqctl::new_object::kType));
    // Types are added in order from 0, so a type's number is also its position in the box;
    // selecting by objectType below depends on this.
    for (uint32_t type = 0; type <= PLX_OBJ_LAST_STANDARD; ++type)
        m_type->addItem(CBacGeneral::GetObjTypeString(type));
    m_type->setCurrentIndex(static_cast<int>(objectType));
    // The type is fixed by the caller and shown for information only.
    m_type->setEnabled(false);
    m_instance = new QLineEdit;
    m_instance->setObjectName(ControlName(dmqctl::new_object::kInstance));
    m_instance->setMaxLength(kInstanceChars);
    m_list = new QTableWidget(0, 2);
    m_list->setObjectName(ControlName(dmqctl::new_object::kProperties));
    m_list->setHorizontalHeaderLabels({"Name", "Value"});
    m_list->setColumnWidth(0, kNameWidth);
    m_list->setColumnWidth(1, kValueWidth);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_edit = new QPushButton("&Edit");
    m_edit->setObjectName(ControlName(dmqctl::new_object::kEdit));
    m_edit->setEnabled(false);

    // Each offered property gets one table row and one m_rows entry at the same index. The other
    // methods use a table row number directly as an index into m_rows, so the table must not be
    // sorted, nor rows be added or removed on one side only.
    m_filling = true;
    for (PELORIX_PROPERTY_ID property : dmq::browser::OfferedProperties(objectType)) {
        // Every row starts with a NULL value, so a property that is checked but never edited is
        // sent as NULL.
        Row row{CreateValueEditor(objectType, property), NullValue(), property};
        const int at = m_list->rowCount();
        m_list->insertRow(at);
        // The property's own name: a list editor's elements carry none.
        auto* item = new QTableWidgetItem(CBacGeneral::GetPropIDString(property));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        m_list->setItem(at, 0, item);
        m_list->setItem(at, 1, new QTableWidgetItem);
        m_rows.push_back(std::move(row));
    }
    m_filling = false;

    connect(m_list, &QTableWidget::itemChanged, this,
            [this](QTableWidgetItem* item) { OnItemChanged(item->row()); });
    connect(m_list, &QTableWidget::itemSelectionChanged, this, &CNewObjectDlg::UpdateEditButton);
    // The row is checked first because EditRow ignores unchecked rows. Checking also raises
    // itemChanged, so the value text and the button are up to date before the editor opens.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        SetChecked(row, true);
        EditRow(row);
    });
    // With no current row this passes -1, which EditRow turns away.
    connect(m_edit, &QPushButton::clicked, this, [this] { EditRow(m_list->currentRow()); });

    auto* typeLabel = new QLabel("&Type:");
    typeLabel->setBuddy(m_type);
    auto* instanceLabel = new QLabel("&Instance:");
    instanceLabel->setBuddy(m_instance);
    auto* listLabel = new QLabel("&Properties:");
    listLabel->setBuddy(m_list);
    auto* grid = new QGridLayout;
    grid->addWidget(typeLabel, 0, 0);
    grid->addWidget(m_type, 0, 1);
    grid->addWidget(instanceLabel, 1, 0);
    grid->addWidget(m_instance, 1, 1);
    grid->addWidget(new QLabel("(optional)"), 1, 2);
    grid->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(listLabel);
    layout->addWidget(m_list);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_edit);
    bottom->addStretch();
    bottom->addWidget(OkCancel(this));
    layout->addLayout(bottom);
    resize(kNameWidth + kValueWidth + 60, 360);
}

CNewObjectDlg::~CNewObjectDlg() = default;

// Selects the row of the refused value, or the first row if there is none. The refused index
// counts only the checked properties sent last time, so it is matched by property: with rows 1 and
// 3 checked, index 1 means row 3.
void CNewObjectDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    int row = 0;
    if (m_refused >= 0 && static_cast<size_t>(m_refused) < m_values.size())
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].property == m_values[static_cast<size_t>(m_refused)].PropID)
                row = static_cast<int>(i);
    if (m_list->rowCount() > 0)
        m_list->selectRow(row);
    // Called directly because selecting a row that is already selected raises no signal.
    UpdateEditButton();
}

// Takes an index into m_values as built by the last accept, not a table row. It has its effect
// when the dialog is next shown; a negative index means nothing was refused.
void CNewObjectDlg::SetRefusedIndex(int index) {
    m_refused = index;
}

void CNewObjectDlg::SetChecked(int row, bool checked) {
    if (row < 0 || row >= m_list->rowCount())
        return;
    m_list->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Runs on any change of a cell, most often a check mark. Changes made while m_filling is set come
// from the code itself and are skipped.
void CNewObjectDlg::OnItemChanged(int row) {
    if (m_filling || row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return;
    if (m_list->item(row, 0)->checkState() != Qt::Checked)
        m_rows[static_cast<size_t>(row)].value = NullValue();
    ShowValue(row);
    UpdateEditButton();
}

void CNewObjectDlg::ShowValue(int row) {
    const Row& r = m_rows[static_cast<size_t>(row)];
    const bool checked = m_list->item(row, 0)->checkState() == Qt::Checked;
    const std::string text = checked && r.editor ? PrintValue(*r.editor, *r.value) : std::string();
    // Setting the text raises itemChanged, which would call OnItemChanged and come back here
    // without end; the flag breaks that loop.
    m_filling = true;
    m_list->item(row, 1)->setText(QString::fromStdString(text));
    m_filling = false;
}

// Applies the same conditions as EditRow, so the button is enabled only when a click would open an
// editor: a current row, checked, with an editor for its property.
void CNewObjectDlg::UpdateEditButton() {
    const int row = m_list->currentRow();
    m_edit->setEnabled(row >= 0 && row < m_list->rowCount() &&
                       m_list->item(row, 0)->checkState() == Qt::Checked &&
                       m_rows[static_cast<size_t>(row)].editor != nullptr);
}

void CNewObjectDlg::EditRow(int row) {
    if (row < 0 || static_cast<size_t>(row) >= m_rows.size())
        return;
    Row& r = m_rows[static_cast<size_t>(row)];
    if (!r.editor || m_list->item(row, 0)->checkState() != Qt::Checked)
        return;
    // Any window the editor opens gets this dialog as parent. The shown text is refreshed only
    // when Edit reports a change; otherwise it stays as it was.
    CWindowValueDialogs dialogs(this);
    if (r.editor->Edit(dialogs, *r.value))
        ShowValue(row);
}

// Validates the instance, then rebuilds the specifier and the value list from scratch, so a
// repeated OK after a refusal carries nothing over from the previous attempt.
void CNewObjectDlg::accept() {
    const auto instance =
        dmq::browser::ParseNewInstance(m_instance->text().trimmed().toStdString());
    if (!instance) {
        m_errors.Ask(dmq::browser::kInvalidInstance, dmq::browser::kErrorCaption,
                     plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
        m_instance->setFocus();
        // Returning before QDialog::accept keeps the dialog open, with the earlier results
        // untouched.
        return;
    }
    // The type is saved first because the next line clears the specifier that holds it.
    const uint32_t type = m_specifier.ObjType;
    m_specifier = {};
    // With an instance given, the object is named by type and number; without one only the type is
    // passed on, leaving the number open.
    if (instance->given) {
        m_specifier.Type = PELORIX_OBJECT_SPEC_ID;
        m_specifier.ObjID = {type, instance->instance};
    } else {
        m_specifier.Type = PELORIX_OBJECT_SPEC_TYPE;
        m_specifier.ObjType = type;
    }
    m_values.clear();
    m_valueCopies.clear();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_list->item(static_cast<int>(i), 0)->checkState() != Qt::Checked)
            continue;
        // The list gets a copy, so the row keeps its own value for further editing if the dialog
        // is shown again. Each copy is kept in m_valueCopies for as long as its entry in m_values,
        // and the two lists must be cleared and filled together.
        auto copy = std::make_unique<CPropertyContents>();
        m_rows[i].value->CopyTo(*copy);
        PELORIX_PROPERTY_VALUE value{};
        value.PropID = m_rows[i].property;
        value.Index = -1;
        value.Value = *copy;
        value.Priority = -1;
        m_values.push_back(value);
        m_valueCopies.push_back(std::move(copy));
    }
    QDialog::accept();
}
