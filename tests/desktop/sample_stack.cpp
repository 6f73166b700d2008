/*
 * Runs the service and the sample device as child processes over one scratch store and run
 * directory, and queries them through plxbrowse. The constructor writes the store that both
 * programs read, so it is complete before either starts. Readiness is judged from outside, by
 * polling the status file for the service and the service's log for the device. A start or stop
 * that fails leaves its reason and the logs in failure_ and returns false.
 */
#include "sample_stack.h"

#include <csignal>
#include <fstream>

#include "desktop_session.h"

namespace desktop {
namespace {

constexpr char kServiceRunning[] = "state=4";

} // namespace

SampleStack::SampleStack() {
    // The shipped table whole, with the log in the scratch folder and a
    // device whose values stay put.
    std::ofstream store(env_.registry(), std::ios::binary);
    // The newline before the bracket puts the section header on a line of its own even if the
    // shipped text ends without one. StartSample and Logs read the log at the path set here.
    store << plxtest::slurp(PLX_SOURCE_DIR "/config/pelorix.reg") << "\n["
          << plxtest::kParametersKey << "\\OSA]\n\"LogFile\"=\"" << env_.file("pelorix.log")
          << "\"\n\n[" << plxtest::kParametersKey
          << "\\Sample]\n\"Simulation_Period\"=dword:00000000\n";
}

SampleStack::~SampleStack() {
    // The device goes before the service it runs on; service_ is null when StartService was never
    // called.
    sample_.reset();
    if (service_)
        service_->Stop();
}

std::vector<std::string> SampleStack::Environment() const {
    return {"PELORIX_REGISTRY=" + env_.registry(), "PELORIX_RUNDIR=" + env_.rundir()};
}

bool SampleStack::StartService() {
    // A status file left by an earlier run would satisfy the wait below before the new process had
    // written its own.
    std::filesystem::remove(env_.rundir() + "/pelorix.status");
    service_ = std::make_unique<Process>(Launch{{BuiltProgram("pelorix")},
                                                env_.dir().path().string(),
                                                "",
                                                env_.file("pelorix.err"),
                                                Environment()});
    const bool running = plxtest::wait_until(
        [&] {
            // The wait also ends when the process dies, so a failed start is reported without
            // waiting out kWindowWait. That is why Running() is asked again afterwards.
            return plxtest::slurp(env_.rundir() + "/pelorix.status").find(kServiceRunning) !=
                       std::string::npos ||
                   !service_->Running();
        },
        kWindowWait);
    if (!running || !service_->Running()) {
        failure_ = "the service did not reach the running state\n" + Logs();
        return false;
    }
    return true;
}

bool SampleStack::StopService() {
    // The order matters: the null check guards the signal, and only a signalled process is waited
    // for. An exit code other than 0 counts as a failure too.
    if (!service_ || !service_->Signal(SIGTERM) || service_->WaitExit(kWindowWait) != 0) {
        failure_ = "the service did not stop on SIGTERM\n" + Logs();
        return false;
    }
    return true;
}

bool SampleStack::StartSample() {
    sample_ = std::make_unique<Process>(Launch{{BuiltProgram("plxsample")},
                                               env_.dir().path().string(),
                                               "",
                                               env_.file("plxsample.err"),
                                               Environment()});
    // For device 1234 the awaited text is "Sample: device 1234 serves"; it is looked for in
    // pelorix.log, not in the program's own standard error.
    const std::string serving = "Sample: device " + std::to_string(kSampleDevice) + " serves";
    if (!plxtest::wait_until(
            [&] {
                return plxtest::slurp(env_.file("pelorix.log")).find(serving) != std::string::npos;
            },
            kWindowWait)) {
        failure_ = "the sample device does not serve\n" + Logs();
        return false;
    }
    return true;
}

bool SampleStack::StopSample() {
    if (!sample_ || !sample_->Signal(SIGTERM) || sample_->WaitExit(kWindowWait) != 0) {
        failure_ = "the sample device did not stop on SIGTERM\n" + Logs();
        return false;
    }
    return true;
}

std::string SampleStack::Logs() const {
    return "service log:\n" + plxtest::slurp(env_.file("pelorix.log")) + "service stderr:\n" +
           plxtest::slurp(env_.file("pelorix.err")) + "plxsample stderr:\n" +
           plxtest::slurp(env_.file("plxsample.err"));
}

std::string SampleStack::Browse(const std::string& arguments, int* code) const {
    // The shell reads the arguments, so quoting is up to the caller. The echo adds the exit status
    // as a last line, because command_output hands back text only; timeout makes it 124 after 60
    // seconds.
    const std::string command =
        "env PELORIX_REGISTRY=" + env_.registry() + " PELORIX_RUNDIR=" + env_.rundir() +
        " timeout 60 " + BuiltProgram("plxbrowse") + " " + arguments + " 2>&1; echo \"exit $?\"";
    std::string output = plxtest::command_output(command);
    // Searched from the end, since the program's own output may contain the same word. "Name\nexit
    // 0\n" gives code 0 and returns "Name\n"; without the marker the code is -1.
    const size_t last = output.rfind("exit ");
    if (code != nullptr)
        *code = last == std::string::npos ? -1 : std::atoi(output.c_str() + last + 5);
    return last == std::string::npos ? output : output.substr(0, last);
}

} // namespace desktop
