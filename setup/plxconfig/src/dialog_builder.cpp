// The controls of the configuration dialogs.
#include "dialog_builder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include "control_ids.h"

namespace plxcfg::ui {

namespace {

// Makes the dialogs' widgets and stamps them with their control id as decimal text in objectName,
// so that id 510 becomes "510". Most helpers create the widget under the given parent, which then
// owns it, pass it through Named and set the few properties the dialogs share. AddForm makes a
// layout without an id, and MakeOkCancel also wires its buttons to the dialog.
template <typename W> W* Named(W* widget, uint32_t id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

QLineEdit* MakeEdit(QWidget* parent, uint32_t id, int max_length, bool digits) {
    auto* edit = Named(new QLineEdit(parent), id);
    // With 0 the call is skipped and Qt's own default limit stays in force.
    if (max_length > 0)
        edit->setMaxLength(max_length);
    // The pattern also accepts an empty field, so the rules still have to handle empty text. The
    // edit is the validator's parent and deletes it, since setValidator takes no ownership.
    if (digits)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
    return edit;
}

QComboBox* MakeDropDown(QWidget* parent, uint32_t id) {
    auto* combo = Named(new QComboBox(parent), id);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

QComboBox* MakeEditCombo(QWidget* parent, uint32_t id, int max_length) {
    auto* combo = Named(new QComboBox(parent), id);
    combo->setEditable(true);
    // Without this, pressing Enter would add the typed text to the list of entries.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() is null until the combo box is editable, so setEditable has to come first.
    combo->lineEdit()->setMaxLength(max_length);
    return combo;
}

QCheckBox* MakeCheck(QWidget* parent, uint32_t id, const char* text) {
    return Named(new QCheckBox(QString::fromUtf8(text), parent), id);
}

QRadioButton* MakeRadio(QWidget* parent, uint32_t id, const char* text) {
    return Named(new QRadioButton(QString::fromUtf8(text), parent), id);
}

QPushButton* MakeButton(QWidget* parent, uint32_t id, const char* text) {
    auto* button = Named(new QPushButton(QString::fromUtf8(text), parent), id);
    // Push buttons in a QDialog are auto-default; left so, a focused button would take the Enter
    // key from OK.
    button->setAutoDefault(false);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* text, QWidget* buddy, uint32_t id) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    if (id != 0)
        label->setObjectName(QString::number(id));
    // The buddy gets the focus when the user presses the mnemonic marked by & in the text.
    label->setBuddy(buddy);
    return label;
}

// titles and widths must each hold at least as many elements as columns says, as both are read up
// to that count.
QTreeWidget* MakeReportList(QWidget* parent, uint32_t id, const char* const* titles,
                            const int* widths, int columns) {
    auto* list = Named(new QTreeWidget(parent), id);
    list->setColumnCount(columns);
    QStringList headers;
    for (int c = 0; c < columns; ++c)
        headers << QString::fromUtf8(titles[c]);
    list->setHeaderLabels(headers);
    for (int c = 0; c < columns; ++c)
        list->setColumnWidth(c, widths[c]);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    // The last column fills the space that is left, so its entry in widths does not fix its final
    // size.
    list->header()->setStretchLastSection(true);
    return list;
}

QFormLayout* AddForm(QBoxLayout* layout) {
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The form is created without a parent; adding it here hands its ownership to the outer
    // layout.
    layout->addLayout(form);
    return form;
}

QDialogButtonBox* MakeOkCancel(QDialog* dialog) {
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* ok = box->addButton(QDialogButtonBox::Ok);
    QPushButton* cancel = box->addButton(QDialogButtonBox::Cancel);
    ok->setObjectName(QString::number(ctl::kOk));
    cancel->setObjectName(QString::number(ctl::kCancel));
    ok->setDefault(true);
    // accept and reject are virtual, so a dialog that overrides accept receives the OK click and
    // can stay open by not calling the base version.
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace plxcfg::ui
