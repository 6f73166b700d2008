// A property read on a worker thread while the caller's callback object shows
// progress and may cancel.
//
// The worker owns its request, its buffer and its error record, so a
// cancelled read that answers late writes only into them and frees them when
// it ends; the caller's records are filled on the calling thread, and only
// when the read ended before the call returns.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

#include "BacGeneral.h"
#include "device_address.h"
#include "value_relocation.h"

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

// The worker's answer into the caller's records. A value whose layout is
// not known cannot be moved out of the worker's buffer safely: it is
// refused as a data type this layer cannot take.
PELORIX_STATUS Deliver(const AsyncRead& read, PELORIX_PROPERTY_CONTENTS& value,
                       PELORIX_ERROR* error) {
    if (error != nullptr)
        *error = read.error;
    if (read.status != PELORIX_STATUS_OK)
        return read.status;
    if (value.Buffer != nullptr &&
        !brxlink::CopyDecodedValue(read.value.Type, read.value.ElementsNum,
                                   std::as_bytes(std::span(read.buffer)),
                                   static_cast<std::byte*>(value.Buffer)))
        return PELORIX_STATUS_INVALID_DATA_TYPE;
    value.Type = read.value.Type;
    value.ElementsNum = read.value.ElementsNum;
    return PELORIX_STATUS_OK;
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
    return Deliver(*read, value, error);
}

CAsyncCallBack::~CAsyncCallBack() = default;
void CAsyncCallBack::Setup() {}
bool CAsyncCallBack::Call() {
    return true;
}
void CAsyncCallBack::Cleanup() {}
