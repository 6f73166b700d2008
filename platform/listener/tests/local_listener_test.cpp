// The listening socket in one process with real client sockets: the bound on
// connections held at once, the deadline of a connection, a refused path,
// and descriptor exhaustion, after which it still listens, has said so once
// and serves the connections that waited.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "plx_descriptors.h"
#include "plx_local_listener.h"
#include "plx_testenv.h"

namespace {

using namespace std::chrono_literals;
using plxlistener::ListenerLimits;
using plxlistener::LocalListener;

// QCoreApplication keeps a reference to argc and uses argv after its constructor, so these sit at
// namespace scope and outlive each fixture's app_.
int argc = 1;
char name[] = "local_listener_test";
char* argv[] = {name, nullptr};

// Members go in reverse order: the listener is destroyed while the application and the folder with
// its socket file still exist.
class Listener : public ::testing::Test {
protected:
    void TearDown() override {
        for (int fd : clients_)
            ::close(fd);
    }
    LocalListener& Make(ListenerLimits limits, bool settle = false) {
        // emplace destroys an earlier listener before it builds the next, so the old socket file
        // is gone when Listen claims the path.
        listener_.emplace(
            limits,
            [this, settle](QLocalSocket* connection) {
                ++accepted_;
                // Adopt starts the deadline timer before it calls back, so Settle already finds it
                // here.
                if (settle)
                    LocalListener::Settle(connection);
            },
            [this](const std::string& line) { lines_.push_back(line); });
        // Not ASSERT_TRUE, which needs a function returning void.
        EXPECT_TRUE(listener_->Listen(QString::fromStdString(path_), 0600))
            << listener_->ErrorText();
        return *listener_;
    }
    int Client() {
        clients_.push_back(plxtest::connect_local(path_));
        return clients_.back();
    }
    // The listener runs on this thread, so it accepts, times out and retries only while events are
    // processed here. A false result after the limit also serves to show that nothing happened.
    static bool Until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return plxtest::wait_until(
            [&] {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                return done();
            },
            limit);
    }

    QCoreApplication app_{argc, argv};
    plxtest::TempDir dir_;
    std::string path_ = dir_.file("socket");
    std::optional<LocalListener> listener_;
    std::vector<int> clients_;
    std::vector<std::string> lines_;
    int accepted_ = 0;
};

TEST_F(Listener, HoldsABoundedNumberAtOnceAndServesTheRestAsTheyGo) {
    LocalListener& l = Make({3, 60000});
    for (int i = 0; i < 8; ++i)
        ASSERT_GE(Client(), 0) << "waiting connections queue in the kernel";
    ASSERT_TRUE(Until([&] { return accepted_ == 3; }, 5s));
    EXPECT_FALSE(Until([&] { return accepted_ > 3; }, 300ms));
    EXPECT_EQ(l.Held(), 3);
    // shutdown ends the connection but keeps the descriptor open, so TearDown still closes each
    // one once.
    for (int i = 0; i < 3; ++i)
        ::shutdown(clients_[i], SHUT_RDWR);
    ASSERT_TRUE(Until([&] { return accepted_ == 6; }, 5s));
    // Clients 3 to 5 are held and 6 and 7 still queued. A queued connection whose client has
    // already shut down is still accepted, which brings the count to 8.
    for (int i = 3; i < 8; ++i)
        ::shutdown(clients_[i], SHUT_RDWR);
    EXPECT_TRUE(Until([&] { return accepted_ == 8 && l.Held() == 0; }, 5s)) << accepted_;
    EXPECT_TRUE(lines_.empty());
}

TEST_F(Listener, AConnectionIsClosedAtItsDeadlineUnlessItsRequestCame) {
    Make({4, 200});
    const int idle = Client();
    ASSERT_TRUE(Until([&] { return accepted_ == 1; }, 5s));
    ASSERT_TRUE(Until([&] { return plxtest::closed_by_peer(idle); }, 5s));
    listener_.reset();
    Make({4, 200}, true);
    const int settled = Client();
    // accepted_ carries over from the first listener, so the settled client is number 2.
    ASSERT_TRUE(Until([&] { return accepted_ == 2; }, 5s));
    // 600 ms is three times the deadline of 200 ms.
    EXPECT_FALSE(Until([&] { return plxtest::closed_by_peer(settled); }, 600ms));
    EXPECT_EQ(listener_->Held(), 1);
}

