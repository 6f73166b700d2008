// The widget-free rules of the alarm definition and action dialogs: how the
// check boxes map to the definition's bits, how macros are referred to and
// how typed names are matched against the host's lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plxtypes.h"

namespace dmq::alarms {

// Targets.
constexpr uint32_t kTargetDefaultPrinter = 1u << 31;
constexpr uint32_t kTargetEventSummary = 1u << 30;
constexpr uint32_t kTargetPopup = 1u << 29;
constexpr uint32_t kTargetPopupBuzz = 1u << 16;
constexpr int kUserClassCount = 16; // bits 0 to 15, "Class 1" to "Class 16"

// Attributes.
constexpr uint16_t kAttrDiscard = 1u << 0;
constexpr uint16_t kAttrAutoAcknowledge = 1u << 1;
constexpr uint16_t kAttrAutoEnd = 1u << 2;
constexpr uint16_t kAttrRecordToFile = 1u << 4;
constexpr uint16_t kAttrSystemWide = 1u << 5;
constexpr uint16_t kAttrClassAtAcknowledge = 1u << 6;
constexpr uint16_t kAttrEditable = kAttrDiscard | kAttrAutoAcknowledge | kAttrAutoEnd |
                                   kAttrRecordToFile | kAttrSystemWide | kAttrClassAtAcknowledge;

// Action flags.
constexpr uint32_t kActionStartMacro = 1u << 0;
constexpr uint32_t kActionAckMacro = 1u << 1;
constexpr uint32_t kActionEndMacro = 1u << 2;
constexpr uint32_t kActionExcludeFromPrinting = 1u << 5;
constexpr uint32_t kActionAutoPrintHelp = 1u << 6;
constexpr uint32_t kActionMacros = kActionStartMacro | kActionAckMacro | kActionEndMacro;

// The class (0 for "Class 1") of the lowest user-class bit, none without one.
PLX_EXPORT std::optional<int> LowestUserClass(uint32_t targets);
// Keeps the bits of old outside mask and takes those inside it from boxes.
PLX_EXPORT uint32_t MergeBits(uint32_t old, uint32_t boxes, uint32_t mask);
// A typed decimal number cut to its low 16 bits; 0 when it holds no digits.
PLX_EXPORT uint16_t LowWordOf(const std::string& digits);

// A macro is stored as the CRC-32 of its name in lower-case hexadecimal
// without leading zeros.
PLX_EXPORT std::string MacroField(uint32_t crc);
PLX_EXPORT std::optional<uint32_t> ParseMacroField(const std::string& field);
PLX_EXPORT uint32_t MacroCrc(const std::string& name);

// A host window item as listed: upper case, cut at ".YKP".
PLX_EXPORT std::string WindowListName(const std::string& item);
// The listed entry that typed names exactly, case ignored; empty when none.
PLX_EXPORT std::string ListedMatch(const std::vector<std::string>& listed,
                                   const std::string& typed);

} // namespace dmq::alarms
