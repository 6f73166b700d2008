// pcnode started by a user on a desktop without a notification area, beside
// the sample device on the same service. Its window shows at once (there is
// no tray icon to click). The service serves one server application per
// port, so pcnode's device is refused while plxsample serves: a box and its
// standard error say why, and the sample's device answers on. Once the user
// has ended plxsample, Start serves pcnode's device, and it answers.
#include <filesystem>
#include <fstream>

#include "desktop_journey.h"
#include "sample_stack.h"

namespace {

using namespace desktop;

constexpr char kServerWindow[] = "^Brelix BACnet server$";
constexpr uint32_t kNodeDevice = 4321;
constexpr char kNodeName[] = "Desktop node";
constexpr char kSampleName[] = "Pelorix sample server";

// The device's name as another client reads it after a Who-Is.
std::string DeviceName(const SampleStack& stack, uint32_t device) {
    const std::string instance = std::to_string(device);
    return stack.Browse("read " + instance + " 8 " + instance + " 77");
}

TEST(PcnodeJourney, ShowsItsWindowExplainsTheRefusalAndServesOnceAlone) {
    DESKTOP_JOURNEY_INSIDE_NAMESPACE();
    SampleStack stack;
    ASSERT_TRUE(stack.StartService()) << stack.Failure();
    ASSERT_TRUE(stack.StartSample()) << stack.Failure();
    DesktopSession desktop("pcnode");
    ASSERT_TRUE(desktop.Start()) << desktop.Failure();
    const std::string folder = desktop.Scratch("pcnode");
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/pcnode.xml")
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
           "<pcnode><DeviceProperties Instance=\""
        << kNodeDevice << "\" Name=\"" << kNodeName << "\"/></pcnode>\n";

    Process& program = desktop.Run("pcnode", {BuiltProgram("pcnode")}, stack.Environment(), folder);
    auto window = desktop.FindWindow(kServerWindow);
    ASSERT_TRUE(window) << "nothing shows without a notification area: " << desktop.VisibleWindows()
                        << plxtest::slurp(program.Err());

    // The refusal: a box of the program's own beside its window, and a line
    // on standard error.
    std::string box;
    ASSERT_TRUE(plxtest::wait_until(
        [&] {
            for (const std::string& shown : desktop.Windows(kServerWindow))
                if (shown != *window)
                    box = shown;
            return !box.empty();
        },
        kWindowWait))
        << "no word of the refusal: " << desktop.VisibleWindows() << plxtest::slurp(program.Err());
    desktop.Picture("refused");
    EXPECT_NE(plxtest::slurp(program.Err()).find("refused"), std::string::npos)
        << plxtest::slurp(program.Err());
    EXPECT_NE(DeviceName(stack, kSampleDevice).find(kSampleName), std::string::npos)
        << DeviceName(stack, kSampleDevice);
    ASSERT_TRUE(desktop.Key(box, "Return"));
    ASSERT_TRUE(desktop.WaitGone(box));

    // The other application ends; Start now serves pcnode's device.
    ASSERT_TRUE(stack.StopSample()) << stack.Failure();
    ASSERT_TRUE(desktop.Key(*window, "alt+s"));
    std::string name;
    EXPECT_TRUE(plxtest::wait_until(
        [&] {
            name = DeviceName(stack, kNodeDevice);
            return name.find(kNodeName) != std::string::npos;
        },
        kWindowWait))
        << name << "\npcnode: " << plxtest::slurp(program.Err()) << stack.Logs();
    desktop.Picture("serving");
}

} // namespace
