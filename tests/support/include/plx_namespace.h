// A second network namespace inside a test's own, kept alive by a child
// process that waits for its pipe to close. Move one end of a veth pair into
// it (`ip link set veth1 netns PID`) and run code or start processes there.
// The constructor returns once the child is in its new namespace, so that a
// link moved to the child's process id lands there and not in the test's
// own namespace; pid() is -1 when the child did not get there in time.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace plxtest {

class NetNamespace {
public:
    NetNamespace() {
        int hold[2], ready[2];
        if (pipe2(hold, O_CLOEXEC) != 0)
            return;
        if (pipe2(ready, O_CLOEXEC) != 0) {
            close(hold[0]);
            close(hold[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(hold[1]);
            close(ready[0]);
            char c = 1;
            if (unshare(CLONE_NEWNET) == 0 && write(ready[1], &c, 1) == 1) {
                close(ready[1]);
                while (read(hold[0], &c, 1) > 0) {
                }
            }
            _exit(0);
        }
        close(hold[0]);
        close(ready[1]);
        hold_ = hold[1];
        if (pid_ > 0 && !unshared(ready[0])) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        close(ready[0]);
    }
    ~NetNamespace() {
        close(hold_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    NetNamespace(const NetNamespace&) = delete;
    NetNamespace& operator=(const NetNamespace&) = delete;

    pid_t pid() const { return pid_; }
    // Runs f with the calling thread in the namespace (processes it starts
    // stay there), then comes back.
    template <typename F> bool inside(F f) {
        const int home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        const int there =
            open(("/proc/" + std::to_string(pid_) + "/ns/net").c_str(), O_RDONLY | O_CLOEXEC);
        bool ok = home >= 0 && there >= 0 && setns(there, CLONE_NEWNET) == 0;
        if (ok) {
            ok = f();
            ok = setns(home, CLONE_NEWNET) == 0 && ok;
        }
        close(home);
        close(there);
        return ok;
    }

private:
    // The child's word that it has unshared, within a generous bound; a
    // child that failed closes the pipe without a word.
    static bool unshared(int ready) {
        constexpr int kLimitMs = 10000;
        pollfd p{ready, POLLIN, 0};
        char c = 0;
        return poll(&p, 1, kLimitMs) == 1 && read(ready, &c, 1) == 1;
    }

    pid_t pid_ = -1;
    int hold_ = -1;
};

} // namespace plxtest
