// The browser's stack seam for tests: it records every request and answers
// with the handlers a test sets (by default: success without data for the
// unconfirmed services and the library settings, "not initialised" for the
// confirmed requests).
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BrowserStack.h"

namespace objscout::testing {

// One recorded call. Each stack method fills just the fields that apply to it and the rest keep
// their defaults, so a zero index or priority may simply mean that the service has none. A WhoIs,
// for example, sets service and destination; its two limits are not kept.
struct Request {
    std::string service; // "ReadProperty", "WhoIs", ...
    PELORIX_ADDRESS destination{};
    PELORIX_OBJECT_ID object{};
    uint32_t property = 0;
    int32_t index = 0;
    int32_t priority = 0;
    std::vector<PELORIX_OBJECT_ID> objects; // of a ReadPropertyMultiple
    // The sum of ItemCount over the objects of the request: two objects with 3 and 2 items give 5.
    size_t items = 0;                       // of a Read/WritePropertyMultiple
};

// Starts a record with the two fields that the services share. Calls that go to no device leave
// out the destination, which then stays a zeroed address.
inline Request MakeRequest(const char* service, const PELORIX_ADDRESS& destination = {}) {
    Request r;
    r.service = service;
    r.destination = destination;
    return r;
}

// The confirmed property and summary requests push their record before they call the handler, so
// inside a handler requests.back() is the request being answered. Handlers do not receive the
// destination; a test that has to tell devices apart reads it from there. LinkLost, Close and
// GetDefaultAPDUProperties leave no record.
class FakeBrowserStack : public BrowserStack {
public:
    // The answer of a confirmed request without a handler.
    static constexpr PELORIX_STATUS kUnanswered = PELORIX_STATUS_NOT_INITIALIZED;

    using ReadHandler = std::function<PELORIX_STATUS(const PELORIX_OBJ_PROP_REFERENCE&,
                                                     PELORIX_PROPERTY_CONTENTS&, PELORIX_ERROR&)>;
    using RpmHandler = std::function<PELORIX_STATUS(const PELORIX_RPM_HOOK_INFO&,
                                                    PELORIX_RPM_RAW_RESULT_LIST*, PELORIX_ERROR&)>;
    using WriteHandler = std::function<PELORIX_STATUS(const PELORIX_WRITE_INFO&, PELORIX_ERROR&)>;

    // An empty handler is allowed and makes the request answer kUnanswered, with value and error
    // left as the caller passed them.
    ReadHandler onRead;
    RpmHandler onReadMultiple;
    WriteHandler onWrite;
    using AlarmHandler =
        std::function<PELORIX_STATUS(PELORIX_ALARM_SUMMARY*, DWORD, DWORD&, PELORIX_ERROR&)>;
    using EnrollmentHandler =
        std::function<PELORIX_STATUS(PELORIX_ENRL_SUMMARY*, DWORD, DWORD&, PELORIX_ERROR&)>;
    // Gets the caller's array, its capacity and a count already set to 0. The handler must raise
    // the count itself for the entries it writes.
    AlarmHandler onAlarmSummary;
    // The last parameter is the reference that failed first. The handler has to fill it when it
    // plays a failure, as the fake never touches it.
    std::function<PELORIX_STATUS(const PELORIX_WPM_HOOK_INFO&, PELORIX_ERROR&,
                                 PELORIX_OBJ_PROP_REFERENCE&)>
        onWriteMultiple;
    EnrollmentHandler onEnrollmentSummary;
    // Runs when Who-Has is sent, as devices would answer it.
    std::function<void()> onWhoHas;
    // What SetHook answers for the I-Have hook alone; the other kinds succeed whatever is set
    // here.
    PELORIX_STATUS hookStatus = PELORIX_STATUS_OK;
    // Stays as it was when hookStatus refuses the registration. The fake never calls the hook; a
    // test does so itself, for instance from onWhoHas, to play an answering device.
    PelorixHookProc iHaveHook = nullptr;
    // What the last Who-Has, time synchronisation and enrollment summary sent.
    PELORIX_WHO_HAS_PARAM lastWhoHas{};
    // A copy of the text, because lastWhoHas holds just the caller's pointer, which need not
    // outlive the call.
    std::string lastWhoHasName;
    PELORIX_DATE_TIME lastTime{};
    bool lastUtc = false;
    PELORIX_ENRL_FILTER lastFilter{};
    PELORIX_STATUS initStatus = PELORIX_STATUS_OK;
    PELORIX_STATUS whoIsStatus = PELORIX_STATUS_OK;
    // With false, GetDefaultAPDUProperties leaves the caller's structure unchanged.
    bool getApduResult = true;
    // Shared by the getter and the setter: what SetDefaultAPDUProperties stores is what the next
    // successful get returns.
    PELORIX_APDU_PROP apdu{};
    // In the order of the calls. The fake never empties it, so a test that counts from a certain
    // point clears it first.
    std::vector<Request> requests;
    PelorixHookProc iAmHook = nullptr;
    int closes = 0;
    // What PelorixLinkLost answers; a successful ClientInit clears it.
    bool linkLost = false;

