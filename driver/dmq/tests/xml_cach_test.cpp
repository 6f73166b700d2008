// The object-tree cache over a double of the client layer: the document a
// refresh writes, lookups, edits, merging and saving.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QXmlStreamReader>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "XmlCach.h"
#include "fake_tree_client.h"
#include "plx_packed.h"
#include "plx_testenv.h"

namespace {

constexpr uint32_t kAnalogInput = 0;
constexpr uint32_t kNotificationClass = 15;
constexpr uint32_t kDeviceType = 8;
constexpr uint32_t kProprietaryType = 130;

// A scratch working directory: the cache's file lies in the current one.
class XmlCachTest : public ::testing::Test {
protected:
    XmlCachTest() : home_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir_.path());
    }
    // Leaves the scratch directory before dir_ is destroyed, since a destructor's body runs ahead
    // of those of the members.
    ~XmlCachTest() override { std::filesystem::current_path(home_); }

    static PELORIX_ADDRESS Address(uint16_t network, BYTE last) {
        PELORIX_ADDRESS address{};
        // Network 1 counts as the local one; an address on another network is marked remote.
        address.Remote = network != 1;
        address.NetworkNumber = network;
        address.MAC[0] = 10;
        address.MAC[5] = last;
        address.MACLength = 6;
        return address;
    }

    // Device instance on network with an analog input, a notification class
    // and the objects of more.
    FakeDevice& AddDevice(uint32_t instance, uint16_t network,
                          std::vector<PELORIX_OBJECT_ID> more = {}) {
        FakeDevice device;
        device.instance = instance;
        // Only the low byte of the instance goes into the address: 1001 is 0x3E9, which gives the
        // e9 seen in the written file.
        device.address = Address(network, static_cast<BYTE>(instance));
        device.objects = {
            {kDeviceType, instance}, {kNotificationClass, 2}, {kAnalogInput, 7}, {kAnalogInput, 3}};
        // Added before the names are made, so the extra objects get theirs from the same loop.
        device.objects.insert(device.objects.end(), more.begin(), more.end());
        for (const auto& object : device.objects)
            device.names[{object.Type, object.InstNum}] =
                "obj " + std::to_string(object.Type) + "." + std::to_string(object.InstNum);
        // Replaces the "obj 8.n" that the loop gave the device's own object.
        device.names[{kDeviceType, instance}] = "Dev " + std::to_string(instance);
        device.descs[{kDeviceType, instance}] = "  two  blanks ";
        device.services.Bits[0] = 5;
        device.services.Bits[1] = 0xAB;
        client_.devices.push_back(device);
        // The reference leads into the client's container, which may move its elements when it
        // grows. The tests therefore finish with one device before they add the next.
        return client_.devices.back();
    }

    std::string File() const { return plxtest::slurp(dir_.file(CXmlCach::kFileName)); }

    // Every device's name as an independent XML reader sees the file: Qt's
    // reader decodes the text by the encoding the file declares.
    std::map<uint32_t, QString> NamesAsDeclared() const {
        QXmlStreamReader reader(QByteArray::fromStdString(File()));
        std::map<uint32_t, QString> names;
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"Device")
                names[reader.attributes().value(QLatin1String("Instance")).toUInt()] =
                    reader.attributes().value(QLatin1String("Name")).toString();
        // A malformed file ends the loop early with only some of the names, so the error is
        // checked before they are used.
        EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        return names;
    }

    std::filesystem::path home_;
    plxtest::TempDir dir_;
    // The caches hold a pointer to this client. They are locals of the test bodies, so they are
    // gone before it is.
    FakeTreeClient client_;
};

