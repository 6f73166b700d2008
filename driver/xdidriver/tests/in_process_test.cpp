// The plug-in loaded beside the host runtime in the test process, against
// the stack: a second context's start is refused and its end leaves the
// running driver alone; texts are cut to the host's buffer; a stopped device
// reads 2; the end leaves no plug-in thread and frees the single-instance
// lock.
#include <cstring>

#include <QApplication>
#include <QWidget>

#include "brx_sim.h"
#include "client_test_support.h"
#include "driver_host.h"
#include "plugin_loader.h"
#include "plx_qt_events.h"
#include "plx_rundir.h"

namespace {

class InProcess : public xditest::DriverHost {
protected:
    // A host runs what the driver queued for its main thread before it ends;
    // nothing here runs that thread while the test does.
    void TearDown() override {
        BrxSimStopMainThread();
        BrxSimRunMainThread();
        xditest::DriverHost::TearDown();
    }
    int cold_start(XDI_DRIVER_CONTEXT* context) {
        XDI_COLD_START start{};
        start.commTimeout = 100;
        return plugin_.call(context, XDI_OP_COLD_START, &start);
    }
    int parse(XDI_DRIVER_CONTEXT* context, const char* address, uint32_t type, XDI_TAG_ADDR* out) {
        XDI_TAG_DEF def{};
        def.address = address;
        def.tagId = next_id_++;
        def.tagType = type;
        const int rc = plugin_.call(context, XDI_OP_PARSE, &def);
        *out = def.parsed;
        return rc;
    }
    int read(XDI_DRIVER_CONTEXT* context, const char* address, const XDI_TAG_ADDR& parsed,
             uint32_t type, char* buffer, uint32_t capacity) {
        XDI_TAG_IO io{};
        io.address = address;
        io.parsed = parsed;
        io.tagType = type;
        io.capacity = capacity;
        io.value = buffer;
        return plugin_.call(context, XDI_OP_READ, &io);
    }
    std::string lock_file() const { return host_side_.env.rundir() + "/XdiDriverStarted"; }

    brxtest::WorkDir dir_;
    xditest::LoadedPlugin plugin_;
    uint32_t next_id_ = 0;
};

bool HasPluginThread() {
    for (const std::string& name : xditest::thread_names())
        if (name == "XDIThread" || name == "DiscoverDevice" || name == "CommMonitor")
            return true;
    return false;
}

TEST_F(InProcess, ASecondContextIsRefusedAndTheDriverRunsOn) {
    XDI_IN_OWN_NETWORK();
    start_host_side();
    start_device();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(plugin_.loaded()) << plugin_.error();
    dir_.write("XDIBCN01.INT", "WHOISTIMEOUT 1\nAPDU_TIMEOUT 1000\nAPDU_NUM_RETRIES 0\n");
    BrxSimSetWorkDir(std::filesystem::current_path().c_str());
    host_side_.env.use();

    XDI_DRIVER_CONTEXT first{};
    XDI_DRIVER_CONTEXT second{};
    brxtest::StderrCapture err;
    ASSERT_EQ(cold_start(&first), 0) << err.text();
    EXPECT_TRUE(HasPluginThread());
    EXPECT_NE(first.client, nullptr);
    EXPECT_NE(first.hostClientId, BRX_NO_CLIENT);

    EXPECT_EQ(cold_start(&second), 2);
    EXPECT_NE(err.text().find("BACnet: Error, XDIDRIVER, Second call of ColdStart"),
              std::string::npos);
    EXPECT_NE(
        dir_.read("host-error.log").find("BACnet: Error, Only one instance of driver allowed"),
        std::string::npos);
    EXPECT_EQ(plugin_.call(&second, XDI_OP_END, nullptr), 0);
    EXPECT_TRUE(plxrun::LockFileHeld(lock_file()));
    EXPECT_TRUE(HasPluginThread());

    XDI_TAG_ADDR temp{}, name{};
    ASSERT_EQ(parse(&first, "1.AI.3", BRX_TYPE_FLOAT, &temp), 0);
    ASSERT_EQ(parse(&first, "1.AI.3.ON", BRX_TYPE_TEXT, &name), 0);
    char buffer[256] = {};
    ASSERT_EQ(read(&first, "1.AI.3", temp, BRX_TYPE_FLOAT, buffer, sizeof buffer), 0);
    float value = 0;
    std::memcpy(&value, buffer, sizeof value);
    EXPECT_EQ(value, 21.5f);

    // A browse session, the dialog's and the list's, leaves the driver's
    // client layer running.
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int argc = 1;
        char arg0[] = "host";
        char* argv[] = {arg0, nullptr};
        QApplication app(argc, argv);
        // Whatever the browse opens is closed as it opens.
        auto closing =
            plxtest::answer_modals([](QWidget& modal) { modal.close(); }, std::chrono::seconds(20));
        char text[256] = "unchanged";
        XDI_BROWSE_TEXT browse{text};
        EXPECT_EQ(plugin_.call(&first, XDI_OP_BROWSE, &browse), 0);
        EXPECT_STREQ(text, "unchanged");
    }
    XDI_BROWSE list{sizeof(XDI_BROWSE), 0, nullptr};
    EXPECT_EQ(plugin_.browse()(0, &list), 0);
    EXPECT_EQ(plugin_.browse_free()(0, &list), 0);
    ASSERT_EQ(read(&first, "1.AI.3", temp, BRX_TYPE_FLOAT, buffer, sizeof buffer), 0);

