// plxsample: the sample server. One BACnet device of about 300 analog,
// binary and multi-state objects built from a device template, served by
// the server library through the running pelorix service, with COV
// subscriptions, a simulated process and a password-checked
// ReinitializeDevice. It runs in the foreground until SIGTERM or SIGINT; when
// the service goes away it starts the device again once the service is back.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "cov_service.h"
#include "osa.h"
#include "plx_standard_options.h"
#include "plxserver.h"
#include "plxserver_announcements.h"
#include "reinitialize_hook.h"
#include "sample_settings.h"
#include "simulation.h"
#include "stop_signals.h"

extern "C" TEMPLATE_DEVICE SampleDevice; // built by devtplc from the description

namespace {

// Room for the template's objects and a few an application may add.
constexpr WORD kObjectCapacity = 320;
constexpr std::chrono::milliseconds kTick{100};
// Waits between attempts to start again after the link was lost.
constexpr std::chrono::milliseconds kFirstRetry{500}, kLastRetry{10'000};

enum ExitCode { kStopped = 0, kNoSystemLayer = 1, kNotStarted = 2, kWrongArguments = 2 };

constexpr char kUsage[] =
    "usage: plxsample\n"
    "       plxsample --help | --version\n"
    "Serves the sample BACnet device through the running pelorix service until\n"
    "SIGTERM or SIGINT. Settings: the group Sample\\ of the configuration store.\n";

// What the device's services keep between starts of the library.
struct Services {
    sample::CovSubscriptions subscriptions;
    sample::CovNotifier notifier{subscriptions};

    explicit Services(const sample::Settings& s)
        : subscriptions(s.max_subscriptions, s.max_subscriptions_per_requester) {}
};

PELORIX_STATUS start_device(const sample::Settings& settings, Services& services) {
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, &SampleDevice, settings.device_instance);
    PelorixSetSrvInitMaxObjects(&init, kObjectCapacity);
    const PELORIX_STATUS s = PelorixServerInit(&init, nullptr);
    if (s != PELORIX_STATUS_OK)
        return s;
    const PELORIX_HDEVICE device = PelorixGetLocalDeviceHandle();
    if (!PelorixSynchDeviceTSMParams(device))
        OSALogMessage(OSA_LOG_WARNING, "Sample: the link's APDU settings are not in the device");
    if (!sample::InstallCovHook(&services.subscriptions, &services.notifier) ||
        !sample::InstallReinitializeHook(settings))
        OSALogMessage(OSA_LOG_ERROR, "Sample: a service hook could not be installed");
    PelorixUnlockData();
    return PELORIX_STATUS_OK;
}

// A device announces itself when it starts.
void announce() {
    PELORIX_ADDRESS everyone{};
    everyone.NetworkNumber = 0xFFFF;
    if (PelorixIAm(PelorixGetLocalDeviceHandle(), &everyone) != PELORIX_STATUS_OK)
        OSALogMessage(OSA_LOG_WARNING, "Sample: I-Am not sent");
}

// After the link to the service was lost: the library is closed and started
// again, with a growing wait between attempts, until it serves the device
// once more; false when a stop signal came first.
bool start_again(const sample::Settings& settings, Services& services, const sigset_t& stops) {
    OSALogMessage(OSA_LOG_WARNING,
                  "Sample: lost the link to the service; device %u starts again when the "
                  "service is back",
                  settings.device_instance);
    PelorixClose();
    services.notifier.Reset();
    for (auto wait = kFirstRetry; !sample::StopWithin(stops, wait);
         wait = std::min(wait * 2, kLastRetry)) {
        if (start_device(settings, services) == PELORIX_STATUS_OK) {
            OSALogMessage(OSA_LOG_INFO, "Sample: device %u serves again", settings.device_instance);
            announce();
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (const auto answered =
            plxcli::AnswerStandardOptions(argc, argv, {"plxsample", kUsage}, kWrongArguments))
        return *answered;
    const sigset_t stops = sample::BlockStopSignals();
    if (!OSAInit()) {
        std::fprintf(stderr, "plxsample: the system layer did not start\n");
        return kNoSystemLayer;
    }
    const sample::Settings settings = sample::ReadSettings();
    Services services(settings);
    const PELORIX_STATUS s = start_device(settings, services);
    if (s != PELORIX_STATUS_OK) {
        std::fprintf(stderr, "plxsample: the server library did not start (status %u)\n",
                     static_cast<unsigned>(s));
        OSAClose();
        return kNotStarted;
    }
    OSALogMessage(OSA_LOG_INFO, "Sample: device %u serves %u objects", settings.device_instance,
                  static_cast<unsigned>(SampleDevice.maxOfNumberOfObjects));
    announce();
    sample::Simulation simulation(settings.simulation_period, settings.simulated_inputs,
                                  sample::Clock::now());
    while (!sample::StopWithin(stops, kTick)) {
        if (PelorixLinkLost() && !start_again(settings, services, stops))
            break;
        const auto now = sample::Clock::now();
        simulation.Run(now);
        sample::SendDueNotifications(services.subscriptions, services.notifier, now);
    }
    OSALogMessage(OSA_LOG_INFO, "Sample: device %u stops", settings.device_instance);
    PelorixClose();
    OSAClose();
    return kStopped;
}
