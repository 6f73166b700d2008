/*
 * Shows a rules object as a one-column list with buttons and passes the user's actions back to it.
 * The rules hold the rows and the selection, and the widgets are a copy of them. A button handler
 * calls the rules, and when they return true, FillRows rebuilds the rows and ends in
 * ShowSelection, which copies back the selection and the button states. A click in the list goes
 * the other way, through OnSelectionChanged.
 */
#include "ListDlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "WindowValueDialogs.h"

namespace {
constexpr int kColumnWidth = 1024;
}

// The rules are held by reference, so they must outlive the dialog.
CListDlg::CListDlg(CListDialogRules& rules, QWidget* parent) : QDialog(parent), m_rules(rules) {
    setWindowTitle(QString::fromStdString(rules.Caption()));
    m_label = new QLabel(QString::fromStdString(rules.Label()));
    m_list = new QTreeWidget;
    m_list->setColumnCount(1);
    m_list->setHeaderLabels({"#"});
    m_list->setColumnWidth(0, kColumnWidth);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_label->setBuddy(m_list);

    m_add = new QPushButton("Add");
    m_edit = new QPushButton("Edit");
    m_delete = new QPushButton("Delete");
    m_up = new QPushButton("Up");
    m_down = new QPushButton("Down");
    auto* ok = new QPushButton("OK");
    auto* cancel = new QPushButton("Cancel");
    ok->setDefault(true);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {m_add, m_edit, m_delete, m_up, m_down})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* left = new QVBoxLayout;
    left->addWidget(m_label);
    left->addWidget(m_list);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(520, 300);

    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CListDlg::OnSelectionChanged);
    // A double-click takes the same path as the Edit button.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, &CListDlg::OnEdit);
    connect(m_add, &QPushButton::clicked, this, &CListDlg::OnAdd);
    connect(m_edit, &QPushButton::clicked, this, &CListDlg::OnEdit);
    connect(m_delete, &QPushButton::clicked, this, &CListDlg::OnDelete);
    connect(m_up, &QPushButton::clicked, this, [this] { OnMove(true); });
    connect(m_down, &QPushButton::clicked, this, [this] { OnMove(false); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Asked once, here; Edit, Delete, Up and Down are asked again in ShowSelection.
    m_add->setEnabled(m_rules.CanAdd());
    FillRows();
}

void CListDlg::FillRows() {
    // clear() drops the selection. Unblocked, its signal would reach OnSelectionChanged, which
    // would store -1 in the rules and lose the row to select again.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (size_t row = 0; row < m_rules.RowCount(); ++row)
        m_list->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QString::fromStdString(m_rules.RowText(row))}));
    ShowSelection();
}

void CListDlg::ShowSelection() {
    // Unblocked, setCurrentItem would signal a change and OnSelectionChanged would call back into
    // this method.
    const QSignalBlocker quiet(m_list);
    const int row = m_rules.Selected();
    m_list->clearSelection();
    // A negative row means nothing is selected, and the list stays cleared.
    if (row >= 0)
        m_list->setCurrentItem(m_list->topLevelItem(row));
    m_edit->setEnabled(m_rules.CanEdit());
    m_delete->setEnabled(m_rules.CanDelete());
    m_up->setEnabled(m_rules.CanMove());
    m_down->setEnabled(m_rules.CanMove());
}

void CListDlg::OnSelectionChanged() {
    const QList<QTreeWidgetItem*> chosen = m_list->selectedItems();
    // An empty selection is passed on as -1, the counterpart of the test in ShowSelection.
    m_rules.Select(chosen.isEmpty() ? -1 : m_list->indexOfTopLevelItem(chosen.front()));
    ShowSelection();
}

void CListDlg::OnAdd() {
    CWindowValueDialogs dialogs(this);
    if (m_rules.Add(dialogs))
        FillRows();
}

void CListDlg::OnEdit() {
    CWindowValueDialogs dialogs(this);
    if (m_rules.EditSelected(dialogs))
        FillRows();
}

void CListDlg::OnDelete() {
    if (m_rules.DeleteSelected())
        FillRows();
}

void CListDlg::OnMove(bool up) {
    if (up ? m_rules.MoveUp() : m_rules.MoveDown())
        FillRows();
}
