// A property read on a worker thread while the caller's callback object shows
// progress and may cancel.
//
// The worker owns its request, its buffer and its error record, so a
// cancelled read that answers late writes only into them and frees them when
// it ends; the caller's records are filled on the calling thread, and only
// when the read ended before the call returns.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "BacGeneral.h"
#include "device_address.h"

namespace {

using namespace std::chrono_literals;

constexpr auto kQuietWait = 500ms;
constexpr auto kPollWait = 250ms;

struct AsyncRead {
    PELORIX_ADDRESS address{};
    PELORIX_OBJ_PROP_REFERENCE request{};
    std::vector<unsigned char> buffer;
    PELORIX_PROPERTY_CONTENTS value{};
    PELORIX_ERROR error{};
    PELORIX_STATUS status = PELORIX_STATUS_ERROR;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;

    void Run() {
        const PELORIX_STATUS result = PelorixReadPropertyEx(nullptr, &address, &request, nullptr,
                                                            nullptr, nullptr, &value, &error);
        {
            std::lock_guard<std::mutex> hold(lock);
            status = result;
            done = true;
        }
        finished.notify_all();
    }

    bool WaitDone(std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> hold(lock);
        return finished.wait_for(hold, limit, [this] { return done; });
    }
};

// Copies the worker's decoded value into the caller's buffer. A decoded
// record may point into its own buffer (texts, octet strings and nested
// values follow the record there); such pointers are moved to the same
// offset of the caller's buffer.
void RebaseCopy(unsigned char* target, const std::vector<unsigned char>& source) {
    const size_t size = source.size();
    std::memcpy(target, source.data(), size);
    const auto first = reinterpret_cast<uintptr_t>(source.data());
    const auto last = first + size;
    for (size_t at = 0; at + sizeof(uintptr_t) <= size; ++at) {
        uintptr_t word = 0;
        std::memcpy(&word, target + at, sizeof word);
        if (word < first || word > last)
            continue;
        const uintptr_t moved = reinterpret_cast<uintptr_t>(target) + (word - first);
        std::memcpy(target + at, &moved, sizeof moved);
        at += sizeof(uintptr_t) - 1;
    }
}

void Deliver(const AsyncRead& read, PELORIX_PROPERTY_CONTENTS& value, PELORIX_ERROR* error) {
    if (value.Buffer != nullptr && !read.buffer.empty())
        RebaseCopy(static_cast<unsigned char*>(value.Buffer), read.buffer);
    value.Type = read.value.Type;
    value.ElementsNum = read.value.ElementsNum;
    if (error != nullptr)
        *error = read.error;
}

} // namespace

PELORIX_STATUS CBacGeneral::AsyncReadProperty(PELORIX_HDEVICE device,
                                              const PELORIX_OBJECT_ID& object,
                                              PELORIX_PROPERTY_ID property, int32_t index,
                                              PELORIX_PROPERTY_CONTENTS& value,
                                              PELORIX_ERROR* error, CAsyncCallBack& callback) {
    auto read = std::make_shared<AsyncRead>();
    if (!brxlink::DeviceAddress(device, read->address))
        return PELORIX_STATUS_INVALID_PARAMETER;
    PelorixInitObjPropReference(&read->request, &object, property);
    read->request.Index = index;
    read->buffer.resize(value.Buffer != nullptr ? value.BufferSize : 0);
    read->value = value;
    read->value.Buffer = read->buffer.empty() ? nullptr : read->buffer.data();
    try {
        std::thread([read] { read->Run(); }).detach();
    } catch (const std::system_error&) {
        return PELORIX_STATUS_ERROR;
    }
    if (!read->WaitDone(kQuietWait)) {
        callback.Setup();
        for (;;) {
            if (!callback.Call()) {
                callback.Cleanup();
                return PELORIX_STATUS_TRANSACTION_ABORTED;
            }
            if (read->WaitDone(kPollWait))
                break;
        }
        callback.Cleanup();
    }
    Deliver(*read, value, error);
    return read->status;
}

CAsyncCallBack::~CAsyncCallBack() = default;
void CAsyncCallBack::Setup() {}
bool CAsyncCallBack::Call() {
    return true;
}
void CAsyncCallBack::Cleanup() {}
