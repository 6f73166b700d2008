// The rules of the list dialog, without widgets: the rows, which buttons
// are enabled, and what each button does to the elements.
#pragma once

#include <string>

#include "ListEditor.h"

class CListDialogRules {
public:
    // The dialog owns elements until TakeElements; an array is filled up
    // with default elements to its fixed count.
    CListDialogRules(CValueEditor& element, uint32_t fixedCount, std::string label,
                     ElementList elements);

    std::string Caption() const;
    const std::string& Label() const { return m_label; }
    size_t RowCount() const { return m_rows.size(); }
    std::string RowText(size_t row) const;
    // The selected row, -1 for none.
    int Selected() const { return m_selected; }
    void Select(int row);

    bool CanAdd() const { return m_fixedCount == 0; }
    bool CanEdit() const { return m_selected >= 0; }
    bool CanDelete() const { return m_selected >= 0 && m_fixedCount == 0; }
    bool CanMove() const { return m_selected >= 0; }

    // Each returns whether the rows changed.
    // Add and EditSelected ask dialogs for the element's dialog.
    bool Add(IValueDialogs& dialogs);
    bool EditSelected(IValueDialogs& dialogs);
    bool DeleteSelected();
    bool MoveUp();
    bool MoveDown();

    // OK: the elements in row order pass to the caller.
    ElementList TakeElements();

private:
    bool Swap(int other);

    CValueEditor& m_element;
    uint32_t m_fixedCount;
    std::string m_label;
    ElementList m_rows;
    int m_selected = -1;
};
