// The doubles answer as scripted and then as a user who closes every box.
#include <gtest/gtest.h>

#include "plx_prompt_doubles.h"

namespace {

using plxprompt::Answer;
using plxprompt::Buttons;
using plxprompt::Icon;

// Checks that the doubles follow their script in order, then fall back to declining or cancelling,
// and that they record each request. The tray test checks where clicks go before and after a menu
// handler is set.
TEST(PromptDoubles, BoxAnswersTheScriptThenDeclines) {
    plxprompt::ScriptedMessageBox box;
    box.Script({Answer::Yes});
    EXPECT_EQ(box.Ask("a", "c", Buttons::YesNo, Icon::Question), Answer::Yes);
    // The script held one answer, so from here on the reply depends on the buttons: No, Cancel,
    // then Ok.
    EXPECT_EQ(box.Ask("b", "c", Buttons::YesNo, Icon::Question), Answer::No);
    EXPECT_EQ(box.Ask("c", "c", Buttons::OkCancel, Icon::Warning), Answer::Cancel);
    EXPECT_EQ(box.Ask("d", "c", Buttons::Ok, Icon::Stop), Answer::Ok);
    ASSERT_EQ(box.asked().size(), 4u);
    EXPECT_EQ(box.asked()[1].text, "b");
    EXPECT_EQ(box.asked()[3].icon, Icon::Stop);
}

TEST(PromptDoubles, ChooserAnswersTheScriptThenCancels) {
    plxprompt::ScriptedFileChooser chooser;
    chooser.Script({"/tmp/a.log", std::nullopt});
    EXPECT_EQ(chooser.ChooseOpen("Open", "/tmp", "*"), "/tmp/a.log");
    // This cancel is the scripted one; the next comes from the exhausted script. Both look the
    // same to the caller.
    EXPECT_EQ(chooser.ChooseSave("Save", "/tmp", "*"), std::nullopt);
    EXPECT_EQ(chooser.ChooseSave("Save", "/tmp", "*"), std::nullopt);
    ASSERT_EQ(chooser.asked().size(), 3u);
    EXPECT_TRUE(chooser.asked()[1].save);
}

TEST(PromptDoubles, TrayActivationReachesTheHandler) {
    plxprompt::RecordingTray tray;
    int activated = 0;
    tray.OnActivated([&] { ++activated; });
    tray.Show("icon.png", "Pelorix");
    tray.Activate();
    EXPECT_TRUE(tray.shown());
    EXPECT_EQ(activated, 1);
    tray.RequestMenu(); // no menu handler: an activation
    EXPECT_EQ(activated, 2);
    int menus = 0;
    tray.OnMenuRequested([&] { ++menus; });
    tray.RequestMenu();
    // Still 2: once a menu handler is set, a right click no longer counts as an activation.
    EXPECT_EQ(activated, 2);
    EXPECT_EQ(menus, 1);
}

} // namespace
