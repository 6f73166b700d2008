// A console page on the offscreen platform against the host runtime, with a
// fake protocol layer, a scripted device behind the time synchronisation, a
// clock of the test's and scripted boxes and choosers.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <filesystem>

#include "AllPropPages.h"
#include "ConsolePages.h"
#include "ControlName.h"
#include "DmqConsolePage.h"
#include "brx_host.h"
#include "brx_sim.h"
#include "dialog_picture.h"
#include "fake_page_layer.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"
#include "qt_offscreen.h"
#include "scripted_protocol.h"
#include "spin_until.h"

// 2026-01-15 12:00:00 UTC, a winter day.
constexpr std::time_t kWinterNoon = 1768478400;

// Page() installs the doubles as the services of the console pages and builds one page over them.
// The test keeps shared pointers to the same doubles, so it can script them before or after the
// page is made and inspect them afterwards. SetUp moves the process into a temporary directory and
// registers a host client; TearDown undoes the move and drops the page first.
class PagesFixture : public ::testing::Test {
public:
    void SetUp() override {
        // Saved before the directory changes, so TearDown can return to it.
        home_ = std::filesystem::current_path();
        std::filesystem::create_directory(dir_.file("work"));
        std::filesystem::current_path(dir_.path());
        ASSERT_EQ(BrxSimSetWorkDir(dir_.file("work").c_str()), BRX_OK);
        ASSERT_EQ(BrxMkClient("pages", 1, 0, &hook_), BRX_OK);
        // The settings are global to the process; resetting them here and in TearDown keeps one
        // test's values out of the next.
        allPropPages = AllPropPages();
    }
    void TearDown() override {
        // The page goes first, while the settings and the working directory it was made with are
        // still in place.
        page_.reset();
        allPropPages = AllPropPages();
        // Leaves the temporary directory before the destructor of dir_ runs.
        std::filesystem::current_path(home_);
    }

    DmqPageServices Services() {
        DmqPageServices services;
        services.messages = boxes_;
        services.files = files_;
        // Records the title and answers with folder_, which is empty, meaning no folder chosen,
        // until a test sets it.
        services.chooseFolder = [this](QWidget*, const std::string& title, const std::string&) {
            folderTitles_.push_back(title);
            return folder_;
        };
        services.layer = layer_;
        services.protocol = protocol_;
        services.clock = clock_;
        // Read at each call, so a page already built sees a later change of hook_.
        services.hook = [this] { return hook_; };
        services.timeSyncFile = TimeSyncFile();
        return services;
    }
    // The services must be installed before the page is created. A second call replaces page_ and
    // destroys the former page, so references from an earlier call end there.
    CDmqConsolePage& Page(DmqConsoleTab tab) {
        DmqInstallConsolePages(Services());
        page_ = DmqCreateConsolePage(tab, nullptr);
        // Takes the larger value in each direction: a hint of 500 x 450 gives 620 x 450.
        page_->resize(page_->sizeHint().expandedTo(QSize(620, 400)));
        return *page_;
    }
    // Finds a control by the object name made from its id. A missing one fails the test with the
    // id, but null is still returned.
    template <typename Widget = QWidget> Widget* Child(int id) {
        auto widget = page_->findChild<Widget*>(ControlName(id));
        EXPECT_NE(widget, nullptr) << id;
        return widget;
    }
    static uint32_t AddTag(const char* name, uint32_t type, double value = 1,
                           bool deleted = false) {
        BRX_SIM_TAG tag{};
        tag.name = name;
        tag.address = "";
        tag.type = type;
        tag.value = value;
        tag.deleted = deleted ? 1 : 0;
        uint32_t id = 0;
        EXPECT_EQ(BrxSimAddTag(&tag, &id), BRX_OK);
        return id;
    }
    static QStringList Items(QComboBox* combo) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        return items;
    }
    // Top-level rows only, in list order; child items are left out.
    static QStringList Rows(QTreeWidget* list, int column = 0) {
        QStringList rows;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows << list->topLevelItem(i)->text(column);
        return rows;
    }
    // Runs action once the next modal dialog is open, then gives it to check.
    template <typename Check> void OnModal(Check check) {
        // The timer fires only when an event loop runs, so OnModal must be called before the step
        // that opens the dialog. check is captured by copy because OnModal has returned by then.
        QTimer::singleShot(0, [check] {
            QWidget* modal = nullptr;
            SpinUntil([&] { return (modal = QApplication::activeModalWidget()) != nullptr; });
            ASSERT_NE(modal, nullptr);
            check(modal);
        });
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& asked : boxes_->asked())
            texts.push_back(asked.text);
        return texts;
    }
    std::string TimeSyncFile() const { return dir_.file("TimeSync.bin"); }

    plxtest::TempDir dir_;
    std::filesystem::path home_;
    uint8_t hook_ = BRX_NO_CLIENT;
    std::shared_ptr<plxprompt::ScriptedMessageBox> boxes_ =
        std::make_shared<plxprompt::ScriptedMessageBox>();
    std::shared_ptr<plxprompt::ScriptedFileChooser> files_ =
        std::make_shared<plxprompt::ScriptedFileChooser>();
    std::optional<std::string> folder_;
    std::vector<std::string> folderTitles_;
    std::shared_ptr<CFakePageLayer> layer_ = std::make_shared<CFakePageLayer>();
    std::shared_ptr<CScriptedProtocol> protocol_ = std::make_shared<CScriptedProtocol>();
    std::shared_ptr<CFakeClock> clock_ = std::make_shared<CFakeClock>(kWinterNoon);
    // Declared last and so destroyed first, ahead of the doubles and the directory, should it
    // still be set.
    std::unique_ptr<CDmqConsolePage> page_;
};
