// The object-tree reader over objtree.xml: what it reads, its indexes and
// the replacement of repeated entries, which must never leave a name
// pointing at a freed node (this test runs under AddressSanitizer).
#include <gtest/gtest.h>

#include <chrono>

#include "ObjTree.h"
#include "client_test_support.h"

// Identifiers compare by type and instance.
static bool operator==(const PELORIX_OBJECT_ID& a, const PELORIX_OBJECT_ID& b) {
    // Vector comparisons in the tests go through this operator element by element, so a list
    // matches only when its order matches too.
    return a.Type == b.Type && a.InstNum == b.InstNum;
}

namespace {

// Type 0 lists instance 2 before instance 1, so a reader that kept file order would give a
// different list from one that sorts. "Shared" names a device in each network, and device 400 has
// no Name attribute.
const char* const kTree = R"(<?xml version="1.0"?>
<ObjTree RefreshTime="1">
  <Network Id="1">
    <Device Instance="100" Name="Boiler" Desc="Boiler room" Address="x">
      <Type Id="0">
        <Object Instance="2" Name="Flow" Desc="Flow temperature"/>
        <Object Instance="1" Name="Return"/>
      </Type>
      <Type Id="3">
        <Object Instance="7" Name="Alarm"/>
      </Type>
    </Device>
    <Device Instance="200" Name="Shared"/>
  </Network>
  <Network Id="2">
    <Device Instance="300" Name="Shared"/>
    <Device Instance="400"/>
  </Network>
</ObjTree>)";

class ObjectTree : public ::testing::Test {
protected:
    // Each call overwrites the same objtree.xml and loads into the same tree_, so a second call in
    // one test also checks what is left of the first load.
    bool load(const char* text) {
        dir_.write("objtree.xml", text);
        return tree_.Load(dir_.file("objtree.xml").c_str());
    }
    // A type of -1 asks for objects of all types. The result of GetObjList is not looked at, so an
    // unknown device shows up here as an empty list.
    std::vector<PELORIX_OBJECT_ID> objects(uint32_t device, int type = -1) {
        std::vector<PELORIX_OBJECT_ID> out;
        tree_.GetObjList(device, out, type);
        return out;
    }

    brxtest::WorkDir dir_;
    CObjTree tree_;
};

TEST_F(ObjectTree, ReadsDevicesAndObjectsInOrder) {
    ASSERT_TRUE(load(kTree));
    std::vector<uint32_t> devices;
    tree_.GetDevList(devices);
    EXPECT_EQ(devices, (std::vector<uint32_t>{100, 200, 300, 400}));
    std::vector<std::string> names;
    tree_.GetDevNames(names);
    // Four devices give three names: the list is sorted, "Shared" appears once, and the nameless
    // device 400 contributes the empty string.
    EXPECT_EQ(names, (std::vector<std::string>{"", "Boiler", "Shared"}));
    // The order is by type and then by instance: {0, 1} comes before {0, 2} although the file has
    // them the other way round.
    EXPECT_EQ(objects(100), (std::vector<PELORIX_OBJECT_ID>{{0, 1}, {0, 2}, {3, 7}}));
    std::vector<std::string> objectNames;
    tree_.GetObjNames(100, objectNames, 0);
    // Names follow the order of their identifiers, not the alphabet: "Return" is instance 1 and
    // "Flow" is instance 2.
    EXPECT_EQ(objectNames, (std::vector<std::string>{"Return", "Flow"}));
    std::vector<int> types;
    tree_.GetObjTypes(100, types);
    EXPECT_EQ(types, (std::vector<int>{0, 3}));
    // Device 100 exists but has no type 2, while device 999 does not exist; both give an empty
    // list.
    EXPECT_TRUE(objects(100, 2).empty());
    EXPECT_TRUE(objects(999).empty());

    PELORIX_OBJECT_ID id{};
    ASSERT_TRUE(tree_.GetObjIdByName(100, "Alarm", id));
    // The parentheses around the braced value are needed: the preprocessor would otherwise take
    // its comma as a separator of macro arguments.
    EXPECT_TRUE(id == (PELORIX_OBJECT_ID{3, 7}));
    std::string name;
    EXPECT_TRUE(tree_.GetObjName(100, {0, 2}, name));
    EXPECT_EQ(name, "Flow");
    // Type 0 is known but holds only instances 1 and 2, so the type alone must not produce a
    // match.
    EXPECT_FALSE(tree_.GetObjName(100, {0, 3}, name));
    // "Alarm" belongs to device 100. Object names are looked up within one device, and device 200
    // has no objects.
    EXPECT_FALSE(tree_.GetObjIdByName(200, "Alarm", id));
}

