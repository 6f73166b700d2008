// The image exports' checks and results, the property lists, and the
// argument checks of the services by image handle, with the client on a
// loopback service. The images point at loopback addresses where nothing
// listens: a request sent by mistake would end in a timeout, not in the
// status a check gives.
#include <functional>
#include <string>

#include "client_network.h"

namespace {

using namespace clitest;

// Property numbers as they appear on the wire; 75, written out in the lists below, is
// object-identifier.
constexpr uint32_t kPresentValue = 85, kObjectName = 77, kObjectList = 76;
// Each pair is an object type and an instance: analog input 1, analog value 3, binary value 4 and
// file 1.
constexpr PELORIX_OBJECT_ID kInput{0, 1}, kValue{2, 3}, kBinary{5, 4}, kFile{10, 1};

// Four octets of IP address, then the UDP port with its high octet first: 0xBAC0 is 47808, the
// usual BACnet/IP port. Different hosts give the images different addresses.
PELORIX_ADDRESS nowhere(BYTE host) {
    PELORIX_ADDRESS a{};
    const BYTE mac[6] = {127, 0, 0, host, 0xBA, 0xC0};
    std::copy(std::begin(mac), std::end(mac), a.MAC);
    a.MACLength = 6;
    return a;
}

// The library is not started in SetUp, so a test can also check what works or is refused before
// the start and can choose its own table sizes.
class ImageExports : public ClientTest {
protected:
    void SetUp() override {
        node_.loopback(tsmltest::LoopbackPort());
        ASSERT_TRUE(node_.start()) << node_.log();
    }
    void start(uint32_t max_devices = 32, uint16_t max_objects = 32) {
        // A failed ASSERT here leaves only this helper; the test itself goes on and fails at its
        // next call.
        ASSERT_EQ(start_client(node_, max_devices, max_objects), PELORIX_STATUS_OK) << node_.log();
    }
    PELORIX_HDEVICE device(uint32_t instance, BYTE host) {
        const PELORIX_ADDRESS at = nowhere(host);
        PELORIX_HDEVICE d = nullptr;
        // EXPECT, because the ASSERT macros can't be used in a function that returns a value. On
        // failure the caller gets a null handle.
        EXPECT_EQ(PelorixCreateDeviceImage(&at, instance, &d), PELORIX_STATUS_OK) << instance;
        return d;
    }
    PELORIX_HOBJECT object(PELORIX_HDEVICE d, PELORIX_OBJECT_ID id) {
        PELORIX_HOBJECT o = nullptr;
        // Null list and count 0 ask for the default list of the object's type.
        EXPECT_EQ(PelorixCreateObjectImage(d, &id, nullptr, 0, &o), PELORIX_STATUS_OK) << id.Type;
        return o;
    }
    Node node_;
};

TEST_F(ImageExports, DeviceImagesNeedOneDeviceAddressAndAnInstanceAndKeepTheFirstImage) {
    PELORIX_HDEVICE d = nullptr;
    const PELORIX_ADDRESS at = nowhere(20);
    // All arguments are valid here, so the missing start is the only reason for the refusal.
    EXPECT_EQ(PelorixCreateDeviceImage(&at, 12, &d), PELORIX_STATUS_NOT_INITIALIZED);
    start();

    // Left at zero, an address has no MAC and no remote network, which makes it the local
    // broadcast. The overlong one starts from a good address so that only its length is wrong.
    PELORIX_ADDRESS local_broadcast{}, remote_broadcast{}, too_long = nowhere(20);
    remote_broadcast.Remote = 1;
    remote_broadcast.NetworkNumber = 5;
    too_long.MACLength = PELORIX_MAC_SIZE + 1;
    const PELORIX_ADDRESS everyone = global_broadcast();
    struct Case {
        const char* what;
        const PELORIX_ADDRESS* address;
        DWORD instance;
        bool with_out;
    };
    // An image stands for one device, so every kind of broadcast is refused. 4194304 is 2 to the
    // power 22, one more than the 22 bits of an instance number can hold.
    const Case refused[] = {
        {"no address", nullptr, 12, true},
        {"local broadcast", &local_broadcast, 12, true},
        {"remote network's broadcast", &remote_broadcast, 12, true},
        {"global broadcast", &everyone, 12, true},
        {"MAC longer than an address holds", &too_long, 12, true},
        {"instance 4194304", &at, 4194304, true},
        {"no place for the handle", &at, 12, false},
    };
    for (const Case& c : refused) {
        PELORIX_HDEVICE out = nullptr;
        EXPECT_EQ(PelorixCreateDeviceImage(c.address, c.instance, c.with_out ? &out : nullptr),
                  PELORIX_STATUS_INVALID_PARAMETER)
            << c.what;
    }
    // None of the refused calls may have left an image behind.
    EXPECT_TRUE(listed_instances().empty());

    // 4194303 is the highest instance, the counterpart of the refused 4194304 above.
    PELORIX_HDEVICE first = device(4194303, 20);
    const PELORIX_ADDRESS elsewhere = nowhere(21);
    // The instance number alone decides whether an image exists. The call reports that and still
    // hands back the handle of the existing image.
    ASSERT_EQ(PelorixCreateDeviceImage(&elsewhere, 4194303, &d), PELORIX_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(d, first);
    PELORIX_ADDRESS kept{};
    ASSERT_TRUE(PelorixGetDeviceAddress(first, &kept));
    EXPECT_EQ(kept.MAC[3], 20) << "the second address is ignored";
    // The explicit image's Device object holds the built-in list.
    DWORD mode = 9;
    // Object-list is in the built-in Device list and object-name is not, so the first query
    // succeeds and the second fails.
    EXPECT_TRUE(
        PelorixGetPropertyReadMode(PelorixGetDeviceObjectHandle(first), kObjectList, &mode));
    EXPECT_EQ(mode, PELORIX_READ_FROM_DEVICE);
    EXPECT_FALSE(
        PelorixGetPropertyReadMode(PelorixGetDeviceObjectHandle(first), kObjectName, &mode));
}

TEST_F(ImageExports, ObjectImagesAreCheckedAndBuiltWholeOrNotAtAll) {
    // Room for only four object records, which the end of the test fills up.
    start(32, 4);
    // The second device is deleted at once, to have a handle that was valid and no longer is.
    PELORIX_HDEVICE d = device(12, 20), gone = device(13, 21);
    ASSERT_TRUE(PelorixDeleteDeviceImage(gone));
    PELORIX_HOBJECT device_object = PelorixGetDeviceObjectHandle(d);
    // Type 25 is the first one past the last type with a default list; the instance is again one
    // too high.
    const PELORIX_OBJECT_ID type25{25, 1}, type31{31, 1}, too_high{0, 4194304};
    // The second entry is object-identifier, so the list is refused for its order and not because
    // the property is absent.
    PELORIX_PROP_LIST_ITEM name_first[] = {{kObjectName, 0}, {75, 0}};
    // Begins correctly and holds present-value, which leaves 123, weekly-schedule, as the entry an
    // analog input has no place for.
    PELORIX_PROP_LIST_ITEM weekly_schedule[] = {{75, 0}, {kPresentValue, 0}, {123, 0}};
    struct Case {
        const char* what;
        PELORIX_HDEVICE device;
        const PELORIX_OBJECT_ID* id;
        const PELORIX_PROP_LIST_ITEM* list;
        DWORD count;
        bool with_out;
    };
    // Each row departs from a valid call in one respect. The device handle and the object handle
    // are both given where the other belongs or after deletion, so a handle's kind and its
    // validity are both covered.
    const Case refused[] = {
        {"no device", nullptr, &kInput, nullptr, 0, true},
        {"no identifier", d, nullptr, nullptr, 0, true},
        {"object type 25", d, &type25, nullptr, 0, true},
        {"object type 31", d, &type31, nullptr, 0, true},
        {"instance 4194304", d, &too_high, nullptr, 0, true},
        {"list without count", d, &kInput, name_first, 0, true},
        {"count without list", d, &kInput, nullptr, 2, true},
        {"no place for the handle", d, &kInput, nullptr, 0, false},
        {"deleted device image", gone, &kInput, nullptr, 0, true},
        {"object handle for a device", device_object, &kInput, nullptr, 0, true},
        {"list starting with object-name", d, &kInput, name_first, 2, true},
        {"property the type has no place for", d, &kInput, weekly_schedule, 3, true},
    };
    for (const Case& c : refused) {
        // Starts as null so that the check below shows a refused call writes no handle.
        PELORIX_HOBJECT out = nullptr;
        EXPECT_EQ(
            PelorixCreateObjectImage(c.device, c.id, c.list, c.count, c.with_out ? &out : nullptr),
            PELORIX_STATUS_INVALID_PARAMETER)
            << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
    }
    // The rows with a bad list fail after the identifier has been accepted; this shows that they
    // leave no half-built image under it.
    EXPECT_EQ(PelorixObjectIDToHandle(d, &kInput), nullptr) << "nothing left of a refused image";

    // Type 8 with the device's own instance is the Device object, which came into being with the
    // device image. Creating it therefore finds it already there.
    const PELORIX_OBJECT_ID device_id{8, 12};
    PELORIX_HOBJECT out = nullptr;
    EXPECT_EQ(PelorixCreateObjectImage(d, &device_id, nullptr, 0, &out),
              PELORIX_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(out, device_object);
    PELORIX_HOBJECT input = object(d, kInput);
    // A second creation returns the first handle, as it does for device images.
    EXPECT_EQ(PelorixCreateObjectImage(d, &kInput, nullptr, 0, &out),
              PELORIX_STATUS_ALREADY_EXISTS);
    EXPECT_EQ(out, input);

    // A list of the caller's: its read modes, but object-identifier's is 0.
    PELORIX_PROP_LIST_ITEM own[] = {{75, 1}, {kPresentValue, 0}, {kObjectName, 1}};
    PELORIX_HOBJECT value = nullptr;
    ASSERT_EQ(PelorixCreateObjectImage(d, &kValue, own, 3, &value), PELORIX_STATUS_OK);
    // Object-identifier was given with mode 1 and reads back 0; the other two keep the mode they
    // were given. Object-name is accepted here because it does not come first.
    for (const auto& [property, expected] :
         {std::pair{75u, 0u}, {kPresentValue, 0u}, {kObjectName, 1u}}) {
        DWORD mode = 9;
        EXPECT_TRUE(PelorixGetPropertyReadMode(value, property, &mode)) << property;
        EXPECT_EQ(mode, expected) << property;
    }

    // Four object records: the Device object, the input, the value and one more.
    object(d, kFile);
    // The Device object, the input, the value and the file take all four records, so a fifth
    // object is refused for lack of room, not for a bad argument.
    EXPECT_EQ(PelorixCreateObjectImage(d, &kBinary, nullptr, 0, &out),
              PELORIX_STATUS_OUT_OF_RESOURCES);
    // Deleting the input frees its record, and the same creation then succeeds.
    ASSERT_TRUE(PelorixDeleteObjectImage(input));
    EXPECT_EQ(PelorixCreateObjectImage(d, &kBinary, nullptr, 0, &out), PELORIX_STATUS_OK);
}

TEST_F(ImageExports, ReadModesAndDeletionRefuseWhatIsNotThere) {
    start();
    PELORIX_HDEVICE d = device(12, 20);
    PELORIX_HOBJECT input = object(d, kInput);
    PELORIX_HOBJECT device_object = PelorixGetDeviceObjectHandle(d);
    DWORD mode = 9;
    // Only 0 and 1 are modes. The query that follows shows that the refused call left the old mode
    // in place.
    EXPECT_FALSE(PelorixSetPropertyReadMode(input, kPresentValue, 2));
    ASSERT_TRUE(PelorixGetPropertyReadMode(input, kPresentValue, &mode));
    EXPECT_EQ(mode, PELORIX_READ_FROM_DEVICE) << "mode 2 changed nothing";
    EXPECT_TRUE(PelorixSetPropertyReadMode(input, kPresentValue, PELORIX_READ_FROM_IMAGE));
    EXPECT_FALSE(PelorixSetPropertyReadMode(nullptr, kPresentValue, 0));
    // The default list of an analog input has no object-name, so there is no mode to set.
    EXPECT_FALSE(PelorixSetPropertyReadMode(input, kObjectName, 0)) << "not an image property";
    EXPECT_FALSE(PelorixGetPropertyReadMode(input, kPresentValue, nullptr));
    EXPECT_FALSE(PelorixGetPropertyReadMode(d, kPresentValue, &mode)) << "a device handle";

    // The Device object lives and dies with its device image; deleting the device further down
    // makes this handle invalid.
    EXPECT_FALSE(PelorixDeleteObjectImage(device_object)) << "goes only with its device";
    EXPECT_FALSE(PelorixDeleteObjectImage(nullptr));
    EXPECT_TRUE(PelorixDeleteObjectImage(input));
    // The handle is used again after the deletion: a second deletion, a mode change and a validity
    // query must each notice that it is stale.
    EXPECT_FALSE(PelorixDeleteObjectImage(input));
    EXPECT_FALSE(PelorixSetPropertyReadMode(input, kPresentValue, 0));
    EXPECT_FALSE(PelorixIsObjectHandleValid(input));

    EXPECT_FALSE(PelorixDeleteDeviceImage(nullptr));
    // The handle is valid but of the wrong kind, so the check has to look at more than whether the
    // handle is known.
    EXPECT_FALSE(PelorixDeleteDeviceImage(device_object)) << "an object handle";
    EXPECT_TRUE(PelorixDeleteDeviceImage(d));
    EXPECT_FALSE(PelorixDeleteDeviceImage(d));
    // Deleting the device has taken its objects with it, and the instance number no longer leads
    // to a handle.
    EXPECT_FALSE(PelorixIsObjectHandleValid(device_object));
    EXPECT_EQ(PelorixDeviceInstNumToHandle(12), nullptr);
}

TEST_F(ImageExports, ListsCountWhatDoesNotFitTheirCapacity) {
    // The property lists work before the library starts.
    PELORIX_PROP_LIST_ITEM list[4] = {{0, 0}, {0, 0}, {0, 0}, {999, 9}};
    DWORD count = 0;
    // Type 0, analog input, has seven properties: three are copied and the count still says 7.
    ASSERT_TRUE(PelorixInitDefaultPropList(0, list, 3, &count));
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(std::vector<DWORD>({list[0].PropID, list[1].PropID, list[2].PropID, list[3].PropID}),
              std::vector<DWORD>({75, kPresentValue, 111, 999}));
    EXPECT_EQ(list[1].ReadMode, PELORIX_READ_FROM_DEVICE);
    // Asks only for the count. Type 8 has five entries, type 24 falls back to object-identifier
    // alone, and type 25 is not a standard type.
    EXPECT_TRUE(PelorixInitDefaultPropList(8, nullptr, 0, &count));
    EXPECT_EQ(count, 5u);
    EXPECT_TRUE(PelorixInitDefaultPropList(24, nullptr, 0, &count));
    EXPECT_EQ(count, 1u);
    EXPECT_FALSE(PelorixInitDefaultPropList(25, nullptr, 0, &count));
    // A capacity without a list and a list without a capacity are both refused.
    EXPECT_FALSE(PelorixInitDefaultPropList(0, nullptr, 3, &count));
    EXPECT_FALSE(PelorixInitDefaultPropList(0, list, 0, &count));
    EXPECT_FALSE(PelorixInitDefaultPropList(0, list, 3, nullptr));

    // The capacity given is 2 although the array is longer, so the third call must be stopped by
    // the argument and not by the size of the array.
    DWORD index = 0;
    EXPECT_TRUE(PelorixAppendPropList(list, 2, &index, 75, 0));
    // Mode 7 means nothing to the library; appending stores it and leaves the check to whoever
    // takes the list.
    EXPECT_TRUE(PelorixAppendPropList(list, 2, &index, kObjectName, 7));
    EXPECT_FALSE(PelorixAppendPropList(list, 2, &index, kPresentValue, 0));
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(list[1].ReadMode, 7u) << "written as given";
    EXPECT_FALSE(PelorixAppendPropList(nullptr, 2, &index, 75, 0));
    EXPECT_FALSE(PelorixAppendPropList(list, 2, nullptr, 75, 0));

    start();
    device(12, 20);
    device(13, 21);
    device(14, 22);
    // Both start as null: with capacity 1 the first must be filled and the second must stay as it
    // is.
    PELORIX_HDEVICE handles[2] = {nullptr, nullptr};
    // As with the property lists, no array and capacity 0 ask for the count alone.
    ASSERT_TRUE(PelorixGetDeviceList(nullptr, 0, &count));
    EXPECT_EQ(count, 3u);
    ASSERT_TRUE(PelorixGetDeviceList(handles, 1, &count));
    EXPECT_EQ(count, 3u);
    EXPECT_NE(handles[0], nullptr);
    EXPECT_EQ(handles[1], nullptr);
    // The same three refusals as for the property lists: the array and its capacity must agree,
    // and the count needs a place.
    EXPECT_FALSE(PelorixGetDeviceList(nullptr, 1, &count));
    EXPECT_FALSE(PelorixGetDeviceList(handles, 0, &count));
    EXPECT_FALSE(PelorixGetDeviceList(handles, 1, nullptr));
}

// Each form refuses its bad arguments with 16 before anything is sent.
TEST_F(ImageExports, ServicesByImageHandleCheckTheirArgumentsFirst) {
    start();
    // One device and one object image are deleted below, to give the services handles that have
    // gone stale.
    PELORIX_HDEVICE d = device(12, 20), gone = device(13, 21);
    PELORIX_HOBJECT input = object(d, kInput), file = object(d, kFile);
    PELORIX_HOBJECT deleted = object(d, kValue);
    ASSERT_TRUE(PelorixDeleteObjectImage(deleted));
    ASSERT_TRUE(PelorixDeleteDeviceImage(gone));

    double real = 0;
    PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_REAL, &real, sizeof real, 1};
    // Has a buffer but says its size is 0, which is inconsistent.
    PELORIX_PROPERTY_CONTENTS unsized{PELORIX_DT_REAL, &real, 0, 1};
    // Index -1 stands for the property as a whole, so -2 is the first value that is out of range.
    PELORIX_PROP_REFERENCE asked{kPresentValue, -1}, bad_index{kPresentValue, -2};
    PELORIX_RPM_RESULT_ITEM item{};
    item.Value = value;
    // Gives every request a result list of its own, all pointing at the same items. Sharing them
    // does no harm because these calls are refused before any result is written. An empty request
    // list gives count 0.
    auto rpm = [&](std::vector<PELORIX_RPM_LIST> requests, PELORIX_RPM_RESULT_ITEM* items) {
        std::vector<PELORIX_RPM_RESULT_LIST> results(requests.size(),
                                                     PELORIX_RPM_RESULT_LIST{nullptr, 1, 0, items});
        return PelorixReadPropertyMultiple(d, requests.data(), results.data(),
                                           static_cast<DWORD>(requests.size()), nullptr);
    };
    // These services take an object image's handle in the place where a pointer to an identifier
    // is expected.
    auto obj = [](PELORIX_HOBJECT o) { return static_cast<PELORIX_OBJECT_ID*>(o); };
    // A priority of -1 means none is given. BACnet priorities end at 16, so 17 is the first one
    // too high.
    PELORIX_WPM_ITEM write{kPresentValue, -1, value, -1}, priority17{kPresentValue, -1, value, 17};
    auto wpm = [&](std::vector<PELORIX_WPM_LIST> lists) {
        return PelorixWritePropertyMultiple(d, lists.data(), static_cast<DWORD>(lists.size()),
                                            nullptr, nullptr);
    };
    PELORIX_READ_RANGE_SPEC by_sequence{};
    // Type 4 selects the range by sequence number, one of the types that need a place for the
    // first sequence number.
    by_sequence.RangeType = 4;
    PELORIX_BIT_STRING flags{};
    PELORIX_READ_FILE_SPEC stream{};
    stream.AccessType = 0;
    stream.OctetCount = 10;
    // A copy of the usable request with only the access type changed, so that nothing else can be
    // the cause of the refusal.
    PELORIX_READ_FILE_SPEC kind2 = stream;
    kind2.AccessType = 2;
    // Left at zero, it offers no data buffer, which is what the stream case relies on.
    PELORIX_READ_FILE_RESULT read_result{};
    PELORIX_OBJECT_SPECIFIER kind_two{};
    kind_two.Type = 2;
    PELORIX_OBJECT_SPECIFIER by_type{};
    PELORIX_PROPERTY_VALUE initial{};
    DWORD count = 0;
    PELORIX_ALARM_SUMMARY summaries[2];
    // Announces four octets of parameters while the pointer to them stays null.
    PELORIX_PT_INFO transfer{};
    transfer.ParametersPresent = 1;
    transfer.ParametersLength = 4;
    const PELORIX_ADDRESS everyone = global_broadcast();
    // One character more than the 20 that BACnet allows for a password.
    const std::string password21(21, 'p');

    struct Case {
        const char* what;
        // The calls are stored and run only in the loop at the end. They take the test's variables
        // by reference, so a change made to one of those after the table would reach the calls as
        // well.
        std::function<PELORIX_STATUS()> call;
    };
    // Numeric cases sit just outside their limit where there is one, such as a duration of 65536,
    // the first that does not fit in 16 bits. The Who-Is limits must both be given or both be -1,
    // in rising order and within the instance range.
    const Case cases[] = {
        {"ReadProperty index -2",
         [&] { return PelorixReadProperty(input, kPresentValue, -2, &value, nullptr); }},
        {"ReadProperty without value",
         [&] { return PelorixReadProperty(input, kPresentValue, -1, nullptr, nullptr); }},
        {"ReadProperty buffer without size",
         [&] { return PelorixReadProperty(input, kPresentValue, -1, &unsized, nullptr); }},
        {"ReadProperty of a deleted object image",
         [&] { return PelorixReadProperty(deleted, kPresentValue, -1, &value, nullptr); }},
        {"ReadPropertyMultiple naming a deleted object image second",
         [&] {
             // The first entry is good and the second is stale: the whole list has to be checked
             // before a request goes out, not just its beginning.
             return rpm({{obj(input), 1, &asked}, {obj(deleted), 1, &asked}}, &item);
         }},
        {"ReadPropertyMultiple of no objects", [&] { return rpm({}, &item); }},
        {"ReadPropertyMultiple index -2",
         [&] {
             return rpm({{obj(input), 1, &bad_index}}, &item);
         }},
        {"ReadPropertyMultiple list without items",
         [&] {
             return rpm({{obj(input), 0, &asked}}, &item);
         }},
        {"ReadPropertyMultiple results without items",
         [&] {
             return rpm({{obj(input), 1, &asked}}, nullptr);
         }},
        {"ReadPropertyMultiple of a deleted device image",
         [&] {
             // Written out because the helper above always uses the live device.
             PELORIX_RPM_LIST r{obj(input), 1, &asked};
             PELORIX_RPM_RESULT_LIST out{nullptr, 1, 0, &item};
             return PelorixReadPropertyMultiple(gone, &r, &out, 1, nullptr);
         }},
        {"WritePropertyMultiple priority 17",
         [&] {
             return wpm({{obj(input), &priority17, 1}});
         }},
        {"WritePropertyMultiple count without items",
         [&] {
             return wpm({{obj(input), nullptr, 1}});
         }},
        {"WritePropertyMultiple naming a deleted object image second",
         [&] {
             // As with reading, a stale object in second place must stop the whole request.
             // Otherwise the first object could already have been written.
             return wpm({{obj(input), &write, 1}, {obj(deleted), &write, 1}});
         }},
        {"WritePropertyMultiple of no lists", [&] { return wpm({}); }},
        {"DeviceCommControl password of 21 characters",
         [&] { return PelorixDeviceCommControl(d, 0, 1, password21.c_str(), nullptr); }},
        {"DeviceCommControl enable-disable 3",
         [&] { return PelorixDeviceCommControl(d, 0, 3, nullptr, nullptr); }},
        {"DeviceCommControl duration 65536",
         [&] { return PelorixDeviceCommControl(d, 65536, 1, nullptr, nullptr); }},
        {"ReinitializeDevice state 7",
         [&] { return PelorixReinitializeDevice(d, 7, nullptr, nullptr); }},
        {"ReinitializeDevice password of 21 characters",
         [&] { return PelorixReinitializeDevice(d, 0, password21.c_str(), nullptr); }},
        {"ReinitializeDevice of a deleted device image",
         [&] { return PelorixReinitializeDevice(gone, 0, nullptr, nullptr); }},
        {"ReadRange2 by sequence without first sequence",
         [&] {
             // The range is valid, but the number that tells the caller where the returned items
             // begin has nowhere to go.
             return PelorixReadRange2(input, kPresentValue, -1, &by_sequence, &flags, &value,
                                      nullptr, nullptr);
         }},
        {"ReadRange index -2",
         [&] {
             return PelorixReadRange(input, kPresentValue, -2, &by_sequence, &flags, &value,
                                     nullptr);
         }},
        {"ReadFile access type 2",
         [&] { return PelorixReadFile(file, &kind2, &read_result, nullptr); }},
        {"ReadFile stream without a data buffer",
         [&] { return PelorixReadFile(file, &stream, &read_result, nullptr); }},
        {"AddListElement to object-identifier",
         [&] { return PelorixAddListElement(input, 75, -1, &value, nullptr, nullptr); }},
        {"RemoveListElement from priority-array",
         [&] { return PelorixRemoveListElement(input, 87, -1, &value, nullptr, nullptr); }},
        {"CreateObject specifier kind 2",
         [&] { return PelorixCreateObject(d, &kind_two, nullptr, 0, nullptr, nullptr, nullptr); }},
        {"CreateObject values without count",
         [&] { return PelorixCreateObject(d, &by_type, &initial, 0, nullptr, nullptr, nullptr); }},
        {"DeleteObject without identifier",
         [&] { return PelorixDeleteObject(d, nullptr, nullptr); }},
        {"GetAlarmSummary without count",
         [&] { return PelorixGetAlarmSummary(d, summaries, 2, nullptr, nullptr); }},
        {"GetAlarmSummary array without capacity",
         [&] { return PelorixGetAlarmSummary(d, summaries, 0, &count, nullptr); }},
        {"ConfPrivateTransfer without result",
         [&] { return PelorixConfPrivateTransfer(d, &transfer, nullptr, nullptr); }},
        {"UnconfPrivateTransfer parameters without buffer",
         [&] { return PelorixUnconfPrivateTransfer(d, &transfer); }},
        {"SubscribeCOV without record", [&] { return PelorixSubscribeCOV(d, nullptr, nullptr); }},
        {"Who-Is with low above high", [&] { return PelorixWhoIs(&everyone, 20, 10); }},
        {"Who-Is up to 4194304", [&] { return PelorixWhoIs(&everyone, 0, 4194304); }},
        {"Who-Is with one limit", [&] { return PelorixWhoIs(&everyone, -1, 5); }},
        {"Who-Is without target", [&] { return PelorixWhoIs(nullptr, -1, -1); }},
    };
    // EXPECT lets the remaining cases run after a failure, and the text names the case. A request
    // that got past its check would end in a timeout here, since no device listens at these
    // addresses.
    for (const Case& c : cases)
        EXPECT_EQ(c.call(), PELORIX_STATUS_INVALID_PARAMETER) << c.what;
}

} // namespace
