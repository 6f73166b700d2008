// The main window and the dialogs as widgets on the offscreen platform:
// their controls and commands by id, menus and keys, the dialogs' checks,
// the I-Am hook after the window is gone, I-Have answers arriving while the
// Who-Has object list is open, and a picture of each.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "BrowserDlg.h"
#include "BrowserTimeSyncDlg.h"
#include "ControlName.h"
#include "DialogRules.h"
#include "EnrollmentFilterDlg.h"
#include "IAmHook.h"
#include "InputDialogIds.h"
#include "InputDialogs.h"
#include "IoNlControlDlg.h"
#include "ProgramAboutDlg.h"
#include "PropertiesSelectionDlg.h"
#include "ReadObjectListsDlg.h"
#include "ReportListDlg.h"
#include "ReportLists.h"
#include "WhoHasDlg.h"
#include "WhoIsDlg.h"
#include "control_ids.h"
#include "fake_browser_stack.h"
#include "plx_packed.h"
#include "plx_prompt_doubles.h"
#include "plx_qt_events.h"
#include "qt_application.h"
#include "scratch_folder.h"

namespace objscout {
namespace {

namespace fs = std::filesystem;
using testing::AnswerText;
using testing::FakeBrowserStack;

// Fixture of the tests that need a whole window. The window under test is a local of the test
// body, so the fake stack, the scripted message box and the folder, being members here, outlive it
// even when it is destroyed in mid-test.
class Window : public ::testing::Test {
protected:
    // Installs the default answers to property reads. A test that needs others assigns
    // stack.onRead itself before it calls Open(), so the window does not see a mix of the two.
    void SetUp() override {
        stack.onRead = [](const PELORIX_OBJ_PROP_REFERENCE& r, PELORIX_PROPERTY_CONTENTS& v,
                          PELORIX_ERROR&) -> PELORIX_STATUS {
            // Three objects for whichever device is asked. The row count and the "(3/3)" label in
            // BrowsesADeviceAndShowsTheValue depend on this number.
            if (r.PropID == PLX_PROP_OBJECT_LIST)
                return testing::AnswerObjectList(r, v,
                                                 {{PLX_OBJ_DEVICE, 1234},
                                                  {PLX_OBJ_ANALOG_OUTPUT, 1},
                                                  {PLX_OBJ_BINARY_OUTPUT, 1}});
            // Both outputs get the same name, so tests pick an object by its type column and not
            // by its name.
            if (r.PropID == PLX_PROP_OBJECT_NAME)
                return AnswerText(v, r.ObjID.Type == PLX_OBJ_DEVICE ? "Pelorix sample server"
                                                                    : "Supply valve");
            // The value goes into the caller's buffer as a double, although the type reported is
            // REAL. Type and ElementsNum have to be set with it, since they tell the reader how to
            // take the buffer.
            if (r.PropID == PLX_PROP_PRESENT_VALUE) {
                *static_cast<double*>(v.Buffer) = 55.5;
                v.Type = PELORIX_DT_REAL;
                v.ElementsNum = 1;
                return PELORIX_STATUS_OK;
            }
            // All other properties time out. A test that selects one of them must supply its own
            // answer first, as PriorityArrayPicture does.
            return PELORIX_STATUS_TIMEOUT;
        };
    }

    // Settings are read from and written to the scratch folder. A second Open() in the same test
    // therefore starts from what the first window saved, which the test of the panes relies on.
    std::unique_ptr<CBrowserDlg> Open() {
        return std::make_unique<CBrowserDlg>(stack, box, folder_.Path().string());
    }

    // Runs the window's pending actions (timer 1) without waiting for it.
    static void RunTimers(CBrowserDlg& window) {
        // Calls the timer handler directly, twenty times in a row, so no event loop and no real
        // time is needed. The number is fixed and nothing checks for work left over: an action
        // that takes more than twenty steps would need a higher one.
        for (int i = 0; i < 20; ++i)
            window.Presenter().OnTimer();
    }

    // Selects the first device found, its analog output and that object's
    // property, running the window's pending actions after each choice.
    static void SelectAnalogOutputProperty(CBrowserDlg& window, const char* property) {
        // The device reported just before gets its row here. Without this pass the list could
        // still be empty and topLevelItem(0) would return null.
        RunTimers(window);
        window.findChild<QTreeWidget*>(ControlName(ctl::browser::kDevices))
            ->topLevelItem(0)
            ->setSelected(true);
        RunTimers(window);
        // Searches column 1, the type. front() needs at least one match, so the stack's object
        // list has to hold an analog output by now.
        window.findChild<QTreeWidget*>(ControlName(ctl::browser::kObjects))
            ->findItems("analog-output", Qt::MatchExactly, 1)
            .front()
            ->setSelected(true);
        RunTimers(window);
        // Without a column argument findItems searches column 0, the property's name. The property
        // must be one the window lists for an analog output, as front() is taken unchecked.
        window.findChild<QTreeWidget*>(ControlName(ctl::browser::kProperties))
            ->findItems(property, Qt::MatchExactly)
            .front()
            ->setSelected(true);
        RunTimers(window);
    }

