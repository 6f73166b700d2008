/*
 * Lets the user edit an object reference as text in five fields and closes on OK only once the
 * rules have applied them to the value. The constructor presets the fields, then connects the type
 * box, whose changes refill the property list. m_shownType holds the type that list was last
 * filled for, so it is refilled only when the type really changes. A refusal keeps the dialog open
 * and names the offending field.
 */
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "InputDialogs.h"
#include "typed_length.h"

using namespace dmq::input;

namespace {

constexpr int kInstanceTextLength = 7;
constexpr int kTypeTextLength = 4;
constexpr int kPropertyTextLength = 7;
constexpr int kIndexTextLength = 10;

} // namespace

CInputObjectRefDlg::CInputObjectRefDlg(const std::string& label,
                                       PELORIX_DEV_OBJ_PROP_REFERENCE& value, bool deviceShown,
                                       bool propertyShown, plxprompt::MessageBox& errors,
                                       QWidget* parent)
    : CInputDialogBase("Input device-object-property-reference", label, errors, parent),
      m_value(value), m_rules(deviceShown, propertyShown) {
    const ObjectRefFields fields = m_rules.Preset(value);
    m_device = new QLineEdit(QString::fromStdString(fields.device));
    m_device->setMaxLength(kInstanceTextLength);
    m_type = new QComboBox;
    m_type->setEditable(true);
    m_type->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& name : CObjectRefRules::TypeNames())
        m_type->addItem(QString::fromStdString(name));
    m_type->setEditText(QString::fromStdString(fields.type));
    m_type->setMinimumWidth(m_type->fontMetrics().horizontalAdvance("structured-view") + 60);
    // The limit goes on the box's line edit, which exists only after setEditable(true).
    CTypedLength::Limit(m_type, kTypeTextLength);
    m_instance = new QLineEdit(QString::fromStdString(fields.instance));
    m_instance->setMaxLength(kInstanceTextLength);
    m_property = new QComboBox;
    m_property->setEditable(true);
    m_property->setInsertPolicy(QComboBox::NoInsert);
    m_property->setMinimumWidth(m_type->minimumWidth());
    CTypedLength::Limit(m_property, kPropertyTextLength);
    m_index = new QLineEdit(QString::fromStdString(fields.index));
    m_index->setMaxLength(kIndexTextLength);
    // A preset that names no type gets the property list of type 0.
    m_shownType = CObjectRefRules::TypeOf(fields.type).value_or(0);
    FillProperties(m_shownType, fields.property);

    AddRow(0, "&Device (optional)", m_device)->setEnabled(deviceShown);
    m_device->setEnabled(deviceShown);
    AddRow(1, "&Object type && instance", m_type);
    Fields()->addWidget(m_instance, 1, 2);
    AddRow(2, "&Property id and index (optional)", m_property)->setEnabled(propertyShown);
    Fields()->addWidget(m_index, 2, 2);
    m_property->setEnabled(propertyShown);
    m_index->setEnabled(propertyShown);
    Fields()->setColumnStretch(1, 1);
    setTabOrder(m_device, m_type);
    setTabOrder(m_type, m_instance);
    setTabOrder(m_instance, m_property);
    setTabOrder(m_property, m_index);

    // Connected last, so that presetting the type box above doesn't run OnTypeChanged.
    connect(m_type, &QComboBox::currentTextChanged, this, [this] { OnTypeChanged(); });
}

void CInputObjectRefDlg::FillProperties(DWORD type, const std::string& property) {
    const QSignalBlocker quiet(m_property);
    m_property->clear();
    for (const auto& [id, name] : CObjectRefRules::Properties(type))
        m_property->addItem(QString::fromStdString(name));
    // Set last, because clear empties the edit text and the first item added to an empty box
    // becomes its current text.
    m_property->setEditText(QString::fromStdString(property));
}

void CInputObjectRefDlg::OnTypeChanged() {
    const std::optional<DWORD> type = CObjectRefRules::TypeOf(m_type->currentText().toStdString());
    // This runs on each keystroke too, so half-typed text that yields no type leaves the list and
    // the property alone.
    if (!type || *type == m_shownType)
        return;
    // Needs the old type, so m_shownType changes only afterwards. Going from type 0 to 8 passes 0,
    // 8 and the property text, which is read before the refill clears it.
    FillProperties(*type, CObjectRefRules::PropertyAfterTypeChange(
                              m_shownType, *type, m_property->currentText().toStdString()));
    m_shownType = *type;
}

void CInputObjectRefDlg::accept() {
    ObjectRefFields fields;
    fields.device = m_device->text().toStdString();
    fields.type = m_type->currentText().toStdString();
    fields.instance = m_instance->text().toStdString();
    fields.property = m_property->currentText().toStdString();
    fields.index = m_index->text().toStdString();
    const std::optional<Rejection> refused = m_rules.Apply(fields, m_value);
    if (!refused)
        return QDialog::accept();
    // Must follow the order of the field constants from kDeviceField on: a refusal of field
    // kDeviceField + 3 picks index 3, the property box.
    QWidget* const offending[] = {m_device, m_type, m_instance, m_property, m_index};
    Refuse(refused->text, offending[refused->field - kDeviceField]);
}
