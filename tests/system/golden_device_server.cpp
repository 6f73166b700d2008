// A server application built from the template compiler's checked-in golden
// output: it starts the server library with that template, sets a read and
// a write callback and serves until SIGTERM. The callbacks log each call;
// the read callback answers 42.0, the write callback refuses 13.0 as out of
// range and lets every other value be stored.
#include <csignal>
#include <cstring>

#include "osa.h"
#include "plxserver.h"

extern "C" TEMPLATE_DEVICE dev; // devtplc/tests/data/golden.c

namespace {

constexpr DWORD kInstance = 1234;
constexpr WORD kObjectCapacity = 8;
constexpr double kReadAnswer = 42.0, kRefused = 13.0;

void log_call(const char* kind, PELORIX_HOBJECT object, DWORD property) {
    DWORD type = 0, instance = 0;
    PelorixGetObjectType(object, &type);
    PelorixGetObjectInstNum(object, &instance);
    OSALogMessage(OSA_LOG_INFO, "Golden: %s callback %u:%u property %u", kind, type, instance,
                  property);
}

int read_callback(PELORIX_HOBJECT object, DWORD property, int32_t, PELORIX_PROPERTY_CONTENTS* v) {
    log_call("read", object, property);
    if (v->BufferSize < sizeof(double))
        return PELORIX_CB_FAILURE;
    v->Type = PELORIX_DT_REAL;
    std::memcpy(v->Buffer, &kReadAnswer, sizeof kReadAnswer);
    v->ElementsNum = 1;
    return PELORIX_CB_DONE;
}

int write_callback(PELORIX_HOBJECT object, DWORD property, int32_t, PELORIX_PROPERTY_CONTENTS* v) {
    log_call("write", object, property);
    double value = 0;
    if (v->Type == PELORIX_DT_REAL && v->BufferSize >= sizeof value)
        std::memcpy(&value, v->Buffer, sizeof value);
    return value == kRefused ? PELORIX_CB_VALUE_OUT_OF_RANGE : PELORIX_CB_DONE;
}

} // namespace

int main() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    if (!OSAInit())
        return 1;
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, &dev, kInstance);
    PelorixSetSrvInitMaxObjects(&init, kObjectCapacity);
    const PELORIX_STATUS s = PelorixServerInit(&init, nullptr);
    OSALogMessage(OSA_LOG_INFO, "Golden: PelorixServerInit status %u", static_cast<unsigned>(s));
    if (s != PELORIX_STATUS_OK) {
        OSAClose();
        return 2;
    }
    PelorixSetCallback(PELORIX_CALLBACK_READ, read_callback);
    PelorixSetCallback(PELORIX_CALLBACK_WRITE, write_callback);
    PelorixUnlockData();
    int signal = 0;
    sigwait(&stops, &signal);
    PelorixClose();
    OSAClose();
    return 0;
}
