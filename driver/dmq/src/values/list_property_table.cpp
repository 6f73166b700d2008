#include "list_property_table.h"

namespace dmq {
namespace {

// Event-time-stamps (130) is an array of three time-stamps wherever it is.
constexpr ListPropertyRow kRows[] = {
    {0, 130, 3},  // analog-input: event-time-stamps
    {1, 130, 3},  // analog-output
    {2, 130, 3},  // analog-value
    {3, 130, 3},  // binary-input
    {4, 130, 3},  // binary-output
    {5, 130, 3},  // binary-value
    {9, 130, 3},  // event-enrollment
    {12, 130, 3}, // loop
    {23, 130, 3}, // accumulator
    {24, 130, 3}, // pulse-converter
    {6, 23, 0},   // calendar: date-list
    {7, 2, 0},    // command: action
    {7, 3, 0},    // command: action-text
    {8, 76, 0},   // device: object-list
    {8, 116, 0},  // time-synchronization-recipients
    {8, 30, 0},   // device-address-binding
    {8, 154, 0},  // configuration-files
    {8, 152, 0},  // active-cov-subscriptions
    {8, 172, 0},  // slave-proxy-enable
    {8, 170, 0},  // manual-slave-address-binding
    {8, 169, 0},  // auto-slave-discovery
    {8, 171, 0},  // slave-address-binding
    {11, 53, 0},  // group: list-of-group-members
    {11, 85, 0},  // present-value
    {13, 110, 0}, // multi-state-input: state-text
    {13, 7, 0},   // alarm-values
    {13, 39, 0},  // fault-values
    {13, 130, 3}, // event-time-stamps
    {14, 110, 0}, // multi-state-output: state-text
    {14, 130, 3}, // event-time-stamps
    {19, 110, 0}, // multi-state-value: state-text
    {19, 7, 0},   // alarm-values
    {19, 39, 0},  // fault-values
    {19, 130, 3}, // event-time-stamps
    {15, 86, 3},  // notification-class: priority
    {15, 102, 0}, // recipient-list
    {17, 123, 7}, // schedule: weekly-schedule
    {17, 38, 0},  // exception-schedule
    {17, 54, 0},  // list-of-object-property-references
    {20, 131, 0}, // trend-log: log-buffer
    {20, 130, 3}, // event-time-stamps
    {21, 175, 0}, // life-safety-point: accepted-modes
    {21, 166, 0}, // life-safety-alarm-values
    {21, 7, 0},   // alarm-values
    {21, 39, 0},  // fault-values
    {21, 130, 3}, // event-time-stamps
    {21, 159, 0}, // member-of
    {22, 175, 0}, // life-safety-zone: accepted-modes
    {22, 166, 0}, // life-safety-alarm-values
    {22, 7, 0},   // alarm-values
    {22, 39, 0},  // fault-values
    {22, 130, 3}, // event-time-stamps
    {22, 165, 0}, // zone-members
    {22, 159, 0}, // member-of
};
static_assert(std::size(kRows) == 54);

} // namespace

std::span<const ListPropertyRow> ListPropertyTable() {
    return kRows;
}

const ListPropertyRow* FindListProperty(PELORIX_OBJECT_TYPE type, PELORIX_PROPERTY_ID property) {
    for (const ListPropertyRow& row : kRows)
        if (row.objectType == type && row.property == property)
            return &row;
    return nullptr;
}

} // namespace dmq
