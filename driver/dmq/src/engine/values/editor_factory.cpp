// The two editor factories: by data type, and by object type and property,
// where list and array properties get a list editor around the element's.
#include <functional>

#include "BacGeneral.h"
#include "ListEditor.h"
#include "TypeEditors.h"
#include "list_property_table.h"

namespace {

// Gives every editor class a plain function of one signature, so that its address can stand in the
// constexpr table.
template <typename Editor> std::unique_ptr<CValueEditor> Make() {
    return std::make_unique<Editor>();
}

struct EditorRow {
    PELORIX_DATA_TYPE type;
    std::unique_ptr<CValueEditor> (*make)();
};

// The lookup takes the first row of a type, so a second row for the same type would never be
// reached. Since the types here are all different, the order of the rows does not matter.
constexpr EditorRow kEditors[] = {
    {PELORIX_DT_ANY_PRIMITIVE, Make<CAnyPrimitiveEditor>},
    {PELORIX_DT_NULL, Make<CNullEditor>},
    {PELORIX_DT_BOOLEAN, Make<CBooleanEditor>},
    {PELORIX_DT_UNSIGNED, Make<CUnsignedEditor>},
    {PELORIX_DT_SIGNED, Make<CSignedEditor>},
    {PELORIX_DT_REAL, Make<CRealEditor>},
    {PELORIX_DT_STRING, Make<CCharStringEditor>},
    {PELORIX_DT_BIT_STRING, Make<CBitStringEditor>},
    {PELORIX_DT_ENUMERATED, Make<CEnumeratedEditor>},
    {PELORIX_DT_DATE, Make<CDateEditor>},
    {PELORIX_DT_TIME, Make<CTimeEditor>},
    {PELORIX_DT_OBJECT_ID, Make<CObjectIdEditor>},
    {PELORIX_DT_DATE_TIME, Make<CDateTimeEditor>},
    {PELORIX_DT_OBJ_PROP_REFERENCE, Make<CObjPropRefEditor>},
    {PELORIX_DT_DATE_RANGE, Make<CDateRangeEditor>},
    {PELORIX_DT_CALENDAR_ENTRY, Make<CCalendarEntryEditor>},
    {PELORIX_DT_TIME_VALUE, Make<CTimeValueEditor>},
    {PELORIX_DT_SPECIAL_EVENT, Make<CSpecialEventEditor>},
    {PELORIX_DT_RECIPIENT, Make<CRecipientEditor>},
    {PELORIX_DT_SETPOINT_REF, Make<CSetpointRefEditor>},
    {PELORIX_DT_DESTINATION, Make<CDestinationEditor>},
    {PELORIX_DT_DAILY_SCHEDULE, Make<CDailyScheduleEditor>},
    {PELORIX_DT_DEV_OBJ_PROP_REFERENCE, Make<CDevObjPropRefEditor>},
    {PELORIX_DT_CLIENT_COV, Make<CClientCovEditor>},
    {PELORIX_DT_EVENT_PARAMETER2, Make<CEventParameterEditor>},
    {PELORIX_DT_DEV_OBJ_REFERENCE, Make<CDevObjRefEditor>},
    {PELORIX_DT_PRESCALE, Make<CPrescaleEditor>},
    {PELORIX_DT_SCALE, Make<CScaleEditor>},
};
// A new row has to raise this number too, so no row is added or lost unnoticed.
static_assert(std::size(kEditors) == 28);

} // namespace

// Walks the table and makes a new editor on each call; a type without a row gives null, which the
// caller has to check.
std::unique_ptr<CValueEditor> CreateValueEditorByType(PELORIX_DATA_TYPE type) {
    for (const EditorRow& row : kEditors)
        if (row.type == type)
            return row.make();
    return nullptr;
}

// Finds the property's data type, makes the editor for it and, if the pair is in the list table,
// wraps that editor in a list editor. For such a property the data type is that of one element.
std::unique_ptr<CValueEditor> CreateValueEditor(PELORIX_OBJECT_TYPE type,
                                                PELORIX_PROPERTY_ID property) {
    auto editor = CreateValueEditorByType(CBacGeneral::GetPropertyDataType(type, property));
    if (!editor)
        return nullptr;
    // Gives the editor its label and print context; this stays only for a property that is not a
    // list.
    editor->SetPropertyId(property);
    const dmq::ListPropertyRow* row = dmq::FindListProperty(type, property);
    if (row == nullptr)
        return editor;
    // Elements are printed and edited without the property's identifier.
    editor->SetPropertyId(CValueEditor::kNoProperty);
    // The list editor takes over the element editor. A fixedCount of 0 allows any length, while
    // 16, say, would mean an array of 16 elements.
    return std::make_unique<CListEditor>(std::move(editor), row->fixedCount);
}