TEST_F(XmlCachTest, RefreshWritesTheDocumentInOrder) {
    // The order 5, 1 is deliberately not sorted and must be kept in the file. Network 9 has no
    // device and must not appear.
    client_.networks = {{5, 1}, {1, 1}, {9, 0}};
    AddDevice(1001, 1);
    AddDevice(5001, 5);
    std::vector<std::pair<std::string, int>> progress;
    CXmlCach cache(false, &client_);
    ASSERT_TRUE(cache.Refresh(
        [](void* context, const char* text, int percent) {
            // The lambda captures nothing; the vector arrives through the context argument of
            // Refresh().
            static_cast<decltype(progress)*>(context)->emplace_back(text, percent);
            return true;
        },
        &progress));
    cache.Save();
    EXPECT_EQ(client_.loads, 1);

    const std::string file = File();
    // Searching backwards from position 0 can match only at the start, so this tests the file's
    // first characters.
    EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>", 0),
              0u)
        << file;
    const size_t net5 = file.find("<Network Id=\"5\">");
    const size_t net1 = file.find("<Network Id=\"1\">");
    ASSERT_NE(net5, std::string::npos);
    EXPECT_LT(net5, net1);
    EXPECT_EQ(file.find("Id=\"9\""), std::string::npos);
    // Service bytes are hexadecimal and padded to two places, so 5 becomes " 5" and 0xAB "ab". The
    // address has seven hexadecimal octets, of which the last is unused here. AddressInfo is the
    // remote flag, the network and the address length, 0:1:6.
    EXPECT_NE(file.find("<Device Instance=\"1001\" Name=\"Dev 1001\" Desc=\"  two  blanks \" "
                        "Services=\" 5:ab: 0: 0: 0\" Address=\"a:0:0:0:0:e9:0\" "
                        "AddressInfo=\"0:1:6\">"),
              std::string::npos)
        << file;
    // The search starts at network 1 because device 5001, earlier in the file, has the same
    // groups. The inputs come first although the device lists its notification class before them.
    const size_t inputs = file.find("<Type Name=\"Analog Inputs\" Id=\"0\">", net1);
    const size_t classes = file.find("<Type Name=\"Notification Classes\" Id=\"15\">", net1);
    EXPECT_LT(inputs, classes);
    // Within a group the objects keep the device's order, 7 before 3.
    EXPECT_LT(file.find("Instance=\"7\"", inputs), file.find("Instance=\"3\"", inputs));
    EXPECT_NE(file.find("<Object Name=\"obj 0.7\" Instance=\"7\"/>"), std::string::npos);

    PELORIX_BIT_STRING services;
    // Turns the text of the attribute back into bits, so the padded form must also be readable.
    ASSERT_TRUE(cache.GetDeviceServices(1, 1001, services));
    EXPECT_EQ(services.Bits[0], 5);
    EXPECT_EQ(services.Bits[1], 0xAB);

    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), std::make_pair(std::string("Waiting for device answers..."), 0));
    // Network 1 is the last one with a device, and within device 1001 type 15 follows type 0, so
    // object 15.2 ends the progress.
    EXPECT_EQ(progress.back().first, "Device 1001\nObject obj 15.2");

    std::string time;
    ASSERT_TRUE(cache.GetRefreshTime(time));
    EXPECT_NE(time.find(", 20"), std::string::npos) << time;
}

TEST_F(XmlCachTest, DevicesLandUnderTheNetworkOfTheirAddressOnly) {
    client_.networks = {{1, 1}, {5, 1}};
    AddDevice(5001, 5);
    FakeDevice& odd = AddDevice(77, 1);
    // Neither type has a group name, so device 77 ends up with no groups at all.
    odd.objects = {{kProprietaryType, 1}, {25, 4}};
    CXmlCach cache(false, &client_);
    // The progress callback is optional.
    ASSERT_TRUE(cache.Refresh(nullptr, nullptr));
    std::vector<uint32_t> instances;
    std::vector<std::string> names;
    ASSERT_TRUE(cache.GetDevices(1, instances, names));
    EXPECT_EQ(instances, std::vector<uint32_t>{77});
    // The vectors are reused: each lookup replaces what the previous one left in them.
    ASSERT_TRUE(cache.GetDevices(5, instances, names));
    EXPECT_EQ(instances, std::vector<uint32_t>{5001});
    EXPECT_EQ(names, std::vector<std::string>{"Dev 5001"});
    EXPECT_EQ(cache.GetDeviceCount(), 2);

    cache.Save();
    const std::string file = File();
    const size_t odd_at = file.find("<Device Instance=\"77\"");
    ASSERT_NE(odd_at, std::string::npos);
    // A device without groups is written as an empty element, so its "/>" comes before the next
    // "<Type", which belongs to device 5001.
    EXPECT_LT(file.find("/>", odd_at), file.find("<Type", odd_at)) << file;
}

