/*
 * Keeps a client session with the library going across lost links. ClientInit records what was
 * asked for, and Restore starts the library again when the session is wanted but no longer stands,
 * then repeats the remembered APDU properties and hooks. Service requests pass through Through,
 * which restores first, while Watch does the same from a timer and tells how long to wait until
 * the next look. Close ends the wish for a session, after which Restore does nothing. The Ioctl
 * calls do not restore, so their caller has to do it beforehand.
 */
#include "ServiceLink.h"

#include <algorithm>

namespace objscout {
namespace {

// The growing wait doubles this many times at most before kLastRetryMs caps it.
constexpr int kMostDoublings = 5;

} // namespace

// Returns OK without doing anything when no session is wanted or the present one stands. A request
// may therefore still reach a library that was never started.
PELORIX_STATUS ServiceLink::Restore() {
    if (!wanted_ || Standing())
        return PELORIX_STATUS_OK;
    if (attached_) {
        // The old library's link is gone for good: only a new start makes one.
        attached_ = false;
        // attached_ is already false here. If the start below fails, the next call goes straight
        // to ClientInit and does not close a second time.
        library_.Close();
    }
    const PELORIX_STATUS status = library_.ClientInit(init_);
    if (status != PELORIX_STATUS_OK) {
        // Starts tried by a request count as well as those by Watch, and lengthen the wait
        // NextWatchMs gives.
        ++failedStarts_;
        return status;
    }
    attached_ = true;
    failedStarts_ = 0;
    AskAgain();
    return PELORIX_STATUS_OK;
}

// Repeats what the callers had set on the earlier session. Results are not looked at, so a refused
// hook does not make the restored link count as failed.
void ServiceLink::AskAgain() {
    if (apdu_)
        library_.SetDefaultAPDUProperties(*apdu_);
    for (const auto& [kind, hook] : hooks_)
        library_.SetHook(kind, hook);
}

// The status can be dropped, because a failed start already shows in failedStarts_ and so in the
// returned wait.
int ServiceLink::Watch() {
    Restore();
    return NextWatchMs();
}

int ServiceLink::NextWatchMs() const {
    if (!wanted_ || Standing())
        return kWatchMs;
    // The first failure gives no doubling, so the wait is kFirstRetryMs; the third gives two, four
    // times that; from the sixth on it stays at 32 times, unless kLastRetryMs is less. The lower
    // bound covers a lost link with no failed start yet, where the count is 0.
    const int doublings = std::clamp(failedStarts_ - 1, 0, kMostDoublings);
    return std::min(kFirstRetryMs << doublings, kLastRetryMs);
}

// Remembers init even when the start fails, so that Restore can try again with the same data. The
// failure counts as the first one.
PELORIX_STATUS ServiceLink::ClientInit(const CliInit& init) {
    init_ = init;
    wanted_ = true;
    const PELORIX_STATUS status = library_.ClientInit(init);
    attached_ = status == PELORIX_STATUS_OK;
    failedStarts_ = attached_ ? 0 : 1;
    return status;
}

// Forgets the hooks but keeps apdu_, which a later Restore will set again. Returns 0 when there is
// nothing to close, also on a second call.
int ServiceLink::Close() {
    wanted_ = false;
    failedStarts_ = 0;
    hooks_.clear();
    if (!attached_)
        return 0;
    attached_ = false;
    return library_.Close();
}

// The hook is recorded before the library is asked. If the link cannot be restored now, the error
// is returned, but a later Restore still sets the hook.
PELORIX_STATUS ServiceLink::SetHook(PELORIX_HOOK_KIND kind, PelorixHookProc hook) {
    if (hook != nullptr)
        hooks_[kind] = hook;
    else
        hooks_.erase(kind);
    // Removing a hook is no reason to start the library: the entry is gone from hooks_, so the
    // next start will not set it.
    if (hook == nullptr && Away())
        return PELORIX_STATUS_OK;
    return Through([&] { return library_.SetHook(kind, hook); });
}

// While the link is away the last record given to SetDefaultAPDUProperties answers instead.
// Without one, the result is false and props stays unchanged.
bool ServiceLink::GetDefaultAPDUProperties(PELORIX_APDU_PROP& props) {
    if (!Away())
        return library_.GetDefaultAPDUProperties(props);
    if (apdu_)
        props = *apdu_;
    return apdu_.has_value();
}

// Remembers the record even when it returns false. While the link is away false means not set yet,
// since AskAgain hands it over after the next start.
bool ServiceLink::SetDefaultAPDUProperties(const PELORIX_APDU_PROP& props) {
    apdu_ = props;
    return !Away() && library_.SetDefaultAPDUProperties(props);
}

// Runs request at most once, after the link has been restored. If the restart fails, its status is
// returned in place of the request's, and the caller's output arguments are not written.
template <typename Request> PELORIX_STATUS ServiceLink::Through(Request request) {
    if (const PELORIX_STATUS restored = Restore(); restored != PELORIX_STATUS_OK)
        return restored;
    return request();
}

PELORIX_STATUS ServiceLink::WhoIs(const PELORIX_ADDRESS& destination, int32_t low, int32_t high) {
    return Through([&] { return library_.WhoIs(destination, low, high); });
}

PELORIX_STATUS ServiceLink::WhoHas(const PELORIX_ADDRESS& destination, int32_t low, int32_t high,
                                   const PELORIX_WHO_HAS_PARAM& param) {
    return Through([&] { return library_.WhoHas(destination, low, high, param); });
}

PELORIX_STATUS ServiceLink::TimeSynchronization(const PELORIX_ADDRESS& destination,
                                                const PELORIX_DATE_TIME& time, bool utc) {
    return Through([&] { return library_.TimeSynchronization(destination, time, utc); });
}

PELORIX_STATUS ServiceLink::ReadProperty(const PELORIX_ADDRESS& destination,
                                         const PELORIX_OBJ_PROP_REFERENCE& request,
                                         PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR& error) {
    return Through([&] { return library_.ReadProperty(destination, request, value, error); });
}

PELORIX_STATUS ServiceLink::WriteProperty(const PELORIX_ADDRESS& destination,
                                          const PELORIX_WRITE_INFO& request, PELORIX_ERROR& error) {
    return Through([&] { return library_.WriteProperty(destination, request, error); });
}

PELORIX_STATUS ServiceLink::ReadPropertyMultiple(const PELORIX_ADDRESS& destination,
                                                 const PELORIX_RPM_HOOK_INFO& request,
                                                 PELORIX_RPM_RAW_RESULT_LIST* results,
                                                 PELORIX_ERROR& error) {
    return Through(
        [&] { return library_.ReadPropertyMultiple(destination, request, results, error); });
}

PELORIX_STATUS ServiceLink::WritePropertyMultiple(const PELORIX_ADDRESS& destination,
                                                  const PELORIX_WPM_HOOK_INFO& request,
                                                  PELORIX_ERROR& error,
                                                  PELORIX_OBJ_PROP_REFERENCE& first_failed) {
    return Through(
        [&] { return library_.WritePropertyMultiple(destination, request, error, first_failed); });
}

PELORIX_STATUS ServiceLink::GetAlarmSummary(const PELORIX_ADDRESS& destination,
                                            PELORIX_ALARM_SUMMARY* summaries, DWORD capacity,
                                            DWORD& count, PELORIX_ERROR& error) {
    return Through(
        [&] { return library_.GetAlarmSummary(destination, summaries, capacity, count, error); });
}

PELORIX_STATUS ServiceLink::GetEnrollmentSummary(const PELORIX_ADDRESS& destination,
                                                 const PELORIX_ENRL_FILTER& filter,
                                                 PELORIX_ENRL_SUMMARY* summaries, DWORD capacity,
                                                 DWORD& count, PELORIX_ERROR& error) {
    return Through([&] {
        return library_.GetEnrollmentSummary(destination, filter, summaries, capacity, count,
                                             error);
    });
}

// Does not go through Through: the request handle already exists here, and a restart at this point
// would close the library under it. StackIoctlChannel::Exchange restores before it makes the
// handle.
PELORIX_STATUS ServiceLink::IoctlExec(PELORIX_IOREQ request) {
    return library_.IoctlExec(request);
}

PELORIX_STATUS ServiceLink::IoctlRemoteExec(PELORIX_IOREQ request,
                                            const PELORIX_ADDRESS& destination) {
    return library_.IoctlRemoteExec(request, destination);
}

} // namespace objscout
