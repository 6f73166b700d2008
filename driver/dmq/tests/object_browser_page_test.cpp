// The object browser page on the offscreen platform over doubles of the
// client layer: its tree, the property list and the value commands, the
// cache commands and auto refresh. Message boxes and dialogs are scripted.
#include <gtest/gtest.h>

#include <chrono>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <filesystem>
#include <functional>

#include "BrowserDialogs.h"
#include "InputDialogs.h"
#include "ObjectBrowserPage.h"
#include "ObjectBrowserTree.h"
#include "PleaseWaitDlg.h"
#include "browser_page_fixture.h"
#include "dialog_picture.h"
#include "plx_qt_events.h"
#include "plxenums.h"
#include "qt_offscreen.h"

namespace {

using namespace dmq::browser;
namespace ids = dmqctl::browser;
namespace cmd = dmqctl::browser_command;

// The local network 7 heads the tree although 5 is the lower number, so the networks are not
// simply sorted by number. Everything checked here comes from the cache file the fixture supplies;
// no refresh runs first.
TEST_F(BrowserPageTest, TreeFromTheCacheFile) {
    QTreeWidget& tree = *page_->Tree();
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), "Network 7");
    EXPECT_EQ(tree.topLevelItem(1)->text(0), "Network 5");
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    EXPECT_EQ(page_->StatusText()->text(), "Total count of device: 2");

    // Boiler has no objects in the cache, yet it still gets the full set of group items, in the
    // order of kGroupOrder. A tree that left out empty groups would fail on the child count.
    QTreeWidgetItem* boiler = Find({"Network 7", "Boiler"});
    ASSERT_NE(boiler, nullptr);
    ASSERT_EQ(boiler->childCount(), static_cast<int>(kGroupCount));
    for (int i = 0; i < boiler->childCount(); ++i) {
        EXPECT_EQ(GetItemData(boiler->child(i))->value, kGroupOrder[i]);
        EXPECT_EQ(boiler->child(i)->childCount(), 0);
        EXPECT_EQ(ItemImage(*boiler->child(i)), kImageGroup);
    }
    QTreeWidgetItem* outputs = Find({"Network 5", "Air handler", "Analog Outputs"});
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->childCount(), 2);
    EXPECT_EQ(ItemImage(*outputs->child(0)), kImageObject);
    // One poll entry goes with each device in the tree; the count falls to 1 when Boiler is
    // removed in a later test.
    EXPECT_EQ(page_->Poll().GetCount(), 2);
    Picture(*page_, "object_browser_page");
}

TEST_F(BrowserPageTest, SelectingAnObjectListsItsReadableProperties) {
    Select({"Network 5", "Air handler", "Analog Outputs", "Supply fan"});
    QTableWidget& list = *page_->Properties();
    ASSERT_EQ(list.rowCount(), 3);
    // Selecting the object costs one read for each property that the type's list names, although
    // only the three that can be read become rows. Tests that count reads build on this number.
    EXPECT_EQ(client_->reads,
              static_cast<int>(CBacGeneral::GetObjectPropsNumber(PLX_OBJ_ANALOG_OUTPUT)));
    std::vector<QString> names;
    for (int row = 0; row < list.rowCount(); ++row)
        names.push_back(list.item(row, 0)->text());
    EXPECT_NE(std::find(names.begin(), names.end(), "present-value"), names.end());
    EXPECT_EQ(list.item(Row("present-value"), 1)->text().toDouble(), 21.5);
    // Device removal follows the kind of the selected item: off on an object, on again once the
    // device itself is selected below.
    EXPECT_FALSE(page_->Button(ids::kRemoveDevice)->isEnabled());
    Picture(*page_, "object_browser_properties");

    // Moving to a group or a device must empty the list, or rows of the earlier object would stay
    // and the value commands could act on them.
    Select({"Network 5", "Air handler", "Analog Outputs"});
    EXPECT_EQ(list.rowCount(), 0);
    Select({"Network 5", "Air handler"});
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_TRUE(page_->Button(ids::kRemoveDevice)->isEnabled());
    EXPECT_FALSE(page_->Button(ids::kEdit)->isEnabled());
}

