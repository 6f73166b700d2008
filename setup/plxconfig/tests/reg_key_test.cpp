// The key wrapper: paths of several components, reads that fall back to
// their defaults, the narrow types kept as DWORDs, and DeletePath.
#include <gtest/gtest.h>

#include "reg_key.h"

namespace {

using plxcfg::RegReadKey;
using plxcfg::RegWriteKey;

class RegKeyTest : public ::testing::Test {
protected:
    plxreg::Tree tree_;
    // Built from tree_, which therefore has to be declared first.
    RegWriteKey root_ = RegWriteKey::LocalMachine(tree_);
};

TEST_F(RegKeyTest, ReadsThroughAFailedOpenGiveTheDefault) {
    RegReadKey key;
    // The failed open leaves a key that can still be called: reads give their defaults, sizes are
    // 0, and the write at the end fails instead of creating the missing path.
    EXPECT_FALSE(key.OpenForRead(RegReadKey::LocalMachine(tree_), "SOFTWARE\\Missing\\Key"));
    EXPECT_EQ(key.ReadDword("Value", 7), 7u);
    EXPECT_EQ(key.ReadByte("Value", 8), 8);
    EXPECT_EQ(key.ReadWord("Value", 9), 9);
    EXPECT_TRUE(key.ReadBool("Value", true));
    // The length counts the final NUL, so 4 leaves room for three characters, and a default is cut
    // just like a stored string.
    EXPECT_EQ(key.ReadString("Value", 4, "default"), "def");
    // The length 5 is given because the text has NULs inside; without it the string would end
    // after "a".
    EXPECT_EQ(key.ReadMultiString("Value", std::string("a\0b\0\0", 5)), std::string("a\0b\0\0", 5));
    EXPECT_EQ(key.GetMaxValueNameLength(), 0u);
    EXPECT_EQ(key.GetMaxValueLength(), 0u);
    EXPECT_FALSE(key.WriteDword("Value", 1));
}

TEST_F(RegKeyTest, NarrowTypesAreDwordsCutToTheirWidth) {
    RegWriteKey key;
    ASSERT_TRUE(key.CreateForWrite(root_, "SOFTWARE\\Ostrelan\\Test"));
    ASSERT_TRUE(key.WriteDword("D", 0x1234));
    // A narrow read keeps the low bits: the low byte of 0x1234 is 0x34, while a word holds all of
    // it.
    EXPECT_EQ(key.ReadByte("D", 0), 0x34);
    EXPECT_EQ(key.ReadWord("D", 0), 0x1234);
    EXPECT_TRUE(key.ReadBool("D", false));
    // Values too large for their type wrap: 300 - 256 = 44 and 70000 - 65536 = 4464.
    ASSERT_TRUE(key.WriteByte("B", 300));
    ASSERT_TRUE(key.WriteWord("W", 70000));
    EXPECT_EQ(key.ReadDword("B", 0), 44u);
    EXPECT_EQ(key.ReadDword("W", 0), 4464u);
    const plxreg::Value* stored = tree_.value(key.Path(), "B");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->type, plxreg::type_dword);
}

TEST_F(RegKeyTest, ValuesOfAnotherTypeReadAsTheDefault) {
    RegWriteKey key;
    ASSERT_TRUE(key.CreateForWrite(root_, "A\\B"));
    ASSERT_TRUE(key.WriteString("S", "text"));
    ASSERT_TRUE(key.WriteDword("D", 5));
    EXPECT_EQ(key.ReadDword("S", 3), 3u);
    EXPECT_EQ(key.ReadString("D", 16, "def"), "def");
    // Even an empty default comes back with the NUL that ends a list, so a caller walking the list
    // always finds its end here.
    EXPECT_EQ(key.ReadMultiString("S", ""), std::string(1, '\0'));
}

TEST_F(RegKeyTest, StringsKeepTheirNulAndListsTheirFinalEmptyString) {
    RegWriteKey key;
    ASSERT_TRUE(key.CreateForWrite(root_, "A"));
    ASSERT_TRUE(key.WriteString("S", "abc"));
    ASSERT_TRUE(key.WriteMultiString("M", {"x", "yz"}));
    ASSERT_TRUE(key.WriteMultiString("E", {}));
    const plxreg::Value* s = tree_.value(key.Path(), "S");
    EXPECT_EQ(std::string(s->data.begin(), s->data.end()), std::string("abc\0", 4));
    const plxreg::Value* m = tree_.value(key.Path(), "M");
    // Each string has its own NUL and one more closes the list: 2 bytes for x, 3 for yz and 1 for
    // the end make 6.
    EXPECT_EQ(std::string(m->data.begin(), m->data.end()), std::string("x\0yz\0\0", 6));
    EXPECT_EQ(key.ReadMultiString("M", ""), std::string("x\0yz\0\0", 6));
    // The stored empty list wins over the default "a"; only a value that is missing or of another
    // type falls back.
    EXPECT_EQ(key.ReadMultiString("E", "a"), std::string(1, '\0'));
    EXPECT_EQ(key.ReadMultiString("Missing", ""), std::string(1, '\0'));
    // A length of 3 leaves two characters beside the NUL, so "abc" is cut to "ab".
    EXPECT_EQ(key.ReadString("S", 3, ""), "ab");
}

