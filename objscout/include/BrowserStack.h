// The one seam between the network browser and the stack: every call the
// browser makes into the client library, the API core and the management
// library goes through this interface. The program uses ClientStack (over
// plxclient and plxcontrol); tests use a fake that records the requests and
// plays the answers.
//
// All calls are made on the window thread. Addresses are the device's own
// (the device record supplies them); requests are synchronous, with the
// library's default APDU properties, and the error record is filled when a
// request fails with status 64, 65 or 66.
#pragma once

#include "plxaccess.h"
#include "plxclient.h"
#include "plxcontrol.h"

namespace objscout {

class BrowserStack {
public:
    virtual ~BrowserStack() = default;

    // Start and stop of the client library (PelorixClientInit, PelorixClose).
    virtual PELORIX_STATUS ClientInit(const CliInit& init) = 0;
    virtual int Close() = 0;
    // The hook runs on a receive thread of the library (plxapicore.h).
    virtual PELORIX_STATUS SetHook(PELORIX_HOOK_KIND kind, PelorixHookProc hook) = 0;
    virtual bool GetDefaultAPDUProperties(PELORIX_APDU_PROP& props) = 0;
    virtual bool SetDefaultAPDUProperties(const PELORIX_APDU_PROP& props) = 0;
    // True once the library's link to the service is lost (the service
    // stopped, died or restarted): every request fails from then on until
    // the library is closed and started again (PelorixLinkLost).
    virtual bool LinkLost() = 0;

    // Unconfirmed requests. Limits: both -1 for no range.
    virtual PELORIX_STATUS WhoIs(const PELORIX_ADDRESS& destination, int32_t low, int32_t high) = 0;
    virtual PELORIX_STATUS WhoHas(const PELORIX_ADDRESS& destination, int32_t low, int32_t high,
                                  const PELORIX_WHO_HAS_PARAM& param) = 0;
    virtual PELORIX_STATUS TimeSynchronization(const PELORIX_ADDRESS& destination,
                                               const PELORIX_DATE_TIME& time, bool utc) = 0;

    // Confirmed requests to one device. value's buffer and size are the
    // caller's; the library fills type, bytes and element count.
    virtual PELORIX_STATUS ReadProperty(const PELORIX_ADDRESS& destination,
                                        const PELORIX_OBJ_PROP_REFERENCE& request,
                                        PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR& error) = 0;
    virtual PELORIX_STATUS WriteProperty(const PELORIX_ADDRESS& destination,
                                         const PELORIX_WRITE_INFO& request,
                                         PELORIX_ERROR& error) = 0;
    // results holds one result list per object the request asks for, in its
    // order, each with its item array set by the caller.
    virtual PELORIX_STATUS ReadPropertyMultiple(const PELORIX_ADDRESS& destination,
                                                const PELORIX_RPM_HOOK_INFO& request,
                                                PELORIX_RPM_RAW_RESULT_LIST* results,
                                                PELORIX_ERROR& error) = 0;
    virtual PELORIX_STATUS WritePropertyMultiple(const PELORIX_ADDRESS& destination,
                                                 const PELORIX_WPM_HOOK_INFO& request,
                                                 PELORIX_ERROR& error,
                                                 PELORIX_OBJ_PROP_REFERENCE& first_failed) = 0;
    // Summaries into the caller's array while the capacity lasts; count gets
    // all the answer holds.
    virtual PELORIX_STATUS GetAlarmSummary(const PELORIX_ADDRESS& destination,
                                           PELORIX_ALARM_SUMMARY* summaries, DWORD capacity,
                                           DWORD& count, PELORIX_ERROR& error) = 0;
    virtual PELORIX_STATUS GetEnrollmentSummary(const PELORIX_ADDRESS& destination,
                                                const PELORIX_ENRL_FILTER& filter,
                                                PELORIX_ENRL_SUMMARY* summaries, DWORD capacity,
                                                DWORD& count, PELORIX_ERROR& error) = 0;

    // Management requests: in the local service, or in a remote device.
    virtual PELORIX_STATUS IoctlExec(PELORIX_IOREQ request) = 0;
    virtual PELORIX_STATUS IoctlRemoteExec(PELORIX_IOREQ request,
                                           const PELORIX_ADDRESS& destination) = 0;
};

} // namespace objscout