    // Compares the whole name, case included. A misspelt service yields 0, which a test expecting
    // no requests would not notice.
    size_t Count(const std::string& service) const {
        size_t n = 0;
        for (const Request& r : requests)
            n += r.service == service ? 1 : 0;
        return n;
    }

    // Keeps the parameters and the record even when the start fails. The lost link is cleared on
    // success only, so a failing initStatus lets a test hold the link down over several attempts.
    PELORIX_STATUS ClientInit(const CliInit& init) override {
        lastInit = init;
        requests.push_back(MakeRequest("ClientInit"));
        if (initStatus == PELORIX_STATUS_OK)
            linkLost = false;
        return initStatus;
    }
    bool LinkLost() override { return linkLost; }
    int Close() override {
        ++closes;
        return 0;
    }
    // The record does not tell the kind of hook, so Count("SetHook") adds up the registrations of
    // all kinds.
    PELORIX_STATUS SetHook(PELORIX_HOOK_KIND kind, PelorixHookProc hook) override {
        if (kind == PELORIX_HOOK_I_AM)
            iAmHook = hook;
        if (kind == PELORIX_HOOK_I_HAVE && hookStatus == PELORIX_STATUS_OK)
            iHaveHook = hook;
        requests.push_back(MakeRequest("SetHook"));
        return kind == PELORIX_HOOK_I_HAVE ? hookStatus : PELORIX_STATUS{PELORIX_STATUS_OK};
    }
    bool GetDefaultAPDUProperties(PELORIX_APDU_PROP& props) override {
        if (getApduResult)
            props = apdu;
        return getApduResult;
    }
    bool SetDefaultAPDUProperties(const PELORIX_APDU_PROP& props) override {
        apdu = props;
        requests.push_back(MakeRequest("SetDefaultAPDUProperties"));
        return true;
    }
    PELORIX_STATUS WhoIs(const PELORIX_ADDRESS& destination, int32_t, int32_t) override {
        requests.push_back(MakeRequest("WhoIs", destination));
        return whoIsStatus;
    }
    // Sends nothing, but runs onWhoHas before it returns, so answers played there reach the caller
    // while its Who-Has call is still in progress. The request and its parameters are stored
    // first, so that the handler can look at them.
    PELORIX_STATUS WhoHas(const PELORIX_ADDRESS& destination, int32_t, int32_t,
                          const PELORIX_WHO_HAS_PARAM& param) override {
        requests.push_back(MakeRequest("WhoHas", destination));
        std::memcpy(&lastWhoHas, &param, sizeof param);
        // The name is read for a search by name only; any other search, or a null name, leaves the
        // text empty instead of keeping the previous one.
        lastWhoHasName = param.Type == PELORIX_WHO_HAS_BY_NAME && param.Name != nullptr
                             ? static_cast<const char*>(param.Name)
                             : "";
        if (onWhoHas)
            onWhoHas();
        return PELORIX_STATUS_OK;
    }
    PELORIX_STATUS TimeSynchronization(const PELORIX_ADDRESS& destination,
                                       const PELORIX_DATE_TIME& time, bool utc) override {
        requests.push_back(MakeRequest("TimeSynchronization", destination));
        std::memcpy(&lastTime, &time, sizeof time);
        lastUtc = utc;
        return PELORIX_STATUS_OK;
    }
    PELORIX_STATUS ReadProperty(const PELORIX_ADDRESS& destination,
                                const PELORIX_OBJ_PROP_REFERENCE& request,
                                PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR& error) override {
        Request r = MakeRequest("ReadProperty", destination);
        r.object = request.ObjID;
        r.property = request.PropID;
        r.index = request.Index;
        requests.push_back(r);
        return onRead ? onRead(request, value, error) : kUnanswered;
    }
    PELORIX_STATUS WriteProperty(const PELORIX_ADDRESS& destination,
                                 const PELORIX_WRITE_INFO& request, PELORIX_ERROR& error) override {
        Request r = MakeRequest("WriteProperty", destination);
        r.object = request.ObjectID;
        r.property = request.PropID;
        r.index = request.Index;
        r.priority = request.Priority;
        requests.push_back(r);
        return onWrite ? onWrite(request, error) : kUnanswered;
    }
    PELORIX_STATUS ReadPropertyMultiple(const PELORIX_ADDRESS& destination,
                                        const PELORIX_RPM_HOOK_INFO& request,
                                        PELORIX_RPM_RAW_RESULT_LIST* results,
                                        PELORIX_ERROR& error) override {
        Request r = MakeRequest("ReadPropertyMultiple", destination);
        // Objects are noted in the order of the request, one entry per list element, so an object
        // listed twice appears twice.
        for (DWORD i = 0; i < request.Count; ++i) {
            r.objects.push_back(request.List[i].ObjectID);
            r.items += request.List[i].ItemCount;
        }
        requests.push_back(r);
        return onReadMultiple ? onReadMultiple(request, results, error) : kUnanswered;
    }
    PELORIX_STATUS WritePropertyMultiple(const PELORIX_ADDRESS& destination,
                                         const PELORIX_WPM_HOOK_INFO& request, PELORIX_ERROR& error,
                                         PELORIX_OBJ_PROP_REFERENCE& firstFailed) override {
        Request r = MakeRequest("WritePropertyMultiple", destination);
        // Only the number of items is kept here; objects stays empty for a write.
        for (DWORD i = 0; i < request.Count; ++i)
            r.items += request.List[i].ItemCount;
        requests.push_back(r);
        return onWriteMultiple ? onWriteMultiple(request, error, firstFailed) : kUnanswered;
    }
    PELORIX_STATUS GetAlarmSummary(const PELORIX_ADDRESS& destination,
                                   PELORIX_ALARM_SUMMARY* summaries, DWORD capacity, DWORD& count,
                                   PELORIX_ERROR& error) override {
        requests.push_back(MakeRequest("GetAlarmSummary", destination));
        // Set before the handler runs, so a handler that only returns an error, or no handler at
        // all, reports no entries.
        count = 0;
        return onAlarmSummary ? onAlarmSummary(summaries, capacity, count, error) : kUnanswered;
    }
    PELORIX_STATUS GetEnrollmentSummary(const PELORIX_ADDRESS& destination,
                                        const PELORIX_ENRL_FILTER& filter,
                                        PELORIX_ENRL_SUMMARY* summaries, DWORD capacity,
                                        DWORD& count, PELORIX_ERROR& error) override {
        requests.push_back(MakeRequest("GetEnrollmentSummary", destination));
        // Taken before the handler is called, so the handler can read lastFilter, which it does
        // not get as an argument.
        std::memcpy(&lastFilter, &filter, sizeof filter);
        count = 0;
        return onEnrollmentSummary ? onEnrollmentSummary(summaries, capacity, count, error)
                                   : kUnanswered;
    }
    // There is no handler for the management requests: both forms are recorded without their
    // request block and answer kUnanswered.
    PELORIX_STATUS IoctlExec(PELORIX_IOREQ) override {
        requests.push_back(MakeRequest("IoctlExec"));
        return kUnanswered;
    }
    PELORIX_STATUS IoctlRemoteExec(PELORIX_IOREQ, const PELORIX_ADDRESS& destination) override {
        requests.push_back(MakeRequest("IoctlRemoteExec", destination));
        return kUnanswered;
    }