    // Set the handlers of the stack before the action that uses them; the hooks the window
    // registers can be read back from it.
    FakeBrowserStack stack;
    plxprompt::ScriptedMessageBox box;
    testing::ScratchFolder folder_;
};

// Looks everything up by object name, which ControlName derives from the numeric id, so a control
// that lost its id fails here even if it is still visible.
TEST_F(Window, ControlsCommandsAndKeys) {
    auto window = Open();
    using namespace ctl::browser;
    for (int id : {kDevices, kObjects, kTypeFilter, kProperties, kValue, kValueType, kDeviceCount,
                   kObjectCount, kPropertyCount, kPropertiesLabel, kInstanceFilter, kValueLabel,
                   kColumns, kRows})
        EXPECT_NE(window->findChild<QWidget*>(ControlName(id)), nullptr) << id;
    struct Key {
        int id;
        QKeySequence keys;
    };
    // The Go To commands have consecutive ids: kGoToFirst is Alt+1 and kGoToFirst + 8 is Alt+9.
    // Inserting another command id between them would break this.
    for (const Key& k :
         {Key{ctl::command::kEditWhoIs, Qt::Key_F4}, Key{ctl::command::kViewRefresh, Qt::Key_F5},
          Key{ctl::command::kEditWhoHas, Qt::Key_F3},
          Key{ctl::command::kGoToFirst, Qt::ALT | Qt::Key_1},
          Key{ctl::command::kGoToFirst + 8, Qt::ALT | Qt::Key_9},
          Key{ctl::command::kDeviceTimeSync, Qt::Key_F6},
          Key{ctl::command::kDeviceAlarmSummary, Qt::Key_F7},
          Key{ctl::command::kDeviceEnrollmentSummary, Qt::Key_F8}}) {
        auto* action = window->findChild<QAction*>(ControlName(k.id));
        // Fatal, because the next line dereferences the action.
        ASSERT_NE(action, nullptr) << k.id;
        EXPECT_EQ(action->shortcut(), k.keys) << k.id;
    }
    // Who-Has has two shortcuts. shortcut() returns the primary one, F3, so the second has to be
    // looked for in the whole list.
    EXPECT_TRUE(window->findChild<QAction*>(ControlName(ctl::command::kEditWhoHas))
                    ->shortcuts()
                    .contains(QKeySequence(Qt::CTRL | Qt::Key_F)));
    // The scratch folder holds no settings yet, so the first position is empty and its four parts,
    // device, object type, instance and property, show as question marks.
    EXPECT_EQ(window->findChild<QAction*>(ControlName(ctl::command::kGoToFirst))->text(),
              "&1 - (?,?,?,?)\tAlt+1");
    EXPECT_EQ(window->windowTitle(), "BACnet browser");
    EXPECT_EQ(window->findChild<QComboBox*>(ControlName(ctl::browser::kTypeFilter))->count(), 25);
    // Constructing the window initialises the client, and does so once.
    EXPECT_EQ(stack.Count("ClientInit"), 1u);
}

// Walks the whole chain of device, object, property and value, then closes the window and reads
// back what it saved. Each selection queues work that RunTimers has to carry out before the next
// list is filled.
TEST_F(Window, BrowsesADeviceAndShowsTheValue) {
    auto window = Open();
    PELORIX_ADDRESS address{};
    address.MACLength = 6;
    // The window takes over the device record. The call leaves the row to a pending action, hence
    // the RunTimers that follows.
    window->DeviceFound(std::make_unique<CBrowserDevice>(1234, address));
    RunTimers(*window);
    auto* devices = window->findChild<QTreeWidget*>(ControlName(ctl::browser::kDevices));
    ASSERT_EQ(devices->topLevelItemCount(), 1);
    EXPECT_EQ(window->findChild<QLabel*>(ControlName(ctl::browser::kDeviceCount))->text(), "(1)");
    devices->topLevelItem(0)->setSelected(true);
    RunTimers(*window);
    auto* objects = window->findChild<QTreeWidget*>(ControlName(ctl::browser::kObjects));
    ASSERT_EQ(objects->topLevelItemCount(), 3);
    EXPECT_EQ(window->findChild<QLabel*>(ControlName(ctl::browser::kObjectCount))->text(), "(3/3)");
    QTreeWidgetItem* valve = objects->findItems("analog-output", Qt::MatchExactly, 1).front();
    // The row carries its object as one number: the instance from bit 10 upwards, the type below.
    // For instance 1 that is 1024 plus the type.
    EXPECT_EQ(valve->data(1, Qt::UserRole).toUInt(), (1u << 10) | PLX_OBJ_ANALOG_OUTPUT);
    valve->setSelected(true);
    RunTimers(*window);
    auto* properties = window->findChild<QTreeWidget*>(ControlName(ctl::browser::kProperties));
    ASSERT_GT(properties->topLevelItemCount(), 0);
    properties->findItems("present-value", Qt::MatchExactly).front()->setSelected(true);
    RunTimers(*window);
    EXPECT_EQ(window->findChild<QPlainTextEdit*>(ControlName(ctl::browser::kValue))->toPlainText(),
              "55.5");
    EXPECT_EQ(window->findChild<QLabel*>(ControlName(ctl::browser::kValueType))->text(), "real");
    window->resize(760, 520);
    Picture(*window, "main_window");

    // Finish() writes the settings files, so it has to come before LoadSettings.
    window->Finish();
    BrowserSettings saved;
    LoadSettings((folder_.Path() / "objscout.xml").string(), saved);
    // The selection made above comes back as the first saved position, in the order device, type,
    // instance, property.
    EXPECT_EQ(saved.positions[0],
              (Position{1234, PLX_OBJ_ANALOG_OUTPUT, 1, PLX_PROP_PRESENT_VALUE}));
    ASSERT_TRUE(saved.placement);
    EXPECT_TRUE(fs::exists(folder_.Path() / "BACnetTree.xml"));
}

// Write opens the real input dialog over the window, and the value entered
// there is written at the priority chosen in the real priority dialog.
TEST_F(Window, WriteOpensTheRealDialogAndWritesItsAnswer) {
    // Stays empty unless a REAL value arrives, so the test can tell a missing write, or one
    // without a value, from a write of some number.
    std::optional<double> written;
    int priority = 0;
    // The value is copied out during the call, since the test looks at it only after the write has
    // ended.
    stack.onWrite = [&](const PELORIX_WRITE_INFO& request, PELORIX_ERROR&) -> PELORIX_STATUS {
        if (request.Value != nullptr && request.Value->Type == PELORIX_DT_REAL)
            written = *static_cast<const double*>(request.Value->Buffer);
        priority = request.Priority;
        return PELORIX_STATUS_OK;
    };
    auto window = Open();
    PELORIX_ADDRESS address{};
    address.MACLength = 6;
    window->DeviceFound(std::make_unique<CBrowserDevice>(1234, address));
    SelectAnalogOutputProperty(*window, "present-value");

    // Collects the parent of each real-number dialog. Comparing the whole vector later checks two
    // things at once: the dialog opened exactly once, and it belongs to the window.
    std::vector<QWidget*> parents;
    // Has to be in place before the action is triggered: trigger() returns only after both dialogs
    // are closed, so nothing after it could answer them.
    const auto answering = plxtest::answer_modals(
        [&](QWidget& modal) {
            if (auto* real = dynamic_cast<CInputRealDlg*>(&modal)) {
                parents.push_back(real->parentWidget());
                real->Edit()->setText("12.5");
                real->accept();
            } else if (auto* input = dynamic_cast<CInputPriorityDlg*>(&modal)) {
                // Index 9 stands for priority 10, as the check at the end expects; the entries are
                // counted from 0 and the priorities from 1.
                input->Choice()->setCurrentIndex(9);
                input->accept();
            }
        },
        std::chrono::seconds(10));
    window->findChild<QAction*>(ControlName(ctl::command::kPropertyWrite))->trigger();
    EXPECT_EQ(parents, std::vector<QWidget*>{window.get()});
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, 12.5);
    EXPECT_EQ(priority, 10);
}

// Names with numbers list in the order of their numbers, in every list
// and whichever column sorts.
TEST_F(Window, ListsSortNumbersInNamesByValue) {
    // Given out of order on purpose. "Heating valve" has the highest instance but the first name,
    // so sorting by name and sorting by instance give visibly different results.
    const std::vector<std::pair<uint32_t, std::string>> zones{
        {10, "Zone 10"}, {2, "Zone 2"}, {1, "Zone 1"}, {11, "Zone 11"}, {100, "Heating valve"}};
    stack.onRead = [&](const PELORIX_OBJ_PROP_REFERENCE& r, PELORIX_PROPERTY_CONTENTS& v,
                       PELORIX_ERROR&) -> PELORIX_STATUS {
        if (r.PropID == PLX_PROP_OBJECT_LIST) {
            std::vector<PELORIX_OBJECT_ID> ids;
            for (const auto& zone : zones)
                ids.push_back({PLX_OBJ_ANALOG_INPUT, zone.first});
            return testing::AnswerObjectList(r, v, ids);
        }
        // Analog inputs take their name from the table; anything else, here the devices, falls
        // through to the "Plant" name.
        if (r.PropID == PLX_PROP_OBJECT_NAME) {
            for (const auto& [instance, name] : zones)
                if (r.ObjID.Type == PLX_OBJ_ANALOG_INPUT && r.ObjID.InstNum == instance)
                    return AnswerText(v, name);
            // The remainder gives the devices short numbers: 1012 becomes "Plant 12", 1003 "Plant
            // 3" and 1100 "Plant 100".
            return AnswerText(v, "Plant " + std::to_string(r.ObjID.InstNum % 1000));
        }
        return PELORIX_STATUS_TIMEOUT;
    };
    auto window = Open();
    // Reported in neither ascending nor descending order, so an unsorted list would fail the check
    // below.
    for (uint32_t device : {1012u, 1003u, 1100u})
        window->DeviceFound(std::make_unique<CBrowserDevice>(device, PELORIX_ADDRESS{}));
    RunTimers(*window);
    // Reads one column from top to bottom as shown, so the result reflects the current sorting.
    const auto column = [](QTreeWidget* list, int at) {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(at);
        return texts;
    };
    auto* devices = window->findChild<QTreeWidget*>(ControlName(ctl::browser::kDevices));
    // Compared as plain text the order would be 100, 12, 3, because "1" sorts before "3". By value
    // it is 3, 12, 100.
    EXPECT_EQ(column(devices, 0), (QStringList{"Plant 3", "Plant 12", "Plant 100"}));
    // Which device is chosen does not matter, since onRead gives the same object list for each.
    devices->topLevelItem(1)->setSelected(true);
    RunTimers(*window);
    auto* objects = window->findChild<QTreeWidget*>(ControlName(ctl::browser::kObjects));
    // Plain text order would put "Zone 10" and "Zone 11" before "Zone 2".
    EXPECT_EQ(column(objects, 0),
              (QStringList{"Heating valve", "Zone 1", "Zone 2", "Zone 10", "Zone 11"}));
    // Column 2 is the instance. As text it would read 1, 10, 100, 11, 2.
    objects->sortByColumn(2, Qt::AscendingOrder);
    EXPECT_EQ(column(objects, 2), (QStringList{"1", "2", "10", "11", "100"}));
    // Descending has to be the exact reverse, numbers included.
    objects->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(column(objects, 0),
              (QStringList{"Zone 11", "Zone 10", "Zone 2", "Zone 1", "Heating valve"}));
}

// Set to null is offered in the Property menu where the present-value of an
// object with a priority array is selected, and nowhere else.
TEST_F(Window, SetToNullIsOfferedWhereAPriorityArrayIs) {
    auto window = Open();
    window->DeviceFound(std::make_unique<CBrowserDevice>(1234, PELORIX_ADDRESS{}));
    RunTimers(*window);
    // The same action object is asked again after each choice; its enabled state is what changes.
    auto* setNull = window->findChild<QAction*>(ControlName(ctl::command::kPropertySetNull));
    ASSERT_NE(setNull, nullptr);
    EXPECT_FALSE(setNull->isEnabled()) << "nothing selected";
    window->findChild<QTreeWidget*>(ControlName(ctl::browser::kDevices))
        ->topLevelItem(0)
        ->setSelected(true);
    RunTimers(*window);
    auto* objects = window->findChild<QTreeWidget*>(ControlName(ctl::browser::kObjects));
    auto* properties = window->findChild<QTreeWidget*>(ControlName(ctl::browser::kProperties));
    // As a click does: the one row chosen, the one before left.
    const auto choose = [&](const char* type, const char* property) {
        // setCurrentItem moves the selection, where setSelected(true) on its own could leave the
        // earlier row selected too. The properties are listed by the RunTimers that follows, so
        // they can be searched only after it.
        objects->setCurrentItem(objects->findItems(type, Qt::MatchExactly, 1).front());
        RunTimers(*window);
        // A property that is not listed makes choose() return false, and the ASSERT around the
        // call stops the test there rather than judging the menu on a wrong selection.
        const auto rows = properties->findItems(property, Qt::MatchExactly);
        if (!rows.isEmpty())
            properties->setCurrentItem(rows.front());
        RunTimers(*window);
        return !rows.isEmpty();
    };
    // The order matters: on, off, off, on. The second and the fourth choice each need the state to
    // change, so a menu that is not updated after a selection fails at one of them.
    ASSERT_TRUE(choose("analog-output", "present-value"));
    EXPECT_TRUE(setNull->isEnabled());
    ASSERT_TRUE(choose("analog-output", "object-name"));
    EXPECT_FALSE(setNull->isEnabled());
    // The device differs from the outputs in having no priority array at all.
    ASSERT_TRUE(choose("device", "object-name"));
    EXPECT_FALSE(setNull->isEnabled());
    ASSERT_TRUE(choose("binary-output", "present-value"));
    EXPECT_TRUE(setNull->isEnabled());
}

// The panes share what the window gains, the value field too, and the
// bars stand where the user left them at the next start.
TEST_F(Window, PanesGrowWithTheWindowAndTheirBarsAreKept) {
    // The Who-Is that each window opens after half a second is cancelled.
    auto cancelling = plxtest::answer_modals(
        [](QWidget& modal) {
            if (modal.objectName() == QString::number(CWhoIsDlg::kTemplate))
                qobject_cast<QDialog*>(&modal)->reject();
        },
        std::chrono::seconds(30));
    auto window = Open();
    // Sizes mean something only once the window is shown and its layout has run, which is why
    // events are processed before anything is measured.
    window->show();
    QApplication::processEvents();
    auto* value = window->findChild<QPlainTextEdit*>(ControlName(ctl::browser::kValue));
    auto* lists = window->findChild<QTreeWidget*>(ControlName(ctl::browser::kObjects));
    const int valueAtStart = value->height();
    const int listsAtStart = lists->height();
    // The window gains 400 pixels in height. The checks ask for at least 80 of them in the value
    // field and 200 in the lists, 280 together, which leaves room for rounding and for other
    // styles.
    window->resize(window->width() + 400, window->height() + 400);
    QApplication::processEvents();
    EXPECT_GE(value->height(), valueAtStart + 80) << valueAtStart << " -> " << value->height();
    EXPECT_GE(lists->height(), listsAtStart + 200) << listsAtStart << " -> " << lists->height();

    auto* rows = window->findChild<QSplitter*>(ControlName(ctl::browser::kRows));
    auto* columns = window->findChild<QSplitter*>(ControlName(ctl::browser::kColumns));
    // A splitter treats these as a wish and fits them to the space it has. The sizes it settled on
    // are therefore read back after the layout, and those are what the later checks compare with.
    rows->setSizes({300, 400});
    columns->setSizes({200, 600});
    QApplication::processEvents();
    const QList<int> rowSizes = rows->sizes();
    const QList<int> columnSizes = columns->sizes();
    // Saving comes first, then the window is destroyed, so the second window starts from the
    // finished file with no other window around.
    window->Finish();
    window.reset();

    BrowserSettings saved;
    LoadSettings(folder_.File("objscout.xml"), saved);
    // The panes are optional in the settings; the lines below dereference them.
    ASSERT_TRUE(saved.panes);
    // Of the rows, index 0 is the lists and index 1 the value field; of the columns, index 0 is
    // the left one.
    EXPECT_EQ(saved.panes->listsHeight, rowSizes[0]);
    EXPECT_EQ(saved.panes->valueHeight, rowSizes[1]);
    EXPECT_EQ(saved.panes->leftWidth, columnSizes[0]);
    EXPECT_EQ(saved.panes->rightWidth, columnSizes[1]);
    window = Open();
    window->show();
    QApplication::processEvents();
    // Exact equality also needs the second window to have the size of the first: a splitter's
    // sizes add up to its own length, so another window size would change them.
    EXPECT_EQ(window->findChild<QSplitter*>(ControlName(ctl::browser::kRows))->sizes(), rowSizes);
    EXPECT_EQ(window->findChild<QSplitter*>(ControlName(ctl::browser::kColumns))->sizes(),
              columnSizes);
}

// The value pane with a priority array: its slots numbered 1 to 16, the
// one at priority 8 holding a value.
TEST_F(Window, PriorityArrayPicture) {
    // A copy of the fixture's handler, taken before it is replaced. Calling stack.onRead from
    // inside the new handler would call that handler again without end.
    const auto plain = stack.onRead;
    stack.onRead = [&](const PELORIX_OBJ_PROP_REFERENCE& r, PELORIX_PROPERTY_CONTENTS& v,
                       PELORIX_ERROR& e) -> PELORIX_STATUS {
        if (r.PropID != PLX_PROP_PRIORITY_ARRAY)
            return plain(r, v, e);
        // Slot 8 is filled by the callback with 42.5; the check of slot 16 below shows that an
        // unfilled slot is given out as NULL.
        return testing::AnswerPriorityArray(
            v, 8, [](PELORIX_PRI_ARRAY_ITEM* item) { PelorixSetPriArrayItemReal(item, 42.5); });
    };
    auto window = Open();
    window->DeviceFound(std::make_unique<CBrowserDevice>(1234, PELORIX_ADDRESS{}));
    SelectAnalogOutputProperty(*window, "priority-array");
    const QString text =
        window->findChild<QPlainTextEdit*>(ControlName(ctl::browser::kValue))->toPlainText();
    // Each expected slot is a line with a tab, its number and its value. Slot 8 ends in a comma,
    // while slot 16 has none and is followed by the closing brace, which shows that it is the
    // last.
    EXPECT_TRUE(text.contains("\t8: 42.5,\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\t16: NULL\n}")) << text.toStdString();
    window->resize(760, 720);
    Picture(*window, "priority_array");
}

// A saved placement is applied as a whole or not at all. Each case writes a settings file of its
// own and looks at the state and size the new window takes from it.
TEST_F(Window, PlacementOfTheSettingsFileOnlyWhenWhole) {
    struct Case {
        const char* position;
        Qt::WindowStates state;
        QSize size;
    };
    // The rectangle gives edges, not a size: 810 - 10 is 800 wide and 620 - 20 is 600 high. The
    // third case lacks the rectangle, so its showCmd is not applied either and the window keeps
    // its default of 640 by 480.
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
        // The stream is a temporary: the file is closed at the end of this statement and so
        // complete before Open() reads it. Opening it truncates what the case before wrote.
        std::ofstream(folder_.File("objscout.xml"))
            << "<objscout><MainWindow>" << c.position << "</MainWindow></objscout>";
        auto window = Open();
        EXPECT_EQ(window->windowState(), c.state) << c.position;
        // A minimised window still has its normal size in normalGeometry(). Where Qt gives no
        // valid one, the current size is compared instead.
        EXPECT_EQ(window->normalGeometry().isValid() ? window->normalGeometry().size()
                                                     : window->size(),
                  c.size)
            << c.position;
    }
}

