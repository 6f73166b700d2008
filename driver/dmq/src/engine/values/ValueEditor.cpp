/*
 * Gives the value editors their shared work: naming, printing, creating and dialog editing of a
 * property value. The derived editors supply the data type and size, and some also a default.
 * CreateContents uses these to build a new value, and EditWithDialog to run a dialog on a copy
 * that goes back only when accepted.
 */
#include "ValueEditor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "BacGeneral.h"

namespace {
constexpr int32_t kPrintRoom = 16384;
}

std::string CValueEditor::GetName() const {
    if (m_property == kNoProperty)
        return "value";
    return CBacGeneral::GetPropIDString(m_property);
}

std::string CValueEditor::GetDataTypeName() const {
    return CBacGeneral::GetDataTypeString(GetDataType());
}

void CValueEditor::Print(const PELORIX_PROPERTY_CONTENTS& contents, std::string& text) const {
    if (contents.Type == PELORIX_DT_NULL) {
        text = "NULL";
        return;
    }
    // Filled with zeros, so the text is empty if nothing gets printed.
    std::vector<char> buffer(kPrintRoom, '\0');
    CBacGeneral::PrintContents(buffer.data(), kPrintRoom, &contents, m_property, 0);
    text = buffer.data();
}

std::unique_ptr<CPropertyContents> CValueEditor::CreateContents(uint32_t size,
                                                                const void* initial) const {
    auto contents = std::make_unique<CPropertyContents>();
    contents->Type = GetDataType();
    contents->ElementsNum = 1;
    // A size of 0 means the editor works it out, from initial where that matters.
    contents->Assign(size == 0 ? GetValueSize(initial) : size, initial);
    if (initial == nullptr)
        SetDefault(contents->Buffer);
    return contents;
}

void CValueEditor::SetDefault(void*) const {}

bool CValueEditor::EditWithDialog(IValueDialogs& dialogs, CPropertyContents& contents,
                                  ValueDialogRequest request) const {
    const uint32_t size = GetValueSize(nullptr);
    std::vector<std::byte> value(size);
    const uint32_t held = contents.BufferSize;
    // The type is tested as well, since CNullEditor::Edit changes the type without dropping the
    // buffer. A shorter buffer leaves the rest of value zero.
    if (contents.Type != PELORIX_DT_NULL && contents.Buffer != nullptr)
        std::memcpy(value.data(), contents.Buffer, std::min(size, held));
    request.label = GetName();
    request.value = value.data();
    request.size = size;
    request.property = m_property;
    if (!dialogs.RunValueDialog(request))
        return false;
    contents.Type = GetDataType();
    contents.ElementsNum = 1;
    contents.Assign(size, value.data());
    return true;
}
