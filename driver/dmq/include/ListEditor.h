// The editor of a list or array property, and the list edits the dialogs of
// constructed values use for their nested lists.
#pragma once

#include <memory>
#include <vector>

#include "ValueEditor.h"

using ElementList = std::vector<std::unique_ptr<CPropertyContents>>;

class CListEditor : public CValueEditor {
public:
    // fixedCount 0: a list of any length; n: an array of n elements.
    CListEditor(std::unique_ptr<CValueEditor> element, uint32_t fixedCount);

    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(IValueDialogs& dialogs, CPropertyContents& contents) override;

    CValueEditor& ElementEditor() const { return *m_element; }
    uint32_t FixedCount() const { return m_fixedCount; }

private:
    std::unique_ptr<CValueEditor> m_element;
    uint32_t m_fixedCount;
};

// The elements of contents, one new value each. The split stays inside the
// buffer: a string without its terminator or a count beyond the buffer ends
// it.
ElementList SplitElements(const CValueEditor& element, const PELORIX_PROPERTY_CONTENTS& contents);
// Puts elements into contents, in order, as a value of their type.
void JoinElements(const CValueEditor& element, const ElementList& elements,
                  CPropertyContents& contents);

// The elements of a nested list: count records of recordSize bytes each at
// records (none when records is null).
ElementList NestedElements(const CValueEditor& element, const void* records, WORD count,
                           size_t recordSize);

// Let the user edit a nested list in the list dialog. On OK the list is
// replaced by the edited elements, held in storage (which owns them and
// everything they point to) and true is returned; on Cancel nothing changes.
bool EditTimeValueList(IValueDialogs& dialogs, PELORIX_TIME_VALUE*& entries, WORD& count,
                       CPropertyContents& storage);
