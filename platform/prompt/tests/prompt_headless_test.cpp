// A process without a QApplication (a command-line caller) is never shown a
// window: the box goes to standard error with the declining answer, and the
// file chooser gives nothing.
#include <gtest/gtest.h>

#include "plx_prompt_qt.h"

namespace {

using plxprompt::Answer;
using plxprompt::Buttons;
using plxprompt::Icon;

TEST(PromptHeadless, BoxWritesToStandardErrorAndDeclines) {
    testing::internal::CaptureStderr();
    const Answer answer = plxprompt::QtMessageBox().Ask("Restart now?", "Pelorix Message",
                                                        Buttons::YesNo, Icon::Question);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Pelorix Message: Restart now?\n");
    EXPECT_EQ(answer, Answer::No);
}

TEST(PromptHeadless, ChooserGivesNothing) {
    plxprompt::QtFileChooser chooser;
    EXPECT_EQ(chooser.ChooseOpen("Open", "/tmp", "*"), std::nullopt);
    EXPECT_EQ(chooser.ChooseSave("Save", "/tmp", "*"), std::nullopt);
}

} // namespace
