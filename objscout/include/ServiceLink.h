// The browser's link to the Pelorix service, kept standing. When the service
// stops, dies or restarts, the client library's link is gone for good
// (PelorixLinkLost): as the stack's other applications do, the link closes
// the library and starts it again once the service is back, then asks it
// again for what the browser had asked (the APDU properties, the hooks).
// It is a stack seam over the library's: every request first restores a
// lost link, so the first request after the service is back reaches it; a
// watch the window runs restores it between requests, so that I-Am answers
// arrive again. Window thread only.
#pragma once

#include <map>
#include <optional>

#include "BrowserStack.h"

namespace objscout {

class ServiceLink : public BrowserStack {
public:
    // Waits of the watch: while the link stands, and between attempts to
    // start the library again, growing from the first to the last.
    static constexpr int kWatchMs = 1000;
    static constexpr int kFirstRetryMs = 500;
    static constexpr int kLastRetryMs = 10'000;

    explicit ServiceLink(BrowserStack& library) : library_(library) {}

    // When the link is lost, or a started library never reached the
    // service: closes the library and starts it again with the first start's
    // record, then sets the APDU properties and hooks asked for. The status
    // of that start; 0 while the link stands and before ClientInit or after
    // Close (the library answers for itself then).
    PELORIX_STATUS Restore();
    // The watch: Restore, then the wait until it is due again.
    int Watch();
    // The wait until the watch is due: kWatchMs while the link stands, else
    // the growing wait after the attempts that failed.
    int NextWatchMs() const;
    // True while requests reach the service.
    bool Standing() const { return attached_ && !library_.LinkLost(); }

    // BrowserStack
    PELORIX_STATUS ClientInit(const CliInit& init) override;
    int Close() override;
    // Kept and set again after each new start. While the service is away a
    // hook is removed without the library.
    PELORIX_STATUS SetHook(PELORIX_HOOK_KIND kind, PelorixHookProc hook) override;
    // The record last set while the service is away, else the library's.
    bool GetDefaultAPDUProperties(PELORIX_APDU_PROP& props) override;
    // Kept and set again after each new start; false while the service is
    // away.
    bool SetDefaultAPDUProperties(const PELORIX_APDU_PROP& props) override;
    // True when the browser wants the link and it does not stand.
    bool LinkLost() override { return wanted_ && !Standing(); }
    PELORIX_STATUS WhoIs(const PELORIX_ADDRESS& destination, int32_t low, int32_t high) override;
    PELORIX_STATUS WhoHas(const PELORIX_ADDRESS& destination, int32_t low, int32_t high,
                          const PELORIX_WHO_HAS_PARAM& param) override;
    PELORIX_STATUS TimeSynchronization(const PELORIX_ADDRESS& destination,
                                       const PELORIX_DATE_TIME& time, bool utc) override;
    PELORIX_STATUS ReadProperty(const PELORIX_ADDRESS& destination,
                                const PELORIX_OBJ_PROP_REFERENCE& request,
                                PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR& error) override;
    PELORIX_STATUS WriteProperty(const PELORIX_ADDRESS& destination,
                                 const PELORIX_WRITE_INFO& request, PELORIX_ERROR& error) override;
    PELORIX_STATUS ReadPropertyMultiple(const PELORIX_ADDRESS& destination,
                                        const PELORIX_RPM_HOOK_INFO& request,
                                        PELORIX_RPM_RAW_RESULT_LIST* results,
                                        PELORIX_ERROR& error) override;
    PELORIX_STATUS WritePropertyMultiple(const PELORIX_ADDRESS& destination,
                                         const PELORIX_WPM_HOOK_INFO& request, PELORIX_ERROR& error,
                                         PELORIX_OBJ_PROP_REFERENCE& first_failed) override;
    PELORIX_STATUS GetAlarmSummary(const PELORIX_ADDRESS& destination,
                                   PELORIX_ALARM_SUMMARY* summaries, DWORD capacity, DWORD& count,
                                   PELORIX_ERROR& error) override;
    PELORIX_STATUS GetEnrollmentSummary(const PELORIX_ADDRESS& destination,
                                        const PELORIX_ENRL_FILTER& filter,
                                        PELORIX_ENRL_SUMMARY* summaries, DWORD capacity,
                                        DWORD& count, PELORIX_ERROR& error) override;
    // A management request handle belongs to the library that made it: a
    // caller restores the link before it makes one (see StackIoctlChannel).
    PELORIX_STATUS IoctlExec(PELORIX_IOREQ request) override;
    PELORIX_STATUS IoctlRemoteExec(PELORIX_IOREQ request,
                                   const PELORIX_ADDRESS& destination) override;

private:
    // Restores the link, then runs the request; the start's status when the
    // link cannot be restored.
    template <typename Request> PELORIX_STATUS Through(Request request);
    // Asks the new library for what the browser had asked of the old one.
    void AskAgain();
    // The browser wants the library, which is not started: its link was
    // lost, or the service was not there at the start.
    bool Away() const { return wanted_ && !attached_; }

    BrowserStack& library_;
    // Between ClientInit and Close.
    bool wanted_ = false;
    // The library started and its link was made.
    bool attached_ = false;
    int failedStarts_ = 0;
    CliInit init_{};
    std::optional<PELORIX_APDU_PROP> apdu_;
    std::map<PELORIX_HOOK_KIND, PelorixHookProc> hooks_;
};

} // namespace objscout
