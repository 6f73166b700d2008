// The report lists of the alarm pages: one selectable row at a time, the
// whole row selected, grid lines and fixed headers.
#pragma once

#include <initializer_list>
#include <utility>

class QTreeWidget;

namespace dmq::alarms {

QTreeWidget* ReportList(std::initializer_list<std::pair<const char*, int>> columns);

} // namespace dmq::alarms
