// A client layer double for the object browser: property values, answers
// and system-status set by the test; every write, command and log line
// kept. Safe to call from the status poll's thread.
#pragma once

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ObjectBrowserClient.h"
#include "pelorix_status.h"

// Answers the object browser's client calls from memory and records what the browser asked for.
// Reads look up the values, system status and names that a test has filled in; writes, creations,
// deletions and commands are stored and then take their result from the front of answers through
// Next. A stored write is not fed back into values, so a later read still gives what the test set.
// Property reads ignore the device handle, so one value serves every device. The status maps and
// the log are guarded by the mutex, because the status poll runs on another thread.
class FakeBrowserClient final : public IBrowserClient {
public:
    // Owns its bytes, so a recorded value stays readable after the caller's buffer is gone.
    struct Value {
        PELORIX_DATA_TYPE type;
        std::vector<std::byte> bytes;
    };
    struct Write {
        PELORIX_OBJECT_ID object;
        PELORIX_PROPERTY_ID property;
        int32_t index;
        int priority;
        std::optional<Value> value; // none: NULL written
    };
    // One row of a creation's value list, kept without the value itself, so no pointer into the
    // caller's list survives the call.
    struct Created {
        PELORIX_PROPERTY_ID property;
        int32_t index;
        int32_t priority;
        PELORIX_DATA_TYPE type;
    };
    // Default-constructed, this is a plain success. Only CreateObject looks at firstFailed.
    struct Answer {
        PELORIX_STATUS status = PELORIX_STATUS_OK;
        PELORIX_ERROR error{};
        uint32_t firstFailed = 0;
    };
    // Used for both kinds of device command. ReinitializeDevice has no duration, so it stores 0
    // minutes and puts its state in mode.
    struct Command {
        PELORIX_HDEVICE device;
        uint32_t minutes;
        uint32_t mode;
        std::string password;
    };

    // The handle is the instance number plus one, so that instance 0 gives 1 and not a null
    // pointer, which GetDeviceHandle uses for an unknown device. Instance 1200 gives 1201. The
    // handle is only a number in pointer form and must not be dereferenced.
    static PELORIX_HDEVICE HandleOf(uint32_t instance) {
        return reinterpret_cast<PELORIX_HDEVICE>(static_cast<uintptr_t>(instance) + 1);
    }

    // Stores the object representation of value, sizeof(T) bytes, so T must be trivially copyable
    // and of the width the reader expects for type. Nothing checks that type and T agree. Setting
    // the same object and property again replaces the value.
    template <typename T>
    void SetValue(PELORIX_OBJECT_ID object, PELORIX_PROPERTY_ID property, PELORIX_DATA_TYPE type,
                  const T& value) {
        std::lock_guard<std::mutex> guard(lock);
        Value v{type, std::vector<std::byte>(sizeof value)};
        std::memcpy(v.bytes.data(), &value, sizeof value);
        values[Key(object, property)] = v;
    }
    void SetString(PELORIX_OBJECT_ID object, PELORIX_PROPERTY_ID property, const char* text) {
        std::lock_guard<std::mutex> guard(lock);
        // The terminating zero is stored too: "AV1" takes 4 bytes, and a reader with a large
        // enough buffer gets a complete C string.
        Value v{PELORIX_DT_STRING, std::vector<std::byte>(std::strlen(text) + 1)};
        std::memcpy(v.bytes.data(), text, v.bytes.size());
        values[Key(object, property)] = v;
    }

    int32_t NetworkNumber() override { return networkNumber; }
    PELORIX_HDEVICE GetDeviceHandle(uint32_t instance) override {
        std::lock_guard<std::mutex> guard(lock);
        // Presence of the key decides, not the bool stored under it: an entry set to false still
        // counts as known.
        return known.count(instance) ? HandleOf(instance) : nullptr;
    }
    PELORIX_HDEVICE CreateDeviceImage(const PELORIX_ADDRESS& address, uint32_t instance) override {
        std::lock_guard<std::mutex> guard(lock);
        // The address is recorded before the outcome is decided, so a test can see the attempt
        // even when imagesWork is false.
        images.push_back(address);
        if (!imagesWork)
            return nullptr;
        // From here on GetDeviceHandle finds the device and returns the same handle as this call.
        known[instance] = true;
        return HandleOf(instance);
    }
    void LogErr(const char* text) override {
        std::lock_guard<std::mutex> guard(lock);
        log.emplace_back(text);
    }