TEST_F(XmlCachTest, ReadFailuresAreLoggedAndLeaveThePieceOut) {
    client_.networks = {{1, 1}};
    FakeDevice& device = AddDevice(1001, 1);
    // The device now fails in three ways: no services, no description for anything, and no name
    // for input 7. Refresh() must still succeed.
    device.servicesRead = false;
    device.descs.clear();
    device.names.erase({kAnalogInput, 7});
    CXmlCach cache(false, &client_);
    ASSERT_TRUE(cache.Refresh(nullptr, nullptr));
    const std::vector<std::string> expected = {
        "CXmlCach::Refresh: GetObjectDesc failure for device 1001",
        "CXmlCach::Refresh: GetSupportedServices failure for device 1001, status = 7",
        "CXmlCach::Refresh: GetObjectName failure for object 1001.0.7",
        "CXmlCach::Refresh: GetObjectDesc failure for object 1001.0.3"};
    // The lines are looked for one by one, so their order in the log does not matter here.
    for (const std::string& line : expected)
        EXPECT_NE(std::find(client_.log.begin(), client_.log.end(), line), client_.log.end())
            << line;
    std::string services;
    // The attribute exists but is empty, so callers have to expect a successful lookup with no
    // text.
    ASSERT_TRUE(cache.GetDeviceAttribute(1, 1001, "Services", services));
    EXPECT_EQ(services, "");
    std::vector<uint32_t> instances;
    std::vector<std::string> names;
    ASSERT_TRUE(cache.GetObjects(1, 1001, kAnalogInput, instances, names));
    // Input 7 is left out because its name could not be read, while input 3 loses only its
    // description.
    EXPECT_EQ(instances, std::vector<uint32_t>{3});
}

// A description is optional: objects without one are counted per device in
// one information line, and only a read that failed otherwise is an error.
TEST_F(XmlCachTest, AbsentDescriptionsAreCountedOncePerDevice) {
    client_.networks = {{1, 1}};
    FakeDevice& quiet = AddDevice(1001, 1);
    quiet.descsOptional = true;
    quiet.descs.clear();
    // One of the four objects gets a description. The device object itself counts among the other
    // three, so the line for device 1001 says 3.
    quiet.descs[{kAnalogInput, 7}] = "Supply air";
    FakeDevice& partly = AddDevice(1002, 1);
    // Device 1002 keeps the description of its device object, so its 3 are the two inputs and the
    // notification class.
    partly.descsOptional = true;
    // Here a missing description is an ordinary read failure, which gives one error line for each
    // of the three objects.
    AddDevice(1003, 1);
    CXmlCach cache(false, &client_);
    ASSERT_TRUE(cache.Refresh(nullptr, nullptr));

    const std::vector<std::string> errors = {
        "CXmlCach::Refresh: GetObjectDesc failure for object 1003.0.7",
        "CXmlCach::Refresh: GetObjectDesc failure for object 1003.0.3",
        "CXmlCach::Refresh: GetObjectDesc failure for object 1003.15.2"};
    // The whole log is compared, so an error line for device 1001 or 1002 would fail the test.
    EXPECT_EQ(client_.log, errors);
    const std::vector<std::string> info = {
        "CXmlCach::Refresh: 3 objects of device 1001 have no description",
        "CXmlCach::Refresh: 3 objects of device 1002 have no description"};
    EXPECT_EQ(client_.info, info);

    cache.Save();
    const std::string file = File();
    EXPECT_NE(file.find("<Object Name=\"obj 0.7\" Desc=\"Supply air\" Instance=\"7\"/>"),
              std::string::npos)
        << file;
    // Without a description the Desc attribute is left out and not written empty.
    EXPECT_NE(file.find("<Object Name=\"obj 0.3\" Instance=\"3\"/>"), std::string::npos);
}

