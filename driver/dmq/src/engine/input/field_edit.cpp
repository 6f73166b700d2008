/*
 * Builds the FieldEdit objects through which a field's value is asked for, by a value dialog, a
 * list dialog or another editor. The three Ask functions differ only in their record and editor
 * types and share one template. The template opens a list dialog on the current records and leaves
 * a confirm step that runs later, passes the edited array to a store callback and keeps its memory
 * in storage.
 */
#include "FieldEdit.h"

#include "ListDialogRules.h"
#include "TypeEditors.h"

namespace dmq::input {

namespace {

// The list dialog over count records of Editor's type; on confirm the
// edited list becomes a new part of storage.
template <typename Editor, typename Record>
FieldEdit AskNestedList(const Record* records, WORD count, Parts& storage,
                        StoreList<Record> store) {
    // Shared by the edit and its confirm step, because the list rules are built on a plain
    // reference to it.
    auto element = std::make_shared<Editor>();
    auto rules = std::make_unique<CListDialogRules>(
        *element, 0, element->GetName(), NestedElements(*element, records, count, sizeof(Record)));
    FieldEdit edit = FieldEdit::List(std::move(rules), element);
    // Holds storage by reference until the answer is confirmed, so the caller's Parts must still
    // exist then.
    edit.confirm = [element, &storage, store = std::move(store)](FieldEdit& answered) {
        auto joined = std::make_unique<CPropertyContents>();
        JoinElements(*element, answered.list->TakeElements(), *joined);
        // Must run before joined is moved into storage below. The move leaves the heap object
        // where it is, so the pointer given to store stays good while storage keeps that entry. An
        // empty result is passed as null.
        store(static_cast<Record*>(joined->BufferSize == 0 ? nullptr : joined->Buffer),
              joined->ElementsNum);
        storage.push_back(std::move(joined));
    };
    return edit;
}

} // namespace

FieldEdit::FieldEdit(Kind which) : kind(which) {}
FieldEdit::FieldEdit(FieldEdit&&) noexcept = default;
FieldEdit& FieldEdit::operator=(FieldEdit&&) noexcept = default;
FieldEdit::~FieldEdit() = default;

FieldEdit FieldEdit::Dialog(ValueDialogRequest request, std::shared_ptr<void> held) {
    FieldEdit edit(Kind::Dialog);
    edit.request.emplace(std::move(request));
    edit.held = std::move(held);
    return edit;
}

FieldEdit FieldEdit::List(std::unique_ptr<CListDialogRules> list, std::shared_ptr<void> held) {
    FieldEdit edit(Kind::List);
    edit.list = std::move(list);
    edit.held = std::move(held);
    return edit;
}

// Keeps plain pointers and puts nothing in held, so the caller must keep both objects alive while
// the edit is in use.
FieldEdit FieldEdit::Editor(CValueEditor& editor, CPropertyContents& contents) {
    FieldEdit edit(Kind::Editor);
    edit.editor = &editor;
    edit.contents = &contents;
    return edit;
}

FieldEdit AskTimeValueList(const PELORIX_TIME_VALUE* entries, WORD count, Parts& storage,
                           StoreList<PELORIX_TIME_VALUE> store) {
    return AskNestedList<CTimeValueEditor>(entries, count, storage, std::move(store));
}

FieldEdit AskBitStringList(const PELORIX_BIT_STRING* bits, WORD count, Parts& storage,
                           StoreList<PELORIX_BIT_STRING> store) {
    return AskNestedList<CBitStringEditor>(bits, count, storage, std::move(store));
}

FieldEdit AskPropertyStateList(const PELORIX_PROP_STATES* states, WORD count, Parts& storage,
                               StoreList<PELORIX_PROP_STATES> store) {
    return AskNestedList<CPropertyStateEditor>(states, count, storage, std::move(store));
}

} // namespace dmq::input