// The editor's answer comes from values_ and the priority from the scripted dialog. Both are
// queued before OnEdit because the command runs its dialogs to the end before it returns.
TEST_F(BrowserPageTest, EditWritesAtTheChosenPriority) {
    SelectPresentValue();
    values_.values.push_back(ScriptedDialogs::Confirm(42.0));
    Script([](QDialog& dialog) { return ChoosePriority(dialog, 8); });
    page_->OnEdit();
    ASSERT_EQ(client_->writes.size(), 1u);
    const auto& write = client_->writes[0];
    EXPECT_EQ(write.priority, 8);
    EXPECT_EQ(write.index, -1);
    EXPECT_EQ(write.property, static_cast<PELORIX_PROPERTY_ID>(PLX_PROP_PRESENT_VALUE));
    ASSERT_TRUE(write.value);
    EXPECT_EQ(write.value->type, static_cast<PELORIX_DATA_TYPE>(PELORIX_DT_REAL));
    double written = 0;
    // A REAL is held here as the bytes of a double, not of a float, so the full size of a double
    // is copied out. Copying with memcpy avoids reading the byte buffer through a pointer of
    // another type.
    std::memcpy(&written, write.value->bytes.data(), sizeof written);
    EXPECT_EQ(written, 42.0);
    // The page keeps the chosen priority after the write is done.
    EXPECT_EQ(page_->WritePriority(), 8);
    EXPECT_TRUE(prompt_.asked().empty());
}

// With no stand-in, the editor opens the real input dialog over the page,
// and the value the user enters there is the one written.
TEST_F(BrowserPageTest, EditOpensTheRealDialogAndWritesItsAnswer) {
    SetValueDialogs(nullptr);
    SelectPresentValue();
    QWidget* openedOver = nullptr;
    const auto answering = plxtest::answer_modals(
        [&](QWidget& modal) {
            auto* real = dynamic_cast<CInputRealDlg*>(&modal);
            // ASSERT_NE returns only from this lambda, not from the test. If another dialog
            // appeared, openedOver would stay null and the check after OnEdit would fail as well.
            ASSERT_NE(real, nullptr) << modal.windowTitle().toStdString();
            // The parent is noted while the dialog is open; the test keeps no pointer to the
            // dialog itself, which need not outlive OnEdit.
            openedOver = real->parentWidget();
            real->Edit()->setText("42.5");
            real->accept();
        },
        std::chrono::seconds(10));
    // The priority question still goes through the script; only the value editor is the real one
    // in this test.
    Script([](QDialog& dialog) { return ChoosePriority(dialog, 8); });
    page_->OnEdit();
    EXPECT_EQ(openedOver, page_.get());
    ASSERT_EQ(client_->writes.size(), 1u);
    ASSERT_TRUE(client_->writes[0].value);
    double written = 0;
    std::memcpy(&written, client_->writes[0].value->bytes.data(), sizeof written);
    EXPECT_EQ(written, 42.5);
}

