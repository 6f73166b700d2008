// The browser's stack seam over the client library and the management
// library of this process.
#pragma once

#include "BrowserStack.h"

namespace objscout {

// Carries the browser's requests to the libraries loaded in this process. It has no data members,
// so the connection, hooks and default APDU properties are the libraries' own state, and two
// instances would act on the same client. ClientInit comes before any request; after a lost link,
// Close and then ClientInit must run before requests can succeed again.
class ClientStack : public BrowserStack {
public:
    PELORIX_STATUS ClientInit(const CliInit& init) override;
    int Close() override;
    // The hook's signature has no context argument of the caller's, so a hook finds its receiver
    // through shared state, as with SetHookWindow.
    PELORIX_STATUS SetHook(PELORIX_HOOK_KIND kind, PelorixHookProc hook) override;
    bool GetDefaultAPDUProperties(PELORIX_APDU_PROP& props) override;
    bool SetDefaultAPDUProperties(const PELORIX_APDU_PROP& props) override;
    bool LinkLost() override;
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
    // No length goes with results: a request for 3 objects needs 3 lists behind the pointer.
    PELORIX_STATUS ReadPropertyMultiple(const PELORIX_ADDRESS& destination,
                                        const PELORIX_RPM_HOOK_INFO& request,
                                        PELORIX_RPM_RAW_RESULT_LIST* results,
                                        PELORIX_ERROR& error) override;
    PELORIX_STATUS WritePropertyMultiple(const PELORIX_ADDRESS& destination,
                                         const PELORIX_WPM_HOOK_INFO& request, PELORIX_ERROR& error,
                                         PELORIX_OBJ_PROP_REFERENCE& first_failed) override;
    // count can exceed capacity: with room for 50 and an answer of 60 it is 60, yet only 50
    // entries are filled, so loops must stop at the smaller.
    PELORIX_STATUS GetAlarmSummary(const PELORIX_ADDRESS& destination,
                                   PELORIX_ALARM_SUMMARY* summaries, DWORD capacity, DWORD& count,
                                   PELORIX_ERROR& error) override;
    PELORIX_STATUS GetEnrollmentSummary(const PELORIX_ADDRESS& destination,
                                        const PELORIX_ENRL_FILTER& filter,
                                        PELORIX_ENRL_SUMMARY* summaries, DWORD capacity,
                                        DWORD& count, PELORIX_ERROR& error) override;
    // The handle stays the caller's to delete, and must be created after any restart of the
    // library.
    PELORIX_STATUS IoctlExec(PELORIX_IOREQ request) override;
    PELORIX_STATUS IoctlRemoteExec(PELORIX_IOREQ request,
                                   const PELORIX_ADDRESS& destination) override;
};

} // namespace objscout
