// A small server application for the remote tests, run as a process of its
// own beside its own service. It serves ConfirmedPrivateTransfer: each one
// goes to the management library's access filter first; what the filter
// leaves to the application is rejected as an unrecognised service, as an
// application without a handler of its own does. The mode says what the
// application's filter decides:
//   none       no filter is installed
//   admit      executes every request
//   refuse     denies every request
//   ignore     ignores every request
//   zero       returns 0, which an older contract took for "execute"
//   hold       waits for the file "go" in the run directory, then executes
//   bare-ack   no filter; every transfer is answered with a ComplexACK that
//              carries the vendor and service number only
// Each filter call appends "code C source MAC values ..." to filter.log in the
// run directory. The file "responder.ready" appears once requests are served;
// SIGTERM ends the program, exit code 0 when it started and ended cleanly.
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "ioctl_values.h"
#include "osa.h"
#include "plx_testenv.h"
#include "plxcommon.h"
#include "util_tagcodec.h"

namespace {

constexpr uint8_t kPrivateTransfer = 18;
constexpr uint8_t kRejectUnrecognizedService = 9;

std::string g_mode;

std::string run_file(const std::string& name) {
    const char* dir = std::getenv("PELORIX_RUNDIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

DWORD decision() {
    if (g_mode == "refuse")
        return PELORIX_IOCTL_DENY;
    if (g_mode == "ignore")
        return PELORIX_IOCTL_IGNORE;
    if (g_mode == "zero")
        return 0;
    if (g_mode == "hold")
        plxtest::wait_until([] { return std::filesystem::exists(run_file("go")); },
                            std::chrono::seconds(10));
    return PELORIX_IOCTL_EXECUTE;
}

DWORD filter(const PELORIX_ADDRESS* source, DWORD code, PELORIX_IOREQ request) {
    std::ofstream log(run_file("filter.log"), std::ios::app);
    log << "code " << code << " source";
    for (DWORD i = 0; i < source->MACLength && i < PELORIX_MAC_SIZE; ++i)
        log << " " << int{source->MAC[i]};
    log << " values" << ioctltest::describe(ioctltest::rest_of_answer(request)) << "\n";
    log.close();
    return decision();
}

void answer(uint32_t srv_tsm, uint32_t code, const uint8_t* octets, uint32_t length) {
    TL_BUFFER b;
    if (!TlBufferAlloc(length, &b))
        return;
    std::memcpy(b.data, octets, length);
    b.length = length;
    TlTransmit(srv_tsm, code, &b);
}

// The vendor and service number of the request, without a result block.
void bare_ack(uint32_t srv_tsm, const TL_BUFFER& request) {
    IO_READER r{request.data, request.length};
    uint32_t vendor, service;
    if (!IoGetAnyInteger(&r, sizeof vendor, &vendor, IO_CONTEXT_TAG(0), FALSE) ||
        !IoGetAnyInteger(&r, sizeof service, &service, IO_CONTEXT_TAG(1), FALSE))
        return;
    answer(srv_tsm, HIGH_REQ_CONF_SERV_RESPONSE, request.data,
           static_cast<uint32_t>(r.next - request.data));
}

void on_confirmed(uint32_t srv_tsm, APIL_RV) {
    TSM_INFO info{};
    if (!TlGetSrvTsmInfo(srv_tsm, &info))
        return;
    if (info.service_choice == kPrivateTransfer && g_mode == "bare-ack")
        return bare_ack(srv_tsm, info.buffer);
    if (info.service_choice == kPrivateTransfer &&
        ApIoctlIndication(srv_tsm, &info.buffer, &info) == 0)
        return;
    answer(srv_tsm, HIGH_REQ_REJECT, &kRejectUnrecognizedService, 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        return 2;
    g_mode = argv[1];
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    if (!OSAInit())
        return 3;
    TL_INIT_DATA d{};
    d.services[kPrivateTransfer / 8] = static_cast<uint8_t>(0x80u >> (kPrivateTransfer % 8));
    d.num_cli_tsm = 2;
    d.num_srv_tsm = 4;
    d.apdu_timeout = 3000;
    d.max_segs = 32;
    d.window_size = 16;
    d.seg_timeout = 2000;
    d.pid_capacity = 2;
    if (TlInit(&d) != APIL_RV_OK)
        return 4;
    if (!ApReceiveThreadsInit(nullptr, on_confirmed, on_confirmed, nullptr))
        return 5;
    const bool filtered = g_mode != "none" && g_mode != "bare-ack";
    if (filtered && PelorixSetIoctlAccessFilter(filter) != PELORIX_STATUS_OK)
        return 6;
    std::ofstream(run_file("responder.ready")) << "ready\n";
    int signo;
    sigwait(&stop, &signo);
    ApReceiveThreadsClose();
    TlClose();
    OSAClose();
    return 0;
}
