// The rules of the dialogs built from field rows: each works on its own copy
// of the value, which the dialog hands back on OK.
#pragma once

#include <memory>

#include "FieldRules.h"
#include "ValueEditor.h"

namespace dmq::input {

// The week-n-day: three drop-downs.
class CWeekNDayRules : public CFieldRules {
public:
    explicit CWeekNDayRules(const PELORIX_WEEK_N_DAY& value);
    const PELORIX_WEEK_N_DAY& Value() const { return m_value; }

private:
    PELORIX_WEEK_N_DAY m_value;
};

// The date range: the start and the end date.
class CDateRangeRules : public CFieldRules {
public:
    explicit CDateRangeRules(const PELORIX_DATE_RANGE& value);
    const PELORIX_DATE_RANGE& Value() const { return m_value; }

private:
    PELORIX_DATE_RANGE m_value;
};

// Any primitive value: the type chosen and a value of it, edited by the
// type's editor.
class CAnyPrimitiveRules : public CFieldRules {
public:
    explicit CAnyPrimitiveRules(const PELORIX_PROPERTY_CONTENTS& value);
    const CPropertyContents& Value() const { return m_value; }
    static const std::vector<PELORIX_DATA_TYPE>& Types();

private:
    void UseType(PELORIX_DATA_TYPE type);

    CPropertyContents m_value;
    std::unique_ptr<CValueEditor> m_editor;
};

class CCalendarEntryRules : public CFieldRules {
public:
    explicit CCalendarEntryRules(const PELORIX_CALENDAR_ENTRY& value);
    const PELORIX_CALENDAR_ENTRY& Value() const { return m_value; }

private:
    PELORIX_CALENDAR_ENTRY m_value;
};

class CRecipientRules : public CFieldRules {
public:
    explicit CRecipientRules(const PELORIX_RECIPIENT& value);
    const PELORIX_RECIPIENT& Value() const { return m_value; }

private:
    PELORIX_RECIPIENT m_value;
};

class CScaleRules : public CFieldRules {
public:
    explicit CScaleRules(const PELORIX_SCALE& value);
    const PELORIX_SCALE& Value() const { return m_value; }

private:
    PELORIX_SCALE m_value;
};

// The time-value works on a copy of the time and of the value's buffer.
class CTimeValueRules : public CFieldRules {
public:
    explicit CTimeValueRules(const PELORIX_TIME_VALUE& value);
    // The confirmed time-value; its buffer is kept in parts.
    PELORIX_TIME_VALUE Commit(Parts& parts);
    const CPropertyContents& Contents() const { return *m_contents; }

private:
    PELORIX_TIME m_time;
    std::unique_ptr<CPropertyContents> m_contents;
};

class CSpecialEventRules : public CFieldRules {
public:
    explicit CSpecialEventRules(const PELORIX_SPECIAL_EVENT& value);
    const PELORIX_SPECIAL_EVENT& Value() const { return m_value; }
    std::optional<Rejection> Accept() override;
    // The edited list of time-values, kept for the caller.
    void KeepParts(Parts& parts);

private:
    PELORIX_SPECIAL_EVENT m_value;
    int m_priority;
    Parts m_storage;
};

class CDestinationRules : public CFieldRules {
public:
    explicit CDestinationRules(const PELORIX_DESTINATION& value);
    const PELORIX_DESTINATION& Value() const { return m_value; }

private:
    PELORIX_DESTINATION m_value;
};

class CSetpointRefRules : public CFieldRules {
public:
    explicit CSetpointRefRules(const PELORIX_SETPOINT_REF& value);
    const PELORIX_SETPOINT_REF& Value() const { return m_value; }

private:
    PELORIX_SETPOINT_REF m_value;
};

// A property state: the kind chooses the editor (and the property whose
// names an enumerated kind lists).
class CPropertyStateRules : public CFieldRules {
public:
    explicit CPropertyStateRules(const PELORIX_PROP_STATES& value);
    PELORIX_PROP_STATES Value() const;
    static const std::vector<std::string>& Kinds();

private:
    void UseKind(DWORD kind, DWORD value);

    DWORD m_kind;
    std::unique_ptr<CValueEditor> m_editor;
    std::unique_ptr<CPropertyContents> m_contents;
};

// The prescale's two numbers; an empty or non-numeric text is refused
// without a message.
struct PrescaleFields {
    std::string multiplier;
    std::string moduloDivide;
};
enum PrescaleField { kMultiplierField = 1, kModuloDivideField };
PrescaleFields PrescaleFieldsOf(const PELORIX_PRESCALE& value);
std::optional<Rejection> ApplyPrescale(const PrescaleFields& fields, PELORIX_PRESCALE& value);

// Bit strings: one check per bit, named by the property's names or
// "bit-n"; without a property the length is chosen.
class CBitStringRules {
public:
    static constexpr unsigned kLongest = 80;

    CBitStringRules(const PELORIX_BIT_STRING& value, PELORIX_PROPERTY_ID property);
    bool LengthChosen() const { return m_lengthChosen; }
    // "1 bits" to "80 bits".
    static std::vector<std::string> Lengths();
    // The length entry selected, -1 for none.
    int LengthIndex() const;
    void ChooseLength(int index);
    const std::vector<std::string>& Names() const { return m_names; }
    const std::vector<bool>& Checks() const { return m_checks; }
    void Check(size_t row, bool checked);
    PELORIX_BIT_STRING Value() const;

private:
    bool m_lengthChosen;
    std::vector<std::string> m_names;
    std::vector<bool> m_checks;
};

} // namespace dmq::input

namespace dmq::input {

// The event parameter: the type chosen and its parameters, edited in the
// type's own dialog. Types without a dialog are shown only.
class CEventParameterRules : public CFieldRules {
public:
    explicit CEventParameterRules(const PELORIX_EVENT_PARAMETER2& value);
    const PELORIX_EVENT_PARAMETER2& Value() const { return m_value; }
    // The types offered, in the drop-down's order.
    static const std::vector<DWORD>& Types();
    static std::vector<std::string> TypeNames();
    void KeepParts(Parts& parts);

private:
    PELORIX_EVENT_PARAMETER2 m_value;
    Parts m_storage;
};

// The parameters of one event type.
class CEpRules : public CFieldRules {
public:
    // The dialog of an event type, or nothing for a type without one.
    static std::optional<ValueDialog> DialogOf(DWORD type);
    static const char* CaptionOf(ValueDialog dialog);

    CEpRules(ValueDialog dialog, const PELORIX_EVENT_PARAMETER2& value);
    const PELORIX_EVENT_PARAMETER2& Value() const { return m_value; }
    void KeepParts(Parts& parts);

private:
    void AddTimeDelay();
    void AddReal(const char* caption, const char* label, size_t offset);
    void AddUnsigned(const char* caption, const char* label, size_t offset);
    void AddReference(const char* caption, const char* label, size_t offset);
    void AddCriteria();

    PELORIX_EVENT_PARAMETER2 m_value;
    Parts m_storage;
};

} // namespace dmq::input