TEST_F(RegKeyTest, PathsResolveBelowAnOpenKeyAndNamesIgnoreCase) {
    RegWriteKey a;
    ASSERT_TRUE(a.CreateForWrite(root_, "SYSTEM\\One"));
    RegWriteKey b;
    // The path is taken from the open key a, so this creates SYSTEM\One\Two\Three, which the read
    // below opens from the root in other letter case.
    ASSERT_TRUE(b.CreateForWrite(a, "Two\\Three"));
    ASSERT_TRUE(b.WriteDword("Value", 42));
    RegReadKey read;
    ASSERT_TRUE(read.OpenForRead(RegReadKey::LocalMachine(tree_), "system\\ONE\\two\\three"));
    EXPECT_EQ(read.ReadDword("VALUE", 0), 42u);
    RegReadKey same;
    // An empty path opens the key it starts from.
    ASSERT_TRUE(same.OpenForRead(read, ""));
    EXPECT_EQ(same.ReadDword("value", 0), 42u);
}

TEST_F(RegKeyTest, ValuesEnumerateInOrderWithTheirSizes) {
    RegWriteKey key;
    ASSERT_TRUE(key.CreateForWrite(root_, "E"));
    key.WriteDword("First", 1);
    key.WriteString("Longest_Name", "0123456789");
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_TRUE(key.EnumValue(1, name, type, data));
    EXPECT_EQ(name, "Longest_Name");
    EXPECT_EQ(type, plxreg::type_string);
    // Indexes start at 0, so with two values 2 is the first past the end, and that is how a loop
    // over the values stops.
    EXPECT_FALSE(key.EnumValue(2, name, type, data));
    // Both maxima count the final NUL: the 12 characters of Longest_Name give 13, and the ten
    // digits give 11, more than the 4 bytes of the DWORD.
    EXPECT_EQ(key.GetMaxValueNameLength(), 13u);
    EXPECT_EQ(key.GetMaxValueLength(), 11u);
}

TEST_F(RegKeyTest, DeletePathRemovesAValueFirstThenAKeyTree) {
    RegWriteKey key;
    ASSERT_TRUE(key.CreateForWrite(root_, "T\\Same\\Deep\\Deeper"));
    key.WriteDword("V", 1);
    RegWriteKey t;
    ASSERT_TRUE(t.CreateForWrite(root_, "T"));
    // T now has a value and a subkey both called Same, so the path T\Same can mean either.
    t.WriteDword("Same", 5);

    // The first call takes the value and leaves the key of that name with all below it; the same
    // call again finds no value and removes the key tree, but not its parent T.
    EXPECT_TRUE(RegWriteKey::DeletePath(root_, "T\\Same"));
    EXPECT_EQ(tree_.value("HKEY_LOCAL_MACHINE\\T", "Same"), nullptr);
    EXPECT_NE(tree_.key("HKEY_LOCAL_MACHINE\\T\\Same\\Deep\\Deeper"), nullptr);

    EXPECT_TRUE(RegWriteKey::DeletePath(root_, "T\\Same"));
    EXPECT_EQ(tree_.key("HKEY_LOCAL_MACHINE\\T\\Same"), nullptr);
    EXPECT_NE(tree_.key("HKEY_LOCAL_MACHINE\\T"), nullptr);
}

TEST_F(RegKeyTest, DeletePathOfAMissingKeyCreatesTheParentsAndFails) {
    // Looking for the last component opens its parent for writing, which creates New\Parents on
    // the way. The call still gives false because there was nothing to delete, and Missing itself
    // is not created.
    EXPECT_FALSE(RegWriteKey::DeletePath(root_, "New\\Parents\\Missing"));
    EXPECT_NE(tree_.key("HKEY_LOCAL_MACHINE\\New\\Parents"), nullptr);
    EXPECT_EQ(tree_.key("HKEY_LOCAL_MACHINE\\New\\Parents\\Missing"), nullptr);
}

} // namespace
