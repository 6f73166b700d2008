// The editors of the single data types, each a small CValueEditor.
#pragma once

#include "ValueEditor.h"

// Any-primitive values.
class CAnyPrimitiveEditor : public CValueEditor {
public:
    // No constructor is declared here, so a new editor starts with kNoProperty and GetName gives
    // "value" until SetPropertyId is called. The code returned has to be the one for which
    // CreateValueEditorByType makes this class.
    PELORIX_DATA_TYPE GetDataType() const override;
    // A null pointer asks for the size of a fresh value, so an implementation has to test value
    // before reading through it. The any-primitive dialog differs from the others in that its
    // request points to a CPropertyContents, not to bytes in the API layout.
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Null values.
class CNullEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    // CreateContents reads a size argument of 0 as this editor's value size, so passing 0 there
    // does not ask for an empty value.
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Boolean values.
class CBooleanEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Unsigned values.
class CUnsignedEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    // Without a SetDefault override, a fresh value gets what the base SetDefault makes of the
    // zero-filled bytes.
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Signed values.
class CSignedEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Real values.
class CRealEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Character-string values.
class CCharStringEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    // Strings held inline have no fixed element size, so the result depends on the text at value,
    // while null must still give a usable fresh size. The string dialog gets a zero-terminated
    // text in a buffer of the request's size, which limits how long the edited text can grow.
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Bit-string values.
class CBitStringEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    // Lists of bit strings that a dialog builds live in the request's parts, so the value must be
    // copied before the request goes away.
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Enumerated values.
class CEnumeratedEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Date values.
class CDateEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;

protected:
    // Reached through CreateContents when no initial bytes are given. The bytes are zero before
    // the call, so only fields whose default differs from zero need writing; with initial bytes
    // the caller's value stands and no default is mixed in.
    void SetDefault(void* value) const override;
};

// Time values.
class CTimeEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;

protected:
    // ValueDialog has no template for a time alone; the request's dateShown and timeShown flags
    // tell a dialog which halves to show.
    void SetDefault(void* value) const override;
};

// Object-identifier values.
class CObjectIdEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Date-time values.
class CDateTimeEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;

protected:
    // Both halves of the value need a default here, since one DateTime value carries the date and
    // the time together.
    void SetDefault(void* value) const override;
};

// Obj-prop-reference values.
class CObjPropRefEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;

protected:
    // The pointer is untyped, so the override must treat it as this editor's own API type;
    // CreateContents has sized the bytes by GetValueSize(nullptr) unless its caller named another
    // size.
    void SetDefault(void* value) const override;
};

// Date-range values.
class CDateRangeEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;

protected:
    // A range is one element, so both of its ends have to be set in this single call.
    void SetDefault(void* value) const override;
};

// Calendar-entry values.
class CCalendarEntryEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;

protected:
    // An entry can take more than one form, and WeekNDay has a dialog template of its own, so the
    // default must leave the form and its data in agreement.
    void SetDefault(void* value) const override;
};

// Time-value values.
class CTimeValueEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    // The value inside a time-value is a nested part held by pointer. A plain byte copy of the
    // element therefore still points at the old part and must not outlive it.
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;

protected:
    // The nested value starts as a null pointer because the bytes are zero-filled; a default that
    // points at something needs an owner that outlives the element.
    void SetDefault(void* value) const override;
};

// Special-event values.
class CSpecialEventEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    // A special event refers to its time-values as a nested array, so copying the element's bytes
    // alone does not copy the list.
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;

protected:
    void SetDefault(void* value) const override;
};

// Recipient values.
class CRecipientEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Setpoint-reference values.
class CSetpointRefEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;

protected:
    void SetDefault(void* value) const override;
};

// Destination values.
class CDestinationEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;

protected:
    void SetDefault(void* value) const override;
};

// Daily-schedule values.
class CDailyScheduleEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    // The time-values of a schedule are a nested array behind a pointer. ValueDialog has no
    // template named for this type, unlike the special event.
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Dev-obj-prop-reference values.
class CDevObjPropRefEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;

protected:
    // Runs on fresh values only; an existing reference that is being edited is copied as it is and
    // never passes through the default.
    void SetDefault(void* value) const override;
};

// Client-cov values.
class CClientCovEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Event-parameter values.
class CEventParameterEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    // The event types have templates of their own, such as EpOutOfRange and EpChangeOfState.
    // Bit-string and property-state lists entered there stay owned by the request's parts until
    // the value has been copied.
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Dev-obj-reference values.
class CDevObjRefEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Prescale values.
class CPrescaleEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Scale values.
class CScaleEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};

// Property-state values.
class CPropertyStateEditor : public CValueEditor {
public:
    PELORIX_DATA_TYPE GetDataType() const override;
    uint32_t GetValueSize(const void* value) const override;
    bool Edit(QWidget* parent, CPropertyContents& contents) override;
};
