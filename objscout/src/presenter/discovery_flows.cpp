// The flows of the browser's discovery and device commands: Who-Has with its
// object list, time synchronisation and the alarm and enrollment summaries.
#include <utility>

#include "BrowserPresenter.h"

namespace objscout {
namespace {

// The wait for I-Have answers: 20 steps of 50 ms, 5 percent each.
constexpr int kWaitSteps = 20;
// All steps together wait about one second. The last step shows 95 percent, since the percentage
// is taken before its wait.
constexpr int kWaitStepMs = 50;
constexpr int kPercentPerStep = 5;

// For a search by name, param.Name points into the string of choice and does not own it. The
// choice must stay alive and unchanged until the request has been sent; the caller passes the
// member whoHas_, not a temporary.
PELORIX_WHO_HAS_PARAM WhoHasParam(const WhoHasChoice& choice) {
    PELORIX_WHO_HAS_PARAM param{};
    param.NameType = PELORIX_CHARSET_ANSI;
    if (choice.kind == PELORIX_WHO_HAS_BY_NAME) {
        param.Type = PELORIX_WHO_HAS_BY_NAME;
        param.Name = choice.name.c_str();
    } else {
        param.Type = PELORIX_WHO_HAS_BY_ID;
        param.ID = {choice.objectType, choice.objectInstance};
    }
    return param;
}

} // namespace

// Reports are kept only while a Who-Has flow is collecting, and those beyond kMaxObjectReports are
// dropped without a message. Nothing is sorted or merged: two equal reports give two entries.
void BrowserPresenter::ObjectReported(ObjectReport report) {
    if (collecting_ && reports_.size() < kMaxObjectReports)
        reports_.push_back(std::move(report));
}

void BrowserPresenter::WaitForAnswers() {
    const std::unique_ptr<ReadProgress> progress = view_.OpenProgress();
    for (int step = 0; step < kWaitSteps; ++step) {
        // A false result from Step ends the wait early. The answers that arrived until then are
        // still offered in the list.
        if (!progress->Step("Waiting for device answers", step * kPercentPerStep))
            break;
        view_.Wait(kWaitStepMs);
    }
}

void BrowserPresenter::WhoHasFlow() {
    WhoHasChoice choice = whoHas_;
    if (!view_.AskWhoHas(choice))
        return;
    whoHas_ = std::move(choice);
    // The wait and the list let window events run: timer 1 and the devices
    // found wait until the flow ends.
    const bool wasBusy = std::exchange(busy_, true);
    AskWhoHasHolders();
    busy_ = wasBusy;
    if (!busy_)
        TakeWaitingDevices();
}

// The order matters: the hook is set and collecting_ switched on before the request goes out, so
// that even the first answer is caught. If the hook cannot be set, nothing has been changed and
// the method just returns.
void BrowserPresenter::AskWhoHasHolders() {
    if (report_.Report("SetHook", client_.SetHook(PELORIX_HOOK_I_HAVE, iHaveHook_), nullptr,
                       true) != PELORIX_STATUS_OK)
        return;
    reports_.clear();
    collecting_ = true;
    const PELORIX_WHO_HAS_PARAM param = WhoHasParam(whoHas_);
    // Who-Has goes to the destination last confirmed in the Who-Is dialog; there is no separate
    // choice for it.
    const PELORIX_STATUS sent = report_.Report(
        "WhoHas", client_.WhoHas(DestinationOf(whoIs_), param, kNoRange, kNoRange), nullptr, true);
    if (sent == PELORIX_STATUS_OK) {
        WaitForAnswers();
        // The dialog shows a copy: answers still arriving change nothing in it.
        const std::vector<ObjectReport> shown = reports_;
        const std::optional<size_t> row = view_.ChooseRow(ObjectReportList(shown));
        if (row && *row < shown.size()) {
            const ObjectReport& chosen = shown[*row];
            // Only device, type and instance are replaced; the property in slot 0 stays. As the
            // device may differ, the fill starts again from the device list.
            slots_[0].device = chosen.device;
            slots_[0].objectType = chosen.objectType;
            slots_[0].objectInstance = chosen.objectInstance;
            ClearAllLists();
            Defer(Action::FillDevices, kFillDelayMs);
        }
    }
    // A failed request also arrives here, so collecting ends and the hook is removed on each path
    // that had set it.
    collecting_ = false;
    reports_.clear();
    report_.Report("SetHook", client_.SetHook(PELORIX_HOOK_I_HAVE, nullptr), nullptr, true);
}

void BrowserPresenter::TimeSyncFlow() {
    CBrowserDevice* device = CurrentDevice();
    bool utc = false;
    if (device == nullptr || !view_.AskTimeSync(utc))
        return;
    // The clock is read after the dialog closes, so the time spent in the dialog does not make the
    // sent time stale.
    const PELORIX_DATE_TIME record = DateTimeRecord(clock_(), utc);
    report_.Report("TimeSynchronization", device->TimeSynchronization(record, utc), nullptr, true);
}

// Keeps the device in slot 0 and changes only the object, so it is enough to clear and refill the
// objects. The id must belong to the current device, as it does for the summary entries.
void BrowserPresenter::GoToObject(const PELORIX_OBJECT_ID& id) {
    slots_[0].objectType = id.Type;
    slots_[0].objectInstance = id.InstNum;
    ClearObjects();
    view_.ListsChanged();
    Defer(Action::FillObjects, kFillDelayMs);
}

// Asks twice: first with no array and capacity 0 to learn the count, then with an array of that
// size. An empty result means that one of the calls failed and was reported; a vector without
// entries means the device had none to give.
template <typename Entry, typename Fetch>
static std::optional<std::vector<Entry>> FetchSummary(StatusReporter& report, const char* name,
                                                      Fetch fetch) {
    PELORIX_ERROR error{};
    DWORD count = 0;
    if (report.Report(name, fetch(nullptr, 0, count, error), &error, true) != PELORIX_STATUS_OK)
        return std::nullopt;
    std::vector<Entry> entries(count);
    DWORD answered = 0;
    if (report.Report(name, fetch(entries.data(), count, answered, error), &error, true) !=
        PELORIX_STATUS_OK)
        return std::nullopt;
    // The device may have more entries by the second call than were
    // allocated for: only those that fit are shown.
    entries.resize(std::min<size_t>(answered, entries.size()));
    return entries;
}

void BrowserPresenter::AlarmSummaryFlow() {
    CBrowserDevice* device = CurrentDevice();
    if (device == nullptr)
        return;
    const auto entries = FetchSummary<PELORIX_ALARM_SUMMARY>(
        report_, "GetAlarmSummary",
        [&](PELORIX_ALARM_SUMMARY* array, DWORD capacity, DWORD& count, PELORIX_ERROR& error) {
            return device->GetAlarmSummary(array, capacity, count, error);
        });
    if (!entries)
        return;
    const std::optional<size_t> row = view_.ChooseRow(AlarmSummaryList(*entries));
    // No row means that the list was cancelled. The bound check guards the index before the entry
    // is read.
    if (row && *row < entries->size()) {
        const PELORIX_OBJECT_ID id = (*entries)[*row].ObjectID;
        GoToObject(id);
    }
}

void BrowserPresenter::EnrollmentSummaryFlow() {
    CBrowserDevice* device = CurrentDevice();
    if (device == nullptr)
        return;
    PELORIX_ENRL_FILTER filter = enrollmentFilter_;
    if (!view_.AskEnrollmentFilter(filter))
        return;
    // The filter is remembered once confirmed, even if the request then fails. The lambda below
    // uses the local copy, so the counting call and the fetching call apply the same filter.
    enrollmentFilter_ = filter;
    const auto entries = FetchSummary<PELORIX_ENRL_SUMMARY>(
        report_, "GetEnrollmentSummary",
        [&](PELORIX_ENRL_SUMMARY* array, DWORD capacity, DWORD& count, PELORIX_ERROR& error) {
            return device->GetEnrollmentSummary(filter, array, capacity, count, error);
        });
    if (!entries)
        return;
    const std::optional<size_t> row = view_.ChooseRow(EnrollmentSummaryList(*entries));
    if (row && *row < entries->size()) {
        const PELORIX_OBJECT_ID id = (*entries)[*row].ObjectID;
        GoToObject(id);
    }
}

} // namespace objscout
