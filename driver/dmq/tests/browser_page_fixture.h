// The object browser page over the fixture objtree.xml in a scratch working
// directory, with doubles of the client layer, the message box, the value
// dialogs, the page's dialogs and its popup menus.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QTableWidget>
#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "BrowserIds.h"
#include "ControlName.h"
#include "InputDialogs.h"
#include "ObjectBrowserPage.h"
#include "fake_browser_client.h"
#include "fake_tree_client.h"
#include "plx_prompt_doubles.h"
#include "plx_testenv.h"
#include "plxenums.h"
#include "scripted_dialogs.h"

// The constructor builds the page against the doubles, and the test then steers it through two
// hooks. Each dialog the page opens is answered by the next entry of dialogs_, and each popup menu
// by chosen_. Both hooks record what they saw, in dialogTitles_ and menuStates_. The working
// directory belongs to the whole process, so it is switched to the scratch directory for the test
// and put back afterwards.
class BrowserPageTest : public ::testing::Test {
protected:
    using DialogScript = std::function<int(QDialog&)>;

    static constexpr PELORIX_OBJECT_ID kSupplyFan{PLX_OBJ_ANALOG_OUTPUT, 1};
    // A popup menu closed without a choice.
    static constexpr int kNoCommand = 0;

    BrowserPageTest() : home_(std::filesystem::current_path()) {
        // The file is copied under the name CXmlCach uses, and the working directory is switched,
        // before the page is constructed.
        std::filesystem::copy_file(std::filesystem::path(PLX_DMQ_TEST_DATA) / "browser_objtree.xml",
                                   dir_.path() / CXmlCach::kFileName);
        std::filesystem::current_path(dir_.path());
        client_ = std::make_shared<FakeBrowserClient>();
        // The client gets its device and the properties of the supply fan before the page exists,
        // so the page never meets it empty.
        client_->known[5001] = true;
        client_->SetString(kSupplyFan, PLX_PROP_OBJECT_NAME, "Supply fan");
        client_->SetString(kSupplyFan, PLX_PROP_DESCRIPTION, "Fan of the supply air");
        client_->SetValue(kSupplyFan, PLX_PROP_PRESENT_VALUE, PELORIX_DT_REAL, 21.5);
        page_ = std::make_unique<CObjectBrowserPage>(client_, prompt_, nullptr, &tree_client_);
        page_->SetDialogRunner([this](QDialog& dialog) {
            // The title is kept before the queue is looked at, so a dialog without a script still
            // shows up in dialogTitles_. It is then rejected at once instead of waiting for a
            // user.
            dialogTitles_.push_back(dialog.windowTitle());
            if (dialogs_.empty())
                return static_cast<int>(QDialog::Rejected);
            // The script leaves the queue before it runs. A script that makes the page open a
            // second dialog therefore gets the next entry, not itself again.
            DialogScript next = std::move(dialogs_.front());
            dialogs_.pop_front();
            return next(dialog);
        });
        page_->SetPopupRunner([this](QMenu& menu) -> QAction* {
            // The map describes one menu only, so the states of the previous popup are dropped
            // first.
            menuStates_.clear();
            // findChildren also goes down into submenus. Actions without an object name, such as
            // plain separators, carry no command id and are left out.
            for (QAction* action : menu.findChildren<QAction*>())
                if (!action->objectName().isEmpty())
                    menuStates_[action->objectName().toInt()] = action->isEnabled();
            // The chosen action is returned even if it is disabled, so a test that cares looks at
            // menuStates_. An id the menu does not have gives null, the same as closing the menu.
            return chosen_ == kNoCommand ? nullptr : menu.findChild<QAction*>(ControlName(chosen_));
        });
        page_->resize(760, 420);
        page_->show();
    }
    ~BrowserPageTest() override {
        // The page goes first, while the members its hooks capture are alive and the scratch
        // directory is still current. Left to the member order, dialogs_ and menuStates_ would be
        // destroyed before it.
        page_.reset();
        std::filesystem::current_path(home_);
    }

    void Script(DialogScript script) { dialogs_.push_back(std::move(script)); }

    // Picks priority in the priority dialog and confirms it.
    static int ChoosePriority(QDialog& dialog, int priority) {
        // The cast to a reference throws std::bad_cast if the page opened some other dialog.
        auto& input = dynamic_cast<CInputPriorityDlg&>(dialog);
        // Priorities count from 1 and combo box entries from 0, so priority 8 is entry 7.
        input.Choice()->setCurrentIndex(priority - 1);
        input.accept();
        return input.result();
    }

    // The item at the end of a path of texts from the root.
    QTreeWidgetItem* Find(std::initializer_list<const char*> path) const {
        QTreeWidget& tree = *page_->Tree();
        // A null item stands for the invisible root, whose children are reached through the tree
        // and not through an item. An empty path therefore returns null.
        QTreeWidgetItem* item = nullptr;
        for (const char* text : path) {
            QTreeWidgetItem* next = nullptr;
            const int count = item == nullptr ? tree.topLevelItemCount() : item->childCount();
            // The first child with the text wins, and nothing is expanded, so only items already
            // in the tree are found.
            for (int i = 0; i < count && next == nullptr; ++i) {
                QTreeWidgetItem* child = item == nullptr ? tree.topLevelItem(i) : item->child(i);
                if (child->text(0) == text)
                    next = child;
            }
            if (next == nullptr)
                return nullptr;
            item = next;
        }
        return item;
    }

    void Select(std::initializer_list<const char*> path) {
        QTreeWidgetItem* item = Find(path);
        // A failed ASSERT leaves only this helper; the calling test runs on with the old
        // selection.
        ASSERT_NE(item, nullptr);
        page_->Tree()->setCurrentItem(item);
    }

    int Row(const char* name) const {
        QTableWidget& list = *page_->Properties();
        for (int row = 0; row < list.rowCount(); ++row)
            if (list.item(row, 0)->text() == name)
                return row;
        // The failure is recorded without stopping the test, and row 0 keeps the caller going.
        ADD_FAILURE() << "no row " << name;
        return 0;
    }

    void SelectPresentValue() {
        Select({"Network 5", "Air handler", "Analog Outputs", "Supply fan"});
        // No events are processed between the two steps, so the page has to fill the property list
        // while the tree selection changes.
        page_->Properties()->selectRow(Row("present-value"));
    }

    // Runs the event loop for the whole time, which suits a check that something does not happen.
    static void Pump(int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    template <typename Condition> static bool WaitFor(Condition done, int ms = 10000) {
        QElapsedTimer clock;
        clock.start();
        // The condition is tested before the first pass, so one that already holds costs no wait.
        // It is called again for the result and should have no side effects.
        while (!done() && clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    plxtest::TempDir dir_;
    std::filesystem::path home_;
    // The page holds a plain pointer to this client, which therefore has to outlive it.
    FakeTreeClient tree_client_;
    std::shared_ptr<FakeBrowserClient> client_;
    plxprompt::ScriptedMessageBox prompt_;
    ScriptedDialogs values_;
    std::unique_ptr<CObjectBrowserPage> page_;
    std::deque<DialogScript> dialogs_;
    std::vector<QString> dialogTitles_;
    // The enabled state of each command of the last popup menu, by its id.
    std::map<int, bool> menuStates_;
    // The command the next popup menu answers with.
    int chosen_ = kNoCommand;
};
