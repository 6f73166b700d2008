// The list dialog: the elements of a list or array value, one row each,
// with Add, Edit, Delete, Up and Down. Its rules live in CListDialogRules.
#pragma once

#include <QDialog>

#include "ListDialogRules.h"

class QLabel;
class QPushButton;
class QTreeWidget;

class CListDlg : public QDialog {
public:
    static constexpr int kTemplate = 20051;

    explicit CListDlg(CListDialogRules& rules, QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_list; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* UpButton() const { return m_up; }
    QPushButton* DownButton() const { return m_down; }

private:
    void FillRows();
    void ShowSelection();
    void OnSelectionChanged();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnMove(bool up);

    CListDialogRules& m_rules;
    QLabel* m_label;
    QTreeWidget* m_list;
    QPushButton* m_add;
    QPushButton* m_edit;
    QPushButton* m_delete;
    QPushButton* m_up;
    QPushButton* m_down;
};