TEST_F(XmlCachTest, Lookups) {
    client_.networks = {{1, 1}};
    AddDevice(1001, 1);
    CXmlCach cache(false, &client_);
    std::vector<uint32_t> numbers;
    std::vector<std::string> names;
    // Before the first refresh there is no tree, and the lookup reports that as a failure.
    EXPECT_FALSE(cache.GetNetworks(numbers));
    ASSERT_TRUE(cache.Refresh(nullptr, nullptr));
    ASSERT_TRUE(cache.GetNetworks(numbers));
    EXPECT_EQ(numbers, std::vector<uint32_t>{1});
    // An unknown network is no failure for GetDevices(): it returns true and empties both vectors.
    // GetObjects() below returns false for an unknown group or device.
    EXPECT_TRUE(cache.GetDevices(44, numbers, names));
    EXPECT_TRUE(numbers.empty());
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(cache.GetObjects(1, 1001, 3, numbers, names));
    EXPECT_FALSE(cache.GetObjects(1, 9999, kAnalogInput, numbers, names));
    PELORIX_ADDRESS address;
    ASSERT_TRUE(cache.GetDeviceAddress(1, 1001, address));
    EXPECT_EQ(plxtest::copy(address.MACLength), 6u);
    EXPECT_EQ(address.MAC[5], 1001 & 0xFF);
    EXPECT_EQ(CXmlCach::GetObjectGroupName(15), std::string("Notification Classes"));
    EXPECT_EQ(CXmlCach::GetObjectGroupName(24), std::string("Pulse Converters"));
    // A type without a group name gives a null pointer, which must be checked before it is used as
    // text.
    EXPECT_EQ(CXmlCach::GetObjectGroupName(25), nullptr);
}

TEST_F(XmlCachTest, HandEditedAddressesOutOfRangeGiveNoAddress) {
    // Each bad row breaks one rule: 12c is 300 and exceeds a byte, 65536 exceeds 16 bits, a length
    // of 8 exceeds the seven octets, 2 is no flag, and the last two lack a part. The second row
    // holds the largest network number and length still taken.
    const struct {
        const char* info;
        const char* mac;
        bool good;
    } cases[] = {
        {"0:1:6", "a:0:0:0:0:e9:0", true},    {"1:65535:7", "ff:1:2:3:4:5:6", true},
        {"0:1:6", "12c:0:0:0:0:e9:0", false}, {"0:65536:6", "a:0:0:0:0:e9:0", false},
        {"0:1:8", "a:0:0:0:0:e9:0", false},   {"2:1:6", "a:0:0:0:0:e9:0", false},
        {"0:1", "a:0:0:0:0:e9:0", false},     {"0:1:6", "a:0:0:0:0:e9", false},
    };
    for (const auto& c : cases) {
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the cache below reads it.
        std::ofstream(CXmlCach::kFileName)
            << "<?xml version=\"1.0\"?><ObjTree RefreshTime=\"x\"><Network Id=\"1\">"
            << "<Device Instance=\"4\" Address=\"" << c.mac << "\" AddressInfo=\"" << c.info
            << "\"/></Network></ObjTree>";
        CXmlCach cache(true, &client_);
        PELORIX_ADDRESS address;
        EXPECT_EQ(cache.GetDeviceAddress(1, 4, address), c.good) << c.info << " " << c.mac;
        if (!c.good) {
            // The address was not initialised, so a failed lookup has to clear the length itself.
            EXPECT_EQ(plxtest::copy(address.MACLength), 0u);
        }
    }
}

TEST_F(XmlCachTest, RemovingTheLastChildRemovesItsParent) {
    client_.networks = {{1, 1}, {5, 1}};
    AddDevice(1001, 1);
    AddDevice(5001, 5);
    CXmlCach cache(false, &client_);
    ASSERT_TRUE(cache.Refresh(nullptr, nullptr));
    std::vector<uint32_t> numbers;
    std::vector<std::string> names;

    // This is the only notification class, so its group goes with it and both the lookup and a
    // second removal fail.
    ASSERT_TRUE(cache.RemoveObject(1, 1001, {kNotificationClass, 2}));
    EXPECT_FALSE(cache.GetObjects(1, 1001, kNotificationClass, numbers, names));
    EXPECT_FALSE(cache.RemoveObject(1, 1001, {kNotificationClass, 2}));
    ASSERT_TRUE(cache.RemoveObject(1, 1001, {kAnalogInput, 7}));
    // The group of inputs stays, because input 3 is still in it.
    EXPECT_TRUE(cache.GetObjects(1, 1001, kAnalogInput, numbers, names));

    // Device 5001 was alone in network 5, so the network disappears as well.
    ASSERT_TRUE(cache.RemoveDevice(5, 5001));
    ASSERT_TRUE(cache.GetNetworks(numbers));
    EXPECT_EQ(numbers, std::vector<uint32_t>{1});
    EXPECT_FALSE(cache.RemoveDevice(5, 5001));
}