TEST_F(ObjectTree, NameLookupsFindTheLastAndTheNameless) {
    ASSERT_TRUE(load(kTree));
    uint32_t instance = 0;
    ASSERT_TRUE(tree_.GetDevInstByName("Shared", instance));
    // Devices 200 and 300 are both called "Shared"; the name leads to the one read last, across
    // networks.
    EXPECT_EQ(instance, 300u);
    ASSERT_TRUE(tree_.GetDevInstByName("", instance));
    EXPECT_EQ(instance, 400u);
    EXPECT_TRUE(tree_.FindDev(400));
    // Device 200 lost the name lookup to 300 but is still found by its instance.
    EXPECT_TRUE(tree_.FindDev(200));
    // The preset text shows that the call really writes the empty name and does not just leave the
    // string alone.
    std::string name = "unchanged";
    EXPECT_TRUE(tree_.GetDevName(400, name));
    EXPECT_EQ(name, "");
    EXPECT_FALSE(tree_.GetDevName(401, name));
    EXPECT_FALSE(tree_.GetDevInstByName("Nobody", instance));
}

TEST_F(ObjectTree, FilesWithoutATreeLoadFalseAndEmpty) {
    // A good tree is loaded first, so the failing loads below must also clear what was there.
    ASSERT_TRUE(load(kTree));
    // This is well-formed XML whose root is not ObjTree; the next text has the right root but is
    // never closed, and the last file does not exist.
    EXPECT_FALSE(load("<Other><Network/></Other>"));
    EXPECT_FALSE(tree_.FindDev(100));
    EXPECT_FALSE(load("<ObjTree><Network>"));
    EXPECT_FALSE(tree_.Load(dir_.file("missing.xml").c_str()));
    std::vector<uint32_t> devices;
    tree_.GetDevList(devices);
    EXPECT_TRUE(devices.empty());
}

TEST_F(ObjectTree, RepeatedInstancesAndIdentifiersReplaceCleanly) {
    // Two kinds of repetition meet here: object {2, 1} occurs twice inside the first device 10,
    // and device 10 itself occurs twice.
    ASSERT_TRUE(load(R"(<ObjTree><Network>
        <Device Instance="10" Name="Old">
          <Type Id="2"><Object Instance="1" Name="Old object"/>
                       <Object Instance="1" Name="New object"/>
                       <Object Instance="2" Name="Keeps"/></Type>
        </Device>
        <Device Instance="11" Name="Other"/>
        <Device Instance="10" Name="New">
          <Type Id="2"><Object Instance="1" Name="Fresh"/>
                       <Object Instance="3" Name="Fresh"/></Type>
        </Device>
        <Device Instance="12" Name="Other"/>
      </Network></ObjTree>)"));
    uint32_t instance = 0;
    EXPECT_FALSE(tree_.GetDevInstByName("Old", instance));
    ASSERT_TRUE(tree_.GetDevInstByName("New", instance));
    EXPECT_EQ(instance, 10u);
    ASSERT_TRUE(tree_.GetDevInstByName("Other", instance));
    // "Other" is held by devices 11 and 12. The later one answers the name lookup, and 11 keeps
    // its name when asked by instance.
    EXPECT_EQ(instance, 12u);
    std::string name;
    EXPECT_TRUE(tree_.GetDevName(11, name));
    EXPECT_EQ(name, "Other");

    PELORIX_OBJECT_ID id{};
    EXPECT_FALSE(tree_.GetObjIdByName(10, "Old object", id));
    EXPECT_FALSE(tree_.GetObjIdByName(10, "New object", id));
    // The second device 10 replaces the first as a whole. "Keeps" has no counterpart in the new
    // entry and still disappears, so the two are not merged.
    EXPECT_FALSE(tree_.GetObjIdByName(10, "Keeps", id));
    ASSERT_TRUE(tree_.GetObjIdByName(10, "Fresh", id));
    // Both objects of the new device are called "Fresh"; the name leads to the later one, instance
    // 3.
    EXPECT_TRUE(id == (PELORIX_OBJECT_ID{2, 3}));
    EXPECT_EQ(objects(10), (std::vector<PELORIX_OBJECT_ID>{{2, 1}, {2, 3}}));
    // Instance 1 still has its own name, although the name index points at instance 3.
    EXPECT_TRUE(tree_.GetObjName(10, {2, 1}, name));
    EXPECT_EQ(name, "Fresh");
    std::vector<std::string> names;
    tree_.GetDevNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"New", "Other"}));
}

