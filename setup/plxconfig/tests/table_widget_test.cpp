// The port-table page and dialog on the offscreen platform: the embedded
// page that ignores OK, Cancel and Enter, the change notification, the check
// on the remembered page, the modal entry point with its result, a save the
// store refuses, Cancel that drops the edits, and the title.
#include <sys/resource.h>

#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <csignal>

#include "control_ids.h"
#include "plxconfig.h"
#include "port_table_page.h"
#include "widget_test_support.h"

namespace {

using namespace cfgtest;
using plxprompt::Answer;
namespace ctl = plxcfg::ctl;

// The callback is a plain function pointer without user data, so the calls are kept in a static
// list. Nothing clears it between tests.
struct Changed {
    static inline std::vector<std::pair<void*, int32_t>> calls;
    static void record(void* page, int32_t changed) { calls.emplace_back(page, changed); }
};

// Checking this table brings up message 133, which the test of code 3 relies on.
const std::string kTwoVirtual =
    section() + dword("Num_Entries", 2) + virtual_entry(0, 1) + virtual_entry(1, 2);
// This table passes the check without a box, so the tests that press OK to save start from it.
const std::string kBipAndVirtual =
    section() + dword("Num_Entries", 2) + kBipEntry + virtual_entry(1, 2);

class Table : public OnScreen {
protected:
    // Makes the page as a host does: it asks the library for the creating function, then calls it
    // with the parent. The page becomes a child of the host and is destroyed with it, so it must
    // not be used after the host is gone.
    QWidget* EmbeddedPage(QDialog& host) {
        PLXCONFIG_CREATE_PAGE_FN create = nullptr;
        EXPECT_EQ(PelorixPropertiesIoctl(PLXCONFIG_PAGE_HANDLER, &create), 1);
        auto* page = static_cast<QWidget*>(create(&host));
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(page);
        host.show();
        return page;
    }
    static int Rows(QWidget* page) {
        return Child<QTreeWidget>(page, ctl::kPortList)->topLevelItemCount();
    }
};

TEST_F(Table, TheEmbeddedPageIgnoresOkCancelAndEnter) {
    Start(kTwoVirtual);
    QDialog host;
    QWidget* page = EmbeddedPage(host);
    EXPECT_TRUE(Child(page, ctl::kOk)->isHidden());
    EXPECT_TRUE(Child(page, ctl::kCancel)->isHidden());
    // click() also works on a hidden button, so this reaches the handlers behind OK and Cancel,
    // not just their absence from the screen.
    Click(page, ctl::kOk);
    Click(page, ctl::kCancel);
    // Return on a focused button, and Enter sent to the host itself, are the two ways a key could
    // press a default button or close the QDialog.
    Child(page, ctl::kDown)->setFocus();
    QTest::keyClick(Child(page, ctl::kDown), Qt::Key_Return);
    QTest::keyClick(&host, Qt::Key_Enter);
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(host.result(), 0);
    EXPECT_EQ(Rows(page), 2);
    EXPECT_TRUE(box_->asked().empty());
}

TEST_F(Table, EveryChangeIsToldToTheHost) {
    Start(kTwoVirtual);
    // The callback is registered before the page is made, so that the first change is already
    // recorded.
    ASSERT_EQ(
        PelorixPropertiesIoctl(PLXCONFIG_SET_CALLBACK, reinterpret_cast<void*>(&Changed::record)),
        1);
    QDialog host;
    QWidget* page = EmbeddedPage(host);
    auto* page_table = dynamic_cast<plxcfg::PortTablePage*>(page);
    ASSERT_NE(page_table, nullptr);

    // Armed before the trigger, because the action runs a modal dialog and does not return until
    // it closes. The timer behind WhenModal fires inside that dialog's own event loop.
    WhenModal([](QWidget* dialog) {
        Type(dialog, ctl::kPortId, "3");
        Type(dialog, ctl::kDnet, "3");
        Click(dialog, ctl::kOk);
    });
    // Actions, like the widgets, carry their control number as object name.
    QAction* add_virtual =
        page_table->addMenu()->findChild<QAction*>(QString::number(ctl::kAddVirtual));
    ASSERT_NE(add_virtual, nullptr);
    add_virtual->trigger();
    EXPECT_EQ(Rows(page), 3);

    WhenModal([](QWidget* dialog) {
        Type(dialog, ctl::kDnet, "7");
        Click(dialog, ctl::kOk);
    });
    Click(page, ctl::kEdit);
    // Column 2 holds the Dnet. Edit still acts on the first row, although a third was just added.
    EXPECT_EQ(Child<QTreeWidget>(page, ctl::kPortList)->topLevelItem(0)->text(2), "7");
    // Enter in the list edits too; a cancelled edit is no change.
    bool opened = false;
    // Without this flag the test could pass when Enter opens nothing, since the Dnet would be 7 in
    // that case too.
    WhenModal([&opened](QWidget* dialog) {
        opened = true;
        Type(dialog, ctl::kDnet, "8");
        Click(dialog, ctl::kCancel);
    });
    QTreeWidget* list = Child<QTreeWidget>(page, ctl::kPortList);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(opened);
    EXPECT_EQ(list->topLevelItem(0)->text(2), "7");
    // Each of these three clicks is a change of its own; Remove takes the list from 3 rows back to
    // 2.
    Click(page, ctl::kDown);
    Click(page, ctl::kUp);
    Click(page, ctl::kRemove);
    EXPECT_EQ(Rows(page), 2);
    EXPECT_EQ(PelorixPropertiesIoctl(PLXCONFIG_SAVE, nullptr), 1);
    EXPECT_EQ(PelorixPropertiesIoctl(PLXCONFIG_RELOAD, nullptr), 1);

    // Five ones for add, edit, down, up and remove, then a zero each for save and reload. The
    // cancelled edit adds no entry.
    const std::vector<std::pair<void*, int32_t>> expected = {
        {page, 1}, {page, 1}, {page, 1}, {page, 1}, {page, 1}, {page, 0}, {page, 0}};
    EXPECT_EQ(Changed::calls, expected);
}

TEST_F(Table, CodeThreeChecksTheRememberedPage) {
    Start(kTwoVirtual);
    QDialog host;
    EmbeddedPage(host);
    // The same message comes up twice and the answer decides: Cancel makes the check give 0, Ok
    // makes it give 1. The page is not passed in, as the library remembers it.
    box_->Script({Answer::Cancel, Answer::Ok});
    EXPECT_EQ(PelorixPropertiesIoctl(PLXCONFIG_CHECK, nullptr), 0);
    EXPECT_EQ(PelorixPropertiesIoctl(PLXCONFIG_CHECK, nullptr), 1);
    EXPECT_EQ(shown(*box_), (std::vector<uint32_t>{133, 133}));
}

TEST_F(Table, TheModalDialogGivesOneAfterOkAndZeroAfterCancel) {
    Start(kBipAndVirtual);
    const char* result = nullptr;
    WhenModal([](QWidget* dialog) { Click(dialog, ctl::kOk); });
    // The return value is 1 after OK and after Cancel alike; the user's choice is in the result
    // string, "1" or "0".
    ASSERT_EQ(DisplayPropertiesDlg(nullptr, nullptr, &result), 1);
    EXPECT_STREQ(result, "1");
    EXPECT_TRUE(box_->asked().empty());

    WhenModal([](QWidget* dialog) {
        Click(dialog, ctl::kRemove);
        EXPECT_EQ(Rows(dialog), 1);
        Click(dialog, ctl::kCancel);
    });
    ASSERT_EQ(DisplayPropertiesDlg(nullptr, nullptr, &result), 1);
    EXPECT_STREQ(result, "0");
    // The removal was made in the dialog alone, so the library's table still has both ports.
    EXPECT_EQ(plxcfg::Library::Instance().table().ports().size(), 2u);

    // Opened through the third entry point, which hands back no result, so the check that both
    // rows are back sits inside the dialog's action.
    WhenModal([](QWidget* dialog) {
        EXPECT_EQ(Rows(dialog), 2);
        Click(dialog, ctl::kCancel);
    });
    PelorixPropertiesThroughRunDll32(nullptr, nullptr, "", 1);
}

TEST_F(Table, ASaveTheStoreRefusesIsShownAndKeepsTheDialog) {
    Start(kBipAndVirtual);
    const char* result = nullptr;
    WhenModal([this](QWidget* dialog) {
        // Puts the virtual port first, an edit whose loss can be seen after the Cancel.
        Click(dialog, ctl::kDown);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // Writing past the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it lets the write fail with EFBIG, an error the save can report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered to 16 bytes. The hard limit stays, so the old value can
        // be set again without privileges.
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
        Click(dialog, ctl::kOk);
        // Restored before the checks, so that output the test writes to a file is not cut off as
        // well.
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(shown(*box_), std::vector<uint32_t>{plxcfg::kMessageSaveFailed});
        EXPECT_EQ(box_->asked().back().icon, plxprompt::Icon::Stop);
        // The failed save left the dialog open, and DisplayPropertiesDlg returns only once it is
        // closed.
        Click(dialog, ctl::kCancel);
    });
    ASSERT_EQ(DisplayPropertiesDlg(nullptr, nullptr, &result), 1);
    EXPECT_STREQ(result, "0");
    // The B/IP port is first again, so neither the failed save nor the Cancel left the moved order
    // in the library.
    EXPECT_EQ(plxcfg::Library::Instance().table().ports()[0]->GetKind(), plxcfg::PortKind::Bip);
}

// ARCNET is not on the Add menu, but an ARCNET port of the store is listed,
// edited in its dialog and saved.
TEST_F(Table, AStoredArcnetPortIsEditedAndSaved) {
    Start(section() + dword("Num_Entries", 2) + kBipEntry + section("Entry1") + dword("Type", 0) +
          dword("Protocol", 3) + dword("Port", 2) + dword("Dnet", 2) +
          text("Secondary_Info", "/ioport:0x2e0 /irq:5 /nodeid:1"));
    const char* result = nullptr;
    WhenModal([](QWidget* table) {
        auto* page = dynamic_cast<plxcfg::PortTablePage*>(
            table->findChild<QWidget*>(QString::number(ctl::kPortTable)));
        ASSERT_NE(page, nullptr);
        for (QAction* action : page->addMenu()->actions())
            EXPECT_NE(action->text(), "ARCNET");
        auto* list = Child<QTreeWidget>(table, ctl::kPortList);
        EXPECT_EQ(list->topLevelItem(1)->text(4), "ARCNET");
        // Edit works on the current row, so the ARCNET port in the second row is selected first.
        list->setCurrentItem(list->topLevelItem(1));
        // The inner wait notes the table dialog as already open and acts only on a different modal
        // one, the ARCNET dialog that Edit opens.
        WhenModal([](QWidget* arcnet) {
            EXPECT_EQ(arcnet->windowTitle(), "ARCNET (COM20020) Properties");
            EXPECT_EQ(Child<QLineEdit>(arcnet, ctl::kIoPort)->text(), "0x2e0");
            Type(arcnet, ctl::kNodeId, "9");
            Click(arcnet, ctl::kOk);
        });
        Click(table, ctl::kEdit);
        Click(table, ctl::kOk);
    });
    ASSERT_EQ(DisplayPropertiesDlg(nullptr, nullptr, &result), 1);
    EXPECT_STREQ(result, "1");
    // The node id was 1 in the store, so finding 9 proves that the edit went through both dialogs
    // to the file.
    EXPECT_NE(file_->string_value("Entry1", "Secondary_Info").find("/nodeid:9"), std::string::npos)
        << file_->text();
    EXPECT_EQ(file_->dword_value("Entry1", "Protocol"), 3u);
}

// A caller without a Qt application (an installer's script host) gets one
// from the library; the user's OK is given once it exists.
TEST(TableWithoutApplication, TheLibraryMakesTheApplication) {
    // The fixture is not used here, because its Start would make the application itself.
    StoreFile file(section() + dword("Num_Entries", 2) + kBipEntry + virtual_entry(1, 2));
    setenv("PELORIX_REGISTRY", file.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    plxcfg::Library::Instance().UseHost(std::make_unique<FakeHost>());
    plxcfg::Library::Instance().UsePrompt(std::make_unique<plxprompt::ScriptedMessageBox>());
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    // Qt runs this routine while the application is being constructed, the earliest moment at
    // which the timer of WhenModal can work. With an application already there it would run at
    // once, hence the check above. It takes a plain function, so the lambda captures nothing.
    qAddPreRoutine(
        [] { OnScreen::WhenModal([](QWidget* dialog) { OnScreen::Click(dialog, ctl::kOk); }); });
    const char* result = nullptr;
    ASSERT_EQ(DisplayPropertiesDlg(nullptr, nullptr, &result), 1);
    EXPECT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    EXPECT_STREQ(result, "1");
}

TEST_F(Table, TheTitleCarriesTheVersion) {
    Start(kTwoVirtual + kVersionKey + dword("MajorVersion", 4) + dword("MinorVersion", 2));
    plxcfg::Library::Instance().standalone = true;
    plxcfg::PortTableDialog dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Ostrelan Pelorix Gateway v4.2 Port Table");
    // The dialog is never shown, so isVisible would be false for any button; isHidden tells
    // whether it was hidden on purpose.
    EXPECT_FALSE(Child(&dialog, ctl::kOk)->isHidden());
}

} // namespace