TEST_F(XmlCachTest, AddObjectMakesItsGroup) {
    client_.networks = {{1, 1}};
    FakeDevice& device = AddDevice(1001, 1);
    // With only its device object the device has no groups, so the first AddObject() has to make
    // one.
    device.objects = {{kDeviceType, 1001}};
    CXmlCach cache(false, &client_);
    ASSERT_TRUE(cache.Refresh(nullptr, nullptr));
    cache.AddObject(1, 1001, "Alarms <all>", {kNotificationClass, 9});
    // This type has no group name and the next call names an unknown device. Both objects are
    // dropped without a result, as the saved file shows below.
    cache.AddObject(1, 1001, "Odd", {kProprietaryType, 1});
    cache.AddObject(1, 4242, "Nowhere", {kNotificationClass, 1});
    cache.Save();
    const std::string file = File();
    const size_t group = file.find("<Type Name=\"Notification Classes\" Id=\"15\">");
    ASSERT_NE(group, std::string::npos) << file;
    EXPECT_NE(file.find("<Object Name=\"Alarms &lt;all&gt;\" Instance=\"9\"/>", group),
              std::string::npos)
        << file;
    EXPECT_EQ(file.find("Odd"), std::string::npos);
    EXPECT_EQ(file.find("Nowhere"), std::string::npos);
}

TEST_F(XmlCachTest, NamesWithForbiddenCharactersAreReplaced) {
    client_.networks = {{1, 1}};
    FakeDevice& device = AddDevice(1001, 1);
    // XML 1.0 has no way to hold these two control characters, not even as references, so each
    // becomes a question mark. The ampersand and the quotes can be escaped and must come back
    // unchanged.
    device.names[{kDeviceType, 1001}] = std::string("bell\x07 & \"quote\"\x01");
    CXmlCach cache(false, &client_);
    ASSERT_TRUE(cache.Refresh(nullptr, nullptr));
    cache.Save();
    CXmlCach reread(true, &client_);
    std::string name;
    ASSERT_TRUE(reread.GetDeviceAttribute(1, 1001, "Name", name));
    EXPECT_EQ(name, "bell? & \"quote\"?");
    // Leading and double blanks must survive writing and reading too.
    ASSERT_TRUE(reread.GetDeviceAttribute(1, 1001, "Desc", name));
    EXPECT_EQ(name, "  two  blanks ");
}

// Names come as the devices' octets: UTF-8 mostly, ISO-8859-1 from some.
// The file declares ISO-8859-1, so another reader must see each character
// as it was meant, and the cache (as the driver) the very octets again.
TEST_F(XmlCachTest, NamesBeyondAsciiAgreeWithTheDeclarationAndReadBackUnchanged) {
    // The first two names are valid UTF-8. The third is a lone ISO-8859-1 octet, and the fourth
    // holds an overlong form, a surrogate and a cut-off sequence. A name that is not valid UTF-8
    // throughout is taken as ISO-8859-1 as a whole.
    const struct {
        uint32_t instance;
        std::string octets;
        QString meant;
    } names[] = {
        {1, "Caf\xC3\xA9 \xE6\xB8\xA9\xE5\xBA\xA6",
         QString::fromUtf8("Caf\xC3\xA9 \xE6\xB8\xA9\xE5\xBA\xA6")},
        {2, "\xF0\x9F\x94\xA5 & <fire>", QString::fromUtf8("\xF0\x9F\x94\xA5 & <fire>")},
        {3, "K\xF6ln", QString::fromLatin1("K\xF6ln")},
        {4, "no UTF-8 \xC0\xAF \xED\xA0\x80 \xC3",
         QString::fromLatin1("no UTF-8 \xC0\xAF \xED\xA0\x80 \xC3")},
    };
    client_.networks = {{1, 1}};
    for (const auto& name : names)
        AddDevice(name.instance, 1).names[{kDeviceType, name.instance}] = name.octets;
    CXmlCach cache(false, &client_);
    ASSERT_TRUE(cache.Refresh(nullptr, nullptr));
    cache.Save();

    const std::string file = File();
    // ISO-8859-1 cannot hold U+6E29 or U+5EA6, so they are written as character references; U+00E9
    // is written that way as well.
    EXPECT_NE(file.find("Name=\"Caf&#xE9; &#x6E29;&#x5EA6;\""), std::string::npos) << file;
    EXPECT_NE(file.find("Name=\"&#x1F525; &amp; &lt;fire&gt;\""), std::string::npos) << file;
    const std::map<uint32_t, QString> declared = NamesAsDeclared();
    CXmlCach reread(true, &client_);
    for (const auto& name : names) {
        EXPECT_EQ(declared.at(name.instance), name.meant) << name.instance;
        std::string read;
        ASSERT_TRUE(reread.GetDeviceAttribute(1, name.instance, "Name", read));
        // The cache must tell the two kinds apart when reading: é returns as the two octets C3 A9
        // in the first name, while ö in the third returns as the single octet F6.
        EXPECT_EQ(read, name.octets) << name.instance;
    }
}

