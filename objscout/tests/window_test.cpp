// The main window and the dialogs as widgets on the offscreen platform:
// their controls and commands by id, menus and keys, the dialogs' checks,
// the I-Am hook after the window is gone, and a picture of each.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AboutDlg.h"
#include "BrowserDlg.h"
#include "DialogRules.h"
#include "IAmHook.h"
#include "ReadObjectListsDlg.h"
#include "WhoIsDlg.h"
#include "fake_browser_stack.h"
#include "plx_prompt_doubles.h"
#include "qt_application.h"
#include "scratch_folder.h"

namespace objscout {
namespace {

namespace fs = std::filesystem;
using testing::AnswerText;
using testing::FakeBrowserStack;

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        stack.onRead = [](const PELORIX_OBJ_PROP_REFERENCE& r, PELORIX_PROPERTY_CONTENTS& v,
                          PELORIX_ERROR&) -> PELORIX_STATUS {
            if (r.PropID == PLX_PROP_OBJECT_LIST && r.Index == 0) {
                *static_cast<DWORD*>(v.Buffer) = 3;
                v.ElementsNum = 1;
                return PELORIX_STATUS_OK;
            }
            if (r.PropID == PLX_PROP_OBJECT_LIST) {
                auto* ids = static_cast<PELORIX_OBJECT_ID*>(v.Buffer);
                ids[0] = {PLX_OBJ_DEVICE, 1234};
                ids[1] = {PLX_OBJ_ANALOG_OUTPUT, 1};
                ids[2] = {PLX_OBJ_BINARY_OUTPUT, 1};
                v.Type = PELORIX_DT_OBJECT_ID;
                v.ElementsNum = 3;
                return PELORIX_STATUS_OK;
            }
            if (r.PropID == PLX_PROP_OBJECT_NAME)
                return AnswerText(v, r.ObjID.Type == PLX_OBJ_DEVICE ? "Pelorix sample server"
                                                                    : "Supply valve");
            if (r.PropID == PLX_PROP_PRESENT_VALUE) {
                *static_cast<double*>(v.Buffer) = 55.5;
                v.Type = PELORIX_DT_REAL;
                v.ElementsNum = 1;
                return PELORIX_STATUS_OK;
            }
            return PELORIX_STATUS_TIMEOUT;
        };
    }

    std::unique_ptr<CBrowserDlg> Open() {
        return std::make_unique<CBrowserDlg>(stack, box, folder_.Path().string());
    }

    // Runs the window's pending actions (timer 1) without waiting for it.
    static void RunTimers(CBrowserDlg& window) {
        for (int i = 0; i < 20; ++i)
            window.Presenter().OnTimer();
    }

    FakeBrowserStack stack;
    plxprompt::ScriptedMessageBox box;
    testing::ScratchFolder folder_;
};

TEST_F(Window, ControlsCommandsAndKeys) {
    auto window = Open();
    for (const char* id : {"1004", "1005", "1006", "1007", "1008", "1013", "1025", "1026", "1027",
                           "1094", "1095", "1016", "1140", "1141"})
        EXPECT_NE(window->findChild<QWidget*>(id), nullptr) << id;
    struct Key {
        const char* id;
        QKeySequence keys;
    };
    for (const Key& k :
         {Key{"32822", Qt::Key_F4}, Key{"32775", Qt::Key_F5}, Key{"32812", Qt::Key_F3},
          Key{"32801", Qt::ALT | Qt::Key_1}, Key{"32809", Qt::ALT | Qt::Key_9},
          Key{"32772", Qt::Key_F6}, Key{"32811", Qt::Key_F7}, Key{"32810", Qt::Key_F8}}) {
        auto* action = window->findChild<QAction*>(k.id);
        ASSERT_NE(action, nullptr) << k.id;
        EXPECT_EQ(action->shortcut(), k.keys) << k.id;
    }
    EXPECT_TRUE(window->findChild<QAction*>("32812")->shortcuts().contains(
        QKeySequence(Qt::CTRL | Qt::Key_F)));
    EXPECT_EQ(window->findChild<QAction*>("32801")->text(), "&1 - (?,?,?,?)\tAlt+1");
    EXPECT_EQ(window->windowTitle(), "BACnet browser");
    EXPECT_EQ(window->findChild<QComboBox*>("1006")->count(), 25);
    EXPECT_EQ(stack.Count("ClientInit"), 1u);
}

