// The value editors: one per API data type, each knowing its code and value
// size, printing a value, making a default one and asking for its dialog.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "PropertyContents.h"
#include "ValueDialogs.h"

class CValueEditor {
public:
    explicit CValueEditor(PELORIX_PROPERTY_ID property = kNoProperty) : m_property(property) {}
    virtual ~CValueEditor() = default;
    CValueEditor(const CValueEditor&) = delete;
    CValueEditor& operator=(const CValueEditor&) = delete;

    virtual PELORIX_DATA_TYPE GetDataType() const = 0;
    // Bytes of the value at value (null: the size of a fresh value).
    virtual uint32_t GetValueSize(const void* value) const = 0;
    // Asks dialogs for the editor's dialog over contents. True when the user
    // confirmed; contents then holds the new value.
    virtual bool Edit(IValueDialogs& dialogs, CPropertyContents& contents) = 0;
    virtual void Print(const PELORIX_PROPERTY_CONTENTS& contents, std::string& text) const;
    // A new value of the editor's type, count 1: size bytes (0: the value
    // size) of initial, or zeros with the type's default when null.
    virtual std::unique_ptr<CPropertyContents> CreateContents(uint32_t size,
                                                              const void* initial) const;

    // The property's name, "value" without one.
    std::string GetName() const;
    std::string GetDataTypeName() const;

    PELORIX_PROPERTY_ID GetPropertyId() const { return m_property; }
    void SetPropertyId(PELORIX_PROPERTY_ID property) { m_property = property; }

    static constexpr PELORIX_PROPERTY_ID kNoProperty = static_cast<PELORIX_PROPERTY_ID>(-1);

protected:
    // Writes the type's default into a fresh zero-filled value.
    virtual void SetDefault(void* value) const;
    // Runs request's dialog over a copy of the value of contents (when it
    // has one) and stores the confirmed value as one element.
    bool EditWithDialog(IValueDialogs& dialogs, CPropertyContents& contents,
                        ValueDialogRequest request) const;

private:
    PELORIX_PROPERTY_ID m_property;
};

// A new editor for a data type, with no property; null for a type without one.
std::unique_ptr<CValueEditor> CreateValueEditorByType(PELORIX_DATA_TYPE type);
// A new editor for a property of an object type, a list editor for list and
// array properties; null when its data type has no editor.
std::unique_ptr<CValueEditor> CreateValueEditor(PELORIX_OBJECT_TYPE type,
                                                PELORIX_PROPERTY_ID property);