// Files of the older writer hold UTF-8 octets under either declaration;
// they read as they did, and once saved they agree with the declaration.
TEST_F(XmlCachTest, FilesOfTheOlderWriterReadBackTheSameNames) {
    const std::string utf8 = "Z\xC3\xBCrich \xE2\x82\xAC";
    for (const char* declaration :
         {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>",
          "<?xml version=\"1.0\"?>"}) {
        std::ofstream(CXmlCach::kFileName)
            << declaration
            << "\n<ObjTree RefreshTime=\"x\"><Network Id=\"1\"><Device Instance=\"1\" "
            << "Name=\"" << utf8 << "\"><Type Name=\"Analog Inputs\" Id=\"0\"><Object Name=\""
            << utf8 << "\" Instance=\"2\"/></Type></Device></Network></ObjTree>\n";
        // The first round reads the older file and saves it; the second reads what that save
        // wrote. Both must give the same octets.
        for (int round = 0; round < 2; ++round) {
            CXmlCach cache(true, &client_);
            std::vector<uint32_t> instances;
            std::vector<std::string> names;
            ASSERT_TRUE(cache.GetDevices(1, instances, names));
            EXPECT_EQ(names, std::vector<std::string>{utf8}) << declaration << round;
            ASSERT_TRUE(cache.GetObjects(1, 1, kAnalogInput, instances, names));
            EXPECT_EQ(names, std::vector<std::string>{utf8}) << declaration << round;
            cache.Save();
        }
        EXPECT_EQ(
            File().rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>", 0),
            0u);
        // Read strictly by an ISO-8859-1 declaration, the older file would show two characters for
        // ü. After the save another reader must see the intended name.
        EXPECT_EQ(NamesAsDeclared().at(1), QString::fromUtf8(utf8)) << declaration;
    }
}

// One element of 100,000 attributes (1.2 MB) held the XML library for
// minutes: the cache refuses the file at once and says so.
TEST_F(XmlCachTest, AFileWithAnElementOfTooManyAttributesIsRefusedAndLogged) {
    std::string text = "<ObjTree><Network Id=\"1\"><Device Instance=\"1\"";
    for (int i = 0; i < 100000; ++i)
        text += " a" + std::to_string(i) + "=\"\"";
    std::ofstream(CXmlCach::kFileName) << text << "/></Network></ObjTree>";
    // Discovery is made to fail as well, so no freshly built tree can take the place of the
    // refused file.
    client_.discover = PELORIX_STATUS_SERVICE_TIMEOUT;
    const auto began = std::chrono::steady_clock::now();
    CXmlCach cache(true, &client_);
    cache.Reload();
    // The limit covers both attempts, the one in the constructor and the one in Reload().
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
    EXPECT_EQ(cache.GetDeviceCount(), 0);
    const std::string refused =
        ": objtree.xml: the element at line 1 has more than 6 attributes; the file is not read";
    // Each of the two ways to load must log the refusal under its own name.
    for (const char* caller : {"CXmlCach::CXmlCach", "CXmlCach::Reload"})
        EXPECT_NE(std::find(client_.log.begin(), client_.log.end(), caller + refused),
                  client_.log.end())
            << caller;
}

