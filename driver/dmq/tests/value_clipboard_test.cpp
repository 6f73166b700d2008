// A weekly schedule through the clipboard: in one process through the
// offscreen clipboard, and from one process to another through the block
// alone (the offscreen platform shares no clipboard between processes).
#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>

#include "ClipboardBlock.h"
#include "ValueClipboard.h"
#include "block_file.h"
#include "plx_testenv.h"
#include "qt_offscreen.h"
#include "weekly_schedule.h"

namespace {

TEST(ValueClipboard, CopyAndPasteInOneProcess) {
    CPropertyContents week;
    FillWithWeek(week);
    ASSERT_TRUE(CopyValueToClipboard(week));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(dmq::kClipboardMimeType).size(), 12302);
    week.Free();
    CPropertyContents pasted;
    ASSERT_TRUE(PasteValueFromClipboard(pasted));
    ExpectWeek(pasted);

    QGuiApplication::clipboard()->setText("not a value");
    CPropertyContents untouched;
    EXPECT_FALSE(PasteValueFromClipboard(untouched));
    EXPECT_EQ(untouched.Type, -1);
}

TEST(ValueClipboard, AnotherProcessPastesFromTheBlockAlone) {
    plxtest::TempDir dir;
    const std::string path = dir.file("block");
    std::string expected;
    {
        CPropertyContents week;
        FillWithWeek(week);
        expected = WeekText(week);
        ASSERT_TRUE(WriteBlockFile(path, week));
    }
    const std::string paste = (plxtest::build_dir() / "tests" / "dmq_paste_block").string();
    EXPECT_EQ(plxtest::command_output(paste + " " + path), expected);

    // A block whose first time-value array lies outside the area is refused.
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(dmq::kClipboardHeader));
    const uint64_t outside = dmq::kClipboardBlockSize;
    file.write(reinterpret_cast<const char*>(&outside), sizeof outside);
    file.close();
    EXPECT_EQ(std::system((paste + " " + path + " > /dev/null").c_str()), 2 << 8);
}

} // namespace
