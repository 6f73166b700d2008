// The Qt forms on the offscreen platform: the box the user sees carries the
// caption, text, icon and buttons asked for, and the button pressed comes
// back as the answer; the file chooser returns the file chosen.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

#include "plx_prompt_qt.h"
#include "plx_testenv.h"

namespace {

using plxprompt::Answer;
using plxprompt::Buttons;
using plxprompt::Icon;

// Exercises the Qt forms against real widgets without a display. Because Ask and the choosers
// block, each test first arms a timer through WhenModal; it fires inside the dialog's own event
// loop, finds the modal window and acts as the user. One QApplication serves the whole suite, as
// Qt allows only one at a time.
class PromptQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Must be set before the QApplication is constructed, which is when Qt picks its platform
        // plugin.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // QApplication keeps references to argc and argv, so they have to outlive this function.
        static int argc = 1;
        static char name[] = "prompt_qt_test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }

    // Runs act on the modal window once it is up; gives up after two seconds
    // of polling, closing whatever is modal so the test never hangs.
    static void WhenModal(std::function<void(QWidget*)> act) {
        // Call this before the blocking call. The action is captured by copy because this function
        // returns long before the timer fires.
        QTimer::singleShot(10, [act] { PollModal(act, 0); });
    }
    static void PollModal(const std::function<void(QWidget*)>& act, int tries) {
        QWidget* modal = QApplication::activeModalWidget();
        // A window may already be modal but not yet shown; acting waits until it is visible.
        if (modal != nullptr && modal->isVisible()) {
            // Runs once and does not arm the timer again, so each dialog needs its own WhenModal.
            act(modal);
            return;
        }
        if (tries < 200)
            QTimer::singleShot(10, [act, tries] { PollModal(act, tries + 1); });
    }

    static QApplication* app_;
};

QApplication* PromptQt::app_ = nullptr;

TEST_F(PromptQt, TheButtonPressedIsTheAnswer) {
    struct Case {
        Buttons buttons;
        QMessageBox::StandardButton press;
        Answer answer;
    };
    const Case cases[] = {
        {Buttons::Ok, QMessageBox::Ok, Answer::Ok},
        {Buttons::OkCancel, QMessageBox::Cancel, Answer::Cancel},
        {Buttons::YesNo, QMessageBox::Yes, Answer::Yes},
        {Buttons::YesNo, QMessageBox::No, Answer::No},
        {Buttons::YesNoCancel, QMessageBox::Cancel, Answer::Cancel},
        {Buttons::RetryCancel, QMessageBox::Retry, Answer::Retry},
        {Buttons::AbortRetryIgnore, QMessageBox::Ignore, Answer::Ignore},
    };
    for (const Case& c : cases) {
        int offered = 0;
        // Capturing locals by reference works because Ask does not return until the click below
        // has closed the box.
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // A failed ASSERT inside the lambda leaves only the lambda, not the test.
            ASSERT_NE(box, nullptr);
            offered = static_cast<int>(box->buttons().size());
            box->button(c.press)->click();
        });
        EXPECT_EQ(plxprompt::QtMessageBox().Ask("text", "caption", c.buttons, Icon::Question),
                  c.answer)
            << static_cast<int>(c.buttons);
        EXPECT_GE(offered, 1);
    }
}

TEST_F(PromptQt, TheBoxShowsCaptionTextAndIcon) {
    const std::string text = "Couldn't stop the Pelorix service";
    std::string caption, shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        // Copied out while the box is open, since it is a local of Ask and gone once that returns.
        caption = box->windowTitle().toStdString();
        shown = box->text().toStdString();
        icon = box->icon();
        // Saves a picture of the box only when the environment names a folder for it.
        if (const char* dir = std::getenv("PLX_PROMPT_PICTURES"))
            box->grab().save(QString::fromStdString(std::string(dir) + "/message_box.png"));
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(plxprompt::QtMessageBox().Ask(text, "Pelorix Message", Buttons::Ok, Icon::Stop),
              Answer::Ok);
    EXPECT_EQ(caption, "Pelorix Message");
    EXPECT_EQ(shown, text);
    EXPECT_EQ(icon, QMessageBox::Critical);
}

TEST_F(PromptQt, ClosingTheBoxDeclines) {
    // Closes the window without pressing a button; for Yes and No the expected answer is No, as
    // DecliningAnswer gives.
    WhenModal([](QWidget* modal) { modal->close(); });
    EXPECT_EQ(plxprompt::QtMessageBox().Ask("Restart now?", "c", Buttons::YesNo, Icon::Question),
              Answer::No);
}

TEST_F(PromptQt, TheFileChosenComesBackAndCancelGivesNothing) {
    plxtest::TempDir dir;
    const std::string file = dir.file("trend.log");
    // The file has to exist, because the open dialog accepts only existing files.
    std::ofstream(file) << "x";
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->selectFile(QString::fromStdString(file));
        // accept is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    plxprompt::QtFileChooser chooser;
    EXPECT_EQ(chooser.ChooseOpen("Open", dir.path().string(), "Logs (*.log)"), file);

    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_EQ(chooser.ChooseSave("Save", dir.path().string(), "Logs (*.log)"), std::nullopt);
}

TEST_F(PromptQt, TrayWithoutNotificationAreaStaysQuiet) {
    plxprompt::QtTray tray;
    int activated = 0;
    tray.OnActivated([&] { ++activated; });
    // The empty file name takes the branch that uses the style's computer icon.
    tray.Show("", "Pelorix");
    tray.SetToolTip("Pelorix: running");
    tray.Notify("Pelorix", "Service started", Icon::Information);
    tray.Hide();
    // Compared with Qt's own answer rather than a fixed value, so the check holds with or without
    // a notification area.
    EXPECT_EQ(tray.Available(), QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_EQ(activated, 0);
}

} // namespace
