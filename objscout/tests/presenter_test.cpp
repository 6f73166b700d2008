// The main window's rules over the fake stack and a scripted view: the
// pending action, the selection cascade and the fills, the filters, the
// value display and the write flows, the bookmarks and the texts; Who-Has,
// time synchronisation and the summaries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "BrowserPresenter.h"
#include "DialogRules.h"
#include "PropertyContents.h"
#include "ValueLayout.h"
#include "fake_browser_stack.h"
#include "nested_values.h"
#include "plx_packed.h"
#include "plx_prompt_doubles.h"
#include "scratch_folder.h"
#include "scripted_view.h"
#include "weekly_schedule.h"

namespace objscout {
namespace {

using testing::AnswerError;
using testing::AnswerText;
using testing::FakeBrowserStack;
using testing::NoProgress;
using testing::ScriptedView;

// The tips, the bookmark menu texts and the proposed file name expected below contain this number
// as text.
constexpr uint32_t kDevice = 1234;

// A device 1234 "Plant" with analog-input 1 "AHU supply", analog-input 12
// "Room 12", binary-output 8 "AHU fan" and multi-state-value 3 "Mode".
class Browser : public ::testing::Test {
protected:
    // Sets the default answers before any flow runs. They look at the fixture's fields at each
    // call, so a test can switch a failure on or off between two steps.
    void SetUp() override {
        stack.onRead = [this](const PELORIX_OBJ_PROP_REFERENCE& r, PELORIX_PROPERTY_CONTENTS& v,
                              PELORIX_ERROR& e) { return Answer(r, v, e); };
        // Group reads are refused by default, so an object's property list comes from the standard
        // list of its type. Tests that need group answers replace this hook.
        stack.onReadMultiple = [](const PELORIX_RPM_HOOK_INFO&, PELORIX_RPM_RAW_RESULT_LIST*,
                                  PELORIX_ERROR& e) { return AnswerError(e, 5, 9); };
        stack.onWrite = [this](const PELORIX_WRITE_INFO&, PELORIX_ERROR& e) {
            return writeFails ? AnswerError(e, 2, 40) : PELORIX_STATUS_OK;
        };
        // The address is taken of the string the presenter keeps, so the view sees each later
        // value without being told again.
        view.valueSource = &presenter.ValueText();
    }

    // Plays the device for single reads. An object name that matches nothing in objects falls
    // through to the last line and gets the same error as an unsupported property.
    PELORIX_STATUS Answer(const PELORIX_OBJ_PROP_REFERENCE& r, PELORIX_PROPERTY_CONTENTS& v,
                          PELORIX_ERROR& e) {
        if (r.PropID == PLX_PROP_OBJECT_LIST) {
            // Here the flag refuses the length as well as the whole list, so the first of the two
            // reads already fails.
            if (listFails)
                return AnswerError(e, 2, 31);
            if (r.Index == 0) {
                *static_cast<DWORD*>(v.Buffer) = static_cast<DWORD>(objects.size());
                v.ElementsNum = 1;
                return PELORIX_STATUS_OK;
            }
            auto* ids = static_cast<PELORIX_OBJECT_ID*>(v.Buffer);
            for (size_t i = 0; i < objects.size(); ++i)
                ids[i] = objects[i].first;
            v.Type = PELORIX_DT_OBJECT_ID;
            v.ElementsNum = static_cast<WORD>(objects.size());
            return PELORIX_STATUS_OK;
        }
        if (r.PropID == PLX_PROP_OBJECT_NAME) {
            // Any device instance is called "Plant", not just 1234; the test with instance 9
            // depends on it.
            if (r.ObjID.Type == PLX_OBJ_DEVICE)
                return AnswerText(v, "Plant");
            for (const auto& [id, name] : objects)
                if (id.Type == r.ObjID.Type && id.InstNum == r.ObjID.InstNum)
                    return AnswerText(v, name);
        }
        // Every object answers 21.5 as a real, the binary output and the multi-state value
        // included.
        if (r.PropID == PLX_PROP_PRESENT_VALUE) {
            *static_cast<double*>(v.Buffer) = 21.5;
            v.Type = PELORIX_DT_REAL;
            v.ElementsNum = 1;
            return PELORIX_STATUS_OK;
        }
        // Code 32 is "Unknown property", which is how a read of the description fails in the tests
        // below.
        return AnswerError(e, 2, 32);
    }

    // Runs timer 1 until nothing is pending (bounded).
    void RunTimers() {
        // A delay recorded since the last firing means that a timer is pending. The limit of 20
        // rounds ends the loop if the presenter keeps asking for new ones.
        for (int i = 0; i < 20 && view.delays.size() > fired; ++i) {
            // Marks all the delays so far as served by one firing, since a new delay replaces the
            // pending one. It stands before OnTimer so that a delay asked for inside it counts as
            // pending in the next round.
            fired = view.delays.size();
            presenter.OnTimer();
        }
    }

    // Plays an I-Am from a device on the local network: Remote and NetworkNumber stay zero, and
    // the six address bytes are those the device tip prints.
    void Found(uint32_t instance) {
        PELORIX_ADDRESS address{};
        address.MACLength = 6;
        const BYTE mac[6] = {127, 0, 0, 2, 186, 192};
        std::copy(mac, mac + 6, address.MAC);
        presenter.DeviceFound(std::make_unique<CBrowserDevice>(instance, address));
    }

    // Started, the device found and selected with its objects listed.
    void Browse() {
        // The order counts: the device has to be taken into the list before it can be selected.
        // Its arrival also replaces the pending first Who-Is, so none is sent here.
        presenter.Start(settings, nullptr);
        Found(kDevice);
        RunTimers();
        presenter.SelectDevice(kDevice);
        RunTimers();
    }

    // Sorted, so the filter tests do not depend on the order of the rows.
    std::vector<uint32_t> ListedInstances() const {
        std::vector<uint32_t> out;
        for (const ObjectRow& row : presenter.Objects())
            out.push_back(row.instance);
        std::sort(out.begin(), out.end());
        return out;
    }

