// The single-instance socket in one process: a later start finds the first,
// asks it to show itself only when told to, a stray request shows nothing,
// and a socket nobody serves is neither found nor in the way.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <chrono>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "plx_single_instance.h"
#include "plx_testenv.h"

namespace {

using namespace std::chrono_literals;
using plxinstance::SingleInstance;

int argc = 1;
char name[] = "single_instance_test";
char* argv[] = {name, nullptr};

class Instance : public ::testing::Test {
protected:
    void SetUp() override { setenv("PELORIX_RUNDIR", dir_.path().c_str(), 1); }

    // Runs the event loop until shows reaches want, for at most limit.
    bool ShownWithin(int want, std::chrono::milliseconds limit) {
        return plxtest::wait_until(
            [&] {
                QCoreApplication::processEvents();
                return shows_ >= want;
            },
            limit);
    }

    QCoreApplication app_{argc, argv};
    plxtest::TempDir dir_;
    QString path_ = QString::fromStdString(dir_.file("tool"));
    int shows_ = 0;
};

TEST_F(Instance, EachUserHasASocketInTheRunDirectory) {
    EXPECT_EQ(SingleInstance::SocketPath("tool"),
              QString::fromStdString(dir_.file("tool-" + std::to_string(::getuid()))));
}

// The first start takes the socket; a later one finds it and ends with 0;
// one that can neither listen nor find a copy ends with its own code.
TEST_F(Instance, TakeListensFindsTheFirstOrEndsWhenItCannotListen) {
    SingleInstance first;
    EXPECT_EQ(first.Take(path_, false, [this] { ++shows_; }), std::nullopt);
    SingleInstance second;
    EXPECT_EQ(second.Take(path_, true, [] {}), 0);
    EXPECT_TRUE(ShownWithin(1, 5s));
    SingleInstance homeless;
    const QString nowhere = QString::fromStdString(dir_.file("missing/tool"));
    EXPECT_EQ(homeless.Take(nowhere, true, [] {}), plxinstance::kCannotListen);
    EXPECT_TRUE(SingleInstance::FoundRunning(path_, false)) << "the first listens on";
}

TEST_F(Instance, ALaterStartFindsTheFirstAndAsksItToShowOnlyWhenTold) {
    SingleInstance first;
    ASSERT_TRUE(first.Listen(path_, [this] { ++shows_; }));
    EXPECT_TRUE(SingleInstance::FoundRunning(path_, false));
    EXPECT_FALSE(ShownWithin(1, 300ms)) << "a hidden start changes nothing";
    EXPECT_TRUE(SingleInstance::FoundRunning(path_, true));
    EXPECT_TRUE(ShownWithin(1, 5s));
    EXPECT_EQ(shows_, 1);
}

TEST_F(Instance, AStrayRequestShowsNothing) {
    SingleInstance first;
    ASSERT_TRUE(first.Listen(path_, [this] { ++shows_; }));
    QLocalSocket stray;
    stray.connectToServer(path_);
    ASSERT_TRUE(stray.waitForConnected(1000));
    stray.write(QByteArray(200, 'x'));
    ASSERT_TRUE(stray.waitForBytesWritten(1000));
    EXPECT_FALSE(ShownWithin(1, 300ms));
}

TEST_F(Instance, ASocketNobodyServesIsNotFoundAndIsTakenOver) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string file = path_.toStdString();
    ASSERT_LT(file.size(), sizeof address.sun_path);
    file.copy(address.sun_path, file.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    EXPECT_FALSE(SingleInstance::FoundRunning(path_, true, 200));
    SingleInstance next;
    EXPECT_TRUE(next.Listen(path_, [this] { ++shows_; }));
    EXPECT_TRUE(SingleInstance::FoundRunning(path_, true));
    EXPECT_TRUE(ShownWithin(1, 5s));
}

} // namespace