    PELORIX_STATUS AsyncReadProperty(PELORIX_HDEVICE, const PELORIX_OBJECT_ID& object,
                                     PELORIX_PROPERTY_ID property, int32_t,
                                     PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error,
                                     CAsyncCallBack& callback) override {
        // The hook runs before the lock is taken, since it may call back into this client and
        // std::mutex cannot be locked twice by one thread.
        if (duringRead) {
            const auto hook = std::move(duringRead);
            // Emptied before the call, because a moved-from std::function has no specified
            // content. A read started from inside the hook then does not run it again, and the
            // hook may install a successor.
            duringRead = nullptr;
            hook(callback);
        }
        std::lock_guard<std::mutex> guard(lock);
        // Counts reads that find no value as well.
        ++reads;
        const auto found = values.find(Key(object, property));
        if (found == values.end()) {
            if (error != nullptr)
                *error = {};
            return PELORIX_STATUS_BACNET_ERROR;
        }
        value.Type = found->second.type;
        value.ElementsNum = 1;
        // The caller provides Buffer and its size; the smaller of the two sizes is copied, so a
        // 4-byte value read into a 2-byte buffer is cut to 2 bytes. BufferSize is left as it was,
        // so the caller is not told of the cut.
        std::memcpy(value.Buffer, found->second.bytes.data(),
                    std::min<size_t>(value.BufferSize, found->second.bytes.size()));
        return PELORIX_STATUS_OK;
    }
    PELORIX_STATUS ReadSystemStatus(PELORIX_HDEVICE, uint32_t instance, uint32_t& status) override {
        std::lock_guard<std::mutex> guard(lock);
        // Counted before the lookup, so polls that time out show up in StatusReads too.
        ++statusReads[instance];
        const auto found = systemStatus.find(instance);
        if (found == systemStatus.end())
            return PELORIX_STATUS_SERVICE_TIMEOUT;
        status = found->second;
        return PELORIX_STATUS_OK;
    }
    PELORIX_STATUS WriteProperty(PELORIX_HDEVICE, const PELORIX_OBJECT_ID& object,
                                 PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                 const PELORIX_PROPERTY_CONTENTS& value,
                                 PELORIX_ERROR* error) override {
        std::lock_guard<std::mutex> guard(lock);
        // BufferSize is taken as the exact number of bytes written, and the bytes are copied
        // because the buffer belongs to the caller.
        Value written{value.Type, std::vector<std::byte>(value.BufferSize)};
        std::memcpy(written.bytes.data(), value.Buffer, value.BufferSize);
        writes.push_back({object, property, index, priority, written});
        return Next(error);
    }
    PELORIX_STATUS WritePropertyNull(PELORIX_HDEVICE, const PELORIX_OBJECT_ID& object,
                                     PELORIX_PROPERTY_ID property, int32_t index, int priority,
                                     PELORIX_ERROR* error) override {
        std::lock_guard<std::mutex> guard(lock);
        writes.push_back({object, property, index, priority, std::nullopt});
        return Next(error);
    }
    PELORIX_STATUS CreateObject(PELORIX_HDEVICE, const PELORIX_OBJECT_SPECIFIER& specifier,
                                const PELORIX_PROPERTY_VALUE* list, unsigned count,
                                PELORIX_OBJECT_ID& out, PELORIX_ERROR* error,
                                uint32_t& firstFailed) override {
        std::lock_guard<std::mutex> guard(lock);
        specifiers.push_back(specifier);
        std::vector<Created> rows;
        for (unsigned i = 0; i < count; ++i)
            rows.push_back({list[i].PropID, list[i].Index, list[i].Priority, list[i].Value.Type});
        creations.push_back(rows);
        // Must be read before Next, which removes the front answer. With no answer scripted, the
        // creation succeeds and firstFailed is 0.
        firstFailed = answers.empty() ? 0 : answers.front().firstFailed;
        out = created;
        return Next(error);
    }
    PELORIX_STATUS DeleteObject(PELORIX_HDEVICE, const PELORIX_OBJECT_ID& object,
                                PELORIX_ERROR* error) override {
        std::lock_guard<std::mutex> guard(lock);
        deleted.push_back(object);
        return Next(error);
    }
    PELORIX_STATUS DeviceCommControl(PELORIX_HDEVICE device, uint32_t minutes,
                                     PELORIX_DCC_VALUE mode, const char* password,
                                     PELORIX_ERROR* error) override {
        std::lock_guard<std::mutex> guard(lock);
        commands.push_back({device, minutes, mode, password});
        return Next(error);
    }
    PELORIX_STATUS ReinitializeDevice(PELORIX_HDEVICE device, PELORIX_REINIT_TYPE state,
                                      const char* password, PELORIX_ERROR* error) override {
        std::lock_guard<std::mutex> guard(lock);
        reboots.push_back({device, 0, state, password});
        return Next(error);
    }
    bool GetObjectName(PELORIX_HDEVICE, const PELORIX_OBJECT_ID& object,
                       std::string& name) override {
        std::lock_guard<std::mutex> guard(lock);
        // Looked up by type and instance alone, whatever the device; GetObjName below uses a
        // separate map whose key includes the device.
        const auto found = names.find({object.Type, object.InstNum});
        if (found == names.end())
            return false;
        name = found->second;
        return true;
    }
    // Device numbers come out in ascending order, as std::map iterates by key.
    void GetDevLst(std::vector<uint32_t>& out) override {
        out.clear();
        for (const auto& [device, name] : deviceNames)
            out.push_back(device);
    }
    bool GetDevName(uint32_t device, std::string& name) override {
        const auto found = deviceNames.find(device);
        if (found == deviceNames.end())
            return false;
        name = found->second;
        return true;
    }
    // Walks the whole map and keeps the entries of one device, ordered by type and then instance.
    // An unknown device gives an empty list.
    void GetObjLst(uint32_t device, std::vector<PELORIX_OBJECT_ID>& out) override {
        out.clear();
        for (const auto& [key, name] : objectNames)
            if (std::get<0>(key) == device)
                out.push_back({std::get<1>(key), std::get<2>(key)});
    }
    bool GetObjName(uint32_t device, const PELORIX_OBJECT_ID& object, std::string& name) override {
        const auto found = objectNames.find({device, object.Type, object.InstNum});
        if (found == objectNames.end())
            return false;
        name = found->second;
        return true;
    }

