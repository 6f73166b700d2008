/*
 * Defines the text form of an alarm rule through one table of columns, each pairing a reader with
 * a writer for the same member. ReadAlarmRule and FormatAlarmRule walk that table in the same
 * order, so a saved line loads back into the same members. Numbers are plain unsigned decimals and
 * texts are quoted only when they need it, in the form CCsvReader undoes.
 */
#include "alarm_rule_columns.h"

#include <cctype>
#include <functional>
#include <vector>

#include "CsvReader.h"

namespace {

// A column reads its field into the rule or writes it out as text.
struct Column {
    // Both functions get the key and the definition, so key columns and definition columns can
    // share one table.
    std::function<void(CDevObjRef&, CAlarmDef&, const std::string&)> read;
    std::function<std::string(const CDevObjRef&, const CAlarmDef&)> write;
};

// Unsigned decimal: leading blanks skipped, stops at the first non-digit,
// wraps like the 32-bit word it fills.
uint32_t ParseUnsigned(const std::string& field) {
    size_t i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i]))) {
        ++i;
    }
    uint32_t value = 0;
    for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
        // "12ab" gives 12, an empty field gives 0, and 4294967296 wraps to 0.
        value = value * 10 + static_cast<uint32_t>(field[i] - '0');
    }
    return value;
}

std::string Quoted(const std::string& text) {
    // Only a quote or a separator makes quoting necessary: a"b becomes "a""b", while plain text
    // goes out unchanged.
    if (text.find_first_of("\";") == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (char c : text) {
        out += c;
        if (c == '"') {
            out += c;
        }
    }
    return out + "\"";
}

template <typename T> Column Number(T CAlarmDef::*member) {
    return {[member](CDevObjRef&, CAlarmDef& def, const std::string& f) {
                // The parsed 32-bit value is narrowed to the member's type without a range check,
                // so 256 read into an 8-bit member becomes 0.
                def.*member = static_cast<T>(ParseUnsigned(f));
            },
            [member](const CDevObjRef&, const CAlarmDef& def) {
                return std::to_string(static_cast<uint32_t>(def.*member));
            }};
}

Column Text(std::string CAlarmDef::*member) {
    return {[member](CDevObjRef&, CAlarmDef& def, const std::string& f) { def.*member = f; },
            [member](const CDevObjRef&, const CAlarmDef& def) { return Quoted(def.*member); }};
}

Column UserField(size_t i) {
    // The index is captured by value because the functions live on in the static table after this
    // call; i must be below the size of userFields.
    return {[i](CDevObjRef&, CAlarmDef& def, const std::string& f) { def.userFields[i] = f; },
            [i](const CDevObjRef&, const CAlarmDef& def) { return Quoted(def.userFields[i]); }};
}

template <typename T> Column Key(T CDevObjRef::*member) {
    return {[member](CDevObjRef& ref, CAlarmDef&, const std::string& f) {
                ref.*member = static_cast<T>(ParseUnsigned(f));
            },
            [member](const CDevObjRef& ref, const CAlarmDef&) {
                return std::to_string(static_cast<uint32_t>(ref.*member));
            }};
}

const std::vector<Column>& Columns() {
    // Built once, on first use. The order of the entries is the column order of the file, so
    // inserting or moving one shifts the meaning of every later column in files already saved; a
    // new column belongs at the end.
    static const std::vector<Column> columns = {
        Key(&CDevObjRef::device),
        Key(&CDevObjRef::objectType),
        Key(&CDevObjRef::instance),
        Text(&CAlarmDef::text),
        Text(&CAlarmDef::family),
        Text(&CAlarmDef::helpFile),
        Number(&CAlarmDef::severity),
        Number(&CAlarmDef::zone),
        Number(&CAlarmDef::accessList),
        Number(&CAlarmDef::targets),
        Number(&CAlarmDef::attributes),
        Number(&CAlarmDef::actionFlags),
        UserField(0),
        UserField(1),
        UserField(2),
        UserField(3),
        UserField(4),
        Text(&CAlarmDef::image),
        Text(&CAlarmDef::zoneName),
        Text(&CAlarmDef::window),
        Text(&CAlarmDef::context),
        Text(&CAlarmDef::startMacro),
        Text(&CAlarmDef::ackMacro),
        Text(&CAlarmDef::endMacro),
        Number(&CAlarmDef::recipientsGroup),
        Text(&CAlarmDef::printerFile),
        Text(&CAlarmDef::voiceFile),
        {[](CDevObjRef&, CAlarmDef& def, const std::string& f) {
             // Any nonzero number reads as true, but only 0 or 1 is written.
             def.synthesizedText = ParseUnsigned(f) != 0;
         },
         [](const CDevObjRef&, const CAlarmDef& def) {
             return std::string(def.synthesizedText ? "1" : "0");
         }},
    };
    return columns;
}

} // namespace

void ReadAlarmRule(CCsvReader& reader, CDevObjRef& ref, CAlarmDef& def) {
    std::string field;
    for (const Column& column : Columns()) {
        // The result is ignored on purpose of the format: past the end of a short line the field
        // comes back empty, which sets numbers to 0, texts to empty and the flag to false. Older,
        // shorter lines thus still load.
        reader.ReadField(field);
        column.read(ref, def, field);
    }
}

std::string FormatAlarmRule(const CDevObjRef& ref, const CAlarmDef& def) {
    std::string line;
    const char* separator = "";
    for (const Column& column : Columns()) {
        line += separator + column.write(ref, def);
        // Set after the first column, so separators stand between fields and none leads or trails
        // the line.
        separator = ";";
    }
    // The reader skips the CR and NextLine consumes the line feed, so each rule takes exactly one
    // line feed from here.
    return line + "\r\n";
}
