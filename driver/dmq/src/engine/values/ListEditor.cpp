/*
 * Edits a property value that is a list by splitting its buffer into one value per element,
 * running the list dialog on those, and joining them back into a single buffer. The dialog works
 * on the separate values, so a cancelled dialog leaves the original contents unchanged. The same
 * split and join serve lists nested inside another value, which arrive as a pointer and a count.
 */
#include "ListEditor.h"

#include <cstring>

#include "ListDialogRules.h"
#include "TypeEditors.h"

namespace {

constexpr uint32_t kListValueSize = 12288;

// Bytes of the element at bytes, of at most room bytes; 0 when it does not
// fit.
uint32_t ElementSizeWithin(const CValueEditor& element, const std::byte* bytes, size_t room) {
    if (element.GetDataType() == PELORIX_DT_STRING) {
        // Strings vary in length, so the terminating zero marks the end and is counted: AB takes 3
        // bytes. Without a zero inside room the element does not fit.
        const void* end = std::memchr(bytes, '\0', room);
        return end == nullptr
                   ? 0
                   : static_cast<uint32_t>(static_cast<const std::byte*>(end) - bytes + 1);
    }
    const uint32_t size = element.GetValueSize(bytes);
    return size <= room ? size : 0;
}

} // namespace

CListEditor::CListEditor(std::unique_ptr<CValueEditor> element, uint32_t fixedCount)
    : m_element(std::move(element)), m_fixedCount(fixedCount) {}

PELORIX_DATA_TYPE CListEditor::GetDataType() const {
    return m_element->GetDataType();
}

uint32_t CListEditor::GetValueSize(const void*) const {
    return kListValueSize;
}

bool CListEditor::Edit(IValueDialogs& dialogs, CPropertyContents& contents) {
    CListDialogRules rules(*m_element, m_fixedCount, GetName(),
                           SplitElements(*m_element, contents));
    if (!dialogs.RunListDialog(rules))
        return false;
    JoinElements(*m_element, rules.TakeElements(), contents);
    return true;
}

ElementList SplitElements(const CValueEditor& element, const PELORIX_PROPERTY_CONTENTS& contents) {
    ElementList elements;
    if (contents.Type == PELORIX_DT_NULL || contents.Buffer == nullptr)
        return elements;
    const auto* bytes = static_cast<const std::byte*>(contents.Buffer);
    size_t at = 0;
    for (uint32_t i = 0; i < contents.ElementsNum; ++i) {
        // Trusts neither count nor size alone: with 4-byte elements, 5 announced and a 10-byte
        // buffer, two are taken and the third, with 2 bytes left, ends the loop.
        const uint32_t size = ElementSizeWithin(element, bytes + at, contents.BufferSize - at);
        if (size == 0)
            break;
        elements.push_back(element.CreateContents(size, bytes + at));
        at += size;
    }
    return elements;
}

void JoinElements(const CValueEditor& element, const ElementList& elements,
                  CPropertyContents& contents) {
    contents.Free();
    // The type goes first: it says where the elements hold nested parts.
    contents.Type = element.GetDataType();
    for (const auto& value : elements)
        contents.Append(element.GetValueSize(value->Buffer), value->Buffer);
    // Append grows the buffer but does not count elements, so the number is set here.
    contents.ElementsNum = static_cast<WORD>(elements.size());
}

ElementList NestedElements(const CValueEditor& element, const void* records, WORD count,
                           size_t recordSize) {
    CPropertyContents current;
    // Type and count must be set before Assign, which uses both to find the nested parts to copy.
    current.Type = element.GetDataType();
    current.ElementsNum = count;
    current.Assign(records == nullptr ? 0 : static_cast<uint32_t>(count * recordSize), records);
    // current is destroyed on return, so the elements must own their bytes.
    return SplitElements(element, current);
}

bool EditTimeValueList(IValueDialogs& dialogs, PELORIX_TIME_VALUE*& entries, WORD& count,
                       CPropertyContents& storage) {
    CTimeValueEditor element;
    CListDialogRules rules(element, 0, element.GetName(),
                           NestedElements(element, entries, count, sizeof *entries));
    if (!dialogs.RunListDialog(rules))
        return false;
    JoinElements(element, rules.TakeElements(), storage);
    // entries now points into storage, so storage must outlive it and stay unchanged while it is
    // used. An empty list gives null.
    entries = static_cast<PELORIX_TIME_VALUE*>(storage.BufferSize == 0 ? nullptr : storage.Buffer);
    count = storage.ElementsNum;
    return true;
}
