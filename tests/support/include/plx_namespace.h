// A second network namespace inside a test's own, kept alive by a child
// process that waits for its pipe to close. Move one end of a veth pair into
// it (`ip link set veth1 netns PID`) and run code or start processes there.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace plxtest {

class NetNamespace {
public:
    NetNamespace() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[1]);
            char c;
            if (unshare(CLONE_NEWNET) == 0)
                while (read(fds[0], &c, 1) > 0) {
                }
            _exit(0);
        }
        close(fds[0]);
        hold_ = fds[1];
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
    pid_t pid_ = -1;
    int hold_ = -1;
};

} // namespace plxtest