TEST_F(XmlCachTest, MergeReplacesAppendsAndKeeps) {
    client_.networks = {{1, 1}};
    AddDevice(1001, 1);
    AddDevice(1002, 1);
    CXmlCach target(false, &client_);
    ASSERT_TRUE(target.Refresh(nullptr, nullptr));
    std::string before;
    ASSERT_TRUE(target.GetRefreshTime(before));

    FakeTreeClient fresh;
    fresh.networks = {{1, 1}, {5, 1}};
    // AddDevice() works only on client_, so the device lists are exchanged while the second client
    // is filled and exchanged back afterwards.
    std::swap(client_.devices, fresh.devices);
    AddDevice(1001, 1).names[{kDeviceType, 1001}] = "Renamed";
    AddDevice(5001, 5);
    std::swap(client_.devices, fresh.devices);
    CXmlCach source(false, &fresh);
    ASSERT_TRUE(source.Refresh(nullptr, nullptr));

    std::vector<std::string> added;
    std::vector<std::string> updated;
    // The two are the renamed 1001 and the new 5001. Device 1002 is not in the source and stays
    // without being counted.
    EXPECT_EQ(target.Merge(source, added, updated), 2);
    EXPECT_EQ(added, std::vector<std::string>{"Dev 5001"});
    EXPECT_EQ(updated, std::vector<std::string>{"Renamed"});
    std::vector<uint32_t> instances;
    std::vector<std::string> names;
    ASSERT_TRUE(target.GetDevices(1, instances, names));
    // A replaced device is removed and appended, so 1001 now comes after 1002.
    EXPECT_EQ(instances, (std::vector<uint32_t>{1002, 1001}));
    EXPECT_EQ(names.back(), "Renamed");
    ASSERT_TRUE(target.GetDevices(5, instances, names));
    EXPECT_EQ(instances, std::vector<uint32_t>{5001});
    std::string after;
    ASSERT_TRUE(target.GetRefreshTime(after));
    // A target that already has a tree keeps its own refresh time; the empty one below takes over
    // the time of the source.
    EXPECT_EQ(after, before);

    CXmlCach empty(false, &client_);
    added.clear();
    updated.clear();
    EXPECT_EQ(empty.Merge(source, added, updated), 2);
    EXPECT_EQ(empty.GetDeviceCount(), 2);
    ASSERT_TRUE(empty.GetRefreshTime(after));
    std::string sourceTime;
    ASSERT_TRUE(source.GetRefreshTime(sourceTime));
    EXPECT_EQ(after, sourceTime);
    // Merging from a cache without a tree changes nothing and counts as 0.
    EXPECT_EQ(empty.Merge(CXmlCach(false, &client_), added, updated), 0);
}

TEST_F(XmlCachTest, AFailedSaveKeepsThePreviousFile) {
    client_.networks = {{1, 1}};
    AddDevice(1001, 1);
    // There is no file yet, so loading discovers the device and writes the file without a call of
    // Save().
    CXmlCach cache(true, &client_);
    const std::string before = File();
    ASSERT_NE(before.find("1001"), std::string::npos);
    cache.RemoveDevice(1, 1001);
    // The temporary file cannot be made where a folder of its name stands.
    std::filesystem::create_directory(std::string(CXmlCach::kFileName) + ".tmp");
    // The constructor has already caused a load, so only the difference is checked.
    const int loads = client_.loads;
    cache.Save();
    // The new text goes to the temporary name first, so a failure there leaves the real file as it
    // was.
    EXPECT_EQ(File(), before);
    // The client is told to load even after a failed save.
    EXPECT_EQ(client_.loads, loads + 1);
    ASSERT_FALSE(client_.log.empty());
    EXPECT_NE(client_.log.back().find("CXmlCach::Save: cannot write"), std::string::npos);
}

TEST_F(XmlCachTest, LoadingWithoutAFileDiscoversAndWrites) {
    client_.networks = {{1, 1}};
    AddDevice(1001, 1);
    // While discovery times out, the cache stays empty, writes no file and asks the client for no
    // load.
    client_.discover = PELORIX_STATUS_SERVICE_TIMEOUT;
    {
        CXmlCach cache(true, &client_);
        EXPECT_EQ(cache.GetDeviceCount(), 0);
        std::vector<uint32_t> networks;
        EXPECT_FALSE(cache.GetNetworks(networks));
        EXPECT_FALSE(std::filesystem::exists(CXmlCach::kFileName));
        EXPECT_EQ(client_.loads, 0);
    }
    // No file was left behind, so the second cache discovers again. This time it finds the device,
    // writes the file and causes one load.
    client_.discover = PELORIX_STATUS_OK;
    CXmlCach cache(true, &client_);
    EXPECT_EQ(cache.GetDeviceCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(CXmlCach::kFileName));
    EXPECT_EQ(client_.loads, 1);
}

} // namespace
