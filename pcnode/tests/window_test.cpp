// pcnode's window on the offscreen platform with the fake server: its
// controls and their states, the first start, close, the About box, and
// pictures of both.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <fstream>

#include "ControlName.h"
#include "ServerDlg.h"
#include "fake_server.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"
#include "qt_offscreen.h"
#include "server_dlg_ids.h"

namespace pcnode {
namespace {

using namespace std::chrono_literals;

// Puts the real window and presenter on the fake server. The members are declared in the order
// they depend on one another, so they are destroyed from the window backwards and no TearDown is
// needed.
class Window : public ::testing::Test {
protected:
    CServerDlg& Open(bool trayAvailable = true) {
        tray_.emplace(trayAvailable);
        presenter_.emplace(server_, box_, *tray_, dir_.path());
        window_.emplace(*presenter_);
        return *window_;
    }
    // Gives null when no control of this type has the name, so type and id must fit together; the
    // tests use the result directly.
    template <typename T> T* Find(int id) { return window_->findChild<T*>(ControlName(id)); }

    plxtest::TempDir dir_;
    FakeServer server_;
    plxprompt::ScriptedMessageBox box_;
    std::optional<plxprompt::RecordingTray> tray_;
    std::optional<ServerPresenter> presenter_;
    std::optional<CServerDlg> window_;
};

TEST_F(Window, StartsHiddenOnceAfterAQuarterSecondAndShowsTheState) {
    std::ofstream(dir_.file("pcnode.xml")) << R"(<pcnode><Options ShowIcon="0"/></pcnode>)";
    CServerDlg& w = Open();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Brelix BACnet server");
    EXPECT_EQ(Find<QLineEdit>(ctl::kStatus)->text(), "Server stopped");
    EXPECT_EQ(Find<QLineEdit>(ctl::kInstance)->text(), "696969");
    EXPECT_EQ(Find<QLineEdit>(ctl::kName)->text(), "Brelixpcnode");
    EXPECT_EQ(Find<QLineEdit>(ctl::kName)->maxLength(), 101);
    // Seven characters are the digits of 4194303, the highest instance.
    EXPECT_EQ(Find<QLineEdit>(ctl::kInstance)->maxLength(), 7);
    EXPECT_EQ(Find<QSpinBox>(ctl::kInstanceArrows)->maximum(), 4194303);
    EXPECT_FALSE(Find<QCheckBox>(ctl::kShowIcon)->isChecked()) << "the icon is off in the settings";
    // Taken after the window was made, so the measured time is a little shorter than the timer's
    // quarter second; 200 ms leaves room for that.
    const auto made = std::chrono::steady_clock::now();
    ASSERT_TRUE(plxtest::run_events_until([&] { return !server_.starts.empty(); }, 5s));
    EXPECT_GE(std::chrono::steady_clock::now() - made, 200ms);
    // Events go on for longer than another quarter second, so a timer that fired repeatedly would
    // show as a second start.
    plxtest::run_events_until([] { return false; }, 400ms);
    EXPECT_EQ(server_.starts.size(), 1u);
    EXPECT_EQ(Find<QLineEdit>(ctl::kStatus)->text(), "Server started");
    EXPECT_FALSE(Find<QPushButton>(ctl::kStart)->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(ctl::kStop)->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(ctl::kStop)->isDefault());
    EXPECT_FALSE(Find<QLineEdit>(ctl::kInstance)->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(ctl::kName)->isEnabled());
    w.ShowToFront();
    Picture(w, "running");
    Find<QPushButton>(ctl::kStop)->click();
    EXPECT_EQ(Find<QLineEdit>(ctl::kStatus)->text(), "Server stopped");
    EXPECT_TRUE(Find<QPushButton>(ctl::kStart)->isDefault());
    Picture(w, "stopped");
    // Closing hides; the device is not stopped by it.
    Find<QLineEdit>(ctl::kInstance)->setText("77");
    // The stop has enabled Start again, and it takes the instance now in the field instead of the
    // earlier 696969.
    Find<QPushButton>(ctl::kStart)->click();
    ASSERT_EQ(server_.starts.size(), 2u);
    EXPECT_EQ(server_.starts[1].instance, 77u);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(server_.serving);
    // The one stop is from the click above; closing added none.
    EXPECT_EQ(server_.stops, 1);
}

// On a desktop without a notification area nothing but a second start
// could show a hidden window: it is shown at once.
TEST_F(Window, WithoutATrayItIsShownAtStart) {
    CServerDlg& w = Open(false);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(Find<QCheckBox>(ctl::kShowIcon)->isChecked()) << "no tray here";
    ASSERT_TRUE(plxtest::run_events_until([&] { return !server_.starts.empty(); }, 5s));
    EXPECT_EQ(Find<QLineEdit>(ctl::kStatus)->text(), "Server started");
    Picture(w, "without_tray");
}

TEST_F(Window, AnInstanceFromTheFileBeyondTheRangeIsShownAsItIs) {
    std::ofstream(dir_.file("pcnode.xml"))
        << R"(<pcnode><DeviceProperties Instance="5000000"/></pcnode>)";
    server_.outcome = StartOutcome::Failed;
    Open();
    EXPECT_EQ(Find<QLineEdit>(ctl::kInstance)->text(), "5000000");
    // No events have run since the window was made, so the timer's first start is still to come
    // and the box must be from the button's own check of the field.
    Find<QPushButton>(ctl::kStart)->click();
    ASSERT_EQ(box_.asked().size(), 1u);
    EXPECT_EQ(box_.asked()[0].text, "Please enter an integer between 0 and 4194303.");
}

TEST_F(Window, TheAboutBoxShowsTheProgramsVersionText) {
    CServerDlg& w = Open();
    w.ShowToFront();
    bool seen = false;
    // Armed before the click, because click() returns only after the modal box is closed; the
    // callback has to examine and close it from inside.
    auto answering = plxtest::answer_modals(
        [&](QWidget& modal) {
            auto* about = w.findChild<QDialog*>(ControlName(CServerDlg::kAboutTemplate));
            // Another modal widget is left alone; just the About box is examined.
            if (about != &modal)
                return;
            const auto* text =
                about->findChild<QPlainTextEdit*>(ControlName(CServerDlg::kAboutText));
            seen = text != nullptr && text->toPlainText().contains("Version ");
            Picture(*about, "about");
            // Closes the box, which lets the click below return.
            about->accept();
        },
        5s);
    Find<QPushButton>(ctl::kAbout)->click();
    // Also fails if the box did not appear, as seen then stays false.
    EXPECT_TRUE(seen);
}

} // namespace
} // namespace pcnode