TEST_F(Listener, AnOccupiedPathIsRefusedAndOnlyItsOwnFileGoesWithIt) {
    std::ofstream(path_) << "not a socket";
    LocalListener refused(
        {}, [](QLocalSocket*) {}, [](const std::string&) {});
    // The socket binds under its temporary name; the move to path_ then fails because a file is
    // there.
    EXPECT_FALSE(refused.Listen(QString::fromStdString(path_), 0600));
    EXPECT_NE(refused.ErrorText().find(path_), std::string::npos) << refused.ErrorText();
    EXPECT_FALSE(refused.IsListening());
    ::unlink(path_.c_str());

    Make({});
    struct stat file {};
    ASSERT_EQ(::stat(path_.c_str(), &file), 0);
    EXPECT_TRUE(S_ISSOCK(file.st_mode));
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    listener_.reset();
    EXPECT_NE(::stat(path_.c_str(), &file), 0) << "its own file goes with it";

    Make({});
    ::unlink(path_.c_str());
    // This file has another inode than the one Listen recorded, so Close leaves it.
    std::ofstream(path_) << "a later owner's";
    listener_.reset();
    EXPECT_EQ(plxtest::slurp(path_), "a later owner's");
}

// Lowers this process's descriptor limit for the test's duration.
class DescriptorLimit {
public:
    explicit DescriptorLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_NOFILE, &old_);
        rlimit lower = old_;
        // Only the soft limit changes, and never upwards, so the destructor can put the old one
        // back without privileges.
        lower.rlim_cur = std::min(limit, old_.rlim_cur);
        ::setrlimit(RLIMIT_NOFILE, &lower);
    }
    ~DescriptorLimit() {
        for (int fd : taken_)
            ::close(fd);
        ::setrlimit(RLIMIT_NOFILE, &old_);
    }
    // Takes every free descriptor.
    void TakeAll() {
        // The loop normally ends at the first failed open; the old limit only bounds it.
        for (rlim_t i = 0; i < old_.rlim_cur; ++i) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            taken_.push_back(fd);
        }
    }
    // Needs a descriptor taken before: back() on an empty vector is undefined.
    void GiveOne() {
        ::close(taken_.back());
        taken_.pop_back();
    }
    void GiveAll() {
        for (int fd : taken_)
            ::close(fd);
        // Without this the destructor would close the same numbers again, which may belong to new
        // connections by then.
        taken_.clear();
    }

private:
    rlimit old_{};
    std::vector<int> taken_;
};

TEST_F(Listener, AfterDescriptorExhaustionItStillListensSaidSoOnceAndServesTheWaiting) {
    DescriptorLimit limit(256);
    LocalListener& l = Make({});
    ASSERT_GE(Client(), 0);
    limit.TakeAll();
    ASSERT_TRUE(Until([&] { return !lines_.empty(); }, 5s)) << "accepting failed, and said so";
    // With a retry every 250 ms, accepting fails about three more times in 800 ms, and said_ keeps
    // those quiet.
    EXPECT_FALSE(Until([&] { return lines_.size() > 1; }, 800ms)) << "once, while it retries";
    EXPECT_NE(lines_[0].find("cannot accept a connection on " + path_), std::string::npos)
        << lines_[0];
    EXPECT_EQ(accepted_, 0);
    EXPECT_TRUE(l.IsListening());
    limit.GiveOne();
    // The client takes the one free descriptor before events run again, so the listener cannot use
    // it first.
    ASSERT_GE(Client(), 0) << "the socket file is still there and served";
    limit.GiveAll();
    // The next retry takes both queued connections in one pass.
    EXPECT_TRUE(Until([&] { return accepted_ == 2; }, 5s)) << accepted_;
    EXPECT_EQ(lines_.size(), 1u);
}

} // namespace