    // The text is cut to the host's capacity.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(read(&first, "1.AI.3.ON", name, BRX_TYPE_TEXT, buffer, 8), 0);
    EXPECT_STREQ(buffer, "Outside");
    EXPECT_EQ(buffer[8], 'x');

    stop_device();
    EXPECT_EQ(read(&first, "1.AI.3", temp, BRX_TYPE_FLOAT, buffer, sizeof buffer), 2);

    EXPECT_EQ(plugin_.call(&first, XDI_OP_END, nullptr), 0);
    EXPECT_FALSE(HasPluginThread());
    EXPECT_FALSE(plxrun::LockFileHeld(lock_file()));
    EXPECT_EQ(first.client, nullptr);
    EXPECT_EQ(first.tags, nullptr);
    EXPECT_EQ(first.hostClientId, BRX_NO_CLIENT);
}

// The host's shutdown order ends the message thread, which removes the
// host client; the driver's end later does not remove it again.
TEST_F(InProcess, AHostShutdownRemovesTheClientOnce) {
    XDI_IN_OWN_NETWORK();
    start_host_side();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(plugin_.loaded()) << plugin_.error();
    dir_.write("XDIBCN01.INT", "WHOISTIMEOUT 1\n");
    BrxSimSetWorkDir(std::filesystem::current_path().c_str());
    host_side_.env.use();

    XDI_DRIVER_CONTEXT context{};
    ASSERT_EQ(cold_start(&context), 0);
    BrxSimShutdown();
    ASSERT_TRUE(plxtest::wait_until(
        [&] {
            return dir_.read("host-error.log").find("BACnet: Info, XdiThread client removed") !=
                   std::string::npos;
        },
        std::chrono::seconds(10)));
    const std::string log = dir_.read("host-error.log");
    const size_t order =
        log.find("BACnet: Info, XdiThread received shutdown signal, remove client...");
    EXPECT_NE(order, std::string::npos);
    EXPECT_LT(order, log.find("XdiThread client removed"));
    EXPECT_EQ(context.hostClientId, BRX_NO_CLIENT);
    EXPECT_EQ(plugin_.call(&context, XDI_OP_END, nullptr), 0);
    EXPECT_FALSE(HasPluginThread());
    EXPECT_EQ(xditest::count(dir_.read("host-error.log"), "XdiThread client removed"), 1u);
    EXPECT_NE(
        dir_.read("host-error.log").find("BACnet: Info, XdiThread has been stopped successfully"),
        std::string::npos);
}

} // namespace
