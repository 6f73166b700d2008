// plxsample: the sample server. One BACnet device of about 300 analog,
// binary and multi-state objects built from a device template, served by
// the server library through the running pelorix service, with COV
// subscriptions, a simulated process and a password-checked
// ReinitializeDevice. It runs in the foreground until SIGTERM or SIGINT.
#include <csignal>
#include <cstdio>
#include <ctime>

#include "cov_service.h"
#include "osa.h"
#include "plx_standard_options.h"
#include "plxserver.h"
#include "plxserver_announcements.h"
#include "reinitialize_hook.h"
#include "sample_settings.h"
#include "simulation.h"

extern "C" TEMPLATE_DEVICE SampleDevice; // built by devtplc from the description

namespace {

// Room for the template's objects and a few an application may add.
constexpr WORD kObjectCapacity = 320;
constexpr long kTickNanoseconds = 100'000'000;

enum ExitCode { kStopped = 0, kNoSystemLayer = 1, kNotStarted = 2, kWrongArguments = 2 };

constexpr char kUsage[] =
    "usage: plxsample\n"
    "       plxsample --help | --version\n"
    "Serves the sample BACnet device through the running pelorix service until\n"
    "SIGTERM or SIGINT. Settings: the group Sample\\ of the configuration store.\n";

// The stop signals wait for the main loop; every thread the library starts
// inherits the blocked mask.
sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

bool stop_requested(const sigset_t& set) {
    const timespec tick{0, kTickNanoseconds};
    return sigtimedwait(&set, nullptr, &tick) > 0;
}

PELORIX_STATUS start_device(const sample::Settings& settings, sample::CovSubscriptions* table) {
    SrvInit init{};
    PelorixInitSrvInit(&init, 4, 2, &SampleDevice, settings.device_instance);
    PelorixSetSrvInitMaxObjects(&init, kObjectCapacity);
    const PELORIX_STATUS s = PelorixServerInit(&init, nullptr);
    if (s != PELORIX_STATUS_OK)
        return s;
    const PELORIX_HDEVICE device = PelorixGetLocalDeviceHandle();
    if (!PelorixSynchDeviceTSMParams(device))
        OSALogMessage(OSA_LOG_WARNING, "Sample: the link's APDU settings are not in the device");
    if (!sample::InstallCovHook(table) || !sample::InstallReinitializeHook(settings))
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

} // namespace

int main(int argc, char** argv) {
    if (const auto answered =
            plxcli::AnswerStandardOptions(argc, argv, {"plxsample", kUsage}, kWrongArguments))
        return *answered;
    const sigset_t stops = stop_signals();
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    if (!OSAInit()) {
        std::fprintf(stderr, "plxsample: the system layer did not start\n");
        return kNoSystemLayer;
    }
    const sample::Settings settings = sample::ReadSettings();
    sample::CovSubscriptions subscriptions(settings.max_subscriptions);
    const PELORIX_STATUS s = start_device(settings, &subscriptions);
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
    while (!stop_requested(stops)) {
        const auto now = sample::Clock::now();
        simulation.Run(now);
        sample::SendDueNotifications(subscriptions, now);
    }
    OSALogMessage(OSA_LOG_INFO, "Sample: device %u stops", settings.device_instance);
    PelorixClose();
    OSAClose();
    return kStopped;
}
