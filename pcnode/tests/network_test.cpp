// pcnode's window in this process with the real server library, its device
// served by the real service at 10.1.0.1 and asked by a client on a second
// service at 10.1.0.2, in a network namespace of the test's own; and beside
// the sample server, which the service lets serve the port first.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <fstream>

#include "ControlName.h"
#include "ServerDlg.h"
#include "device_client.h"
#include "osa.h"
#include "plx_process.h"
#include "plx_prompt_doubles.h"
#include "qt_offscreen.h"
#include "server_dlg_ids.h"

namespace pcnode {
namespace {

using namespace systest;
using namespace std::chrono_literals;

constexpr uint32_t kProtocolServicesSupported = 97, kVendorIdentifier = 120,
                   kApduSegmentTimeout = 10, kApduTimeout = 11, kMaxApduLength = 62,
                   kApduRetries = 73, kObjectIdentifier = 75;

// Encodes a BACnet character string: the tag octet 0x75, a length octet that counts the character
// set octet too, the character set 0, then the text. "Brelixpcnode" has 12 characters, so its
// length octet is 13. This form with a single length octet fits texts of 4 to 252 characters.
Bytes Text(const std::string& text) {
    Bytes out{0x75, static_cast<uint8_t>(text.size() + 1), 0};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Encodes a device's object identifier with its tag octet: instance 696969 (0x0AA289) gives C4 02
// 0A A2 89, with the object type 8 in the ten bits above the instance.
Bytes DeviceId(uint32_t instance) {
    Bytes out;
    put_object_id(out, 0xC4, kDevice, instance);
    return out;
}

class OwnDevice : public ::testing::Test {
protected:
    // Starts both services and the window, whose first start follows.
    void Open(bool waitForStart = true) {
        ASSERT_TRUE(client_.start()) << client_.logs();
        OpenWindow(waitForStart);
    }
    void OpenWindow(bool waitForStart) {
        client_.use_server_service();
        ASSERT_TRUE(OSAInit());
        osa_ = true;
        presenter_.emplace(server_, box_, tray_, dir_.path());
        window_.emplace(*presenter_);
        // The window makes its first start from a timer, so events have to run before Running()
        // can turn true. Tests that expect no start pass false and do their own waiting.
        if (waitForStart)
            ASSERT_TRUE(plxtest::run_events_until([&] { return presenter_->Running(); }, 10s))
                << client_.logs();
    }
    void TearDown() override {
        // The window goes first because it works on the presenter. Finish then stops the device
        // and writes the settings while the library is still open. OSAClose comes last, and just
        // where OSAInit succeeded.
        window_.reset();
        if (presenter_)
            presenter_->Finish();
        presenter_.reset();
        if (osa_)
            OSAClose();
    }
    // Empty when no device answers for instance_. An empty result is unequal to any bytes, so an
    // EXPECT_EQ against an encoding fails on silence too.
    std::optional<Bytes> Read(uint32_t property) {
        return client_.read(kDevice, instance_, property);
    }
    // click() runs the button's handlers before it returns, so a test can check their effect in
    // the next line; a disabled button ignores it.
    void Click(int id) { window_->findChild<QPushButton*>(ControlName(id))->click(); }
    QString Text(int id) { return window_->findChild<QLineEdit*>(ControlName(id))->text(); }

    plxtest::TempDir dir_;
    DeviceClient client_;
    LibraryServer server_;
    plxprompt::ScriptedMessageBox box_;
    // Without a notification area the presenter shows the window at once and no icon.
    plxprompt::RecordingTray tray_{false};
    std::optional<ServerPresenter> presenter_;
    std::optional<CServerDlg> window_;
    uint32_t instance_ = kDefaultInstance;
    bool osa_ = false;
};

TEST_F(OwnDevice, AnnouncesItselfAndAnswersWithItsIdentity) {
    RUN_INSIDE_NAMESPACE();
    Open();
    const auto iAm = client_.indication(LOW_REQ_UNCONF_SERV_IND, kIAm);
    ASSERT_TRUE(iAm) << client_.logs();
    const Bytes announced = DeviceId(696969);
    // An I-Am goes on after the identifier, so just its beginning is compared; the size check
    // keeps std::equal inside the data.
    ASSERT_GE(iAm->data.size(), announced.size());
    EXPECT_TRUE(std::equal(announced.begin(), announced.end(), iAm->data.begin()));
    EXPECT_EQ(Read(kObjectIdentifier), DeviceId(696969));
    // The qualified name is needed because the fixture's own Text(int) hides the function of the
    // namespace.
    EXPECT_EQ(Read(kPropObjectName), pcnode::Text("Brelixpcnode"));
    EXPECT_EQ(Read(kProtocolServicesSupported),
              (Bytes{0x85, 0x06, 0x00, 0x00, 0x0B, 0x80, 0x30, 0x60}));
    EXPECT_EQ(Read(kVendorIdentifier), (Bytes{0x22, 0xFF, 0xFF}));
    EXPECT_EQ(Text(ctl::kStatus), "Server started");
    // Closing the window leaves the device serving.
    window_->ShowToFront();
    window_->close();
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(Read(kPropObjectName), pcnode::Text("Brelixpcnode"));
}

TEST_F(OwnDevice, TheIntFileSetsTheApduPropertiesAtTheNextStart) {
    RUN_INSIDE_NAMESPACE();
    Open();
    const auto segmentTimeout = Read(kApduSegmentTimeout);
    const auto maxLength = Read(kMaxApduLength);
    const auto timeout = Read(kApduTimeout);
    // Two empty results would compare equal further down, so each reading must have brought a
    // value.
    ASSERT_TRUE(segmentTimeout && maxLength && timeout);
    std::ofstream(dir_.file("xdibcn01.int")) << "APDU_TIMEOUT 5000\napdu_num_retries 2\n";
    // The INT file is read again at a start, so a stop and a start bring its keys in: 5000 is
    // 0x1388 and is read back as 22 13 88.
    Click(ctl::kStop);
    Click(ctl::kStart);
    ASSERT_TRUE(presenter_->Running());
    EXPECT_EQ(Read(kApduTimeout), (Bytes{0x22, 0x13, 0x88}));
    EXPECT_EQ(Read(kApduRetries), (Bytes{0x21, 0x02}));
    EXPECT_EQ(Read(kApduSegmentTimeout), segmentTimeout);
    EXPECT_EQ(Read(kMaxApduLength), maxLength);
    // Without a number the key gives 0, which the library refuses as an
    // APDU time-out: the device keeps the library's own.
    std::ofstream(dir_.file("xdibcn01.int")) << "APDU_TIMEOUT\n";
    Click(ctl::kStop);
    Click(ctl::kStart);
    ASSERT_TRUE(presenter_->Running());
    EXPECT_EQ(Read(kApduTimeout), timeout);
}

TEST_F(OwnDevice, StopSilencesTheDeviceAndStartBringsItBackWithTheNewName) {
    RUN_INSIDE_NAMESPACE();
    Open();
    Click(ctl::kStop);
    EXPECT_EQ(Text(ctl::kStatus), "Server stopped");
    EXPECT_FALSE(Read(kPropObjectName));
    const std::string name(40, 'N');
    window_->findChild<QLineEdit*>(ControlName(ctl::kName))->setText(QString::fromStdString(name));
    window_->findChild<QLineEdit*>(ControlName(ctl::kInstance))->setText("4194303");
    // Read asks for instance_, which must follow the number just typed; 4194303 is the highest
    // instance, with all 22 bits set.
    instance_ = 4194303;
    Click(ctl::kStart);
    EXPECT_EQ(Text(ctl::kStatus), "Server started");
    EXPECT_EQ(Read(kPropObjectName), pcnode::Text(name));
    EXPECT_EQ(Read(kObjectIdentifier), DeviceId(4194303));
}

TEST_F(OwnDevice, ShutdownWithYesEndsTheDeviceAndWritesTheSettings) {
    RUN_INSIDE_NAMESPACE();
    Open();
    box_.Script({plxprompt::Answer::Yes});
    Click(ctl::kShutdown);
    EXPECT_FALSE(presenter_->Running());
    EXPECT_FALSE(Read(kPropObjectName));
    // The file is read before TearDown calls Finish, so the Yes itself must have led to the write.
    const std::string saved = plxtest::slurp(dir_.file("pcnode.xml"));
    EXPECT_NE(saved.find(R"(<DeviceProperties Instance="696969" Name="Brelixpcnode"/>)"),
              std::string::npos)
        << saved;
    EXPECT_NE(saved.find(R"(<Options ShowIcon="1"/>)"), std::string::npos) << saved;
}

TEST_F(OwnDevice, AnInstanceBeyondTheRangeLeavesItStoppedAndSilent) {
    RUN_INSIDE_NAMESPACE();
    std::ofstream(dir_.file("pcnode.xml"))
        << R"(<pcnode><DeviceProperties Instance="5000000"/></pcnode>)";
    Open(false);
    // The condition stays false on purpose, so events run for the whole second, long enough for
    // the first start to be tried.
    plxtest::run_events_until([] { return false; }, 1s);
    EXPECT_FALSE(presenter_->Running());
    EXPECT_EQ(Text(ctl::kStatus), "Server stopped");
    EXPECT_TRUE(box_.asked().empty());
    EXPECT_FALSE(client_.indication(LOW_REQ_UNCONF_SERV_IND, kIAm, 2s));
}

// The service serves one server application per port. Beside plxsample,
// pcnode's device is refused: the window's box and the program's standard
// error say why, the service's log names the reason, and the sample's
// device answers on.
TEST_F(OwnDevice, BesideAnotherServerApplicationTheRefusalIsExplained) {
    RUN_INSIDE_NAMESPACE();
    constexpr uint32_t kSampleInstance = 1234;
    client_.server_config().dword("Sample", "Simulation_Period", 0);
    // The sample has to hold the port before the window tries its first start, so the client is
    // started here without Open.
    ASSERT_TRUE(client_.start()) << client_.logs();
    ASSERT_TRUE(client_.start_server((plxtest::build_dir() / "bin" / "plxsample").string(),
                                     "Sample: device 1234 serves"))
        << client_.logs();
    OpenWindow(false);
    ASSERT_TRUE(plxtest::run_events_until([&] { return !box_.asked().empty(); }, 10s))
        << client_.logs();
    EXPECT_EQ(box_.asked()[0].text, kRefused);
    EXPECT_FALSE(presenter_->Running());
    EXPECT_EQ(Text(ctl::kStatus), "Server stopped");
    EXPECT_NE(client_.log().find("register refused"), std::string::npos) << client_.logs();
    EXPECT_EQ(client_.read(kDevice, kSampleInstance, kObjectIdentifier), DeviceId(kSampleInstance));

    // Now the program itself: exec replaces the shell, so the child process is pcnode, and its
    // standard error goes into a file that is polled for up to 20 seconds. The cd makes the test's
    // folder its working folder.
    const std::string program = (plxtest::build_dir() / "bin" / "pcnode").string();
    const std::string err = dir_.file("pcnode.txt");
    plxtest::ChildProcess pcnode({"/bin/sh", "-c",
                                  "cd " + dir_.file("") +
                                      " && exec env QT_QPA_PLATFORM=offscreen " + program + " 2> " +
                                      err});
    EXPECT_TRUE(plxtest::wait_until(
        [&] {
            return plxtest::slurp(err).find("the Pelorix service refused it") != std::string::npos;
        },
        20s))
        << plxtest::slurp(err);
}

} // namespace
} // namespace pcnode
