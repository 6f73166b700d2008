// Controls over the widgets of a dialog, found by their objectName.
#include "widget_controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>

#include "port_table_rules.h"

namespace plxcfg {

namespace {

// Masking runs on a flag and a role. MarkMasked sets the property on a combo, SetItems then shows
// kMaskCharacter in place of each entry and keeps the real text under kSecretRole, Items reads it
// back, and Select empties the edit field. The property has to be set before SetItems runs,
// because entries already added keep the form they were added in.
constexpr const char* kMaskedProperty = "plxMasked";
constexpr int kSecretRole = Qt::UserRole;
constexpr QChar kMaskCharacter = QChar(0x25CF);
constexpr int kMaskLength = 8;

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// A combo that was never marked has no such property; the invalid QVariant then converts to false,
// so ordinary combos need no setup.
bool IsMasked(const QWidget* w) {
    return w->property(kMaskedProperty).toBool();
}

} // namespace

void MarkMasked(QWidget* combo) {
    combo->setProperty(kMaskedProperty, true);
}

QIcon RowIconPicture(uint32_t icon) {
    QStyle* style = QApplication::style();
    switch (icon) {
    case kIconPhysical:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    case kIconVirtual:
        return style->standardIcon(QStyle::SP_DirIcon);
    case kIconPointToPoint:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    case kIconProblem:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    default:
        return QIcon();
    }
}

// findChild searches all descendants but not root_ itself, hence the separate test first. The name
// is the id in decimal, so id 1001 matches "1001". An id without a widget gives null, which
// qobject_cast passes on as null; callers that use the pointer directly must check it.
QWidget* WidgetControls::Find(uint32_t id) const {
    if (root_->objectName() == QString::number(id))
        return root_;
    return root_->findChild<QWidget*>(QString::number(id));
}

std::string WidgetControls::Text(uint32_t id) const {
    QWidget* w = Find(id);
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        if (combo->isEditable())
            return combo->currentText().toStdString();
        // A combo that only lists has index -1 while nothing is chosen, and that reads as an empty
        // text.
        return combo->currentIndex() < 0 ? std::string() : combo->currentText().toStdString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text().toStdString();
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text().toStdString();
    return {};
}

void WidgetControls::SetText(uint32_t id, const std::string& text) {
    QWidget* w = Find(id);
    if (w == nullptr)
        return;
    const QSignalBlocker block(w);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // A stored value longer than the field takes is shown whole, for the
        // check to refuse, never cut by the field.
        const QString value = Q(text);
        // QLineEdit cuts setText to maxLength, so the limit has to grow first: 64 characters for a
        // field of 63 raise it to 64. It stays raised afterwards.
        if (value.size() > edit->maxLength())
            edit->setMaxLength(static_cast<int>(value.size()));
        edit->setText(value);
    } else if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->isEditable())
        combo->setEditText(Q(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(Q(text));
    else if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(Q(text));
}

bool WidgetControls::Checked(uint32_t id) const {
    // A missing widget, or one that is not a button, reads as unchecked.
    auto* button = qobject_cast<QAbstractButton*>(Find(id));
    return button != nullptr && button->isChecked();
}

void WidgetControls::SetChecked(uint32_t id, bool checked) {
    if (auto* button = qobject_cast<QAbstractButton*>(Find(id))) {
        const QSignalBlocker block(button);
        button->setChecked(checked);
    }
}

bool WidgetControls::Enabled(uint32_t id) const {
    QWidget* w = Find(id);
    // isEnabled also counts the ancestors, so a widget inside a disabled parent reads as disabled
    // even after SetEnabled(id, true).
    return w != nullptr && w->isEnabled();
}

void WidgetControls::SetEnabled(uint32_t id, bool enabled) {
    if (QWidget* w = Find(id))
        w->setEnabled(enabled);
}

void WidgetControls::SetVisible(uint32_t id, bool visible) {
    if (QWidget* w = Find(id))
        w->setVisible(visible);
}

std::vector<std::string> WidgetControls::Items(uint32_t id) const {
    std::vector<std::string> items;
    if (auto* combo = qobject_cast<QComboBox*>(Find(id)))
        for (int i = 0; i < combo->count(); ++i) {
            // Only masked entries carry data under this role. The test is for validity and not for
            // emptiness, so an empty secret comes back as "" and not as the mask characters.
            const QVariant secret = combo->itemData(i, kSecretRole);
            items.push_back(
                (secret.isValid() ? secret.toString() : combo->itemText(i)).toStdString());
        }
    return items;
}

void WidgetControls::SetItems(uint32_t id, const std::vector<std::string>& items) {
    auto* combo = qobject_cast<QComboBox*>(Find(id));
    if (combo == nullptr)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    for (const std::string& item : items) {
        // addItem stores its second argument under Qt::UserRole, the same role as kSecretRole. The
        // mask has a fixed length, so the list does not tell how long a secret is.
        if (IsMasked(combo))
            combo->addItem(QString(kMaskLength, kMaskCharacter), Q(item));
        else
            combo->addItem(Q(item));
    }
    // QComboBox makes the first entry added to an empty list the current one; this undoes it, so
    // that nothing is chosen until Select is called.
    combo->setCurrentIndex(-1);
}

std::vector<Row> WidgetControls::Rows(uint32_t id) const {
    std::vector<Row> rows;
    if (auto* list = qobject_cast<QTreeWidget*>(Find(id)))
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            Row row;
            // Each row gets one cell per column, so a row written with fewer cells comes back
            // filled up with empty ones.
            for (int c = 0; c < list->columnCount(); ++c)
                row.cells.push_back(item->text(c).toStdString());
            row.icon = item->data(0, Qt::UserRole).toUInt();
            rows.push_back(row);
        }
    return rows;
}