TEST_F(ObjectTree, RepeatedObjectsInsideOneDeviceKeepTheLaterName) {
    ASSERT_TRUE(load(R"(<ObjTree><Network><Device Instance="5" Name="D">
          <Type Id="2"><Object Instance="1" Name="A"/><Object Instance="1" Name="B"/></Type>
        </Device></Network></ObjTree>)"));
    PELORIX_OBJECT_ID id{};
    // "A" and "B" share identifier {2, 1}. The replaced entry has to leave the name index as well,
    // or "A" would still be found.
    EXPECT_FALSE(tree_.GetObjIdByName(5, "A", id));
    ASSERT_TRUE(tree_.GetObjIdByName(5, "B", id));
    EXPECT_TRUE(id == (PELORIX_OBJECT_ID{2, 1}));
}

// Names written as character references read back as their UTF-8 octets,
// and octets that are no UTF-8 as they stand, whatever the declaration:
// the console writes names beyond ASCII as references, older files hold
// the octets themselves.
TEST_F(ObjectTree, NamesReadBackAsTheirOctetsInEitherForm) {
    // Devices 1 and 2 hold the same name, once as references and once as raw octets. The declared
    // ISO-8859-1 must not be applied: it would turn 0xC3 0xA9 into two characters.
    ASSERT_TRUE(load("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\"?>\n"
                     "<ObjTree><Network Id=\"1\">"
                     "<Device Instance=\"1\" Name=\"Caf&#xE9; &#x6E29;&#x5EA6;\"/>"
                     "<Device Instance=\"2\" Name=\"Caf\xC3\xA9 \xE6\xB8\xA9\xE5\xBA\xA6\"/>"
                     "<Device Instance=\"3\" Name=\"K\xF6ln\"/>"
                     "</Network></ObjTree>"));
    std::string name;
    ASSERT_TRUE(tree_.GetDevName(1, name));
    // U+00E9 becomes C3 A9, U+6E29 becomes E6 B8 A9 and U+5EA6 becomes E5 BA A6.
    EXPECT_EQ(name, "Caf\xC3\xA9 \xE6\xB8\xA9\xE5\xBA\xA6");
    ASSERT_TRUE(tree_.GetDevName(2, name));
    EXPECT_EQ(name, "Caf\xC3\xA9 \xE6\xB8\xA9\xE5\xBA\xA6");
    ASSERT_TRUE(tree_.GetDevName(3, name));
    // The single octet 0xF6 is not valid UTF-8, yet it comes back unchanged, neither dropped nor
    // converted.
    EXPECT_EQ(name, "K\xF6ln");
}

// What the format holds loads; an element of more attributes than any of
// the format's is refused before it is parsed, found past comments,
// sections and declarations whose quotes are no attributes.
TEST_F(ObjectTree, ElementsOfMoreAttributesThanTheFormatHoldsAreRefused) {
    // The single-quoted Name contains double quotes and a '>'. The count must follow the quote
    // that opened the value, or it would see the element end too early.
    const std::string sixAttributes =
        "<Device Instance=\"1\" Name='a \"b\" > c' Desc=\"d\" "
        "Services=\"\" Address=\"0:0:0:0:0:0:0\" AddressInfo=\"0:0:0\"/>";
    const std::string quotes = "\" ' \" ' \" ' \" ' \" ' \" ' \" '";
    const struct {
        const char* what;
        std::string prolog;
        std::string body;
        bool loads;
    } cases[] = {
        {"six attributes", "", sixAttributes, true},
        {"quotes in a comment", "", "<!-- " + quotes + " -->" + sixAttributes, true},
        {"quotes in a section", "", "<Device Instance=\"2\"><![CDATA[" + quotes + "]]></Device>",
         true},
        {"quotes in declarations",
         "<?xml version=\"1.0\" " + quotes + "?><!DOCTYPE " + quotes + ">", sixAttributes, true},
        {"seven attributes", "",
         "<Device Instance=\"1\" a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\"/>", false},
        {"seven after a comment", "", "<!-- > --><Device a='' b='' c='' d='' e='' f='' g=''/>",
         false},
    };
    for (const auto& c : cases) {
        // The preset text makes a successful load prove that it empties the string.
        std::string refusal = "stale";
        dir_.write("objtree.xml",
                   c.prolog + "<ObjTree>\n<Network Id=\"1\">\n" + c.body + "</Network></ObjTree>");
        EXPECT_EQ(tree_.Load(dir_.file("objtree.xml").c_str(), &refusal), c.loads) << c.what;
        EXPECT_EQ(refusal.empty(), c.loads) << c.what << ": " << refusal;
        // The bodies use instance 1 or 2. The tree is shared by the cases, so a refused file must
        // also remove the devices of the case before it.
        EXPECT_EQ(tree_.FindDev(1) || tree_.FindDev(2), c.loads) << c.what;
        if (!c.loads) {
            // The text is searched for, not compared whole, so what stands before the file name
            // does not matter.
            EXPECT_NE(refusal.find("objtree.xml: the element at line 3 has more than 6 attributes"),
                      std::string::npos)
                << c.what << ": " << refusal;
        }
    }
}

// One element of 100,000 attributes (1.2 MB) held the XML library for
// minutes; the check refuses it in a moment.
TEST_F(ObjectTree, AHugeElementIsRefusedAtOnce) {
    std::string text = "<ObjTree><Network Id=\"1\"><Device";
    for (int i = 0; i < 100000; ++i)
        text += " a" + std::to_string(i) + "=\"\"";
    dir_.write("objtree.xml", text + "/></Network></ObjTree>");
    // The clock starts after the file is written, so only the load is timed; a steady clock is not
    // moved by changes of the system time.
    const auto began = std::chrono::steady_clock::now();
    std::string refusal;
    EXPECT_FALSE(tree_.Load(dir_.file("objtree.xml").c_str(), &refusal));
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(3));
    EXPECT_FALSE(refusal.empty());
}

} // namespace
