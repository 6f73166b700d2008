/*
 * Builds the list, number edit and combo boxes that the pages share. The number edit couples a
 * line edit with a spin box reduced to its arrows: a step of the arrows rewrites the text, while
 * typing moves the spin silently. The text is therefore the value that counts, and the spin only
 * follows it.
 */
#include "page_widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QRegularExpressionValidator>

namespace {

// The arrows of a spin box without its own text: the edit beside it shows
// the value.
class ArrowsOnly : public QSpinBox {
public:
    ArrowsOnly() { lineEdit()->hide(); }
};

} // namespace

QTreeWidget* ReportList(int id, const QStringList& columns, bool multiSelect) {
    auto list = Named(new QTreeWidget, id);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection
                                       : QAbstractItemView::SingleSelection);
    // Grid lines between the cells; a styled item draws its own selection.
    list->setStyleSheet(QStringLiteral("QTreeView::item { border: 1px solid #d0d0d0; }"
                                       "QTreeView::item:selected { background: palette(highlight); "
                                       "color: palette(highlighted-text); }"));
    return list;
}

CSpinEdit::CSpinEdit(int editId, int spinId, int minimum, int maximum, int maxLength)
    : edit_(Named(new QLineEdit, editId)), spin_(Named<QSpinBox>(new ArrowsOnly, spinId)) {
    edit_->setMaxLength(maxLength);
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit_));
    // Room for two digits more than can be typed: a maxLength of 4 gives the width of six zeros
    // plus 8 pixels.
    edit_->setMaximumWidth(edit_->fontMetrics().horizontalAdvance(QString(maxLength + 2, '0')) + 8);
    spin_->setRange(minimum, maximum);
    spin_->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // As wide as it is high, which leaves room for little but the arrows.
    spin_->setFixedWidth(spin_->sizeHint().height());
    auto layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit_);
    layout->addWidget(spin_);
    // The arrows step from the edit's value, kept inside the range.
    connect(spin_, &QSpinBox::valueChanged, edit_,
            [this](int value) { edit_->setText(QString::number(value)); });
    connect(edit_, &QLineEdit::textChanged, spin_, [this] {
        // Without the blocker the clamped value would come back through valueChanged and replace
        // the typed text: in a range of 1 to 100, a typed 500 would turn into 100. As it is, the
        // edit keeps 500 and the next step down writes 99.
        QSignalBlocker quiet(spin_);
        spin_->setValue(static_cast<int>(Value()));
    });
}

// Empty text and a number too large for unsigned both fail to convert and give 0.
unsigned CSpinEdit::Value() const {
    bool ok = false;
    const unsigned value = edit_->text().toUInt(&ok);
    return ok ? value : 0;
}

void CSpinEdit::SetEnabled(bool on) {
    edit_->setEnabled(on);
    spin_->setEnabled(on);
}

void FillCombo(QComboBox* combo, const std::vector<std::string>& texts, int index) {
    QSignalBlocker quiet(combo);
    combo->clear();
    for (const std::string& text : texts)
        combo->addItem(QString::fromStdString(text));
    // Needed even for -1, because adding the first item to an empty combo box selects it.
    combo->setCurrentIndex(index);
}

// opening_ runs first so that items it changes already show in the list; it must hold a callable
// function.
void COpeningCombo::showPopup() {
    opening_();
    QComboBox::showPopup();
}
