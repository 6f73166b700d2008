// The console's building blocks: the progress dialog on the offscreen
// platform, the version record of our own files, the tray icon on the
// recording tray, commandable properties and the help pages.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "CommandableProperty.h"
#include "DmqHelp.h"
#include "FileVersionInfo.h"
#include "PleaseWaitDlg.h"
#include "TrayIcon.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"
#include "plxenums.h"
#include "qt_offscreen.h"

namespace {

TEST(PleaseWaitDlg, CloseBoxAndEscapeOnlySetTheCancelFlag) {
    QWidget parent;
    parent.show();
    {
        CPleaseWaitDlg dialog(&parent);
        // The dialog disables its parent for as long as it lives; leaving the scope has to enable
        // it again.
        EXPECT_FALSE(parent.isEnabled());
        EXPECT_EQ(dialog.windowTitle(), "Please wait....");
        dialog.SetProgress("Reading device 12", 40);
        EXPECT_FALSE(dialog.IsCancelled());
        // close() returns false because the dialog turns the close event down. It stays visible,
        // and the job has to look at the flag.
        EXPECT_FALSE(dialog.close());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(dialog.IsCancelled());
        dialog.ResetCancel();
        // Escape reaches a QDialog as reject(), so this call takes the place of the key. The flag
        // was reset first, so it is this call that sets it again.
        dialog.reject();
        EXPECT_TRUE(dialog.IsCancelled());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_TRUE(PumpMessages());
        SetConsoleEnding(true);
        EXPECT_FALSE(PumpMessages());
        // The ending flag lives outside the dialog and would make PumpMessages return false in
        // later tests too.
        SetConsoleEnding(false);
    }
    EXPECT_TRUE(parent.isEnabled());
}

TEST(FileVersionInfo, ReadsTheRecordOfOurOwnFiles) {
    CFileVersionInfo info;
    // A query before any file is open gives an empty text, as does one for a missing name or after
    // Close.
    EXPECT_EQ(info.QueryValue("FileVersion"), "");
    std::string library = (plxtest::build_dir() / "lib" / "libdmq.so").string();
    ASSERT_TRUE(info.Open(library));
    EXPECT_EQ(info.GetFileVersion(), PLX_PROJECT_VERSION);
    EXPECT_EQ(info.QueryValue("FileDescription"), "dmq");
    EXPECT_NE(info.QueryValue("LegalCopyright").find("Pelorix project"), std::string::npos);
    EXPECT_EQ(info.QueryValue("Missing"), "");
    info.Close();
    EXPECT_EQ(info.GetFileVersionNumbers(), "");

    plxtest::TempDir dir;
    std::ofstream(dir.file("text")) << "not an ELF file";
    EXPECT_FALSE(info.Open(dir.file("text")));
    EXPECT_FALSE(info.Open(dir.file("missing")));
    EXPECT_FALSE(info.Open("/bin/sh")); // an ELF file that is not ours
    // The failed opens leave nothing of the earlier record behind.
    EXPECT_EQ(info.GetFileVersion(), "");
}

// Counts the calls of Hide, since shown() looks the same after one call as after two.
class CountingTray : public plxprompt::RecordingTray {
public:
    using RecordingTray::RecordingTray;
    void Hide() override {
        ++hides;
        RecordingTray::Hide();
    }
    int hides = 0;
};

TEST(TrayIcon, AddModifyDelete) {
    CountingTray tray;
    {
        CTrayIcon icon(tray);
        // The text is longer than a tip may be and must arrive cut to kTipChars.
        icon.SetTip(std::string(200, 't'));
        icon.SetIcon("dmq.png");
        icon.Add(1);
        EXPECT_TRUE(tray.shown());
        EXPECT_EQ(tray.tool_tip().size(), CTrayIcon::kTipChars);
        icon.SetBalloon("Backup done", "Backup", plxprompt::Icon::Information);
        icon.Modify();
        EXPECT_EQ(tray.notices().size(), 1u);
        icon.Delete();
        // The second Delete must not reach the tray, and neither must the destructor at the end of
        // the scope, so the count stays at 1.
        icon.Delete();
        EXPECT_EQ(tray.hides, 1);
    }
    EXPECT_EQ(tray.hides, 1);

    // On a tray that is not available the icon is never added, so Delete has nothing to hide.
    CountingTray none(false);
    CTrayIcon absent(none);
    absent.Add(1);
    absent.Modify();
    absent.Delete();
    EXPECT_FALSE(none.shown());
    EXPECT_EQ(none.hides, 0);
}

TEST(CommandableProperty, OnlyThePresentValueOfCommandableTypes) {
    // Both conditions have to hold: another property of a commandable type fails, and so does the
    // present value of an input.
    EXPECT_TRUE(IsCommandableProperty(PLX_OBJ_ANALOG_VALUE, PLX_PROP_PRESENT_VALUE));
    EXPECT_TRUE(IsCommandableProperty(PLX_OBJ_MULTISTATE_VALUE, PLX_PROP_PRESENT_VALUE));
    EXPECT_FALSE(IsCommandableProperty(PLX_OBJ_ANALOG_VALUE, PLX_PROP_PRIORITY_ARRAY));
    EXPECT_FALSE(IsCommandableProperty(PLX_OBJ_ANALOG_INPUT, PLX_PROP_PRESENT_VALUE));
    EXPECT_FALSE(IsCommandableProperty(32, PLX_PROP_PRESENT_VALUE));
}

class RecordingViewer : public IHelpViewer {
public:
    void Open(const std::string& path) override { opened = path; }
    std::string opened;
};

TEST(DmqHelp, ContextPageBesideTheProgram) {
    auto viewer = std::make_shared<RecordingViewer>();
    SetDmqHelpViewer(viewer);
    ShowDmqHelp(7);
    // The viewer is shared by the whole process, so the recorder is taken out before the check.
    // The test still owns it and can read the path.
    SetDmqHelpViewer(nullptr);
    // The path is built from the running test program and compared as text, so the \"..\" has to
    // stay in it unresolved.
    std::filesystem::path expected = std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                     ".." / "help" / "dmq" / "7.html";
    EXPECT_EQ(viewer->opened, expected.string());
}

} // namespace
