// What a value's rules ask for when one of their fields is edited: an input
// dialog over a working copy, the list dialog over a nested list, or a value
// editor over a value the rules hold. The rules decide and build the
// request and open nothing; the window runs it (RunFieldEdit) and, when the
// user confirms, hands it back through confirm, which stores the answer in
// the rules' value.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ValueDialogs.h"
#include "ValueEditor.h"

class CListDialogRules;

namespace dmq::input {

// What a dialog's value points to (lists, value buffers), kept alive for
// the caller.
using Parts = std::vector<std::unique_ptr<CPropertyContents>>;

struct FieldEdit {
    enum class Kind { Dialog, List, Editor };

    // request's input dialog over the copy held points to.
    static FieldEdit Dialog(ValueDialogRequest request, std::shared_ptr<void> held);
    // The list dialog over list, whose element editor held keeps alive.
    static FieldEdit List(std::unique_ptr<CListDialogRules> list, std::shared_ptr<void> held);
    // editor's own dialog over contents, which it changes only on confirm.
    static FieldEdit Editor(CValueEditor& editor, CPropertyContents& contents);

    FieldEdit(FieldEdit&&) noexcept;
    FieldEdit& operator=(FieldEdit&&) noexcept;
    ~FieldEdit();

    Kind kind;
    // The working copy or element editor the request or list points into;
    // first, so that it goes last.
    std::shared_ptr<void> held;
    std::optional<ValueDialogRequest> request;
    std::unique_ptr<CListDialogRules> list;
    CValueEditor* editor = nullptr;
    CPropertyContents* contents = nullptr;
    // Stores the confirmed answer; empty where the dialog changed the value
    // itself.
    std::function<void(FieldEdit&)> confirm;

private:
    explicit FieldEdit(Kind which);
};

// The list dialog over a nested list of records (the records stay as they
// are); on confirm the edited list is joined into a new part of storage and
// store receives its records and count.
template <typename Record> using StoreList = std::function<void(Record* records, WORD count)>;
FieldEdit AskTimeValueList(const PELORIX_TIME_VALUE* entries, WORD count, Parts& storage,
                           StoreList<PELORIX_TIME_VALUE> store);
FieldEdit AskBitStringList(const PELORIX_BIT_STRING* bits, WORD count, Parts& storage,
                           StoreList<PELORIX_BIT_STRING> store);
FieldEdit AskPropertyStateList(const PELORIX_PROP_STATES* states, WORD count, Parts& storage,
                               StoreList<PELORIX_PROP_STATES> store);

} // namespace dmq::input