    int StatusReads(uint32_t instance) {
        std::lock_guard<std::mutex> guard(lock);
        // Indexing the map inserts a zero for an instance not yet polled, so even this query
        // changes the map and needs the lock.
        return statusReads[instance];
    }
    // Passing no status removes the entry, and the next ReadSystemStatus for that instance then
    // times out.
    void SetSystemStatus(uint32_t instance, std::optional<uint32_t> status) {
        std::lock_guard<std::mutex> guard(lock);
        if (status)
            systemStatus[instance] = *status;
        else
            systemStatus.erase(instance);
    }
    // Returns a copy made under the lock, so the caller can go through it while the poll keeps
    // logging.
    std::vector<std::string> Log() {
        std::lock_guard<std::mutex> guard(lock);
        return log;
    }

    // Not recursive: code that holds it to touch the fields directly must release it before
    // calling a method that locks.
    std::mutex lock;
    // Run once inside the next read, as the wait's events would run (GUI
    // thread only).
    std::function<void(CAsyncCallBack&)> duringRead;
    int32_t networkNumber = 7;
    std::map<uint32_t, bool> known;
    bool imagesWork = true;
    std::vector<PELORIX_ADDRESS> images;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, Value> values;
    std::map<uint32_t, uint32_t> systemStatus;
    std::map<uint32_t, int> statusReads;
    // One queue for all four kinds, used up in call order. Reads do not take from it.
    std::deque<Answer> answers; // of writes, creations, deletions and commands
    std::vector<Write> writes;
    std::vector<PELORIX_OBJECT_SPECIFIER> specifiers;
    std::vector<std::vector<Created>> creations;
    PELORIX_OBJECT_ID created{};
    std::vector<PELORIX_OBJECT_ID> deleted;
    std::vector<Command> commands;
    std::vector<Command> reboots;
    std::map<std::pair<uint32_t, uint32_t>, std::string> names;
    std::map<uint32_t, std::string> deviceNames;
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, std::string> objectNames;
    std::vector<std::string> log;
    int reads = 0;

private:
    // Neither device nor array index is part of the key, so reads of different elements of one
    // property get the same value.
    static std::tuple<uint32_t, uint32_t, uint32_t> Key(PELORIX_OBJECT_ID object,
                                                        PELORIX_PROPERTY_ID property) {
        return {object.Type, object.InstNum, property};
    }
    // The next scripted answer, success once they are used up.
    PELORIX_STATUS Next(PELORIX_ERROR* error) {
        // The callers already hold the lock, so it is not taken here. When the queue is empty,
        // *error is left untouched.
        if (answers.empty())
            return PELORIX_STATUS_OK;
        // Copied, because pop_front destroys the element.
        const Answer answer = answers.front();
        answers.pop_front();
        if (error != nullptr)
            *error = answer.error;
        return answer.status;
    }
};