void WidgetControls::SetRows(uint32_t id, const std::vector<Row>& rows) {
    auto* list = qobject_cast<QTreeWidget*>(Find(id));
    if (list == nullptr)
        return;
    const QSignalBlocker block(list);
    list->clear();
    for (const Row& row : rows) {
        // The list owns the item from here on and deletes it in clear(), so nothing is freed here.
        auto* item = new QTreeWidgetItem(list);
        for (size_t c = 0; c < row.cells.size(); ++c)
            item->setText(static_cast<int>(c), Q(row.cells[c]));
        // The number is kept beside the picture because Rows cannot turn a QIcon back into it.
        item->setData(0, Qt::UserRole, row.icon);
        if (row.icon != 0)
            item->setIcon(0, RowIconPicture(row.icon));
    }
}

int WidgetControls::Selected(uint32_t id) const {
    QWidget* w = Find(id);
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return combo->currentIndex();
    if (auto* list = qobject_cast<QTreeWidget*>(w)) {
        const QList<QTreeWidgetItem*> selected = list->selectedItems();
        return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.front());
    }
    return -1;
}

void WidgetControls::Select(uint32_t id, int index) {
    QWidget* w = Find(id);
    if (w == nullptr)
        return;
    const QSignalBlocker block(w);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // With three entries, index 2 is chosen while 3 or more becomes -1, nothing chosen.
        combo->setCurrentIndex(index < combo->count() ? index : -1);
        // Choosing an entry copies its mask characters into the field, where Text would return
        // them as if typed. Clearing the field leaves the current index alone, so Selected still
        // names the entry.
        if (IsMasked(combo))
            combo->clearEditText();
    } else if (auto* list = qobject_cast<QTreeWidget*>(w)) {
        // The selection model is an object of its own, which the blocker on the list does not
        // silence.
        const QSignalBlocker block_selection(list->selectionModel());
        list->clearSelection();
        // topLevelItem gives null past the end, so an index out of range just leaves the list
        // without a selection.
        if (QTreeWidgetItem* item = index >= 0 ? list->topLevelItem(index) : nullptr) {
            item->setSelected(true);
            list->setCurrentItem(item);
            list->scrollToItem(item);
        }
        // With the selection model silenced the view is not told what changed, so it has to be
        // repainted explicitly.
        list->viewport()->update();
    }
}

void WidgetControls::Focus(uint32_t id) {
    QWidget* w = Find(id);
    if (w == nullptr)
        return;
    w->setFocus(Qt::OtherFocusReason);
    // The text is selected so that typing replaces the refused or old value.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

} // namespace plxcfg