    // The parameters of the latest ClientInit, successful or not.
    CliInit lastInit{};
};

// Puts text into a read's value as a character string.
inline PELORIX_STATUS AnswerText(PELORIX_PROPERTY_CONTENTS& value, const std::string& text) {
    // One byte more for the terminating zero: "abc" needs a buffer of 4. When it does not fit,
    // value is left unchanged.
    if (value.BufferSize < text.size() + 1)
        return PELORIX_STATUS_VALUE_OUT_OF_SPACE;
    std::memcpy(value.Buffer, text.c_str(), text.size() + 1);
    value.Type = PELORIX_DT_STRING;
    value.ElementsNum = 1;
    return PELORIX_STATUS_OK;
}

// Answers a read of object-list: its length at index 0, else the whole list.
inline PELORIX_STATUS AnswerObjectList(const PELORIX_OBJ_PROP_REFERENCE& request,
                                       PELORIX_PROPERTY_CONTENTS& value,
                                       const std::vector<PELORIX_OBJECT_ID>& ids) {
    if (request.Index == 0) {
        *static_cast<DWORD*>(value.Buffer) = static_cast<DWORD>(ids.size());
        value.ElementsNum = 1;
        return PELORIX_STATUS_OK;
    }
    // The list is answered whole or not at all; a buffer one identifier short gets the
    // out-of-space status and no partial list.
    if (value.BufferSize < ids.size() * sizeof(PELORIX_OBJECT_ID))
        return PELORIX_STATUS_VALUE_OUT_OF_SPACE;
    std::memcpy(value.Buffer, ids.data(), ids.size() * sizeof(PELORIX_OBJECT_ID));
    value.Type = PELORIX_DT_OBJECT_ID;
    value.ElementsNum = static_cast<WORD>(ids.size());
    return PELORIX_STATUS_OK;
}

// Answers a read of priority-array: 16 slots, all null but the one at
// priority `commanded` (1..16), which set fills.
template <typename Set>
PELORIX_STATUS AnswerPriorityArray(PELORIX_PROPERTY_CONTENTS& value, size_t commanded, Set set) {
    constexpr WORD kSlots = 16;
    if (value.BufferSize < kSlots * sizeof(PELORIX_PRI_ARRAY_ITEM))
        return PELORIX_STATUS_VALUE_OUT_OF_SPACE;
    auto* items = static_cast<PELORIX_PRI_ARRAY_ITEM*>(value.Buffer);
    // Every slot is initialised and made null before set runs, so set has to change one item only.
    // With commanded = 8 it receives items[7], and the other 15 stay null.
    for (WORD i = 0; i < kSlots; ++i) {
        PelorixInitPriArrayItem(&items[i]);
        PelorixSetPriArrayItemNull(&items[i]);
    }
    set(&items[commanded - 1]);
    value.Type = PELORIX_DT_PRI_ARRAY;
    value.ElementsNum = kSlots;
    return PELORIX_STATUS_OK;
}

// Fills the error and returns the status that goes with it, so a handler can end with a single
// return of this call.
inline PELORIX_STATUS AnswerError(PELORIX_ERROR& error, uint32_t error_class, uint32_t code) {
    PelorixInitErrorError(&error, error_class, code);
    return PELORIX_STATUS_BACNET_ERROR;
}

} // namespace objscout::testing