TEST_F(Window, BrowsesADeviceAndShowsTheValue) {
    auto window = Open();
    PELORIX_ADDRESS address{};
    address.MACLength = 6;
    window->DeviceFound(std::make_unique<CBrowserDevice>(1234, address));
    RunTimers(*window);
    auto* devices = window->findChild<QTreeWidget*>("1004");
    ASSERT_EQ(devices->topLevelItemCount(), 1);
    EXPECT_EQ(window->findChild<QLabel*>("1025")->text(), "(1)");
    devices->topLevelItem(0)->setSelected(true);
    RunTimers(*window);
    auto* objects = window->findChild<QTreeWidget*>("1005");
    ASSERT_EQ(objects->topLevelItemCount(), 3);
    EXPECT_EQ(window->findChild<QLabel*>("1026")->text(), "(3/3)");
    QTreeWidgetItem* valve = objects->findItems("analog-output", Qt::MatchExactly, 1).front();
    EXPECT_EQ(valve->data(1, Qt::UserRole).toUInt(), (1u << 10) | PLX_OBJ_ANALOG_OUTPUT);
    valve->setSelected(true);
    RunTimers(*window);
    auto* properties = window->findChild<QTreeWidget*>("1007");
    ASSERT_GT(properties->topLevelItemCount(), 0);
    properties->findItems("present-value", Qt::MatchExactly).front()->setSelected(true);
    RunTimers(*window);
    EXPECT_EQ(window->findChild<QPlainTextEdit*>("1008")->toPlainText(), "55.5");
    EXPECT_EQ(window->findChild<QLabel*>("1013")->text(), "real");
    window->resize(760, 520);
    Picture(*window, "main_window");

    window->Finish();
    BrowserSettings saved;
    LoadSettings((folder_.Path() / "objscout.xml").string(), saved);
    EXPECT_EQ(saved.positions[0],
              (Position{1234, PLX_OBJ_ANALOG_OUTPUT, 1, PLX_PROP_PRESENT_VALUE}));
    ASSERT_TRUE(saved.placement);
    EXPECT_TRUE(fs::exists(folder_.Path() / "BACnetTree.xml"));
}

TEST_F(Window, PlacementOfTheSettingsFileOnlyWhenWhole) {
    struct Case {
        const char* position;
        Qt::WindowStates state;
        QSize size;
    };
    const Case cases[] = {
        {R"(<Position flags="0" showCmd="1"><ptMinPosition x="-1" y="-1"/>
            <ptMaxPosition x="-1" y="-1"/>
            <rcNormalPosition left="10" top="20" right="810" bottom="620"/></Position>)",
         Qt::WindowNoState, QSize(800, 600)},
        {R"(<Position flags="0" showCmd="2"><ptMinPosition x="-1" y="-1"/>
            <ptMaxPosition x="-1" y="-1"/>
            <rcNormalPosition left="10" top="20" right="810" bottom="620"/></Position>)",
         Qt::WindowMinimized, QSize(800, 600)},
        {R"(<Position flags="0" showCmd="3"><ptMinPosition x="-1" y="-1"/>
            <ptMaxPosition x="-1" y="-1"/></Position>)",
         Qt::WindowNoState, QSize(640, 480)},
    };
    for (const Case& c : cases) {
        std::ofstream(folder_.File("objscout.xml"))
            << "<objscout><MainWindow>" << c.position << "</MainWindow></objscout>";
        auto window = Open();
        EXPECT_EQ(window->windowState(), c.state) << c.position;
        EXPECT_EQ(window->normalGeometry().isValid() ? window->normalGeometry().size()
                                                     : window->size(),
                  c.size)
            << c.position;
    }
}

