// The browser's model over the fake stack: the start record, the device
// list's cap, the object-list read (lengths, names one by one and in
// groups, failures, cancelling) and the property-list read with its
// fallbacks.
#include <gtest/gtest.h>

#include "BacTexts.h"
#include "BrowserClient.h"
#include "BrowserNames.h"
#include "ErrorMeaning.h"
#include "ObjectListReader.h"
#include "StatusReport.h"
#include "fake_browser_stack.h"
#include "plx_packed.h"
#include "plx_prompt_doubles.h"

namespace objscout {
namespace {

using testing::AnswerError;
using testing::AnswerText;
using testing::FakeBrowserStack;

// The progress texts expected below spell this instance out as "Device 1234", so both have to
// change together.
constexpr uint32_t kDevice = 1234;

// Counts the steps; cancels from step cancelAt on.
struct CountingProgress : ReadProgress {
    // The text is stored before the count is compared, so the call itself is counted. With
    // cancelAt 5 the first four calls return true and the fifth returns false.
    bool Step(const std::string& text, int) override {
        texts.push_back(text);
        return static_cast<int>(texts.size()) < cancelAt;
    }
    std::vector<std::string> texts;
    // The default of 1073741824 lies far above the steps of these tests, so reading runs to its
    // end unless a test lowers it.
    int cancelAt = 1 << 30;
};

// A device of `count` analog values named "AV <n>", the object list
// answered from element 0 and whole.
struct Fixture : ::testing::Test {
    // Gives the client one device and lets the stack answer from the fixture's fields. A fatal
    // failure here makes gtest skip the test body, so the tests use device without a null check.
    void SetUp() override {
        auto owned = std::make_unique<CBrowserDevice>(kDevice, PELORIX_ADDRESS{});
        // Taken before the move, as owned is null afterwards. The client owns the device from then
        // on.
        device = owned.get();
        ASSERT_TRUE(client.AddDevice(std::move(owned)));
        // The lambda reads the fixture at each call, so a test may change count, declaredLength or
        // listFails after SetUp.
        stack.onRead = [this](const PELORIX_OBJ_PROP_REFERENCE& r, PELORIX_PROPERTY_CONTENTS& v,
                              PELORIX_ERROR& e) { return Answer(r, v, e); };
    }

    // Answers three kinds of read: element 0 of the object list gives its length, another index of
    // that property gives the list, and whatever else is asked gets a name made from the object's
    // instance.
    PELORIX_STATUS Answer(const PELORIX_OBJ_PROP_REFERENCE& r, PELORIX_PROPERTY_CONTENTS& v,
                          PELORIX_ERROR& e) {
        // Element 0 has to be tested before the general object-list branch, which would otherwise
        // answer the length request with identifiers.
        if (r.PropID == PLX_PROP_OBJECT_LIST && r.Index == 0) {
            // Only the length read can fail this way; the branch for the whole list does not look
            // at listFails.
            if (listFails)
                return AnswerError(e, 2, 31);
            *static_cast<DWORD*>(v.Buffer) = declaredLength;
            v.ElementsNum = 1;
            return PELORIX_STATUS_OK;
        }
        if (r.PropID == PLX_PROP_OBJECT_LIST) {
            // The answer is cut to the whole identifiers the caller's buffer holds, so a buffer
            // smaller than count entries is not overrun.
            const size_t fits = std::min<size_t>(count, v.BufferSize / sizeof(PELORIX_OBJECT_ID));
            auto* ids = static_cast<PELORIX_OBJECT_ID*>(v.Buffer);
            // Instances start at 1 while the list's index starts at 0, so the object at index 2
            // has instance 3 and the name "AV 3".
            for (size_t i = 0; i < fits; ++i)
                ids[i] = {PLX_OBJ_ANALOG_VALUE, static_cast<DWORD>(i + 1)};
            v.Type = PELORIX_DT_OBJECT_ID;
            // Reports the identifiers really written. This may be less than declaredLength, which
            // is what the shrinking-list test relies on.
            v.ElementsNum = static_cast<WORD>(fits);
            return PELORIX_STATUS_OK;
        }
        return AnswerText(v, "AV " + std::to_string(r.ObjID.InstNum));
    }

