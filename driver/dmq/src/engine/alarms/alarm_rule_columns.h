// One line of "AlarmRules.csv": the 28 columns of a rule, read and written in
// one column order.
#pragma once

#include <string>

#include "AlarmRules.h"

class CCsvReader;

// Reads the columns of the current line; a missing column reads as empty or
// 0, a number stops at its first non-digit, columns after the last are left.
void ReadAlarmRule(CCsvReader& reader, CDevObjRef& ref, CAlarmDef& def);
// The line of one rule, ended by CR LF.
std::string FormatAlarmRule(const CDevObjRef& ref, const CAlarmDef& def);