TEST_F(Window, IAmHookAfterTheWindowIsGoneFreesItsRecord) {
    auto window = Open();
    PelorixHookProc hook = stack.iAmHook;
    ASSERT_EQ(hook, &IAmHook);
    PELORIX_ADDRESS source{};
    PELORIX_IAM_INFO info{77, 1476, 0, 999};
    std::thread before([&] { hook(0, &source, &source, &info); });
    before.join();
    window.reset();
    std::thread after([&] { hook(0, &source, &source, &info); });
    after.join();
    QApplication::processEvents();
    QApplication::processEvents();
    SUCCEED() << "no crash; the sanitizer build shows no leak";
}

TEST_F(Window, IAmHookPostsToTheWindowThread) {
    auto window = Open();
    PELORIX_ADDRESS source{};
    source.MACLength = 6;
    PELORIX_IAM_INFO info{77, 1476, 0, 999};
    std::thread receiver([&] { IAmHook(0, &source, &source, &info); });
    receiver.join();
    for (int i = 0; i < 50 && window->Presenter().Client().DeviceCount() == 0; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(window->Presenter().Client().DeviceCount(), 1u);
    EXPECT_EQ(window->Presenter().Client().DeviceAt(0)->instance, 77u);
}

TEST(Dialogs, WhoIsChoices) {
    CWhoIsDlg dialog(WhoIsChoice{0, 0});
    EXPECT_FALSE(dialog.findChild<QSpinBox*>("1091")->isEnabled());
    Picture(dialog, "who_is");
    dialog.findChild<QRadioButton*>("1090")->setChecked(true);
    EXPECT_TRUE(dialog.findChild<QSpinBox*>("1091")->isEnabled());
    dialog.findChild<QSpinBox*>("1091")->setValue(5);
    EXPECT_EQ(dialog.Choice().choice, 2);
    EXPECT_EQ(dialog.Choice().network, 5);
    EXPECT_EQ(dialog.windowTitle(), "Who is");
}

TEST(Dialogs, ReadObjectListsRefusesGroupSizesOutOfRange) {
    plxprompt::ScriptedMessageBox box;
    CReadObjectListsDlg dialog(ObjectListOptions{true, true, 10}, box);
    Picture(dialog, "read_object_lists");
    auto* group = dialog.findChild<QSpinBox*>("1057");
    for (int refused : {1, 101}) {
        group->setValue(refused);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << refused;
    }
    EXPECT_EQ(box.asked().size(), 2u);
    group->setValue(100);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Options().groupSize, 100u);

    dialog.findChild<QCheckBox*>("1056")->setChecked(false);
    EXPECT_FALSE(group->isEnabled());
    dialog.findChild<QCheckBox*>("1055")->setChecked(false);
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("1056")->isEnabled());
}

TEST(Dialogs, AboutShowsTheVersionRecordOfTheProgram) {
    const std::string program =
        (fs::path(std::getenv("PLX_BUILD_DIR")) / "bin" / "objscout").string();
    const std::string text = AboutText(program);
    EXPECT_EQ(text.rfind("objscout\r\nVersion ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n\r\nCopyright"), std::string::npos) << text;
    EXPECT_EQ(AboutText("/nonexistent"), "\r\nVersion \r\n\r\n");
    CAboutDlg dialog(text);
    EXPECT_EQ(dialog.windowTitle(), "About");
    Picture(dialog, "about");
}

TEST(DialogRules, GroupSizesAndNetworks) {
    EXPECT_FALSE(GroupSizeFrom("1"));
    EXPECT_FALSE(GroupSizeFrom("101"));
    EXPECT_FALSE(GroupSizeFrom(""));
    EXPECT_FALSE(GroupSizeFrom("1x"));
    EXPECT_EQ(GroupSizeFrom("2"), 2u);
    EXPECT_EQ(NetworkFrom("65535"), 65535);
    EXPECT_FALSE(NetworkFrom("65536"));
}

} // namespace
} // namespace objscout
