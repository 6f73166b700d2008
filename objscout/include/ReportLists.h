// The rows and columns of the browser's report dialogs: the objects that
// answered Who-Has and the alarm and enrollment summaries of a device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BrowserView.h"
#include "plxaccess.h"

namespace objscout {

// Dialog templates of the report lists.
inline constexpr int kObjectListTemplate = 20043;
inline constexpr int kAlarmSummaryTemplate = 20041;
inline constexpr int kEnrollmentSummaryTemplate = 142;

// One object an I-Have reported.
struct ObjectReport {
    uint32_t device = 0;
    uint32_t objectType = 0;
    uint32_t objectInstance = 0;
    std::string name;
};

// The most I-Have answers one Who-Has keeps; later ones are dropped.
inline constexpr size_t kMaxObjectReports = 10000;

// "Device", "Object", "Name"; "%u object(s) reported".
ReportList ObjectReportList(const std::vector<ObjectReport>& reports);
// "Object", "State", "Acked transitions"; "%u alarm(s) reported".
ReportList AlarmSummaryList(const std::vector<PELORIX_ALARM_SUMMARY>& entries);
// "Object", "Type", "State", "Pr.", "Notif. class"; "%u enrollment(s) reported".
ReportList EnrollmentSummaryList(const std::vector<PELORIX_ENRL_SUMMARY>& entries);

// The printed texts the lists are made of.
std::string ObjectIdText(const PELORIX_OBJECT_ID& id);
std::string EventStateText(uint32_t state);
std::string EventTypeText(uint32_t type);

} // namespace objscout
