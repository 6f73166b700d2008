/*
 * Builds two dialogs that edit a caller's record through rules rather than directly. In the
 * bit-string dialog a click on a check box goes straight into m_rules, a new length changes the
 * rules first and rebuilds the rows after, and OK copies the result out. The prescale dialog keeps
 * no working value: its two number texts are read and applied together on OK.
 */
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "FieldsDlg.h"

using namespace dmq::input;

namespace {
constexpr int kNameWidth = 190;
constexpr int kListHeight = 220;
constexpr int kPrescaleTextLength = 10;
} // namespace

CInputBitStringDlg::CInputBitStringDlg(const std::string& label, PELORIX_BIT_STRING& value,
                                       PELORIX_PROPERTY_ID property, plxprompt::MessageBox& errors,
                                       QWidget* parent)
    : CInputDialogBase("Input bit-string", label, errors, parent), m_value(value),
      m_rules(value, property) {
    m_list = new QTreeWidget;
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({"Name"});
    m_list->setColumnWidth(0, kNameWidth);
    m_list->setRootIsDecorated(false);
    m_list->setMinimumSize(kNameWidth + 40, kListHeight);
    m_length = new QComboBox;
    for (const std::string& length : CBitStringRules::Lengths())
        m_length->addItem(QString::fromStdString(length));
    m_length->setCurrentIndex(m_rules.LengthIndex());
    m_length->setEnabled(m_rules.LengthChosen());
    Fields()->addWidget(m_list, 0, 0);
    Fields()->addWidget(m_length, 1, 0);
    FillRows();
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // The row's place in the list serves as its index in the rules, which holds because
        // FillRows adds the rows in the order of Names() and nothing here sorts the list.
        m_rules.Check(static_cast<size_t>(m_list->indexOfTopLevelItem(item)),
                      item->checkState(0) == Qt::Checked);
    });
    connect(m_length, &QComboBox::activated, this, [this](int index) {
        // The rules must take the new length before the rows are read again, as Names() and
        // Checks() may then differ.
        m_rules.ChooseLength(index);
        FillRows();
    });
}

void CInputBitStringDlg::FillRows() {
    // Signals stay blocked until the function returns, so a rebuild is not taken for the user's
    // clicks.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (size_t row = 0; row < m_rules.Names().size(); ++row) {
        auto* item = new QTreeWidgetItem(QStringList{QString::fromStdString(m_rules.Names()[row])});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, m_rules.Checks()[row] ? Qt::Checked : Qt::Unchecked);
        m_list->addTopLevelItem(item);
    }
}

void CInputBitStringDlg::accept() {
    // This dialog assigns the record here alone; Cancel does not pass through accept.
    m_value = m_rules.Value();
    QDialog::accept();
}

CInputPrescaleDlg::CInputPrescaleDlg(const std::string& label, PELORIX_PRESCALE& value,
                                     plxprompt::MessageBox& errors, QWidget* parent)
    : CInputDialogBase("Input prescale", label, errors, parent), m_value(value) {
    const PrescaleFields fields = PrescaleFieldsOf(value);
    m_multiplier = new CIntegerSpin(0, INT32_MAX);
    m_multiplier->SetText(fields.multiplier);
    m_moduloDivide = new CIntegerSpin(0, INT32_MAX);
    m_moduloDivide->SetText(fields.moduloDivide);
    // Ten characters hold 4294967295, the largest 32-bit unsigned number.
    for (CIntegerSpin* spin : {m_multiplier, m_moduloDivide})
        spin->Edit()->setMaxLength(kPrescaleTextLength);
    AddRow(0, "&Multiplier", m_multiplier);
    AddRow(1, "Modulo &divide", m_moduloDivide);
}

void CInputPrescaleDlg::accept() {
    const PrescaleFields fields{m_multiplier->Text(), m_moduloDivide->Text()};
    // ApplyPrescale gets the caller's record itself, so success needs no assignment afterwards.
    if (const std::optional<Rejection> refused = ApplyPrescale(fields, m_value)) {
        // An empty field keeps the dialog open as it is; other text takes the focus.
        const std::string& text =
            refused->field == kMultiplierField ? fields.multiplier : fields.moduloDivide;
        if (!text.empty())
            Refuse("", refused->field == kMultiplierField ? m_multiplier : m_moduloDivide);
        return;
    }
    QDialog::accept();
}
