/*
 * Collects a dialog's controls in one list per kind plus a common order list, and provides helpers
 * that prepare value dialog requests and turn a print callback's output into a string.
 */
#include "FieldRules.h"

#include <vector>

namespace dmq::input {

namespace {
constexpr int32_t kPrintRoom = 4096;
}

void CFieldRules::AddChoice(KindChoice choice) {
    // The size is read before the push, so it is the new entry's index in its own list. A choice,
    // a row and another choice give (Choice, 0), (Row, 0), (Choice, 1).
    m_order.emplace_back(Part::Choice, m_choices.size());
    m_choices.push_back(std::move(choice));
}

void CFieldRules::AddCheck(CheckOption check) {
    m_order.emplace_back(Part::Check, m_checks.size());
    m_checks.push_back(std::move(check));
}

void CFieldRules::AddRow(FieldRow row) {
    m_order.emplace_back(Part::Row, m_rows.size());
    m_rows.push_back(std::move(row));
}

void CFieldRules::AddButton(ActionButton button) {
    m_order.emplace_back(Part::Button, m_buttons.size());
    m_buttons.push_back(std::move(button));
}

std::string Printed(const std::function<int32_t(char*, int32_t)>& print) {
    std::vector<char> buffer(kPrintRoom, '\0');
    print(buffer.data(), kPrintRoom);
    // Ends the text even if print filled the buffer, so at most 4095 characters come back.
    buffer.back() = '\0';
    return buffer.data();
}

ValueDialogRequest Request(ValueDialog dialog, const char* label) {
    ValueDialogRequest request(dialog);
    request.label = label;
    return request;
}

ValueDialogRequest DateRequest(const char* label) {
    ValueDialogRequest request = Request(ValueDialog::DateTime, label);
    request.dateShown = true;
    return request;
}

ValueDialogRequest TimeRequest(const char* label) {
    ValueDialogRequest request = Request(ValueDialog::DateTime, label);
    request.timeShown = true;
    return request;
}

} // namespace dmq::input