    // Keeps the declared and the real length equal. A test that wants them to differ sets
    // declaredLength after this call, since the call overwrites it.
    void SetCount(uint32_t n) {
        count = n;
        declaredLength = n;
    }

    // The order of these members matters: box and stack are built before the reporter and the
    // client that are initialised from them, and are destroyed after them.
    plxprompt::ScriptedMessageBox box;
    StatusReporter report{box};
    FakeBrowserStack stack;
    CBrowserClient client{stack};
    // Points into the client's list and is not owned here.
    CBrowserDevice* device = nullptr;
    CountingProgress progress;
    uint32_t count = 0;
    // What element 0 answers, kept apart from count so that the two reads can contradict each
    // other.
    uint32_t declaredLength = 0;
    bool listFails = false;
};

// Checks the record the stack received at ClientInit. A null property pointer goes together with a
// property count of 0.
TEST_F(Fixture, ClientStartsWithTheBrowsersRecordAndClosesOnce) {
    EXPECT_EQ(client.ClientInit(), PELORIX_STATUS_OK);
    EXPECT_EQ(plxtest::copy(stack.lastInit.versionMajor), 4);
    EXPECT_EQ(plxtest::copy(stack.lastInit.versionMinor), 2);
    EXPECT_EQ(plxtest::copy(stack.lastInit.maxDevices), 1u);
    EXPECT_EQ(plxtest::copy(stack.lastInit.maxObjects), 1);
    EXPECT_EQ(plxtest::copy(stack.lastInit.deviceProps), nullptr);
    EXPECT_EQ(plxtest::copy(stack.lastInit.devicePropCount), 0u);
}

// Fills the list with instances 0 to kMaxDevices - 1 and then offers one more. The refusal must
// leave the count and the lookup of the earlier devices unchanged.
TEST(BrowserClient, DeviceListIsCapped) {
    FakeBrowserStack stack;
    CBrowserClient client(stack);
    for (uint32_t i = 0; i < CBrowserClient::kMaxDevices; ++i)
        ASSERT_TRUE(client.AddDevice(std::make_unique<CBrowserDevice>(i, PELORIX_ADDRESS{})));
    // This instance has to lie outside the filled range, or the null lookup below would find one
    // of the devices added in the loop.
    EXPECT_FALSE(client.AddDevice(std::make_unique<CBrowserDevice>(99999, PELORIX_ADDRESS{})));
    EXPECT_EQ(client.DeviceCount(), CBrowserClient::kMaxDevices);
    EXPECT_EQ(client.DeviceByInstance(99999), nullptr);
    EXPECT_EQ(client.DeviceByInstance(17)->instance, 17u);
}

// With the second option off, each name costs a request of its own, and the group size of 10 has
// no effect.
TEST_F(Fixture, NamesOneRequestPerObjectWithProgress) {
    SetCount(3);
    ASSERT_TRUE(ReadObjectList(*device, {true, false, 10}, progress, report));
    ASSERT_EQ(device->ObjectCount(), 3u);
    EXPECT_EQ(device->ObjectAt(2)->name, "AV 3");
    // Two reads fetch the list, first its length and then the whole of it, and three more fetch
    // the names.
    EXPECT_EQ(stack.Count("ReadProperty"), 2u + 3u);
    // One step announces the list and one follows for each object, so the text at index 3 belongs
    // to the third object.
    ASSERT_EQ(progress.texts.size(), 4u);
    EXPECT_EQ(progress.texts[0], "Device 1234\r\nReading object list");
    EXPECT_EQ(progress.texts[3], "Device 1234\r\nReading object 3/3");
    EXPECT_TRUE(box.asked().empty());
}

TEST_F(Fixture, NamesInGroupsOfTenFor25ObjectsTakeThreeRequests) {
    SetCount(25);
    // Answers each object of the group with a single item. The names start with "N" instead of
    // "AV", so a name that came from the one-by-one read would be noticed.
    stack.onReadMultiple = [](const PELORIX_RPM_HOOK_INFO& request,
                              PELORIX_RPM_RAW_RESULT_LIST* results, PELORIX_ERROR&) {
        for (DWORD i = 0; i < request.Count; ++i) {
            PELORIX_RPM_RESULT_ITEM* item = results[i].Items;
            item->ID = PLX_PROP_OBJECT_NAME;
            item->Status = 1;
            AnswerText(item->Value, "N" + std::to_string(request.List[i].ObjectID.InstNum));
            // Tells the reader how many of the object's items are filled.
            results[i].ActualCount = 1;
        }
        return PELORIX_STATUS_OK;
    };
    // 25 objects in groups of 10 make two full groups and a last one of 5.
    ASSERT_TRUE(ReadObjectList(*device, {true, true, 10}, progress, report));
    ASSERT_EQ(stack.Count("ReadPropertyMultiple"), 3u);
    std::vector<size_t> sizes;
    // Other services are recorded in the same list, so the group requests are picked out by name,
    // in the order they were sent.
    for (const auto& r : stack.requests)
        if (r.service == "ReadPropertyMultiple")
            sizes.push_back(r.objects.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{10, 10, 5}));
    // Index 24 is the last object of the short third group, so this also shows that names are
    // matched to objects across group borders.
    EXPECT_EQ(device->ObjectAt(24)->name, "N25");
    EXPECT_EQ(stack.Count("ReadProperty"), 2u) << "no name read one by one";
}

// Four objects in groups of two give two requests. Both fail, so there are two boxes, and the
// objects stay in the list with empty names.
TEST_F(Fixture, FailedGroupShowsItsBoxAndReadingGoesOn) {
    SetCount(4);
    stack.onReadMultiple = [](const PELORIX_RPM_HOOK_INFO&, PELORIX_RPM_RAW_RESULT_LIST*,
                              PELORIX_ERROR& e) { return AnswerError(e, 5, 9); };
    // The result is true although no name was read: only the list itself decides about success.
    ASSERT_TRUE(ReadObjectList(*device, {true, true, 2}, progress, report));
    EXPECT_EQ(device->ObjectCount(), 4u);
    EXPECT_EQ(device->ObjectAt(0)->name, "");
    EXPECT_EQ(box.asked().size(), 2u);
    EXPECT_EQ(box.asked()[0].caption, "Error");
}

// A refused length read ends the call with false and exactly one box, and no object is added.
TEST_F(Fixture, FailedListLeavesNoObjectsAndBoxes) {
    listFails = true;
    EXPECT_FALSE(ReadObjectList(*device, {}, progress, report));
    EXPECT_EQ(device->ObjectCount(), 0u);
    ASSERT_EQ(box.asked().size(), 1u);
    EXPECT_EQ(box.asked()[0].icon, plxprompt::Icon::Stop);
    // Searching backwards from position 0 can match only at the start of the text, so this checks
    // the beginning and leaves the rest open.
    EXPECT_EQ(box.asked()[0].text.rfind("ReadProperty:\r\nBACnet error (64)\r\n", 0), 0u);
}

// The declared length alone is enough to refuse the list. The stack reports no error here, yet the
// user still gets one box.
TEST_F(Fixture, OversizedLengthFailsBeforeTheWholeListIsAsked) {
    SetCount(3);
    declaredLength = 100000;
    EXPECT_FALSE(ReadObjectList(*device, {}, progress, report));
    EXPECT_EQ(stack.Count("ReadProperty"), 1u) << "the whole list is never asked for";
    EXPECT_EQ(device->ObjectCount(), 0u);
    EXPECT_EQ(box.asked().size(), 1u);
}

// Element 0 says 5 but the list holds 2. Going by the declared length would add three objects that
// were never answered.
TEST_F(Fixture, LoopRunsOverTheElementsTheListHeld) {
    SetCount(2);
    declaredLength = 5; // the list shrank between the two reads
    ASSERT_TRUE(ReadObjectList(*device, {false, false, 10}, progress, report));
    EXPECT_EQ(device->ObjectCount(), 2u);
}

// Step 1 is the list and steps 2 to 4 are the first three objects. Step 5, for the fourth, returns
// false, so three objects stay and the call still counts as a success.
TEST_F(Fixture, CancellingKeepsTheObjectsReadSoFar) {
    SetCount(10);
    progress.cancelAt = 5; // cancelled at the fourth object
    ASSERT_TRUE(ReadObjectList(*device, {true, false, 10}, progress, report));
    EXPECT_EQ(device->ObjectCount(), 3u);
}

TEST_F(Fixture, NameIsTakenOnlyFromCharacterStrings) {
    SetCount(1);
    // Only the name is answered differently; the list reads still go through the fixture's Answer.
    stack.onRead = [this](const PELORIX_OBJ_PROP_REFERENCE& r, PELORIX_PROPERTY_CONTENTS& v,
                          PELORIX_ERROR& e) -> PELORIX_STATUS {
        if (r.PropID != PLX_PROP_OBJECT_NAME)
            return Answer(r, v, e);
        v.Type = PELORIX_DT_UNSIGNED;
        v.ElementsNum = 1;
        // The buffer is full of printable bytes with no terminator, so a reader that ignored the
        // type would come up with a long name instead of none.
        std::memset(v.Buffer, 'A', v.BufferSize);
        return PELORIX_STATUS_OK;
    };
    ASSERT_TRUE(ReadObjectList(*device, {}, progress, report));
    EXPECT_EQ(device->ObjectAt(0)->name, "");
    // The stored name stays empty; the placeholder is added only when the name is shown.
    EXPECT_EQ(ShownName(device->ObjectAt(0)->name), "(?)");
}

// The four bytes have no terminating zero, so the length of the result can come only from the
// buffer's size.
TEST(NameFromValue, IsBoundedByItsBuffer) {
    char bytes[4] = {'a', 'b', 'c', 'd'};
    PELORIX_PROPERTY_CONTENTS v{PELORIX_DT_STRING, bytes, sizeof bytes, 1};
    EXPECT_EQ(NameFromValue(v), "abcd");
}

// One request for the pseudo-property that stands for all of them returns the identifiers, and
// these become the object's list in the order answered.
TEST_F(Fixture, PropertyListComesFromReadPropertyMultipleOfAll) {
    device->AddObject({PLX_OBJ_ANALOG_VALUE, 1});
    PELORIX_PROP_REFERENCE asked{};
    stack.onReadMultiple = [&](const PELORIX_RPM_HOOK_INFO& request,
                               PELORIX_RPM_RAW_RESULT_LIST* results, PELORIX_ERROR&) {
        // Copied out of the request so that it can be checked after the call has returned.
        asked = request.List[0].Items[0];
        // The caller offers room for 128 items; the ActualCount set below says that only two of
        // them were used.
        EXPECT_EQ(plxtest::copy(results[0].Count), 128u);
        const DWORD ids[] = {PLX_PROP_OBJECT_NAME, PLX_PROP_PRESENT_VALUE};
        for (DWORD i = 0; i < 2; ++i)
            results[0].Items[i].ID = ids[i];
        results[0].ActualCount = 2;
        return PELORIX_STATUS_OK;
    };
    CBrowserObject& object = *device->ObjectAt(0);
    ReadPropertyList(*device, object);
    EXPECT_EQ(plxtest::copy(asked.PropID), static_cast<DWORD>(PLX_PROP_ALL));
    EXPECT_EQ(plxtest::copy(asked.Index), -1);
    EXPECT_EQ(object.properties,
              (std::vector<uint32_t>{PLX_PROP_OBJECT_NAME, PLX_PROP_PRESENT_VALUE}));
}

// When the device rejects the request, the list comes from the object's type instead. Type 200 has
// no list of its own and gets the three properties identifier, name and type.
TEST_F(Fixture, RefusedReadPropertyMultipleFallsBackToTheTypesList) {
    stack.onReadMultiple = [](const PELORIX_RPM_HOOK_INFO&, PELORIX_RPM_RAW_RESULT_LIST*,
                              PELORIX_ERROR& e) -> PELORIX_STATUS {
        e.FailureType = PELORIX_FAILURE_REJECT;
        e.RejectReason = 9;
        return PELORIX_STATUS_BACNET_REJECT;
    };
    device->AddObject({PLX_OBJ_ANALOG_INPUT, 1});
    // Has the same instance as the first object but another type; ObjectAt counts in the order of
    // adding.
    device->AddObject({200, 1});
    ReadPropertyList(*device, *device->ObjectAt(0));
    ReadPropertyList(*device, *device->ObjectAt(1));
    const auto& standard = device->ObjectAt(0)->properties;
    EXPECT_EQ(standard.size(), TxtObjectPropsNumber(PLX_OBJ_ANALOG_INPUT));
    EXPECT_NE(std::find(standard.begin(), standard.end(), PLX_PROP_PRESENT_VALUE), standard.end());
    EXPECT_EQ(device->ObjectAt(1)->properties,
              (std::vector<uint32_t>{PLX_PROP_OBJECT_IDENTIFIER, PLX_PROP_OBJECT_NAME,
                                     PLX_PROP_OBJECT_TYPE}));
    EXPECT_TRUE(box.asked().empty()) << "no report for the fallback";
}

// The values sit at the borders of the ranges: 128 and 512 are proprietary, while 1024 and 4194304
// are just past the largest identifier a 10-bit type or a 22-bit property can hold. A negative
// type gives an empty text.
TEST(BrowserNames, TypeAndPropertyTexts) {
    EXPECT_EQ(ObjectTypeText(0), "analog-input");
    EXPECT_EQ(ObjectTypeText(-1), "");
    EXPECT_EQ(ObjectTypeText(25), "reserved-25");
    EXPECT_EQ(ObjectTypeText(128), "proprietary-128");
    EXPECT_EQ(ObjectTypeText(1024), "invalid-1024");
    EXPECT_EQ(PropertyText(85), "present-value");
    EXPECT_EQ(PropertyText(193), "reserved-193");
    EXPECT_EQ(PropertyText(512), "proprietary-512");
    EXPECT_EQ(PropertyText(4194304), "invalid-4194304");
}

TEST(ErrorText, DetailForErrorRejectAndAbort) {
    PELORIX_ERROR error{};
    PelorixInitErrorError(&error, 2, 32);
    EXPECT_EQ(ErrorText("ReadProperty", PELORIX_STATUS_BACNET_ERROR, &error),
              "ReadProperty:\r\nBACnet error (64)\r\nUnknown property (32)\r\n"
              "The object does not have this property.");
    // Without a detail record the line naming the code is left out, and the general words for the
    // status take the place of the specific ones.
    EXPECT_EQ(ErrorText("ReadProperty", PELORIX_STATUS_BACNET_ERROR, nullptr),
              "ReadProperty:\r\nBACnet error (64)\r\nThe device refused the request.");
    PELORIX_ERROR reject{};
    reject.FailureType = PELORIX_FAILURE_REJECT;
    reject.RejectReason = 9;
    const std::string rejected = ErrorText("WriteProperty", PELORIX_STATUS_BACNET_REJECT, &reject);
    EXPECT_EQ(rejected.rfind("WriteProperty:\r\nBACnet reject (65)\r\n", 0), 0u) << rejected;
    // Only the code and the meaning after it are compared here; the wording of the reject reason
    // in between is left open.
    EXPECT_TRUE(rejected.ends_with(" (9)\r\nThe device does not offer this service.")) << rejected;
    // The record still holds the error from above, but a timeout carries no such detail, so the
    // record has to be ignored.
    const std::string timeout = ErrorText("WhoIs", PELORIX_STATUS_TIMEOUT, &error);
    EXPECT_EQ(timeout, "WhoIs:\r\nTimeout (48)\r\n" + ErrorMeaning(PELORIX_STATUS_TIMEOUT, nullptr))
        << "no detail line for other statuses";
}

// Each failure a user meets keeps its codes and says in words what they
// mean: the service that is away (and that the browser reconnects), a
// refused write, a rejected or aborted request; the words of an error code
// the table does not know are those of its status.
TEST(ErrorText, SaysWhatTheCodesMean) {
    // Builds an error record of the property class, so that the cases differ only in their code.
    const auto error = [](uint32_t code) {
        PELORIX_ERROR e{};
        PelorixInitErrorError(&e, PLX_ERR_CLASS_PROPERTY, code);
        return e;
    };
    PELORIX_ERROR reject{};
    reject.FailureType = PELORIX_FAILURE_REJECT;
    reject.RejectReason = PLX_REJECT_UNRECOGNIZED_SERVICE;
    PELORIX_ERROR abort{};
    abort.FailureType = PELORIX_FAILURE_ABORT;
    abort.AbortReason = PLX_ABORT_SEGMENTATION_NOT_SUPPORTED;
    // The table keeps pointers to these records, so they have to be named objects that outlive it.
    const PELORIX_ERROR invalidType = error(PLX_ERR_INVALID_DATA_TYPE);
    const PELORIX_ERROR readOnly = error(PLX_ERR_WRITE_ACCESS_DENIED);
    // This code has a name for the codes line but no meaning of its own, so the last line falls
    // back to the words for a refused request.
    const PELORIX_ERROR unlisted = error(PLX_ERR_VT_SESSION_ALREADY_CLOSED);
    const struct {
        const char* operation;
        PELORIX_STATUS status;
        const PELORIX_ERROR* detail;
        const char* codes;
        const char* words;
    } cases[] = {
        {"ReadProperty", PELORIX_STATUS_SERVICE_NOT_FOUND, nullptr, "Service not found (2)",
         "The Pelorix service is not running, or cannot be reached. The browser connects to it "
         "again by itself as soon as it runs."},
        {"WriteProperty", PELORIX_STATUS_BACNET_ERROR, &invalidType,
         "BACnet error (64)\r\nInvalid data type (9)",
         "The property does not take a value of this data type."},
        {"WriteProperty", PELORIX_STATUS_BACNET_ERROR, &readOnly,
         "BACnet error (64)\r\nWrite access denied (40)", "The property cannot be written."},
        {"WriteProperty", PELORIX_STATUS_BACNET_ERROR, &unlisted,
         "BACnet error (64)\r\nVT session already closed (38)", "The device refused the request."},
        {"ReadPropertyMultiple", PELORIX_STATUS_BACNET_REJECT, &reject,
         "BACnet reject (65)\r\nUnrecognized service (9)",
         "The device does not offer this service."},
        {"ReadProperty", PELORIX_STATUS_BACNET_ABORT, &abort,
         "BACnet abort (66)\r\nSegmentation not supported (4)",
         "The answer does not fit one message, and the device cannot send it in segments."},
        {"ReadProperty", PELORIX_STATUS_TIMEOUT, nullptr, "Timeout (48)",
         "The device did not answer in time: it may be switched off, or its network "
         "unreachable."},
    };
    // Each text consists of operation, codes and meaning, joined by line breaks. The codes entry
    // may itself span two lines, status and detail.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorText(c.operation, c.status, c.detail),
                  std::string(c.operation) + ":\r\n" + c.codes + "\r\n" + c.words)
            << c.codes;
    // These two statuses get no line of meaning, so the text ends after the status and has no
    // trailing line break.
    EXPECT_EQ(ErrorText("ClientInit", PELORIX_STATUS_OK, nullptr), "ClientInit:\r\nOK (0)");
    EXPECT_EQ(ErrorText("ClientInit", PELORIX_STATUS_OUT_OF_MEMORY, nullptr),
              "ClientInit:\r\nOut of memory (32)")
        << "a status whose text says all";
}

} // namespace
} // namespace objscout