// Covers both moments at which a record can lose its window: after it was posted but before it is
// delivered, and when the hook runs with no window left.
TEST_F(Window, IAmHookAfterTheWindowIsGoneFreesItsRecord) {
    auto window = Open();
    // The pointer is copied while the window exists, so the call after window.reset() does not
    // depend on what the stack holds by then.
    PelorixHookProc hook = stack.iAmHook;
    ASSERT_EQ(hook, &IAmHook);
    PELORIX_ADDRESS source{};
    PELORIX_IAM_INFO info{77, 1476, 0, 999};
    // The thread ends before any event is processed, so the record is still undelivered when the
    // window is destroyed two lines further down.
    std::thread before([&] { hook(0, &source, &source, &info); });
    before.join();
    window.reset();
    std::thread after([&] { hook(0, &source, &source, &info); });
    after.join();
    // Gives anything still queued the chance to run, which is when a call into the destroyed
    // window would show.
    QApplication::processEvents();
    QApplication::processEvents();
    SUCCEED() << "no crash; the sanitizer build shows no leak";
}

// Calls the hook on a second thread, as a receive thread would, and then lets the test thread
// process events until the device shows up in the client.
TEST_F(Window, IAmHookPostsToTheWindowThread) {
    auto window = Open();
    PELORIX_ADDRESS source{};
    source.MACLength = 6;
    PELORIX_IAM_INFO info{77, 1476, 0, 999};
    std::thread receiver([&] { IAmHook(0, &source, &source, &info); });
    receiver.join();
    // Bounded to 50 rounds of at most 20 ms, about a second, so a lost record ends in a failed
    // check and not in a hang.
    for (int i = 0; i < 50 && window->Presenter().Client().DeviceCount() == 0; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(window->Presenter().Client().DeviceCount(), 1u);
    EXPECT_EQ(window->Presenter().Client().DeviceAt(0)->instance, 77u);
}

// A thread sends I-Have records from the moment the request goes out until the list is closed. The
// row count is read when the list opens and again ten ticks later, and both must agree.
TEST_F(Window, IHaveAnswersWhileTheObjectListIsOpenDoNotChangeIt) {
    auto window = Open();
    std::atomic<bool> stop{false};
    // Declared out here because it is started inside the stack's callback but has to be joined by
    // the test.
    std::thread devices;
    stack.onWhoHas = [&] {
        // The window must have set its hook before it sends the request, or early answers would be
        // lost. A failed ASSERT leaves just this callback, so the thread may not exist later on.
        ASSERT_EQ(stack.iHaveHook, &IHaveHook);
        devices = std::thread([&] {
            const char* name = "Supply valve";
            // At most 20,000 records with a pause of 1 ms after every 50. That makes 400 pauses,
            // so the burst lasts at least 400 ms unless it is stopped.
            for (uint32_t i = 0; i < 20000 && !stop; ++i) {
                // The record lives for one turn of the loop, so the hook can use its address only
                // during the call. The instances run through 0, 1 and 2 over and over.
                PELORIX_IHAVE_INFO info{1234, {PLX_OBJ_ANALOG_OUTPUT, i % 3}, 0, name};
                // Called directly and not through the stack's pointer, so records would keep
                // coming even once the stack's hook is cleared.
                IHaveHook(0, nullptr, nullptr, &info);
                if (i % 50 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    };
    // -1 is no possible row count, so a list that never opened fails the first check after the
    // join.
    int shownRows = -1, rowsLater = -1, ticks = 0;
    QString status;
    // The callback runs again on each tick for as long as a dialog is open; ticks counts the calls
    // that found the object list.
    auto answering = plxtest::answer_modals(
        [&](QWidget& modal) {
            auto* dialog = qobject_cast<QDialog*>(&modal);
            // The window's own Who-Is may come up while the test is waiting; it is cancelled so
            // that it does not block the Who-Has.
            if (modal.objectName() == QString::number(CWhoIsDlg::kTemplate))
                dialog->reject();
            if (modal.objectName() == ControlName(CWhoHasDlg::kTemplate)) {
                modal.findChild<QRadioButton*>(ControlName(ctl::who_has::kByName))
                    ->setChecked(true);
                modal.findChild<QLineEdit*>(ControlName(ctl::who_has::kName))
                    ->setText("Supply valve");
                dialog->accept();
            } else if (modal.objectName() == ControlName(kObjectListTemplate)) {
                auto* list = modal.findChild<QTreeWidget*>(ControlName(ctl::report::kList));
                // The first tick records what the list showed on opening. The counter goes up with
                // every call, so the second reading happens on the eleventh.
                if (ticks++ == 0) {
                    shownRows = list->topLevelItemCount();
                    status = modal.findChild<QLineEdit*>(ControlName(ctl::report::kStatus))->text();
                    Picture(modal, "object_list");
                } else if (ticks > 10) {
                    rowsLater = list->topLevelItemCount();
                    dialog->accept();
                }
            }
        },
        std::chrono::seconds(15));
    // Returns once the object list has been closed by the callback.
    window->findChild<QAction*>(ControlName(ctl::command::kEditWhoHas))->trigger();
    // Stop and join come before the first ASSERT: a failed one leaves the function, and destroying
    // a thread that is still joinable ends the whole program.
    stop = true;
    if (devices.joinable())
        devices.join();
    ASSERT_GT(shownRows, 0);
    EXPECT_EQ(rowsLater, shownRows);
    EXPECT_EQ(status, QString("%1 object(s) reported").arg(shownRows));
    // With this many answers the list may reach its limit; it must not go beyond it.
    EXPECT_LE(shownRows, static_cast<int>(kMaxObjectReports));
    EXPECT_EQ(stack.lastWhoHasName, "Supply valve");
    // The hook is taken out again when the request is over.
    EXPECT_EQ(stack.iHaveHook, nullptr);
}

// The two ways of asking exclude each other: the chosen radio button decides which fields are
// enabled and which kind Choice() reports, 0 for the object and 1 for the name.
TEST(Dialogs, WhoHasKinds) {
    CWhoHasDlg dialog(WhoHasChoice{0, PLX_OBJ_ANALOG_INPUT, 12, ""});
    Picture(dialog, "who_has");
    EXPECT_EQ(dialog.windowTitle(), "Who has");
    EXPECT_FALSE(dialog.findChild<QLineEdit*>(ControlName(ctl::who_has::kName))->isEnabled());
    EXPECT_TRUE(dialog.findChild<QComboBox*>(ControlName(ctl::who_has::kObjectType))->isEnabled());
    EXPECT_EQ(dialog.findChild<QComboBox*>(ControlName(ctl::who_has::kObjectType))->count(), 25);
    EXPECT_EQ(dialog.Choice().objectType, uint32_t{PLX_OBJ_ANALOG_INPUT});
    EXPECT_EQ(dialog.Choice().objectInstance, 12u);
    // Checking the button by code has to switch the fields at once, with no click and no event
    // loop.
    dialog.findChild<QRadioButton*>(ControlName(ctl::who_has::kByName))->setChecked(true);
    EXPECT_TRUE(dialog.findChild<QLineEdit*>(ControlName(ctl::who_has::kName))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QLineEdit*>(ControlName(ctl::who_has::kInstance))->isEnabled());
    dialog.findChild<QLineEdit*>(ControlName(ctl::who_has::kName))->setText("Pump 1");
    EXPECT_EQ(dialog.Choice().kind, 1);
    EXPECT_EQ(dialog.Choice().name, "Pump 1");
}

TEST(Dialogs, SummaryListsAndTheirSelection) {
    PELORIX_ALARM_SUMMARY alarm{};
    alarm.ObjectID = {PLX_OBJ_ANALOG_INPUT, 12};
    alarm.State = 2;
    // Two identical alarms, so that the selection can be told apart by its row number alone.
    CAlarmSummaryDlg alarms(AlarmSummaryList({alarm, alarm}));
    Picture(alarms, "alarm_summary");
    EXPECT_EQ(alarms.windowTitle(), "Alarm summary");
    EXPECT_EQ(alarms.objectName(), ControlName(kAlarmSummaryTemplate));
    // Empty until a row is chosen, which callers have to check before using it as an index. Rows
    // count from 0, so the second one is 1.
    EXPECT_FALSE(alarms.SelectedRow());
    alarms.List()->setCurrentItem(alarms.List()->topLevelItem(1));
    EXPECT_EQ(alarms.SelectedRow(), 1u);

    PELORIX_ENRL_SUMMARY enrollment{};
    enrollment.ObjectID = {PLX_OBJ_BINARY_INPUT, 3};
    enrollment.EventType = 1;
    enrollment.Priority = 200;
    enrollment.NotClass = 4194303;
    CEnrollmentSummaryDlg enrollments(EnrollmentSummaryList({enrollment}));
    Picture(enrollments, "enrollment_summary");
    EXPECT_EQ(enrollments.findChild<QLineEdit*>(ControlName(ctl::report::kStatus))->text(),
              "1 enrollment(s) reported");
    // textAlignment also holds vertical flags; masking leaves the horizontal part to compare.
    EXPECT_EQ(enrollments.List()->topLevelItem(0)->textAlignment(3) & Qt::AlignRight,
              Qt::AlignRight);
}

// The mask says which fields of the filter count. The test starts with the priority alone,
// switches to the event type, and feeds the result into a second dialog to see that it reads back
// the same.
TEST(Dialogs, EnrollmentFilterRebuildsTheMaskFromItsChecks) {
    PELORIX_ENRL_FILTER start{};
    start.Mask = PELORIX_ENRL_PRIORITY;
    start.MinPriority = 3;
    start.MaxPriority = 9;
    CEnrollmentFilterDlg dialog(start);
    Picture(dialog, "enrollment_filter");
    EXPECT_EQ(dialog.windowTitle(), "Enrollment summary filter");
    EXPECT_TRUE(
        dialog.findChild<QSpinBox*>(ControlName(ctl::enrollment::kMinPriority))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QComboBox*>(ControlName(ctl::enrollment::kType))->isEnabled());
    dialog.findChild<QCheckBox*>(ControlName(ctl::enrollment::kPriorityOn))->setChecked(false);
    dialog.findChild<QCheckBox*>(ControlName(ctl::enrollment::kTypeOn))->setChecked(true);
    dialog.findChild<QComboBox*>(ControlName(ctl::enrollment::kType))->setCurrentIndex(2);
    const PELORIX_ENRL_FILTER filter = dialog.Filter();
    // The filter's fields are packed, and EXPECT_EQ takes its arguments by reference, so each goes
    // through a copy. The mask is now the event type's bit alone: the priority's bit went with its
    // tick.
    EXPECT_EQ(plxtest::copy(filter.Mask), 0x04u);
    EXPECT_EQ(plxtest::copy(filter.EventType), 2u);
    EXPECT_EQ(plxtest::copy(filter.MinPriority), 3) << "the values stay, only the mask changes";

    // Round trip: index 2, chosen above, has to come back as the same entry with its box ticked.
    CEnrollmentFilterDlg again(filter);
    EXPECT_TRUE(again.findChild<QCheckBox*>(ControlName(ctl::enrollment::kTypeOn))->isChecked());
    EXPECT_EQ(again.findChild<QComboBox*>(ControlName(ctl::enrollment::kType))->currentText(),
              "change of value");
}

TEST(Dialogs, TimeSyncShowsTheClockAndTheUtcChoice) {
    const auto at = std::chrono::system_clock::from_time_t(1797000000);
    // The clock is passed in as a function. With a fixed moment the text cannot change between the
    // dialog's reading and the test's.
    CBrowserTimeSyncDlg dialog(false, [at] { return at; });
    Picture(dialog, "time_sync");
    EXPECT_EQ(dialog.windowTitle(), "Time synchronization");
    const QString local =
        dialog.findChild<QPlainTextEdit*>(ControlName(ctl::time_sync::kClock))->toPlainText();
    // ClockText ends its lines with CR LF while the text field returns plain LF, hence the
    // replacement. The expected text comes from ClockText too, so the check holds in whatever time
    // zone the test runs.
    EXPECT_EQ(local.toStdString(),
              QString::fromStdString(ClockText(at, false)).replace("\r\n", "\n").toStdString());
    // click() acts as the user does and emits clicked as well as toggled, where setChecked would
    // emit toggled alone.
    dialog.findChild<QCheckBox*>(ControlName(ctl::time_sync::kUtc))->click();
    EXPECT_TRUE(dialog.Utc());
    EXPECT_EQ(dialog.findChild<QPlainTextEdit*>(ControlName(ctl::time_sync::kClock))
                  ->toPlainText()
                  .toStdString(),
              QString::fromStdString(ClockText(at, true)).replace("\r\n", "\n").toStdString());
}

TEST(Dialogs, IoNlControlListsThePortsAndEnablesConnectOnASelection) {
    // Stands in for the device with two ports. Exchange picks an answer by the request's code and
    // hands it to the reader; requests it does not know are recorded for the checks.
    struct TwoPorts : IoctlChannel {
        PELORIX_STATUS Exchange(uint32_t code, std::span<const uint32_t> args,
                                const Reader& read) override {
            // Hands out the prepared numbers one after the other. Both kinds of value come from
            // the same sequence, so their order in the vector is the order in which the reader
            // must ask.
            struct Values : IoctlAnswer {
                std::vector<uint32_t> v;
                size_t at = 0;
                bool Unsigned(uint32_t& x) override { return Enumerated(x); }
                bool Enumerated(uint32_t& x) override {
                    // At the end it reports failure and leaves the caller's variable as it was.
                    if (at >= v.size())
                        return false;
                    x = v[at++];
                    return true;
                }
            } answer;
            // The result code, the number of ports, then the ports 1 and 2.
            if (code == PORT_LIST_GET)
                answer.v = {IOCTL_OK, 2, 1, 2};
            else if (code == PORT_TO_NETS)
                answer.v = args[0] == 2 ? std::vector<uint32_t>{IOCTL_OK, 2, 5, 7}
                                        : std::vector<uint32_t>{IOCTL_OK, 1, 0};
            else if (code == NL_PORT_STATE_GET)
                answer.v = {IOCTL_OK, args[0] == 1 ? 3u : 2u};
            else
                connects.emplace_back(args.begin(), args.end());
            // The reader runs before Exchange returns, while the local answer still exists; it
            // must not keep a reference to it.
            read(answer);
            return PELORIX_STATUS_OK;
        }
        std::vector<std::vector<uint32_t>> connects;
    } channel;
    plxprompt::ScriptedMessageBox box;
    CIoNlControlDlg dialog(channel, box);
    auto* list = dialog.findChild<QTreeWidget*>(ControlName(ctl::report::kList));
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Every network is followed by a space, the last one too.
    EXPECT_EQ(list->topLevelItem(1)->text(1), "5 7 ");
    EXPECT_EQ(dialog.findChild<QLineEdit*>(ControlName(ctl::report::kStatus))->text(),
              "2 port(s) reported");
    // The buttons act on the selected port, so without a selection there is nothing for them to
    // do.
    EXPECT_FALSE(dialog.findChild<QPushButton*>(ControlName(ctl::report::kConnect))->isEnabled());
    dialog.Refresh();
    EXPECT_EQ(list->topLevelItem(0)->text(2), "Permanent");
    EXPECT_EQ(list->topLevelItem(1)->text(2), "Connected");
    list->setCurrentItem(list->topLevelItem(0));
    EXPECT_TRUE(dialog.findChild<QPushButton*>(ControlName(ctl::report::kConnect))->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>(ControlName(ctl::report::kDisconnect))->isEnabled());
    Picture(dialog, "io_nl_control");

    // Connect: the question, then the browser's time-out input.
    box.Script({plxprompt::Answer::Yes});
    QString label, unit, shown, template_;
    auto answering = plxtest::answer_modals(
        [&](QWidget& modal) {
            // Other dialogs are left alone; the time-out input is recognised by its template
            // number.
            if (modal.objectName() != QString::number(kInputTemplate))
                return;
            // The texts are copied out because the dialog is closed by the time they are checked.
            template_ = modal.objectName();
            label = modal.findChild<QLabel*>(ControlName(dmqctl::input::kNumberCaption))->text();
            unit = modal.findChild<QLabel*>(ControlName(dmqctl::input::kNumberUnit))->text();
            auto* edit = modal.findChild<QLineEdit*>(ControlName(ctl::report::kNetworkEdit));
            shown = edit->text();
            EXPECT_NE(modal.findChild<QWidget*>(ControlName(ctl::report::kNetworkSpin)), nullptr);
            Picture(modal, "connect_timeout");
            // Accepted unchanged, so the 60 seconds it proposes are what gets sent.
            qobject_cast<QDialog*>(&modal)->accept();
        },
        std::chrono::seconds(15));
    dialog.findChild<QPushButton*>(ControlName(ctl::report::kConnect))->click();
    EXPECT_EQ(box.asked().back().text, "Do you want to connect port 1?");
    EXPECT_EQ(template_, "139");
    EXPECT_EQ(label, "Timeout");
    EXPECT_EQ(unit, "s");
    EXPECT_EQ(shown, "60");
    ASSERT_EQ(channel.connects.size(), 1u);
    // The port comes first, then the time-out: port 1 and 60 seconds.
    EXPECT_EQ(channel.connects[0], (std::vector<uint32_t>{1, 60}));
}

// The dialog works on the selection passed to it: it reads the offer from there and, once
// accepted, leaves the ticks and the group size in the same object.
TEST(Dialogs, PropertiesSelectionOffersTheTypesPropertiesAndNeedsATick) {
    PropertySelection selection;
    selection.objectType = PLX_OBJ_ANALOG_INPUT;
    selection.available = {PLX_PROP_OBJECT_NAME, PLX_PROP_PRESENT_VALUE, 9999};
    selection.preselected = PLX_PROP_PRESENT_VALUE;
    plxprompt::ScriptedMessageBox box;
    CPropertiesSelectionDlg dialog(selection, box);
    Picture(dialog, "properties_selection");
    EXPECT_EQ(dialog.windowTitle(), "Properties selection");
    QTreeWidget* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), 2) << "9999 is not offered";
    // The preselected property is the current row but carries no tick, which is why the accept()
    // below is refused.
    EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
    EXPECT_FALSE(dialog.findChild<QSpinBox*>(ControlName(ctl::reading::kGroup))->isEnabled());
    dialog.accept();
    // The refusal shows one message and leaves the dialog unaccepted, so the user can go on from
    // there.
    ASSERT_EQ(box.asked().size(), 1u);
    EXPECT_EQ(box.asked()[0].text, "No property selected");
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // Ticked in reverse, second row first. The result lists them in the order of the rows all the
    // same.
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // Has to be checked before the group size matters; until then its field is disabled.
    dialog.findChild<QCheckBox*>(ControlName(ctl::reading::kMultiple))->setChecked(true);
    dialog.findChild<QSpinBox*>(ControlName(ctl::reading::kGroup))->setValue(12);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(selection.ticked,
              (std::vector<uint32_t>{PLX_PROP_OBJECT_NAME, PLX_PROP_PRESENT_VALUE}));
    EXPECT_TRUE(selection.useMultiple);
    EXPECT_EQ(selection.groupSize, 12u);
}

// The network number belongs to the remote choice, so its field is enabled with that button and
// reported together with choice 2.
TEST(Dialogs, WhoIsChoices) {
    CWhoIsDlg dialog(WhoIsChoice{0, 0});
    EXPECT_FALSE(dialog.findChild<QSpinBox*>(ControlName(ctl::who_is::kNetwork))->isEnabled());
    Picture(dialog, "who_is");
    dialog.findChild<QRadioButton*>(ControlName(ctl::who_is::kRemote))->setChecked(true);
    EXPECT_TRUE(dialog.findChild<QSpinBox*>(ControlName(ctl::who_is::kNetwork))->isEnabled());
    dialog.findChild<QSpinBox*>(ControlName(ctl::who_is::kNetwork))->setValue(5);
    EXPECT_EQ(dialog.Choice().choice, 2);
    EXPECT_EQ(dialog.Choice().network, 5);
    EXPECT_EQ(dialog.windowTitle(), "Who is");
}

TEST(Dialogs, ReadObjectListsRefusesGroupSizesOutOfRange) {
    plxprompt::ScriptedMessageBox box;
    CReadObjectListsDlg dialog(ObjectListOptions{true, true, 10}, box);
    Picture(dialog, "read_object_lists");
    auto* group = dialog.findChild<QSpinBox*>(ControlName(ctl::reading::kGroup));
    // The values just outside the allowed 2 to 100. The spin box must let them through, as
    // setValue would otherwise clamp them and the dialog's own check would not be reached.
    for (int refused : {1, 101}) {
        group->setValue(refused);
        dialog.accept();
        // Rejected is also the result a dialog starts with: a refused accept() leaves it
        // untouched.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << refused;
    }
    // One message for each refused value.
    EXPECT_EQ(box.asked().size(), 2u);
    group->setValue(100);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Options().groupSize, 100u);

    // The options depend on one another in a chain: without multiple reading there is no group
    // size, and without object names there is no multiple reading.
    dialog.findChild<QCheckBox*>(ControlName(ctl::reading::kMultiple))->setChecked(false);
    EXPECT_FALSE(group->isEnabled());
    dialog.findChild<QCheckBox*>(ControlName(ctl::reading::kObjectNames))->setChecked(false);
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(ControlName(ctl::reading::kMultiple))->isEnabled());
}

TEST(Dialogs, AboutShowsTheVersionRecordOfTheProgram) {
    // Needs the environment variable PLX_BUILD_DIR and the built program below it, because the
    // version record is read from that file.
    const std::string program =
        (fs::path(std::getenv("PLX_BUILD_DIR")) / "bin" / "objscout").string();
    const std::string text = ProgramAboutText(program);
    // rfind with position 0 can match nowhere but at the start, so this checks how the text
    // begins.
    EXPECT_EQ(text.rfind("objscout\r\nVersion ", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n\r\nCopyright"), std::string::npos) << text;
    // A program that cannot be read gives the same layout with its fields left empty, and no
    // error.
    EXPECT_EQ(ProgramAboutText("/nonexistent"), "\r\nVersion \r\n\r\n");
    CProgramAboutDlg dialog(text, kAboutTemplate, kAboutText);
    EXPECT_EQ(dialog.windowTitle(), "About");
    EXPECT_EQ(dialog.objectName(), ControlName(kAboutTemplate));
    ASSERT_NE(dialog.findChild<QPlainTextEdit*>(ControlName(kAboutText)), nullptr);
    // The text field turns CR LF into LF, so the expected text is converted before comparing.
    EXPECT_EQ(
        dialog.findChild<QPlainTextEdit*>(ControlName(kAboutText))->toPlainText().toStdString(),
        QString::fromStdString(text).replace("\r\n", "\n").toStdString());
    Picture(dialog, "about");
}

// The rules behind the dialogs' fields, tested on text. Both return an empty optional for what
// they refuse, so a refused value cannot be mistaken for a number.
TEST(DialogRules, GroupSizesAndNetworks) {
    // Just below and just above the allowed range; the two after them are an empty field and
    // digits followed by something else, as the whole text has to be a number.
    EXPECT_FALSE(GroupSizeFrom("1"));
    EXPECT_FALSE(GroupSizeFrom("101"));
    EXPECT_FALSE(GroupSizeFrom(""));
    EXPECT_FALSE(GroupSizeFrom("1x"));
    EXPECT_EQ(GroupSizeFrom("2"), 2u);
    // The largest number 16 bits can hold is accepted, the next one refused and not wrapped round
    // to 0.
    EXPECT_EQ(NetworkFrom("65535"), 65535);
    EXPECT_FALSE(NetworkFrom("65536"));
}

} // namespace
} // namespace objscout
