// The rules of the dialogs that show a value as a few parts: drop-downs that
// choose a kind, check boxes, field rows (a caption, the field's rendered
// text and "..." that edits the field in its own dialog) and buttons that
// edit a nested list. The dialogs of CFieldsDlg only show these; a row or a
// button answers what it wants asked (FieldEdit), so tests read the request
// or run it over scripted dialogs.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FieldEdit.h"
#include "InputRules.h"

namespace dmq::input {

// A drop-down: its caption, its entries, the entry shown (-1 for none) and
// what choosing an entry does.
struct KindChoice {
    std::string caption;
    std::vector<std::string> entries;
    std::function<int()> current;
    std::function<void(int)> choose;
};

struct CheckOption {
    std::string caption;
    std::function<bool()> checked;
    std::function<void(bool)> set;
};

// A field row. ask is empty where the field has no dialog, and answers
// nothing where the field's current kind has none; enabled is empty where the
// row is always enabled.
struct FieldRow {
    std::string caption;
    std::function<std::string()> text;
    std::function<std::optional<FieldEdit>()> ask;
    std::function<bool()> enabled;
};

struct ActionButton {
    std::string caption;
    std::function<std::optional<FieldEdit>()> ask;
};

// Where a refusal sends the focus: a drop-down by its position.
constexpr int kChoiceField = 100;

class CFieldRules {
public:
    virtual ~CFieldRules() = default;
    CFieldRules(const CFieldRules&) = delete;
    CFieldRules& operator=(const CFieldRules&) = delete;

    const char* Caption() const { return m_caption; }
    const std::vector<KindChoice>& Choices() const { return m_choices; }
    const std::vector<CheckOption>& Checks() const { return m_checks; }
    const std::vector<FieldRow>& Rows() const { return m_rows; }
    const std::vector<ActionButton>& Buttons() const { return m_buttons; }
    // The parts in the order they are shown, each by its kind and position.
    enum class Part { Choice, Check, Row, Button };
    const std::vector<std::pair<Part, size_t>>& Order() const { return m_order; }
    // Called on OK: nothing when the value may go back to the caller.
    virtual std::optional<Rejection> Accept() { return std::nullopt; }

protected:
    explicit CFieldRules(const char* caption) : m_caption(caption) {}
    void AddChoice(KindChoice choice);
    void AddCheck(CheckOption check);
    void AddRow(FieldRow row);
    void AddButton(ActionButton button);

private:
    const char* m_caption;
    std::vector<KindChoice> m_choices;
    std::vector<CheckOption> m_checks;
    std::vector<FieldRow> m_rows;
    std::vector<ActionButton> m_buttons;
    std::vector<std::pair<Part, size_t>> m_order;
};

// A printer's text: print writes at most size bytes into buffer.
std::string Printed(const std::function<int32_t(char*, int32_t)>& print);

// What the window should open to edit the Record at field (a member of a
// packed record, so reached by address): request's dialog over a copy. On
// confirm the field takes the copy, and keep (when given) what it points to.
template <typename Record>
FieldEdit AskField(ValueDialogRequest request, void* field, Parts* keep = nullptr) {
    auto copy = std::make_shared<Record>();
    std::memcpy(copy.get(), field, sizeof(Record));
    request.value = copy.get();
    request.size = sizeof(Record);
    FieldEdit edit = FieldEdit::Dialog(std::move(request), copy);
    edit.confirm = [field, keep](FieldEdit& answered) {
        std::memcpy(field, answered.held.get(), sizeof(Record));
        if (keep != nullptr)
            for (auto& part : answered.request->parts)
                keep->push_back(std::move(part));
    };
    return edit;
}

// A request for dialog labelled label, with the date or time fields shown.
ValueDialogRequest Request(ValueDialog dialog, const char* label);
ValueDialogRequest DateRequest(const char* label);
ValueDialogRequest TimeRequest(const char* label);

} // namespace dmq::input