// Editing loops: the first editor confirms 1.0, the priority is rejected, the editor opens again,
// and its cancel ends the command. That gives two editors but a single priority question.
TEST_F(BrowserPageTest, CancelledPriorityReopensTheEditorAndCancelledEditorWritesNothing) {
    SelectPresentValue();
    values_.values.push_back(ScriptedDialogs::Confirm(1.0));
    // The second editor is cancelled: no more answers.
    Script([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    page_->OnEdit();
    EXPECT_EQ(values_.dialogs.size(), 2u);
    EXPECT_EQ(dialogTitles_, std::vector<QString>{"Input priority for writing"});
    EXPECT_TRUE(client_->writes.empty());
}

TEST_F(BrowserPageTest, PropertyWithoutEditorIsNotEditable) {
    const PELORIX_PROPERTY_ID* list = CBacGeneral::GetObjectPropList(PLX_OBJ_ANALOG_OUTPUT);
    const unsigned count = CBacGeneral::GetObjectPropsNumber(PLX_OBJ_ANALOG_OUTPUT);
    // The property is searched for rather than named, so the test holds as long as the type has at
    // least one property without an editor. If editors come to cover the whole list, the assertion
    // after the loop stops the test.
    std::optional<PELORIX_PROPERTY_ID> without;
    for (unsigned i = 0; i < count && !without; ++i)
        if (!CreateValueEditor(PLX_OBJ_ANALOG_OUTPUT, list[i]))
            without = list[i];
    ASSERT_TRUE(without);
    // The value must be in place before the object is selected: only properties that can be read
    // get a row, and without a row there is nothing to select and edit.
    client_->SetValue<uint32_t>(kSupplyFan, *without, PELORIX_DT_UNSIGNED, 0);
    Select({"Network 5", "Air handler", "Analog Outputs", "Supply fan"});
    page_->Properties()->selectRow(Row(CBacGeneral::GetPropIDString(*without)));
    page_->OnEdit();
    ASSERT_EQ(prompt_.asked().size(), 1u);
    EXPECT_EQ(prompt_.asked()[0].text, "This type of data is not editable.");
    EXPECT_EQ(prompt_.asked()[0].caption, "Error");
}

TEST_F(BrowserPageTest, RefusedWriteIsReportedAndTheEditorOpensAgain) {
    SelectPresentValue();
    PELORIX_ERROR error{};
    error.ErrorClass = 2;
    error.ErrorCode = 40;
    // One refusal is queued for the one write expected. The command must then report it and return
    // to the editor with nothing written.
    client_->answers.push_back({PELORIX_STATUS_BACNET_ERROR, error, 0});
    values_.values.push_back(ScriptedDialogs::Confirm(3.0));
    Script([](QDialog& dialog) { return ChoosePriority(dialog, 16); });
    page_->OnEdit();
    ASSERT_EQ(prompt_.asked().size(), 1u);
    // The message has three parts on separate lines: the service, the status with its number, and
    // the error code with its number. The record's error class does not appear in it.
    EXPECT_EQ(prompt_.asked()[0].text,
              std::string("WriteProperty\r\n") +
                  CBacGeneral::GetStatusString(PELORIX_STATUS_BACNET_ERROR) + " (64)\r\n" +
                  CBacGeneral::GetErrorCodeString(&error) + " (40)");
    // The second editor finds no answer left in values_ and counts as cancelled, which ends the
    // loop after a single write.
    EXPECT_EQ(values_.dialogs.size(), 2u);
    EXPECT_EQ(client_->writes.size(), 1u);
}

TEST_F(BrowserPageTest, SetToNullAtPriority) {
    SelectPresentValue();
    // This script serves the first OnSetNull only. The second call further down finds none left,
    // and its priority question therefore ends as a cancel.
    Script([](QDialog& dialog) { return ChoosePriority(dialog, 8); });
    page_->OnSetNull();
    ASSERT_EQ(client_->writes.size(), 1u);
    // A null is sent as a write without a value, so the test looks for an empty value and not for
    // a special data type.
    EXPECT_FALSE(client_->writes[0].value);
    EXPECT_EQ(client_->writes[0].priority, 8);

    // A cancelled priority writes nothing.
    page_->OnSetNull();
    EXPECT_EQ(client_->writes.size(), 1u);
}

// Paste sends the copied value with the type it had when copied. The page does not check it
// against the target property, so a REAL reaches a text property and the device's refusal is what
// the user sees.
TEST_F(BrowserPageTest, PastedRealIsWrittenOnACharacterStringProperty) {
    SelectPresentValue();
    // The copy has to come before the row changes, since it takes the value of the row selected at
    // that moment, here 21.5.
    page_->OnCopy();
    page_->Properties()->selectRow(Row("description"));
    PELORIX_ERROR error{};
    error.ErrorClass = 2;
    error.ErrorCode = 9; // invalid-data-type
    client_->answers.push_back({PELORIX_STATUS_BACNET_ERROR, error, 0});
    page_->OnPaste();
    ASSERT_EQ(client_->writes.size(), 1u);
    const auto& write = client_->writes[0];
    EXPECT_EQ(write.property, static_cast<PELORIX_PROPERTY_ID>(PLX_PROP_DESCRIPTION));
    ASSERT_TRUE(write.value);
    EXPECT_EQ(write.value->type, static_cast<PELORIX_DATA_TYPE>(PELORIX_DT_REAL));
    double written = 0;
    std::memcpy(&written, write.value->bytes.data(), sizeof written);
    EXPECT_EQ(written, 21.5);
    ASSERT_EQ(prompt_.asked().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the service name.
    EXPECT_EQ(prompt_.asked()[0].text.rfind("WriteProperty\r\n", 0), 0u);
    EXPECT_NE(prompt_.asked()[0].text.find(" (9)"), std::string::npos);
}

TEST_F(BrowserPageTest, ViewerShowsAndLaysOutTheValue) {
    // The text mixes braces, parentheses and quotes, which the formatter treats differently. It is
    // set before the selection because the list is filled by the reads that the selection starts.
    client_->SetString(kSupplyFan, PLX_PROP_DESCRIPTION, "{a,(b,c),\"d,e\"}");
    Select({"Network 5", "Air handler", "Analog Outputs", "Supply fan"});
    page_->Properties()->selectRow(Row("description"));
    QString label;
    QString formatted;
    // The texts are taken out inside the script, while the viewer is open, and compared after
    // OnZoom has returned.
    Script([&](QDialog& dialog) {
        // A cast to a reference throws if some other dialog opens, so the script cannot go on with
        // the wrong one.
        auto& viewer = dynamic_cast<CViewValueDlg&>(dialog);
        label = viewer.findChild<QLabel*>()->text();
        viewer.OnFormat();
        formatted = viewer.Text()->toPlainText();
        // Copying after OnFormat puts the laid out text on the clipboard, not the single line the
        // viewer was given. The clipboard check at the end depends on this order.
        viewer.OnCopy();
        Picture(viewer, "view_value_dialog");
        return static_cast<int>(QDialog::Rejected);
    });
    page_->OnZoom();
    EXPECT_EQ(label, "Value of \"description\" from \"Supply fan\"");
    EXPECT_EQ(
        formatted.toStdString(),
        FormatValueText(page_->Properties()->item(Row("description"), 1)->text().toStdString()));
    EXPECT_NE(formatted.indexOf('\n'), -1);
    EXPECT_EQ(QApplication::clipboard()->text(), formatted);
}

TEST_F(BrowserPageTest, RefreshAllMergesAndReportsTheDevices) {
    // The browse finds networks 5 and 6 but not 7. Device 5001 is already in the cache and counts
    // as updated, while 6001 is new and counts as added.
    tree_client_.networks = {{5, 1}, {6, 1}};
    FakeDevice known;
    known.instance = 5001;
    known.address.NetworkNumber = 5;
    known.address.Remote = 1;
    known.names[{PLX_OBJ_DEVICE, 5001}] = "Air handler";
    known.objects = {{PLX_OBJ_DEVICE, 5001}};
    FakeDevice fresh;
    fresh.instance = 6001;
    fresh.address.NetworkNumber = 6;
    fresh.address.Remote = 1;
    fresh.names[{PLX_OBJ_DEVICE, 6001}] = "Chiller";
    fresh.objects = {{PLX_OBJ_DEVICE, 6001}};
    tree_client_.devices = {known, fresh};
    page_->RefreshAll();
    ASSERT_EQ(prompt_.asked().size(), 1u);
    EXPECT_EQ(prompt_.asked()[0].caption, "Result of browsing");
    EXPECT_EQ(prompt_.asked()[0].text,
              "Device added: 1\r\n- Chiller\r\n\r\nDevice updated: 1\r\n- Air handler\r\n");
    EXPECT_EQ(prompt_.asked()[0].icon, plxprompt::Icon::Information);
    EXPECT_NE(Find({"Network 6", "Chiller"}), nullptr);
    // Three devices remain: Boiler, Air handler and Chiller. Boiler was not among those found, so
    // a refresh merges what it finds and does not remove what it misses.
    EXPECT_EQ(page_->StatusText()->text(), "Total count of device: 3");
}

TEST_F(BrowserPageTest, RemovingTheOnlyDeviceRemovesItsNetwork) {
    Select({"Network 7", "Boiler"});
    // The two answers are used in order, one for each RemoveDevice call: No leaves the tree as it
    // is, Yes removes the device.
    prompt_.Script({plxprompt::Answer::No, plxprompt::Answer::Yes});
    page_->RemoveDevice();
    ASSERT_EQ(prompt_.asked().size(), 1u);
    EXPECT_EQ(prompt_.asked()[0].text, "Do you want to remove device \"Boiler\" ?");
    EXPECT_EQ(prompt_.asked()[0].caption, "Confirmation");
    EXPECT_EQ(prompt_.asked()[0].buttons, plxprompt::Buttons::YesNoCancel);
    EXPECT_NE(Find({"Network 7", "Boiler"}), nullptr);

    page_->RemoveDevice();
    EXPECT_EQ(Find({"Network 7"}), nullptr);
    std::vector<uint32_t> networks;
    // The cache is asked as well as the tree, because a network left behind there would come back
    // when the tree is next built from it.
    page_->Cache().GetNetworks(networks);
    EXPECT_EQ(networks, std::vector<uint32_t>{5});
    EXPECT_EQ(page_->Poll().GetCount(), 1);
}

TEST_F(BrowserPageTest, AutoRefreshReadsWhileVisibleAndNotUnderAModalDialog) {
    Select({"Network 5", "Air handler", "Analog Outputs", "Supply fan"});
    Script([](QDialog& dialog) {
        auto& input = dynamic_cast<CInputDlg&>(dialog);
        input.Spin()->SetText("30");
        Picture(input, "refresh_period_dialog");
        input.accept();
        // The script's return value stands for the result of the dialog, so it passes on what
        // accept() has just set.
        return input.result();
    });
    page_->Button(ids::kAutoRefresh)->click();
    EXPECT_TRUE(page_->Button(ids::kAutoRefresh)->isChecked());
    EXPECT_EQ(page_->RefreshPeriod(), 30);
    // The period is entered in seconds and the timer counts milliseconds, hence 30 becomes 30000.
    EXPECT_EQ(page_->RefreshTimer()->interval(), 30000);
    EXPECT_TRUE(page_->RefreshTimer()->isActive());

    // The period shortened so that the test need not wait it.
    page_->RefreshTimer()->setInterval(20);
    // Selecting the object has already caused reads, so only an increase over this count shows
    // that the timer works.
    const int before = client_->reads;
    EXPECT_TRUE(WaitFor([&] { return client_->reads > before; }));

    QDialog modal(page_.get());
    modal.setModal(true);
    // Opened with show() and not exec(), the dialog is modal but the test keeps control and can
    // pump events while it is up.
    modal.show();
    QApplication::processEvents();
    // The count is taken after pending events have run with the dialog already up, so a late read
    // from before it opened is not blamed on the timer.
    const int during = client_->reads;
    Pump(200);
    EXPECT_EQ(client_->reads, during);
    modal.hide();

    page_->hide();
    // The timer is still on while the page is hidden; only the reading is held back. The click
    // after show() therefore switches auto refresh off, not on.
    const int hidden = client_->reads;
    Pump(200);
    EXPECT_EQ(client_->reads, hidden);

    page_->show();
    page_->Button(ids::kAutoRefresh)->click();
    EXPECT_FALSE(page_->RefreshTimer()->isActive());
    EXPECT_FALSE(page_->Button(ids::kAutoRefresh)->isChecked());
}

TEST_F(BrowserPageTest, CommandsArrivingDuringAWaitAreDropped) {
    SelectPresentValue();
    // The hook is set after the listing is done, so it runs inside the read that OnCopy makes. The
    // nested OnEdit must return without opening an editor, while the wait itself may go on.
    client_->duringRead = [this](CAsyncCallBack& wait) {
        page_->OnEdit(); // a double click while the copy waits
        EXPECT_TRUE(wait.Call());
    };
    page_->OnCopy();
    EXPECT_TRUE(values_.dialogs.empty());
    // The listing accounts for one read per property and the copy for one more. A higher count
    // would mean that the dropped command had read as well.
    EXPECT_EQ(client_->reads,
              1 + static_cast<int>(CBacGeneral::GetObjectPropsNumber(PLX_OBJ_ANALOG_OUTPUT)));
}

TEST_F(BrowserPageTest, PropertyPopupSelectsItsRowAndRunsTheCommand) {
    Select({"Network 5", "Air handler", "Analog Outputs", "Supply fan"});
    const int row = Row("description");
    // The choice is stored first because OnPropertyMenu shows the popup and runs the chosen
    // command before it returns.
    chosen_ = cmd::kSetNull; // Set to null: not commandable, no priority asked
    page_->OnPropertyMenu(row);
    EXPECT_EQ(page_->Properties()->currentRow(), row);
    for (int id : {cmd::kZoom, cmd::kEdit, cmd::kSetNull, cmd::kCopy, cmd::kPaste})
        EXPECT_TRUE(menuStates_.count(id)) << id;
    ASSERT_EQ(client_->writes.size(), 1u);
    EXPECT_EQ(client_->writes[0].property, static_cast<PELORIX_PROPERTY_ID>(PLX_PROP_DESCRIPTION));
    EXPECT_FALSE(client_->writes[0].value);
    EXPECT_TRUE(dialogTitles_.empty());
    EXPECT_TRUE(page_->Button(ids::kEdit)->isEnabled());

    // A network has no menu.
    menuStates_.clear();
    page_->OnTreeMenu(Find({"Network 5"}));
    EXPECT_TRUE(menuStates_.empty());
}

TEST_F(BrowserPageTest, ASelectionDuringTheListingIsListedAfterIt) {
    // Damper gets exactly one readable property, so its list has one row where Supply fan has
    // three. Row count and value together tell which object was listed last.
    client_->SetValue(PELORIX_OBJECT_ID{PLX_OBJ_ANALOG_OUTPUT, 2}, PLX_PROP_PRESENT_VALUE,
                      PELORIX_DT_REAL, 7.0);
    client_->duringRead = [this](CAsyncCallBack&) {
        Select({"Network 5", "Air handler", "Analog Outputs", "Damper"});
    };
    Select({"Network 5", "Air handler", "Analog Outputs", "Supply fan"});
    // The second listing does not start inside the first; it follows once events are handled, so
    // the test waits for it.
    EXPECT_TRUE(WaitFor([&] { return page_->Properties()->rowCount() == 1; }));
    EXPECT_EQ(page_->Properties()->item(0, 1)->text().toDouble(), 7.0);
}

TEST_F(BrowserPageTest, AConsoleEndDuringTheListingStopsIt) {
    // The hook ends the console in the middle of the first read. From then on the wait answers
    // false, and the listing must stop there instead of reading the remaining properties.
    client_->duringRead = [](CAsyncCallBack& wait) {
        SetConsoleEnding(true);
        EXPECT_FALSE(wait.Call());
    };
    Select({"Network 5", "Air handler", "Analog Outputs", "Supply fan"});
    // The flag is not part of the page, so it is cleared here to keep it from stopping the waits
    // of later tests.
    SetConsoleEnding(false);
    EXPECT_EQ(client_->reads, 1);
}

// Removing the device changes the cache in memory but not the file, so loading the file again
// brings network 7 back.
TEST_F(BrowserPageTest, EscapeReloadsTheCacheFile) {
    Select({"Network 7", "Boiler"});
    prompt_.Script({plxprompt::Answer::Yes});
    page_->RemoveDevice();
    ASSERT_EQ(page_->Tree()->topLevelItemCount(), 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key before it returns and does not take ownership, so the event can
    // live on the stack.
    QApplication::sendEvent(page_.get(), &escape);
    EXPECT_EQ(page_->Tree()->topLevelItemCount(), 2);
}

} // namespace