    // The instances differ from one another, so an instance alone tells which object is listed.
    // "AHU" occurs in two names, and 12 is both an instance and part of a name, which the filter
    // cases use.
    std::vector<std::pair<PELORIX_OBJECT_ID, std::string>> objects{
        {{PLX_OBJ_ANALOG_INPUT, 1}, "AHU supply"},
        {{PLX_OBJ_ANALOG_INPUT, 12}, "Room 12"},
        {{PLX_OBJ_BINARY_OUTPUT, 8}, "AHU fan"},
        {{PLX_OBJ_MULTISTATE_VALUE, 3}, "Mode"}};
    bool listFails = false;
    bool writeFails = false;
    // The presenter is initialised from the stack, the view and the box, so these have to be
    // declared before it.
    FakeBrowserStack stack;
    ScriptedView view;
    plxprompt::ScriptedMessageBox box;
    // Handed over at Start, so a test that needs other settings changes them before that call.
    BrowserSettings settings;
    BrowserPresenter presenter{stack, view, box};
    // How many of the view's recorded delays RunTimers has already served.
    size_t fired = 0;
};

// There is one timer with one pending action. Start asks for the Who-Is, the device found asks for
// a fill instead, and running the timer then performs the fill alone.
TEST_F(Browser, FirstWhoIsAfterHalfASecondAndTheLastRequestWins) {
    presenter.Start(settings, nullptr);
    ASSERT_EQ(view.delays, std::vector<int>{kFirstWhoIsDelayMs});
    Found(kDevice);
    EXPECT_EQ(view.delays.back(), kFillDelayMs) << "the device-list fill replaced the Who-Is";
    RunTimers();
    EXPECT_EQ(view.whoIsAsked, 0);
    ASSERT_EQ(presenter.Devices().size(), 1u);
    EXPECT_EQ(presenter.Devices()[0].name, "Plant");
    EXPECT_EQ(presenter.DeviceCountText(), "(1)");
}

TEST_F(Browser, WhoIsToTheChosenDestinationAndADeviceListedOnce) {
    presenter.Start(settings, nullptr);
    // This choice has to arrive as an address on remote network 5 with an empty MAC, which means
    // every device on that network.
    view.whoIsAnswer = WhoIsChoice{2, 5};
    RunTimers();
    ASSERT_EQ(stack.Count("WhoIs"), 1u);
    const PELORIX_ADDRESS& sent = stack.requests.back().destination;
    EXPECT_EQ(plxtest::copy(sent.Remote), 1);
    EXPECT_EQ(plxtest::copy(sent.NetworkNumber), 5);
    EXPECT_EQ(plxtest::copy(sent.MACLength), 0u);
    Found(kDevice);
    Found(kDevice);
    RunTimers();
    EXPECT_EQ(presenter.Devices().size(), 1u);
    // The single read is that of the first I-Am's device name; the repeated one is recognised by
    // its instance.
    EXPECT_EQ(stack.Count("ReadProperty"), 1u) << "the second I-Am reads nothing";
}

// Counts are shown as listed and total. Deselecting empties the list on screen but not the
// device's own objects, so choosing the device again opens no second progress window.
TEST_F(Browser, SelectingADeviceListsItsObjectsWithCounts) {
    Browse();
    EXPECT_EQ(presenter.ObjectCountText(), "(4/4)");
    EXPECT_EQ(view.progressOpened, 1);
    presenter.SelectDevice(kUnset);
    EXPECT_TRUE(presenter.Objects().empty());
    presenter.SelectDevice(kDevice);
    RunTimers();
    EXPECT_EQ(view.progressOpened, 1) << "the objects are kept";
}

TEST_F(Browser, FailedObjectListShowsZeroAndReadsAgain) {
    listFails = true;
    Browse();
    EXPECT_EQ(presenter.ObjectCountText(), "(0/0)");
    ASSERT_EQ(box.asked().size(), 1u);
    // A failed read leaves nothing to keep, so selecting the device again asks the stack again,
    // unlike after a successful one.
    listFails = false;
    presenter.SelectDevice(kUnset);
    presenter.SelectDevice(kDevice);
    RunTimers();
    EXPECT_EQ(presenter.ObjectCountText(), "(4/4)");
}

// The progress step runs events, so a timer or an I-Am can arrive in the middle of a read. Both
// must wait, or they would change the lists while the read is using them.
TEST_F(Browser, TimerAndDevicesFoundWaitWhileTheObjectListIsRead) {
    presenter.Start(settings, nullptr);
    Found(kDevice);
    RunTimers();
    bool once = false;
    // Called at each step of the read; the flag lets the two events happen only at the first one.
    view.duringStep = [&] {
        if (once)
            return;
        once = true;
        Found(77);
        presenter.OnTimer(); // timer 1 fires inside the read
    };
    presenter.SelectDevice(kDevice);
    // Fires the timer directly instead of through RunTimers, so that the delay asked for during
    // the read can be checked before it is served.
    presenter.OnTimer();
    EXPECT_NE(presenter.Client().DeviceByInstance(77), nullptr) << "taken after the read";
    EXPECT_EQ(view.delays.back(), kFillDelayMs) << "the timer waited";
    RunTimers();
    EXPECT_EQ(presenter.Client().DeviceCount(), 2u);
    EXPECT_EQ(presenter.ObjectCountText(), "(4/4)");
    // The timer that fired inside the read did not start a second one.
    EXPECT_EQ(view.progressOpened, 1);
}

TEST_F(Browser, FiltersByInstanceNameAndType) {
    Browse();
    struct Case {
        const char* edit;
        const char* typed;
        std::vector<uint32_t> listed;
    };
    // "12" matches the instance and the name of the same object, "AHU" matches two names, and
    // "ahu" matches none because case counts. The typed filter "4" leaves only the binary output.
    const Case cases[] = {
        {"12", "", {12}},        {"AHU", "", {1, 8}}, {"", "4", {8}},
        {"", "", {1, 3, 8, 12}}, {"ahu", "", {}},
    };
    // Both filters are set in each round, so no case inherits a filter from the one before it. The
    // list changes only once the timer has run.
    for (const Case& c : cases) {
        presenter.FilterEdited(c.edit);
        presenter.TypeFilterTyped(c.typed);
        RunTimers();
        EXPECT_EQ(ListedInstances(), c.listed) << c.edit << "|" << c.typed;
    }
    presenter.TypeFilterTyped("8");
    RunTimers();
    // No object is listed, but the total still tells that the device holds four.
    EXPECT_EQ(presenter.ObjectCountText(), "(0/4)");
}

// Slot 0 is the return position. Filling the device list selects the device, which leads on to its
// object and then to the property, so one RunTimers call reaches the value.
TEST_F(Browser, ReturnPositionIsSelectedAsTheListsFill) {
    settings.positions[0] = {kDevice, PLX_OBJ_ANALOG_INPUT, 12, PLX_PROP_PRESENT_VALUE};
    presenter.Start(settings, nullptr);
    Found(kDevice);
    RunTimers();
    EXPECT_EQ(presenter.Current(), settings.positions[0]);
    EXPECT_EQ(presenter.ValueType(), "real");
    EXPECT_EQ(presenter.ValueText(), "21.5");
    // The view records each text in turn: the field is emptied, shows that it is reading, and then
    // receives the value.
    EXPECT_EQ(view.values.front(), "") << "cleared first";
    EXPECT_NE(std::find(view.values.begin(), view.values.end(), "Reading..."), view.values.end());
}

// The standard list offers the description, but the device does not know it. The error becomes the
// text of the value field, and no box interrupts the user.
TEST_F(Browser, UnknownPropertyShowsTheErrorInTheValueField) {
    Browse();
    presenter.SelectObject(PLX_OBJ_ANALOG_INPUT, 1);
    RunTimers();
    ASSERT_FALSE(presenter.Properties().empty()) << "the type's standard list";
    presenter.SelectProperty(PLX_PROP_DESCRIPTION);
    RunTimers();
    EXPECT_EQ(presenter.ValueText(),
              "ReadProperty:\r\nBACnet error (64)\r\nUnknown property (32)\r\n"
              "The object does not have this property.");
    EXPECT_TRUE(box.asked().empty());
}

TEST_F(Browser, BookmarksAndTheirMenuTexts) {
    // An unset position shows a question mark for each of its four parts.
    EXPECT_EQ(presenter.BookmarkMenuText(1), "&1 - (?,?,?,?)\tAlt+1");
    Browse();
    presenter.SelectObject(PLX_OBJ_ANALOG_INPUT, 1);
    RunTimers();
    presenter.SelectProperty(PLX_PROP_PRESENT_VALUE);
    // The bookmark takes the selection, not the value: the timer that would read the property has
    // not run yet.
    presenter.SaveBookmark(2);
    EXPECT_EQ(presenter.BookmarkMenuText(2), "&2 - (1234,analog-input,1,present-value)\tAlt+2");
    presenter.ClearBookmark(2);
    EXPECT_EQ(presenter.Slots()[2], Position{});
}

// Going to an empty bookmark clears the selection but leaves the device list alone. Bookmark 3
// holds only a device, and that is enough to select it again.
TEST_F(Browser, BookmarkOfAnUnlistedDeviceSelectsNothing) {
    Browse();
    presenter.SaveBookmark(3);
    settings.positions = presenter.Slots();
    presenter.ClearBookmark(1);
    presenter.GoToBookmark(1);
    RunTimers();
    EXPECT_EQ(presenter.Current(), Position{});
    EXPECT_EQ(presenter.Devices().size(), 1u);
    presenter.GoToBookmark(3);
    RunTimers();
    EXPECT_EQ(presenter.Current().device, kDevice);
}

TEST_F(Browser, PresentValueOfACommandableTypeAsksForAPriority) {
    Browse();
    struct Case {
        uint32_t type, instance;
        int asked;
        int32_t priority;
    };
    view.priorityAnswer = 8;
    // The binary output is asked for a priority once. The analog input is not asked at all, yet
    // its write carries 8 as well.
    for (const Case& c :
         {Case{PLX_OBJ_BINARY_OUTPUT, 8, 1, 8}, Case{PLX_OBJ_ANALOG_INPUT, 1, 0, 8}}) {
        view.priorityAsked = 0;
        presenter.SelectObject(c.type, c.instance);
        RunTimers();
        presenter.SelectProperty(PLX_PROP_PRESENT_VALUE);
        RunTimers();
        view.editAnswers = {EditOutcome::Confirmed};
        presenter.WriteFlow();
        EXPECT_EQ(view.priorityAsked, c.asked) << c.type;
        // One more request follows the write, so the write is the second to last on record.
        EXPECT_EQ(stack.requests[stack.requests.size() - 2].priority, c.priority) << c.type;
    }
}

TEST_F(Browser, FailedWriteReopensTheEditorAndCancelEndsIt) {
    Browse();
    presenter.SelectObject(PLX_OBJ_ANALOG_INPUT, 1);
    RunTimers();
    presenter.SelectProperty(PLX_PROP_PRESENT_VALUE);
    RunTimers();
    writeFails = true;
    // Two confirmed edits fail to write and the third is cancelled, which gives three editors, two
    // writes and two boxes.
    view.editAnswers = {EditOutcome::Confirmed, EditOutcome::Confirmed, EditOutcome::Cancelled};
    presenter.WriteFlow();
    EXPECT_EQ(view.edits, 3);
    EXPECT_EQ(stack.Count("WriteProperty"), 2u);
    ASSERT_EQ(box.asked().size(), 2u);
    EXPECT_EQ(box.asked()[0].text.rfind("WriteProperty:\r\n", 0), 0u);

    view.edits = 0;
    writeFails = false;
    // Two confirmations are on offer, but the first write succeeds, so the second must stay
    // unused.
    view.editAnswers = {EditOutcome::Confirmed, EditOutcome::Confirmed};
    presenter.WriteFlow();
    EXPECT_EQ(view.edits, 1) << "a successful write ends the loop";

    // A value that cannot be edited leads to a message instead of a write.
    view.editAnswers = {EditOutcome::NotEditable};
    presenter.WriteFlow();
    EXPECT_EQ(box.asked().back().text, "This type of data is not editable.");
}

TEST_F(Browser, SetToNullWritesNullAfterThePriority) {
    Browse();
    presenter.SelectObject(PLX_OBJ_BINARY_OUTPUT, 8);
    RunTimers();
    presenter.SelectProperty(PLX_PROP_PRESENT_VALUE);
    RunTimers();
    DWORD nullType = 1;
    // Replaces the fixture's hook to look at the value's type; it refers to a local variable, so
    // it serves this test alone.
    stack.onWrite = [&](const PELORIX_WRITE_INFO& w, PELORIX_ERROR&) {
        nullType = w.Value->Type;
        return PELORIX_STATUS_OK;
    };
    // An empty answer stands for Cancel in the priority dialog, and the flow has to end there
    // without a write.
    view.priorityAnswer.reset();
    presenter.SetNullFlow();
    EXPECT_EQ(stack.Count("WriteProperty"), 0u) << "Cancel of the priority: no write";
    view.priorityAnswer = 10;
    presenter.SetNullFlow();
    EXPECT_EQ(nullType, static_cast<DWORD>(PELORIX_DT_NULL));
    // The write is again followed by one request, hence the second to last entry.
    EXPECT_EQ(stack.requests[stack.requests.size() - 2].priority, 10);
}

// Set to null gives up a command: offered and written only for the
// present-value of an object whose property list holds a priority array;
// elsewhere a box says why and nothing is asked or written.
TEST_F(Browser, SetToNullOnlyWhereAPriorityArrayTakesIt) {
    Browse();
    const struct {
        uint32_t type, instance, property;
        bool offered;
        const char* why;
    } cases[] = {
        {PLX_OBJ_BINARY_OUTPUT, 8, PLX_PROP_PRESENT_VALUE, true, ""},
        {PLX_OBJ_ANALOG_INPUT, 1, PLX_PROP_PRESENT_VALUE, false,
         "analog-input 1 has no priority array."},
        {PLX_OBJ_BINARY_OUTPUT, 8, PLX_PROP_DESCRIPTION, false,
         "binary-output 8 is not commanded through its description."},
    };
    for (const auto& c : cases) {
        presenter.SelectObject(c.type, c.instance);
        RunTimers();
        presenter.SelectProperty(c.property);
        RunTimers();
        EXPECT_EQ(presenter.CanSetNull(), c.offered) << c.type << " " << c.property;
        // Writes and boxes add up over the cases, so each case compares with the counts taken just
        // before its flow.
        const size_t writes = stack.Count("WriteProperty");
        const size_t boxes = box.asked().size();
        view.priorityAsked = 0;
        presenter.SetNullFlow();
        EXPECT_EQ(stack.Count("WriteProperty"), writes + (c.offered ? 1 : 0)) << c.why;
        EXPECT_EQ(view.priorityAsked, c.offered ? 1 : 0) << c.why;
        if (c.offered)
            continue;
        ASSERT_EQ(box.asked().size(), boxes + 1) << c.why;
        const std::string& text = box.asked().back().text;
        // The common explanation has to open the text; the reason for the particular object
        // follows it and is looked for separately.
        EXPECT_EQ(text.rfind("Set to null gives up a command at one priority: only the "
                             "present-value of an object with a priority array takes it. ",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find(std::string(c.why) + " Nothing was written."), std::string::npos)
            << text;
        EXPECT_EQ(box.asked().back().caption, "Error");
    }
}

// The sixteen slots of a priority array each carry their number, so that
// the value at priority 8 is found without counting lines.
TEST_F(Browser, PriorityArraySlotsAreNumbered) {
    // Only the priority array gets a special answer, an enumerated 1 at priority 8 and nothing
    // elsewhere. For a binary output this 1 is shown as "active".
    stack.onRead = [this](const PELORIX_OBJ_PROP_REFERENCE& r, PELORIX_PROPERTY_CONTENTS& v,
                          PELORIX_ERROR& e) -> PELORIX_STATUS {
        if (r.PropID != PLX_PROP_PRIORITY_ARRAY)
            return Answer(r, v, e);
        return testing::AnswerPriorityArray(
            v, 8, [](PELORIX_PRI_ARRAY_ITEM* item) { PelorixSetPriArrayItemEnum(item, 1); });
    };
    Browse();
    presenter.SelectObject(PLX_OBJ_BINARY_OUTPUT, 8);
    RunTimers();
    presenter.SelectProperty(PLX_PROP_PRIORITY_ARRAY);
    RunTimers();
    const std::string& text = presenter.ValueText();
    // Start, middle and end are checked on their own: numbering begins at 1, the value stands at
    // 8, and 16 is the last slot with no comma after it.
    EXPECT_EQ(text.rfind("{\r\n\t1: NULL,\r\n\t2: NULL,\r\n", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n\t7: NULL,\r\n\t8: active,\r\n\t9: NULL,"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with("\r\n\t16: NULL\r\n}")) << text;
    EXPECT_EQ(text.find("17:"), std::string::npos) << text;
}

// The options chosen for the refresh apply to the new read: four names in groups of two make two
// requests. The fixture refuses both, but the objects themselves are listed all the same.
TEST_F(Browser, RefreshDropsObjectsAndReadsThemAgain) {
    Browse();
    view.readOptions = {true, true, 2};
    presenter.RefreshFlow();
    RunTimers();
    EXPECT_EQ(presenter.ReadOptions().groupSize, 2u);
    EXPECT_EQ(view.progressOpened, 2) << "the return position's device is read again";
    EXPECT_EQ(stack.Count("ReadPropertyMultiple"), 2u) << "names of 4 objects in groups of 2";
    EXPECT_EQ(presenter.ObjectCountText(), "(4/4)");
}

TEST_F(Browser, InfoTips) {
    Browse();
    EXPECT_EQ(presenter.DeviceTip(kDevice),
              "Name: Plant\r\nInstance: 1234\r\nNetwork: 0 (local)\r\nAddress: 127.0.0.2.186.192");
    // The object need not be selected for its tip.
    EXPECT_EQ(presenter.ObjectTip(PLX_OBJ_ANALOG_INPUT, 12),
              "Name: Room 12\r\nType: analog-input\r\nInstance: 12");
    presenter.SelectObject(PLX_OBJ_ANALOG_INPUT, 12);
    // The tip tells the type although present-value has not been selected in this test.
    EXPECT_EQ(presenter.PropertyTip(PLX_PROP_PRESENT_VALUE),
              "Name: present-value\r\nId: 85\r\nType: real");
}

// The length claims 200 bytes, far more than the address holds. The tip must stop after seven,
// which are all zero here.
TEST_F(Browser, OversizedMacLengthPrintsSevenBytes) {
    presenter.Start(settings, nullptr);
    PELORIX_ADDRESS address{};
    address.Remote = 1;
    address.NetworkNumber = 5;
    address.MACLength = 200;
    presenter.DeviceFound(std::make_unique<CBrowserDevice>(9, address));
    EXPECT_EQ(presenter.DeviceTip(9),
              "Name: Plant\r\nInstance: 9\r\nNetwork: 5 (remote)\r\nAddress: 0.0.0.0.0.0.0");
}

// Stop asks the library for the current record. If that fails, the record loaded at Start is saved
// again, so settings are not lost to an empty one.
TEST_F(Browser, StopKeepsTheLoadedApduRecordWhenTheLibraryCannotTell) {
    settings.apdu.Mask = 0x20;
    settings.apdu.APDUTimeout = 6000;
    presenter.Start(settings, nullptr);
    stack.getApduResult = false;
    BrowserSettings saved;
    presenter.Stop(saved);
    EXPECT_EQ(plxtest::copy(saved.apdu.Mask), 0x20);
    EXPECT_EQ(plxtest::copy(saved.apdu.APDUTimeout), 6000u);
    stack.getApduResult = true;
    // From here the library's answer wins: its timeout of 3000 replaces the 6000 from the
    // settings.
    stack.apdu = {0xFF, 1476, 16, 4, 2000, 3000, 3, 0, 8};
    presenter.Stop(saved);
    EXPECT_EQ(plxtest::copy(saved.apdu.Mask), 0xFF);
    EXPECT_EQ(plxtest::copy(saved.apdu.APDUTimeout), 3000u);
}

// A hook the link sets again after the service came back.
DWORD AnyIAm(DWORD, const PELORIX_ADDRESS*, const PELORIX_ADDRESS*, void*) {
    return 0;
}

// The service goes away while a value is shown: the read says so in words;
// the watch tries again, waiting longer while the service stays away, and
// once it is back the link stands again with its I-Am hook and the value is
// read again without the user doing anything.
TEST_F(Browser, TheWatchRestoresALostLinkAndShowsTheValueAgain) {
    presenter.Start(settings, &AnyIAm);
    ASSERT_EQ(view.linkWatches, std::vector<int>{ServiceLink::kWatchMs});
    Found(kDevice);
    RunTimers();
    presenter.SelectDevice(kDevice);
    RunTimers();
    presenter.SelectObject(PLX_OBJ_ANALOG_INPUT, 1);
    RunTimers();
    presenter.SelectProperty(PLX_PROP_PRESENT_VALUE);
    RunTimers();
    EXPECT_EQ(presenter.ValueText(), "21.5");
    presenter.OnLinkWatch();
    EXPECT_EQ(view.linkWatches.back(), ServiceLink::kWatchMs);
    EXPECT_EQ(stack.Count("ClientInit"), 1u) << "a standing link is left alone";

    // Calls now fail, and so does each attempt to connect, until initStatus is set back.
    stack.linkLost = true;
    stack.initStatus = PELORIX_STATUS_SERVICE_NOT_FOUND;
    // The property is already selected; choosing it again makes the presenter read it again, now
    // over the lost link.
    presenter.SelectProperty(PLX_PROP_PRESENT_VALUE);
    RunTimers();
    EXPECT_EQ(presenter.ValueText(),
              "ReadProperty:\r\nService not found (2)\r\nThe Pelorix service is not running, or "
              "cannot be reached. The browser connects to it again by itself as soon as it runs.");
    EXPECT_TRUE(box.asked().empty()) << "a value read shows no box";
    // Two failed attempts are needed to compare their waits; the second has to be the longer one.
    presenter.OnLinkWatch();
    presenter.OnLinkWatch();
    EXPECT_LT(view.linkWatches[view.linkWatches.size() - 2], view.linkWatches.back())
        << "a longer wait while the service stays away";

    stack.initStatus = PELORIX_STATUS_OK;
    // Cleared by hand, so that finding the hook below proves that the watch has set it again.
    stack.iAmHook = nullptr;
    presenter.OnLinkWatch();
    EXPECT_EQ(view.linkWatches.back(), ServiceLink::kWatchMs);
    EXPECT_EQ(stack.iAmHook, &AnyIAm);
    // Serves the read that the restored link asked for; nothing was selected in between.
    RunTimers();
    EXPECT_EQ(presenter.ValueText(), "21.5");
    EXPECT_EQ(presenter.Current().property, PLX_PROP_PRESENT_VALUE);
    EXPECT_EQ(presenter.Devices().size(), 1u) << "the devices found are kept";
}

// A brace opens a new line and a deeper indent, while commas inside parentheses do not break the
// line.
TEST(ValueLayout, BracesIndentAndParenthesesStayOnOneLine) {
    EXPECT_EQ(LayOutValue("{a,(b,c),{d}}"), "{\r\n\ta,\r\n\t(b,c),\r\n\t{\r\n\t\td\r\n\t}\r\n}");
    // Closing braces without an opening one must not take the indent below zero.
    EXPECT_EQ(LayOutValue("}}x"), "\r\n}\r\n}x");
    // With thousands of open braces only growth is checked, not the exact text: the layout has to
    // come to an end at such a depth.
    const std::string many(12288, '{');
    EXPECT_GT(LayOutValue(many).size(), many.size());
}

// Only commas directly inside the outermost braces count. In the third case the pair is slot 1,
// the inner list slot 2 and e slot 3.
TEST(ValueLayout, SlotNumbersMarkTheElementsOfTheOutermostList) {
    const struct {
        const char* text;
        const char* laidOut;
    } cases[] = {
        {"{a,b}", "{\r\n\t1: a,\r\n\t2: b\r\n}"},
        {"{}", "{\r\n\t\r\n}"},
        {"{(a,b),{c,d},e}", "{\r\n\t1: (a,b),\r\n\t2: {\r\n\t\tc,\r\n\t\td\r\n\t},\r\n\t3: e\r\n}"},
        {"a,b", "a,\r\nb"},
        {"{a}{b}", "{\r\n\t1: a\r\n}{\r\n\t1: b\r\n}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LayOutValue(c.text, ListNumbers::Slots), c.laidOut) << c.text;
}

} // namespace
} // namespace objscout

// Who-Has, time synchronisation and the summaries.
namespace objscout {
namespace {

// Takes the values in the order of the report's fields, to keep the calls below short.
ObjectReport Reported(uint32_t device, uint32_t type, uint32_t instance, const char* name) {
    return {device, type, instance, name};
}

// Follows a Who-Has from its destination to the selection: the request is sent, answers are
// collected while the presenter waits, the hook is removed, and the chosen row becomes the return
// position.
TEST_F(Browser, WhoHasByNameListsTheAnswersAndAChosenRowBecomesTheSelection) {
    Browse();
    // The Who-Has has no destination of its own to choose; it goes where this Who-Is went, which
    // is why the flow runs first.
    view.whoIsAnswer = WhoIsChoice{2, 5};
    presenter.WhoIsFlow();
    view.whoHasAnswer = WhoHasChoice{1, 0, 0, "Room 12"};
    bool answered = false;
    view.duringWait = [&] {
        // The wait is made in slices and this runs in each of them, so the flag keeps the two
        // answers from being reported again.
        if (!std::exchange(answered, true)) {
            presenter.ObjectReported(Reported(77, PLX_OBJ_ANALOG_VALUE, 4, "Room 12"));
            presenter.ObjectReported(Reported(kDevice, PLX_OBJ_ANALOG_INPUT, 12, "Room 12"));
        }
    };
    // Row 1 is the answer of device 1234, which is in the device list; row 0 belongs to device 77,
    // which is not.
    view.rowAnswer = 1;
    presenter.WhoHasFlow();

    ASSERT_EQ(stack.Count("WhoHas"), 1u);
    EXPECT_EQ(plxtest::copy(stack.lastWhoHas.Type), PELORIX_WHO_HAS_BY_NAME);
    EXPECT_EQ(stack.lastWhoHasName, "Room 12");
    PELORIX_ADDRESS remote{};
    PelorixInitAddrRemoteBroadcast(&remote, 5);
    // Searched for by service, since other requests stand before it on record.
    const auto whoHas = std::find_if(stack.requests.begin(), stack.requests.end(),
                                     [](const auto& r) { return r.service == "WhoHas"; });
    EXPECT_EQ(std::memcmp(&whoHas->destination, &remote, sizeof remote), 0)
        << "the destination of the last Who-Is";
    EXPECT_EQ(view.waited, 20 * 50);
    ASSERT_EQ(view.lists.size(), 1u);
    const ReportList& list = view.lists[0];
    EXPECT_EQ(list.caption, "Object list");
    EXPECT_EQ(list.status, "2 object(s) reported");
    ASSERT_EQ(list.rows.size(), 2u);
    EXPECT_EQ(list.rows[1][0], "1234");
    EXPECT_EQ(list.rows[1][2], "Room 12");
    EXPECT_EQ(stack.iHaveHook, nullptr) << "the hook is removed at the end";

    // The chosen row is first stored in slot 0; the selection follows once the timer has run.
    EXPECT_EQ(plxtest::copy(presenter.Slots()[0].device), kDevice);
    EXPECT_EQ(plxtest::copy(presenter.Slots()[0].objectType), uint32_t{PLX_OBJ_ANALOG_INPUT});
    EXPECT_EQ(plxtest::copy(presenter.Slots()[0].objectInstance), 12u);
    RunTimers();
    EXPECT_EQ(presenter.Current().device, kDevice);
    EXPECT_EQ(presenter.Current().objectType, uint32_t{PLX_OBJ_ANALOG_INPUT});
    EXPECT_EQ(presenter.Current().objectInstance, 12u);
}

// Without any answer the list still opens, with no rows, so the user learns that the search has
// ended. The instance asked for is kept for the next dialog.
TEST_F(Browser, WhoHasWithoutAnswerReportsNoObjectAndKeepsTheSelection) {
    Browse();
    presenter.SelectObject(PLX_OBJ_BINARY_OUTPUT, 8);
    const Position before = presenter.Current();
    view.whoHasAnswer = WhoHasChoice{0, PLX_OBJ_ANALOG_INPUT, 99, ""};
    presenter.WhoHasFlow();
    ASSERT_EQ(view.lists.size(), 1u);
    EXPECT_EQ(view.lists[0].status, "0 object(s) reported");
    EXPECT_TRUE(view.lists[0].rows.empty());
    EXPECT_EQ(plxtest::copy(stack.lastWhoHas.Type), PELORIX_WHO_HAS_BY_ID);
    EXPECT_EQ(presenter.Current(), before);
    EXPECT_EQ(presenter.WhoHasParameters().objectInstance, 99u) << "kept for the next use";
}

// Three reports test the borders in time and number: one before the request, one more than the
// maximum during the wait, and one while the list is on show.
TEST_F(Browser, WhoHasKeepsAnswersOnlyWhileItRunsAndAtMostTenThousand) {
    Browse();
    presenter.ObjectReported(Reported(1, 0, 1, "early"));
    view.whoHasAnswer = WhoHasChoice{};
    view.duringWait = [&] {
        view.duringWait = nullptr;
        // The comparison includes the maximum itself, so one report more than allowed arrives.
        for (size_t i = 0; i <= kMaxObjectReports; ++i)
            presenter.ObjectReported(Reported(1, 0, static_cast<uint32_t>(i), "x"));
    };
    view.duringList = [&] { presenter.ObjectReported(Reported(2, 0, 1, "late")); };
    presenter.WhoHasFlow();
    ASSERT_EQ(view.lists.size(), 1u);
    EXPECT_EQ(view.lists[0].rows.size(), kMaxObjectReports);
    EXPECT_EQ(view.lists[0].rows[0][2], "x") << "an answer before the request is not kept";
}

// Without the hook no answer could be received, so nothing is sent and no empty list is shown; a
// box names the call that failed.
TEST_F(Browser, WhoHasStopsWhenTheHookCannotBeInstalled) {
    Browse();
    stack.hookStatus = PELORIX_STATUS_ERROR;
    view.whoHasAnswer = WhoHasChoice{};
    presenter.WhoHasFlow();
    EXPECT_EQ(stack.Count("WhoHas"), 0u);
    EXPECT_TRUE(view.lists.empty());
    ASSERT_FALSE(box.asked().empty());
    EXPECT_EQ(box.asked().back().text.rfind("SetHook:", 0), 0u);
}

TEST_F(Browser, TimeSynchronisationOnASundayAfternoon) {
    Browse();
    std::tm sunday{};
    // A tm counts years from 1900 and months from 0, so 11 is December and the record sent must
    // say 12.
    sunday.tm_year = 2026 - 1900;
    sunday.tm_mon = 11;
    sunday.tm_mday = 20;
    sunday.tm_hour = 13;
    sunday.tm_min = 5;
    sunday.tm_sec = 7;
    // A negative value lets mktime find out by itself whether summer time applies.
    sunday.tm_isdst = -1;
    // mktime reads the fields as local time. The 250 milliseconds added here must arrive as 25
    // hundredths.
    const auto at = std::chrono::system_clock::from_time_t(std::mktime(&sunday)) +
                    std::chrono::milliseconds(250);
    // A fixed clock makes the record sent predictable.
    presenter.SetClock([at] { return at; });
    view.timeSyncAnswer = false;
    presenter.TimeSyncFlow();
    ASSERT_EQ(stack.Count("TimeSynchronization"), 1u);
    // Copied, because the second synchronisation below overwrites the stack's last time.
    const PELORIX_DATE_TIME sent = stack.lastTime;
    EXPECT_EQ(plxtest::copy(sent.Date.Year), 2026);
    EXPECT_EQ(plxtest::copy(sent.Date.Month), 12u);
    EXPECT_EQ(plxtest::copy(sent.Date.DayOfMonth), 20);
    // A Sunday is 7 here, while the C library counts it as 0, so the value has to be converted.
    EXPECT_EQ(plxtest::copy(sent.Date.DayOfWeek), 7u);
    EXPECT_EQ(plxtest::copy(sent.Time.Hour), 13);
    EXPECT_EQ(plxtest::copy(sent.Time.Minute), 5);
    EXPECT_EQ(plxtest::copy(sent.Time.Second), 7);
    EXPECT_EQ(plxtest::copy(sent.Time.Hundredths), 25);
    EXPECT_FALSE(stack.lastUtc);

    view.timeSyncAnswer = true;
    presenter.TimeSyncFlow();
    EXPECT_TRUE(stack.lastUtc);
    // The expected hour is computed from the same instant, so the check holds in whatever zone the
    // test runs.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    EXPECT_EQ(plxtest::copy(stack.lastTime.Time.Hour), utc.tm_hour);

    view.timeSyncAnswer.reset();
    presenter.TimeSyncFlow();
    EXPECT_EQ(stack.Count("TimeSynchronization"), 2u) << "Cancel sends nothing";
}

// Changes the zone of the whole process, so the earlier state is restored before the checks.
TEST(ClockText, NamesTheZoneAfterTheLocalesDateAndTime) {
    const char* saved = std::getenv("TZ");
    // Copied at once, because the pointer from getenv may no longer be valid after setenv. The
    // pointer itself then only tells whether the variable was set at all.
    const std::string before = saved ? saved : "";
    // The rule is spelled out in full, so the test does not need the system's zone database. In
    // this notation -1 means one hour ahead of UTC.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    // In winter the zone is called CET; a summer date would give CEST.
    const auto at = std::chrono::system_clock::from_time_t(1797000000); // a winter day
    const std::string local = ClockText(at, false);
    const std::string utc = ClockText(at, true);
    if (saved)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the C library take up the restored variable; without it the test zone would stay in
    // force for later tests.
    tzset();
    EXPECT_TRUE(local.ends_with("\r\nCET")) << local;
    // Systems differ in what they call this zone, so both names are accepted.
    EXPECT_TRUE(utc.ends_with("\r\nGMT") || utc.ends_with("\r\nUTC")) << utc;
}

// A count of zero is an answer and not a failure: the list opens without rows, and closing it
// leaves the selection as it was.
TEST_F(Browser, AlarmSummaryOfADeviceWithoutAlarms) {
    Browse();
    presenter.SelectObject(PLX_OBJ_BINARY_OUTPUT, 8);
    const Position before = presenter.Current();
    stack.onAlarmSummary = [](PELORIX_ALARM_SUMMARY*, DWORD, DWORD& count, PELORIX_ERROR&) {
        count = 0;
        return PELORIX_STATUS_OK;
    };
    presenter.AlarmSummaryFlow();
    ASSERT_EQ(view.lists.size(), 1u);
    EXPECT_EQ(view.lists[0].caption, "Alarm summary");
    EXPECT_EQ(view.lists[0].status, "0 alarm(s) reported");
    EXPECT_TRUE(view.lists[0].rows.empty());
    EXPECT_EQ(presenter.Current(), before) << "OK without a row changes nothing";
}

// The number of alarms may grow between the call that learns the count and the one that fetches
// the entries. Only the entries that fitted are shown.
TEST_F(Browser, AlarmSummaryShowsWhatFitsAndAChosenRowSelectsItsObject) {
    Browse();
    int calls = 0;
    stack.onAlarmSummary = [&](PELORIX_ALARM_SUMMARY* entries, DWORD capacity, DWORD& count,
                               PELORIX_ERROR&) {
        // One alarm at the first call, three by the second.
        count = ++calls == 1 ? 1 : 3;
        // Fills no more than the caller has room for but still reports the full count of 3, so the
        // caller must not take the count for the number of entries filled.
        for (DWORD i = 0; i < std::min<DWORD>(capacity, count); ++i) {
            entries[i] = {};
            entries[i].ObjectID = {PLX_OBJ_ANALOG_INPUT, 12};
            entries[i].State = 2;
        }
        return PELORIX_STATUS_OK;
    };
    view.rowAnswer = 0;
    presenter.AlarmSummaryFlow();
    ASSERT_EQ(view.lists.size(), 1u);
    // The status tells the rows shown, which is 1, and not the 3 that the device reported last.
    EXPECT_EQ(view.lists[0].status, "1 alarm(s) reported");
    ASSERT_EQ(view.lists[0].rows.size(), 1u);
    EXPECT_EQ(view.lists[0].rows[0][1], EventStateText(2));
    RunTimers();
    EXPECT_EQ(presenter.Current().objectType, uint32_t{PLX_OBJ_ANALOG_INPUT});
    EXPECT_EQ(presenter.Current().objectInstance, 12u);
}

// The failed request ends the flow with a single box, and no empty list suggests that there are no
// alarms.
TEST_F(Browser, ASummaryTheDeviceRejectsShowsOneBoxAndNoDialog) {
    Browse();
    const size_t boxes = box.asked().size();
    stack.onAlarmSummary = [](PELORIX_ALARM_SUMMARY*, DWORD, DWORD&, PELORIX_ERROR& e) {
        PelorixInitErrorReject(&e, 9);
        return PELORIX_STATUS_BACNET_REJECT;
    };
    presenter.AlarmSummaryFlow();
    EXPECT_TRUE(view.lists.empty());
    ASSERT_EQ(box.asked().size(), boxes + 1);
    EXPECT_EQ(box.asked().back().text.rfind("GetAlarmSummary:", 0), 0u);
}

TEST_F(Browser, EnrollmentSummarySendsTheFilterAndReopensItWithTheLastValues) {
    Browse();
    stack.onEnrollmentSummary = [](PELORIX_ENRL_SUMMARY* entries, DWORD capacity, DWORD& count,
                                   PELORIX_ERROR&) {
        count = 1;
        // The first of the two calls may come without room for an entry, so the entry is written
        // only if there is space.
        if (capacity >= 1) {
            entries[0] = {};
            entries[0].ObjectID = {PLX_OBJ_ANALOG_INPUT, 1};
            entries[0].EventType = 2;
            entries[0].Priority = 100;
            entries[0].NotClass = 7;
        }
        return PELORIX_STATUS_OK;
    };
    PELORIX_ENRL_FILTER filter{};
    filter.Mask = PELORIX_ENRL_EVENT_TYPE;
    filter.EventType = 2;
    view.filterAnswer = filter;
    // One flow makes two requests, and the check at the end of this test counts on that.
    presenter.EnrollmentSummaryFlow();
    EXPECT_EQ(plxtest::copy(stack.lastFilter.Mask), 0x04u);
    EXPECT_EQ(plxtest::copy(stack.lastFilter.EventType), 2u);
    ASSERT_EQ(view.lists.size(), 1u);
    EXPECT_EQ(view.lists[0].status, "1 enrollment(s) reported");
    EXPECT_EQ(view.lists[0].rows[0][1], EventTypeText(2));
    EXPECT_EQ(view.lists[0].rows[0][3], "100");
    EXPECT_EQ(view.lists[0].rows[0][4], "7");
    // Column 3 is the priority, a number, and is therefore aligned to the right.
    EXPECT_TRUE(view.lists[0].columns[3].rightAligned);

    view.filterAnswer.reset();
    presenter.EnrollmentSummaryFlow();
    // The dialog opens again with the filter used last, compared byte by byte.
    EXPECT_EQ(std::memcmp(&view.filterShown, &filter, sizeof filter), 0);
    EXPECT_EQ(stack.Count("GetEnrollmentSummary"), 2u) << "Cancel asks nothing";
}

} // namespace
} // namespace objscout

// Saving and restoring properties through property-values files.
namespace objscout {
namespace {

// Begins with analog-input 1 of device 1234 selected and with files chosen from a script, so that
// each test starts right at the save or the restore.
class PropertyFiles : public Browser {
protected:
    // The base class comes first, because Browse needs the answers it installs. No timer runs
    // after the object is selected: the flows need the selection, not the filled property list.
    void SetUp() override {
        Browser::SetUp();
        presenter.SetFileChooser(chooser);
        Browse();
        presenter.SelectObject(PLX_OBJ_ANALOG_INPUT, 1);
    }

    // Builds the answer of the selection dialog. The group size has no effect while multiple is
    // false, as properties then travel one by one.
    static PropertySelection Ticking(std::vector<uint32_t> ticked, bool multiple = false,
                                     uint32_t group = 5) {
        PropertySelection selection;
        selection.ticked = std::move(ticked);
        selection.useMultiple = multiple;
        selection.groupSize = group;
        return selection;
    }

    // Every property answers an unsigned of its identifier, but errorAt.
    void AnswerGroups(std::optional<uint32_t> errorAt = std::nullopt) {
        // Captured by value, since the hook is called after this function has returned.
        stack.onReadMultiple = [errorAt](const PELORIX_RPM_HOOK_INFO& request,
                                         PELORIX_RPM_RAW_RESULT_LIST* results, PELORIX_ERROR&) {
            const DWORD count = request.List[0].ItemCount;
            for (DWORD i = 0; i < count; ++i) {
                PELORIX_RPM_RESULT_ITEM* item = PelorixGetRPMRawResultListItemPtr(results, i);
                const DWORD property = request.List[0].Items[i].PropID;
                // An empty optional equals no identifier, so without errorAt every item gets a
                // value.
                if (property == errorAt) {
                    // The error belongs to this item alone; the request as a whole still returns
                    // OK, so the caller has to look at each item's status.
                    item->Status = PELORIX_RESULT_ERROR;
                    item->ErrClass = 2;
                    item->ErrCode = 32;
                    continue;
                }
                item->Status = PELORIX_RESULT_VALUE;
                std::memcpy(item->Value.Buffer, &property, sizeof property);
                item->Value.Type = PELORIX_DT_UNSIGNED;
                item->Value.ElementsNum = 1;
            }
            // Counts the failed item too, since it is part of the answer.
            results->ActualCount = count;
            return PELORIX_STATUS_OK;
        };
    }

    // Lists how many properties each request of the service carried, in sending order, which shows
    // how a selection was split.
    std::vector<size_t> GroupSizes(const char* service) const {
        std::vector<size_t> sizes;
        for (const auto& r : stack.requests)
            if (r.service == service)
                sizes.push_back(r.items);
        return sizes;
    }

    // Saves property of the multi-state value 3 as read answers it, then has
    // another browser restore the file into objectType 1, handing each value
    // it writes to written.
    void SaveThenRestoreElsewhere(const CPropertyContents& read, uint32_t property,
                                  uint32_t objectType,
                                  std::function<void(const PELORIX_PROPERTY_CONTENTS&)> written) {
        // The value is held by reference, so read has to live as long as this hook may be called.
        stack.onRead = [&read, property](const PELORIX_OBJ_PROP_REFERENCE& r,
                                         PELORIX_PROPERTY_CONTENTS& v,
                                         PELORIX_ERROR& e) -> PELORIX_STATUS {
            // Refused before the cast below, which is thus reached only for the property being
            // saved.
            if (r.PropID != property)
                return AnswerError(e, 2, 32);
            // The save reads into its records' own values.
            static_cast<CPropertyContents&>(v).CopyFrom(read);
            return PELORIX_STATUS_OK;
        };
        // Removes the file of an earlier round, so that its existence after the save proves that
        // this save wrote it.
        std::filesystem::remove(path);
        chooser.Script({path});
        view.selectionAnswers = {Ticking({property})};
        presenter.SelectObject(PLX_OBJ_MULTISTATE_VALUE, 3);
        presenter.SavePropertiesFlow();
        ASSERT_TRUE(std::filesystem::exists(path));

        // Another browser restores it.
        FakeBrowserStack other;
        ScriptedView otherView;
        plxprompt::ScriptedMessageBox otherBox;
        BrowserPresenter restoring{other, otherView, otherBox};
        plxprompt::ScriptedFileChooser otherChooser;
        restoring.SetFileChooser(otherChooser);
        restoring.Start(settings, nullptr);
        PELORIX_ADDRESS address{};
        restoring.DeviceFound(std::make_unique<CBrowserDevice>(kDevice, address));
        // RunTimers serves only the fixture's presenter, so this one's timer is fired by hand, a
        // few times more than needed at most.
        for (int i = 0; i < 5; ++i)
            restoring.OnTimer();
        restoring.SelectDevice(kDevice);
        restoring.OnTimer();
        restoring.SelectObject(objectType, 1);
        other.onWrite = [&written](const PELORIX_WRITE_INFO& w, PELORIX_ERROR&) {
            // The value is handed on during the call; the callers turn it into text at once
            // instead of keeping a pointer.
            written(*w.Value);
            return PELORIX_STATUS_OK;
        };
        otherChooser.Script({path});
        otherView.selectionAnswers = {Ticking({property})};
        restoring.RestorePropertiesFlow();
    }

    testing::ScratchFolder folder;
    // Built from folder, which therefore has to be declared first.
    std::string path = (folder.Path() / "saved.bin").string();
    plxprompt::ScriptedFileChooser chooser;
};

TEST_F(PropertyFiles, SaveProposesTheNameAndWritesTheFile) {
    chooser.Script({path});
    view.selectionAnswers = {Ticking({PLX_PROP_OBJECT_NAME, PLX_PROP_PRESENT_VALUE})};
    presenter.SavePropertiesFlow();
    ASSERT_EQ(chooser.asked().size(), 1u);
    EXPECT_TRUE(chooser.asked()[0].save);
    // The proposed name is made of device, type and instance.
    EXPECT_EQ(chooser.asked()[0].start, "./1234.analog-input.1.bin");
    EXPECT_EQ(chooser.asked()[0].filter, "bin files (*.bin)");
    ASSERT_FALSE(box.asked().empty());
    EXPECT_EQ(box.asked().back().text, "2 properties saved in file:\n" + path);
    EXPECT_EQ(box.asked().back().caption, "Information");
    PropertyRecords records;
    // Reads the file back instead of trusting the message: the records stand in the order ticked,
    // the name first and then the value.
    ASSERT_EQ(ReadPropertyValuesFile(path, records), FileOutcome::Ok);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(static_cast<const char*>(records[0]->value.Buffer), "AHU supply");
    EXPECT_EQ(*static_cast<const double*>(records[1]->value.Buffer), 21.5);
}

TEST_F(PropertyFiles, TwelvePropertiesAreReadInGroupsOfFive) {
    std::vector<uint32_t> ticked = OfferedProperties(PLX_OBJ_ANALOG_INPUT, {});
    // Checked before the resize, which would otherwise fill a shorter list up with zeros.
    ASSERT_GE(ticked.size(), 12u);
    ticked.resize(12);
    AnswerGroups();
    chooser.Script({path});
    view.selectionAnswers = {Ticking(ticked, true, 5)};
    presenter.SavePropertiesFlow();
    // Twelve properties in groups of at most five make two full groups and a rest of two.
    EXPECT_EQ(GroupSizes("ReadPropertyMultiple"), (std::vector<size_t>{5, 5, 2}));
    EXPECT_EQ(box.asked().back().text, "12 properties saved in file:\n" + path);
}

TEST_F(PropertyFiles, AnErrorOfOnePropertyStopsTheSaveAndPreselectsIt) {
    std::vector<uint32_t> ticked = OfferedProperties(PLX_OBJ_ANALOG_INPUT, {});
    ticked.resize(8);
    // With eight properties in groups of five, index 6 is the second item of the second group, so
    // one group has already been read when the error appears.
    AnswerGroups(ticked[6]);
    chooser.Script({path});
    view.selectionAnswers = {Ticking(ticked, true, 5)};
    presenter.SavePropertiesFlow();
    ASSERT_EQ(view.selectionsShown.size(), 2u) << "the selection opens again";
    EXPECT_EQ(view.selectionsShown[1].preselected, ticked[6]);
    // The ticks are kept, so the user only has to take out the property that failed.
    EXPECT_EQ(view.selectionsShown[1].ticked, ticked);
    ASSERT_FALSE(box.asked().empty());
    EXPECT_EQ(box.asked().back().text.rfind("PelorixReadPropertyMultiple:", 0), 0u);
    EXPECT_NE(box.asked().back().text.find("(32)"), std::string::npos) << box.asked().back().text;
    EXPECT_FALSE(std::filesystem::exists(path)) << "no file without every value";
}

// The file holds value, description, name and 9999, while the ticks name the object name first.
// The writes have to follow the file.
TEST_F(PropertyFiles, RestoreWritesTheTickedRecordsInFileOrder) {
    PropertyRecords records;
    for (uint32_t property : {uint32_t{PLX_PROP_PRESENT_VALUE}, uint32_t{PLX_PROP_DESCRIPTION},
                              uint32_t{PLX_PROP_OBJECT_NAME}, uint32_t{9999}}) {
        auto record = std::make_unique<PropertyRecord>();
        record->property = property;
        const char* text = "restored";
        record->value.Type = PELORIX_DT_STRING;
        record->value.ElementsNum = 1;
        // Nine bytes are the eight letters and the terminating zero.
        record->value.Assign(9, text);
        records.push_back(std::move(record));
    }
    size_t failedAt = 0;
    ASSERT_EQ(WritePropertyValuesFile(path, records, failedAt), FileOutcome::Ok);
    chooser.Script({path});
    view.selectionAnswers = {Ticking({PLX_PROP_OBJECT_NAME, PLX_PROP_PRESENT_VALUE})};
    presenter.RestorePropertiesFlow();
    ASSERT_EQ(view.selectionsShown.size(), 1u);
    EXPECT_TRUE(view.selectionsShown[0].ticked.empty());
    // What is offered follows the order of the type's list and not that of the file.
    EXPECT_EQ(
        OfferedProperties(PLX_OBJ_ANALOG_INPUT, view.selectionsShown[0].available),
        (std::vector<uint32_t>{PLX_PROP_OBJECT_NAME, PLX_PROP_PRESENT_VALUE, PLX_PROP_DESCRIPTION}))
        << "9999 is not a property of the type: not offered";
    std::vector<uint32_t> written;
    for (const auto& r : stack.requests)
        if (r.service == "WriteProperty")
            written.push_back(r.property);
    EXPECT_EQ(written, (std::vector<uint32_t>{PLX_PROP_PRESENT_VALUE, PLX_PROP_OBJECT_NAME}));
    EXPECT_EQ(box.asked().back().text, "2 properties written in object.");
}

// Three records share one property and differ only in their index, so the property and the index
// are both needed to find the one refused.
TEST_F(PropertyFiles, ARefusedWriteInAGroupIsFoundByPropertyAndIndex) {
    PropertyRecords records;
    for (uint32_t index : {1u, 2u, 3u}) {
        auto record = std::make_unique<PropertyRecord>();
        record->property = PLX_PROP_PRIORITY_ARRAY;
        record->index = index;
        record->value.Type = PELORIX_DT_NULL;
        records.push_back(std::move(record));
    }
    auto name = std::make_unique<PropertyRecord>();
    name->property = PLX_PROP_OBJECT_NAME;
    name->value.Type = PELORIX_DT_STRING;
    name->value.ElementsNum = 1;
    // One letter and its terminating zero.
    name->value.Assign(2, "x");
    records.push_back(std::move(name));
    size_t failedAt = 0;
    ASSERT_EQ(WritePropertyValuesFile(path, records, failedAt), FileOutcome::Ok);
    stack.onWriteMultiple = [](const PELORIX_WPM_HOOK_INFO&, PELORIX_ERROR& e,
                               PELORIX_OBJ_PROP_REFERENCE& failed) {
        // The device names the element it refused, here the second record of the group.
        failed.PropID = PLX_PROP_PRIORITY_ARRAY;
        failed.Index = 2;
        return AnswerError(e, 2, 40);
    };
    chooser.Script({path});
    view.selectionAnswers = {Ticking({PLX_PROP_OBJECT_NAME, PLX_PROP_PRIORITY_ARRAY}, true, 3)};
    presenter.RestorePropertiesFlow();
    // Two ticks cover four records. The first group takes the three array elements, and after its
    // failure the name is not sent.
    EXPECT_EQ(GroupSizes("WritePropertyMultiple"), (std::vector<size_t>{3}));
    ASSERT_EQ(view.selectionsShown.size(), 2u);
    EXPECT_EQ(view.selectionsShown[1].preselected, uint32_t{PLX_PROP_PRIORITY_ARRAY});
}

TEST_F(PropertyFiles, EmptyAndForeignFilesEndTheRestore) {
    // The length is given because the text contains zero bytes, at which a plain string would end.
    // The stream is a temporary, so the file is closed before the restore opens it.
    std::ofstream(path, std::ios::binary).write("LAVP\x01\0\0\0\0\0\0\0", 12);
    chooser.Script({path});
    presenter.RestorePropertiesFlow();
    EXPECT_TRUE(view.selectionsShown.empty());
    std::ofstream(path, std::ios::binary).write("LAVP\x02\0\0\0\0\0\0\0", 12);
    chooser.Script({path});
    // Taken only now, so the boxes counted below leave out the first restore.
    const size_t boxes = box.asked().size();
    presenter.RestorePropertiesFlow();
    EXPECT_TRUE(view.selectionsShown.empty());
    EXPECT_EQ(box.asked().size(), boxes) << "version 2 is refused without a message";
    // Differs from the first file only in its last four bytes, with nothing after them. Unlike the
    // refused version, this one is reported to the user.
    std::ofstream(path, std::ios::binary).write("LAVP\x01\0\0\0\x88\x13\0\0", 12);
    chooser.Script({path});
    presenter.RestorePropertiesFlow();
    ASSERT_EQ(box.asked().size(), boxes + 1);
    EXPECT_EQ(box.asked().back().text, "File reading failure.");
    EXPECT_EQ(box.asked().back().icon, plxprompt::Icon::None);
}

// The week is compared as text before and after, since the two records hold their contents in
// separate memory.
TEST_F(PropertyFiles, AWeeklyScheduleSavedIsWrittenBackAsRead) {
    CPropertyContents week;
    FillWithWeek(week);
    std::string written;
    SaveThenRestoreElsewhere(
        week, PLX_PROP_WEEKLY_SCHEDULE, PLX_OBJ_SCHEDULE,
        [&written](const PELORIX_PROPERTY_CONTENTS& value) { written = WeekText(value); });
    EXPECT_EQ(written, WeekText(week));
    // Two empty texts would be equal as well, so this makes sure that a value was really written.
    EXPECT_FALSE(written.empty());
}

TEST_F(PropertyFiles, ValuesOfEveryKindSavedAreWrittenBackAsRead) {
    for (const NestedValue& kind : NestedValues()) {
        CPropertyContents read;
        kind.fill(read);
        // New for each kind, so a value left over from the previous one cannot pass for this one.
        std::string written;
        SaveThenRestoreElsewhere(
            read, PLX_PROP_PRESENT_VALUE, PLX_OBJ_ANALOG_VALUE,
            [&written](const PELORIX_PROPERTY_CONTENTS& value) { written = Printed(value); });
        EXPECT_EQ(written, Printed(read)) << kind.name;
        EXPECT_FALSE(written.empty()) << kind.name;
    }
}

} // namespace
} // namespace objscout
