/*
 * Holds the rows and the selection behind a list dialog, apart from any window. The element editor
 * creates, prints and edits single rows; the caller collects the result with TakeElements.
 * m_selected is a valid row or -1, which the methods that index m_rows depend on.
 */
#include "ListDialogRules.h"

#include <utility>

CListDialogRules::CListDialogRules(CValueEditor& element, uint32_t fixedCount, std::string label,
                                   ElementList elements)
    : m_element(element), m_fixedCount(fixedCount), m_label(std::move(label)),
      m_rows(std::move(elements)) {
    // Only fills up: rows beyond m_fixedCount are kept.
    while (m_rows.size() < m_fixedCount)
        m_rows.push_back(m_element.CreateContents(0, nullptr));
    m_selected = m_rows.empty() ? -1 : 0;
}

std::string CListDialogRules::Caption() const {
    return "Input list of " + m_element.GetDataTypeName();
}

std::string CListDialogRules::RowText(size_t row) const {
    std::string text;
    m_element.Print(*m_rows.at(row), text);
    return text;
}

void CListDialogRules::Select(int row) {
    m_selected = row >= 0 && static_cast<size_t>(row) < m_rows.size() ? row : -1;
}

bool CListDialogRules::Add(IValueDialogs& dialogs) {
    if (!CanAdd())
        return false;
    auto value = m_element.CreateContents(0, nullptr);
    // The row joins the list only after a confirmed edit; a cancelled one is dropped.
    if (!m_element.Edit(dialogs, *value))
        return false;
    m_rows.push_back(std::move(value));
    return true;
}

bool CListDialogRules::EditSelected(IValueDialogs& dialogs) {
    return CanEdit() && m_element.Edit(dialogs, *m_rows[m_selected]);
}

bool CListDialogRules::DeleteSelected() {
    if (!CanDelete())
        return false;
    m_rows.erase(m_rows.begin() + m_selected);
    // Selecting the same index picks the row that moved up; after deleting the last row it gives
    // -1.
    Select(m_selected);
    return true;
}

bool CListDialogRules::MoveUp() {
    return CanMove() && Swap(m_selected - 1);
}

bool CListDialogRules::MoveDown() {
    return CanMove() && Swap(m_selected + 1);
}

bool CListDialogRules::Swap(int other) {
    if (other < 0 || static_cast<size_t>(other) >= m_rows.size())
        return false;
    std::swap(m_rows[m_selected], m_rows[other]);
    // The selection follows the moved row, so repeated moves carry it along.
    m_selected = other;
    return true;
}

ElementList CListDialogRules::TakeElements() {
    m_selected = -1;
    return std::exchange(m_rows, {});
}
