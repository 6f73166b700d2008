// The configuration readers: a registry file with two B/IP ports and a BDT,
// every default and limit of the port table, the BDT writer's round trip and
// refusals, the global and per-port settings, and the switch readers.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "util_config.h"
#include "utils_fixture.h"

namespace {

using utilstest::kParameters;

// Exercises the configuration functions by composing registry text, starting the system layer on
// it and comparing what the Cfg functions return. The helpers build that text section by section,
// and kTwoBipPorts is the body several tests share. Each Config test starts its own store before
// its first Cfg call. Values written are often read back by path through the OSA functions, to
// show where they landed. Arrays that the readers allocate have to be released with OSAFree, since
// the fixture checks the heap. The CmdLine tests at the end work on plain strings and need no
// store.
std::string section(const std::string& key) {
    return "[" + kParameters + "\\" + key + "]\n";
}

// The dwords are hexadecimal: 64 is network 100, c8 is 200, 20 is 32 table entries, 3c is 60 and
// 101 is 257. The raw strings keep the backslashes before inner quotes, which the store's text
// form needs. Entry 1 leaves values out on purpose, because several tests expect defaults there;
// adding one changes their results.
const std::string kTwoBipPorts = section("Nl\\Port_Table") + "\"Num_Entries\"=dword:00000002\n\n" +
                                 section("Nl\\Port_Table\\Entry0") +
                                 R"("Port"=dword:00000001
"Dnet"=dword:00000064
"Type"=dword:00000000
"Protocol"=dword:00000001
"Label"="B/IP main"
"Nic"="127.0.0.1"
"Secondary_Info"="/UDP:47808 /BROADCAST:\"127.255.255.255\""
"Connected"=dword:00000001

)" + section("Nl\\Port_Table\\Entry0\\Bip") +
                                 R"("Bbmd"=dword:00000001
"Fdt_Present"=dword:00000001
"Max_Fdt_Entries"=dword:00000020
"This_Subnet_Mask"="255.0.0.0"
"Two_Hops"=dword:00000000
"Num_Bdt_Entries"=dword:00000002
"Bdt_Entry0"="/IP:\"127.0.0.2\" /UDP:\"47808\" /SUBNET:\"255.255.255.255\""
"Bdt_Entry1"="/IP:\"127.0.0.3\" /UDP:\"47809\""

)" + section("Nl\\Port_Table\\Entry1") +
                                 R"("Port"=dword:00000002
"Dnet"=dword:000000c8
"Protocol"=dword:00000001
"Nic"="127.0.0.5"
"Connected"=dword:00000101

)" + section("Nl\\Port_Table\\Entry1\\Bip") +
                                 R"("Foreign_Device"=dword:00000001
"Fd_Bbmd_Ip"="127.0.0.2"
"Fd_Time_To_Live"=dword:0000003c

)";

// NL_PORT_ENTRY is byte-packed: its fields are compared as values (+field),
// never bound to a reference at an unaligned address.
class Config : public utilstest::StackTest {
protected:
    // Left empty so that each test can choose its store text first; calling a Cfg function before
    // start or write_store_now would find no running layer.
    void SetUp() override {}
    // Starts on the body, or replaces the store as a writer does (a new file
    // renamed over it) so that the running layer reads the new one.
    void write_store_now(const std::string& body) {
        if (!started) {
            start(body);
            return;
        }
        // The temporary name is the registry's own with a suffix, so both files are in one
        // directory and the rename replaces the store in a single step.
        const std::string temp = env.registry() + ".new";
        utilstest::write_store(temp, log(), body);
        std::filesystem::rename(temp, env.registry());
    }
    // Port-table entry n with the given values (dword or "text" forms).
    static std::string entry(int n, const std::string& values) {
        // Every line in values must bring its own newline; the one added here makes the blank line
        // that ends the section.
        return section("Nl\\Port_Table\\Entry" + std::to_string(n)) + values + "\n";
    }
    // The argument is the hexadecimal digits of the dword, so "ffffffff" stands for -1.
    static std::string num_entries(const std::string& dword) {
        return section("Nl\\Port_Table") + "\"Num_Entries\"=dword:" + dword + "\n\n";
    }
    // Reads the whole table; FALSE keeps what the reader returned.
    BOOLEAN read_table(std::vector<NL_PORT_ENTRY>* out, int32_t room, int32_t* count) {
        // The entries are zeroed first, so one the reader did not fill shows Port 0 and a null
        // Ptp_Dnets. count goes in as the room in the array and comes back as the number of
        // entries in the table, which can be larger.
        out->assign(static_cast<size_t>(room), NL_PORT_ENTRY{});
        *count = room;
        return CfgReadNlPortTable(out->data(), count);
    }
    // The pointers are not cleared, so this may run only once on a table that was read.
    static void free_dnets(std::vector<NL_PORT_ENTRY>& table) {
        for (NL_PORT_ENTRY& e : table)
            if (e.Ptp_Dnets != nullptr)
                OSAFree(e.Ptp_Dnets);
    }
};

TEST_F(Config, TwoBipPortsReadWithTheirValuesAndDefaults) {
    start(kTwoBipPorts);
    int32_t count = 0;
    // With a null array the reader only tells the number of entries, which is how a caller sizes
    // its array.
    ASSERT_TRUE(CfgReadNlPortTable(nullptr, &count));
    EXPECT_EQ(count, 2);
    std::vector<NL_PORT_ENTRY> table;
    ASSERT_TRUE(read_table(&table, count, &count));
    EXPECT_EQ(count, 2);

    const NL_PORT_ENTRY& a = table[0];
    EXPECT_EQ(+a.Port, 1u);
    EXPECT_EQ(+a.Dnet, 100u);
    EXPECT_EQ(+a.Type, 0u);
    EXPECT_EQ(+a.Protocol, 1);
    EXPECT_STREQ(a.Label, "B/IP main");
    EXPECT_STREQ(a.Nic, "127.0.0.1");
    EXPECT_STREQ(a.Secondary_Info, "/UDP:47808 /BROADCAST:\"127.255.255.255\"");
    // The stored 257 of entry 1 and the missing value of entry 0's optional fields are separate
    // cases; here Connected is plainly stored as 1.
    EXPECT_EQ(+a.Connected, 1u);
    EXPECT_EQ(+a.Ptp_Performance, 255);
    EXPECT_EQ(+a.Ptp_Dnets, nullptr);
    EXPECT_EQ(+a.Num_Ptp_Dnets, 0u);
    EXPECT_EQ(+a.Ptp_Permanent, 0);

    // Entry 1 leaves out Label, Type, Secondary_Info and stores Connected 257.
    const NL_PORT_ENTRY& b = table[1];
    EXPECT_EQ(+b.Port, 2u);
    EXPECT_EQ(+b.Dnet, 200u);
    EXPECT_EQ(+b.Type, 0u);
    EXPECT_EQ(+b.Protocol, 1);
    // A missing Label is made from the port number in braces, here Port 2.
    EXPECT_STREQ(b.Label, "{2}");
    EXPECT_STREQ(b.Nic, "127.0.0.5");
    EXPECT_STREQ(b.Secondary_Info, "");
    EXPECT_EQ(+b.Connected, 1u);
    EXPECT_EQ(+b.Ptp_Performance, 255);
    EXPECT_EQ(+b.Ptp_Dnets, nullptr);

    // The data link's switches in Secondary_Info.
    int32_t udp = 0;
    EXPECT_TRUE(CmdLineGetInt(a.Secondary_Info, "UDP", &udp));
    EXPECT_EQ(udp, 47808);
    char bcast[24];
    // The key is in lower case while the text has /BROADCAST, since keys match without regard to
    // case. The quotes around the value are not part of the result.
    EXPECT_TRUE(CmdLineGetString(a.Secondary_Info, "broadcast", bcast, sizeof bcast));
    EXPECT_STREQ(bcast, "127.255.255.255");
}

TEST_F(Config, PerPortBipSettingsAndTheirDefaults) {
    start(kTwoBipPorts);
    // Each row gives the entry, the setting, the default passed in and the value expected. Where
    // entry 1 stores nothing the expected value is the default, such as 16 foreign-device entries
    // against the 32 stored for entry 0.
    struct {
        uint32_t entry;
        uint32_t setting;
        int32_t def;
        int32_t expected;
    } cases[] = {
        {0, CFG_PORT_BIP_BBMD, 0, 1},
        {1, CFG_PORT_BIP_BBMD, 0, 0},
        {0, CFG_PORT_BIP_FDT_PRESENT, 0, 1},
        {0, CFG_PORT_BIP_MAX_FDT_ENTRIES, CFG_DEF_MAX_FDT_ENTRIES, 32},
        {1, CFG_PORT_BIP_MAX_FDT_ENTRIES, CFG_DEF_MAX_FDT_ENTRIES, 16},
        {1, CFG_PORT_BIP_FOREIGN_DEVICE, 0, 1},
        {1, CFG_PORT_BIP_FD_BBMD_UDP, CFG_DEF_FD_BBMD_UDP, 47808},
        {1, CFG_PORT_BIP_FD_TIME_TO_LIVE, CFG_DEF_FD_TIME_TO_LIVE, 60},
        {0, CFG_PORT_BIP_FD_TIME_TO_LIVE, CFG_DEF_FD_TIME_TO_LIVE, 1800},
        {0, CFG_PORT_BIP_TWO_HOPS, CFG_DEF_TWO_HOPS, 0},
        {1, CFG_PORT_BIP_TWO_HOPS, CFG_DEF_TWO_HOPS, 1},
        {0, CFG_PORT_COUNT, 77, 77}, // no such setting: the default
        {0, 0xFFFFFFFF, -5, -5},
    };
    for (auto& c : cases) {
        // Neither a default nor an expected value, so a reader that returned TRUE without storing
        // anything would be noticed.
        int32_t v = 12345;
        EXPECT_TRUE(CfgReadPortLong(c.entry, c.setting, &v, c.def));
        EXPECT_EQ(v, c.expected) << "entry " << c.entry << " setting " << c.setting;
    }
    char text[24];
    uint32_t size = sizeof text;
    ASSERT_TRUE(CfgReadPortString(0, CFG_PORT_BIP_THIS_SUBNET_MASK, text, &size, ""));
    EXPECT_STREQ(text, "255.0.0.0");
    // size is passed by address, so it is set again before each call to offer the full buffer
    // whatever the last call left in it.
    size = sizeof text;
    ASSERT_TRUE(CfgReadPortString(1, CFG_PORT_BIP_FD_BBMD_IP, text, &size, ""));
    EXPECT_STREQ(text, "127.0.0.2");
    size = sizeof text;
    ASSERT_TRUE(CfgReadPortString(1, CFG_PORT_BIP_THIS_SUBNET_MASK, text, &size, ""));
    EXPECT_STREQ(text, "");
    // Writers: a value read back; an index outside the settings fails.
    EXPECT_TRUE(CfgWritePortLong(1, CFG_PORT_BIP_FD_BBMD_UDP, 47809));
    // Both v and the default are 0, so 47809 can only come from the value just written.
    int32_t v = 0;
    CfgReadPortLong(1, CFG_PORT_BIP_FD_BBMD_UDP, &v, 0);
    EXPECT_EQ(v, 47809);
    EXPECT_FALSE(CfgWritePortLong(1, CFG_PORT_COUNT, 1));
    EXPECT_TRUE(CfgWritePortString(1, CFG_PORT_PTP_PASSWORD, "secret"));
    size = sizeof text;
    ASSERT_TRUE(CfgReadPortString(1, CFG_PORT_PTP_PASSWORD, text, &size, ""));
    EXPECT_STREQ(text, "secret");
    EXPECT_FALSE(CfgWritePortString(1, CFG_PORT_COUNT, "x"));
    // The value landed where the table says.
    char raw[16];
    size = sizeof raw;
    // Reading by the literal path proves the setting's name; writing and reading through the same
    // index would agree even if the path were wrong.
    ASSERT_TRUE(OSAReadString("Nl\\Port_Table\\Entry1\\Ptp_Password", raw, &size, nullptr));
    EXPECT_STREQ(raw, "secret");
}

TEST_F(Config, InPasswordsAreAStringList) {
    start(kTwoBipPorts);
    // The literal adds a NUL of its own after the last string, and that NUL ends the list: 4 + 4 +
    // 1 = 9 octets, all counted in the size.
    const char list[] = "one\0two\0";
    ASSERT_TRUE(OSAWriteMultiString("Nl\\Port_Table\\Entry0\\Ptp\\In_Passwords", list));
    uint32_t size = 0;
    ASSERT_TRUE(CfgReadPortMultiString(0, CFG_PORT_PTP_IN_PASSWORDS, nullptr, &size, nullptr));
    EXPECT_EQ(size, sizeof list);
    std::vector<char> buf(size);
    ASSERT_TRUE(CfgReadPortMultiString(0, CFG_PORT_PTP_IN_PASSWORDS, buf.data(), &size, nullptr));
    EXPECT_EQ(std::string(buf.data(), size), std::string(list, sizeof list));
    // A missing list gives the empty list.
    size = 0;
    ASSERT_TRUE(CfgReadPortMultiString(1, CFG_PORT_PTP_IN_PASSWORDS, nullptr, &size, nullptr));
    // The empty list is its terminating NUL alone.
    EXPECT_EQ(size, 1u);
}

TEST_F(Config, BdtOfAPortReadsWithAnEmptySubnetWhenTheSwitchIsMissing) {
    start(kTwoBipPorts);
    int32_t count = 0;
    BDT_ENTRY* bdt = CfgReadBDT(0, &count);
    ASSERT_NE(bdt, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(bdt[0].Ip, "127.0.0.2");
    EXPECT_STREQ(bdt[0].Udp, "47808");
    EXPECT_STREQ(bdt[0].Subnet, "255.255.255.255");
    EXPECT_STREQ(bdt[1].Ip, "127.0.0.3");
    EXPECT_STREQ(bdt[1].Udp, "47809");
    EXPECT_STREQ(bdt[1].Subnet, "");
    // The table belongs to the caller, who frees it as one block.
    OSAFree(bdt);
    // Starts at 5 to show that the reader sets the count. A null result with count 0 means there
    // is no table, while an unreadable one gives null with -1.
    count = 5;
    EXPECT_EQ(CfgReadBDT(1, &count), nullptr); // no BDT
    EXPECT_EQ(count, 0);
}

TEST_F(Config, ATableLargerThanTheArrayFillsTheArrayAndTellsTheCount) {
    start(num_entries("00000003") + entry(0, "\"Port\"=dword:00000001\n") +
          entry(1, "\"Port\"=dword:00000002\n") + entry(2, "\"Port\"=dword:00000003\n"));
    std::vector<NL_PORT_ENTRY> table;
    int32_t count = 0;
    // Too small an array is not an error: two entries are filled and the count is still 3. A
    // caller must therefore walk no further than the smaller of its room and the count.
    ASSERT_TRUE(read_table(&table, 2, &count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(+table[0].Port, 1u);
    EXPECT_EQ(+table[1].Port, 2u);
    // A larger array reads only the entries there are.
    ASSERT_TRUE(read_table(&table, 5, &count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(+table[2].Port, 3u);
    // Still zero from read_table, as the reader leaves the places past the last entry alone.
    EXPECT_EQ(+table[3].Port, 0u);
}

TEST_F(Config, DefaultsOfAnEntryWithOnlyAPort) {
    start(num_entries("00000001") + entry(0, "\"Port\"=dword:00000007\n"));
    std::vector<NL_PORT_ENTRY> table;
    int32_t count = 0;
    ASSERT_TRUE(read_table(&table, 1, &count));
    const NL_PORT_ENTRY& e = table[0];
    EXPECT_EQ(+e.Port, 7u);
    EXPECT_EQ(+e.Dnet, 0u);
    EXPECT_EQ(+e.Type, 0u);
    // A missing Protocol reads as -1, which keeps it apart from a stored 0.
    EXPECT_EQ(+e.Protocol, -1);
    EXPECT_STREQ(e.Label, "{7}");
    EXPECT_STREQ(e.Nic, "");
    EXPECT_STREQ(e.Secondary_Info, "");
    EXPECT_EQ(+e.Connected, 1u);
    EXPECT_EQ(+e.Ptp_Performance, 255);
    EXPECT_EQ(+e.Ptp_Dnets, nullptr);
    EXPECT_EQ(+e.Num_Ptp_Dnets, 0u);
    EXPECT_EQ(+e.Ptp_Permanent, 0);
}

TEST_F(Config, MissingTableHasNoEntries) {
    start();
    // Starts at 9 so that the 0 must come from the reader. A table that is absent counts as an
    // empty one and the read succeeds.
    int32_t count = 9;
    ASSERT_TRUE(CfgReadNlPortTable(nullptr, &count));
    EXPECT_EQ(count, 0);
    std::vector<NL_PORT_ENTRY> table;
    ASSERT_TRUE(read_table(&table, 2, &count));
    EXPECT_EQ(count, 0);
}

// values holds the registry lines of the single entry and ok whether the read must succeed; what
// names the row in a failure message.
struct LimitCase {
    const char* what;
    std::string values;
    bool ok;
};

TEST_F(Config, ValuesOutOfRangeAreRefusedOrBounded) {
    // Each pair is the longest text that fits and one character more: 15 for Label, 255 for Nic
    // and Secondary_Info. Longer text fails the read instead of being cut.
    const std::string s15(15, 'L'), s16(16, 'L'), s255(255, 'n'), s256(256, 'n');
    // Port is the one value without a default here, so leaving it out or storing it as text fails.
    // It must lie between 0 and 255, both included.
    const LimitCase cases[] = {
        {"no Port", "\"Dnet\"=dword:00000001\n", false},
        {"Port 256", "\"Port\"=dword:00000100\n", false},
        {"Port -1", "\"Port\"=dword:ffffffff\n", false},
        {"Port 0", "\"Port\"=dword:00000000\n", true},
        {"Port 255", "\"Port\"=dword:000000ff\n", true},
        {"Port as text", "\"Port\"=\"5\"\n", false},
        {"Label 15", "\"Port\"=dword:1\n\"Label\"=\"" + s15 + "\"\n", true},
        {"Label 16", "\"Port\"=dword:1\n\"Label\"=\"" + s16 + "\"\n", false},
        {"Nic 255", "\"Port\"=dword:1\n\"Nic\"=\"" + s255 + "\"\n", true},
        {"Nic 256", "\"Port\"=dword:1\n\"Nic\"=\"" + s256 + "\"\n", false},
        {"Secondary_Info 255", "\"Port\"=dword:1\n\"Secondary_Info\"=\"" + s255 + "\"\n", true},
        {"Secondary_Info 256", "\"Port\"=dword:1\n\"Secondary_Info\"=\"" + s256 + "\"\n", false},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row starts the layer and the later ones replace the store under it, so each
        // row sees only its own values.
        write_store_now(num_entries("00000001") + entry(0, c.values));
        std::vector<NL_PORT_ENTRY> table;
        int32_t count = 0;
        EXPECT_EQ(read_table(&table, 1, &count), c.ok ? TRUE : FALSE);
        // The count is given even when the entry itself is refused.
        EXPECT_EQ(count, 1);
    }
}

TEST_F(Config, BoundedValues) {
    // The dwords are 257, 300 and 7, each outside what its field keeps, yet the read succeeds:
    // these three values are brought into range where a bad Port would be refused.
    start(num_entries("00000001") + entry(0, "\"Port\"=dword:00000003\n"
                                             "\"Connected\"=dword:00000101\n"
                                             "\"Ptp_Performance\"=dword:0000012c\n"
                                             "\"Ptp_Permanent\"=dword:00000007\n"));
    std::vector<NL_PORT_ENTRY> table;
    int32_t count = 0;
    ASSERT_TRUE(read_table(&table, 1, &count));
    EXPECT_EQ(+table[0].Connected, 1u);        // only the low octet counts
    EXPECT_EQ(+table[0].Ptp_Performance, 255); // above 255 becomes 255
    EXPECT_EQ(+table[0].Ptp_Permanent, 1);     // any non-zero value is 1
    ASSERT_TRUE(
        OSAWriteLong("Nl\\Port_Table\\Entry0\\Ptp_Performance", static_cast<int32_t>(0x80000000)));
    // 0x1FF & 0xFF is 255, so the low octet can also give the largest value. The Ptp_Performance
    // written just before is negative as an int32_t and still reads as 255, not as 0.
    ASSERT_TRUE(OSAWriteLong("Nl\\Port_Table\\Entry0\\Connected", 0x1FF));
    ASSERT_TRUE(read_table(&table, 1, &count));
    EXPECT_EQ(+table[0].Ptp_Performance, 255);
    EXPECT_EQ(+table[0].Connected, 255u);
}

TEST_F(Config, PtpDnetsKeepTheNetworkNumbers) {
    start(num_entries("00000002") + entry(0, "\"Port\"=dword:1\n\"Type\"=dword:2\n") +
          entry(1, "\"Port\"=dword:2\n\"Type\"=dword:2\n"));
    // The literal is split after each NUL because a digit right behind \0 would join the escape:
    // "5\0" and "70000" in one piece would contain \070. Of the seven strings, 70000 and -1 are
    // outside 16 bits and junk is no number, so all three are dropped; 0x10 reads as 16 and 017 as
    // octal 15.
    const char dnets[] = "5\0"
                         "0x10\0"
                         "70000\0"
                         "-1\0"
                         "65535\0"
                         "017\0"
                         "junk\0";
    ASSERT_TRUE(OSAWriteMultiString("Nl\\Port_Table\\Entry0\\Ptp_Dnets", dnets));
    const char none[] = "70000\0"
                        "junk\0";
    ASSERT_TRUE(OSAWriteMultiString("Nl\\Port_Table\\Entry1\\Ptp_Dnets", none));
    std::vector<NL_PORT_ENTRY> table;
    int32_t count = 0;
    ASSERT_TRUE(read_table(&table, 2, &count));
    ASSERT_NE(+table[0].Ptp_Dnets, nullptr);
    // The numbers are copied out here, before free_dnets releases the array.
    std::vector<uint16_t> got(table[0].Ptp_Dnets, table[0].Ptp_Dnets + table[0].Num_Ptp_Dnets);
    EXPECT_EQ(got, (std::vector<uint16_t>{5, 16, 65535, 15}));
    // When no string survives, the pointer is null and the count 0, rather than an allocated array
    // of length zero.
    EXPECT_EQ(+table[1].Ptp_Dnets, nullptr);
    EXPECT_EQ(+table[1].Num_Ptp_Dnets, 0u);
    free_dnets(table);
}

TEST_F(Config, TheSpecifiedDnetsExample) {
    start(num_entries("00000001") + entry(0, "\"Port\"=dword:1\n"));
    // The entry stores no Type, and its list is read all the same. Only 70000 is dropped, leaving
    // 5 and 16 in their stored order.
    const char dnets[] = "5\0"
                         "0x10\0"
                         "70000\0";
    ASSERT_TRUE(OSAWriteMultiString("Nl\\Port_Table\\Entry0\\Ptp_Dnets", dnets));
    std::vector<NL_PORT_ENTRY> table;
    int32_t count = 0;
    ASSERT_TRUE(read_table(&table, 1, &count));
    ASSERT_EQ(+table[0].Num_Ptp_Dnets, 2u);
    EXPECT_EQ(table[0].Ptp_Dnets[0], 5);
    EXPECT_EQ(table[0].Ptp_Dnets[1], 16);
    free_dnets(table);
}

TEST_F(Config, AFailedReadGivesBackTheArraysItMade) {
    // Entry 0 reads with an array of network numbers, entry 1 fails; the
    // fixture checks that no heap block is left.
    start(num_entries("00000002") + entry(0, "\"Port\"=dword:1\n") +
          entry(1, "\"Port\"=dword:300\n"));
    const char dnets[] = "5\0";
    ASSERT_TRUE(OSAWriteMultiString("Nl\\Port_Table\\Entry0\\Ptp_Dnets", dnets));
    std::vector<NL_PORT_ENTRY> table;
    int32_t count = 0;
    EXPECT_FALSE(read_table(&table, 2, &count));
    // After a failed read the pointer is null again, so a caller has nothing to free and must not
    // keep an earlier copy of it.
    EXPECT_EQ(+table[0].Ptp_Dnets, nullptr);
}

TEST_F(Config, ANegativeEntryCountIsRefused) {
    start(num_entries("ffffffff"));
    // The non-zero start shows that a refused table also resets the count, here from a stored -1.
    int32_t count = 5;
    EXPECT_FALSE(CfgReadNlPortTable(nullptr, &count));
    EXPECT_EQ(count, 0);
    std::vector<NL_PORT_ENTRY> table;
    EXPECT_FALSE(read_table(&table, 3, &count));
    EXPECT_EQ(count, 0);
    // The most negative count, put in place of -1 while the layer is running.
    write_store_now(num_entries("80000000"));
    count = 5;
    EXPECT_FALSE(CfgReadNlPortTable(nullptr, &count));
    EXPECT_EQ(count, 0);
}

TEST_F(Config, WritingBackDnetAndConnected) {
    start(kTwoBipPorts);
    std::vector<NL_PORT_ENTRY> table;
    int32_t count = 0;
    ASSERT_TRUE(read_table(&table, 2, &count));
    // The changes are made in memory only; the second read, into a fresh array, shows which of
    // them reached the store. Dnet and Connected did, while the altered Nic still has its old
    // text.
    table[0].Dnet = 1000;
    table[0].Connected = 0;
    table[1].Dnet = 2000;
    table[1].Nic[0] = 'X'; // not written
    ASSERT_TRUE(CfgWriteNlPortTable(table.data(), 2));
    std::vector<NL_PORT_ENTRY> again;
    ASSERT_TRUE(read_table(&again, 2, &count));
    EXPECT_EQ(+again[0].Dnet, 1000u);
    EXPECT_EQ(+again[0].Connected, 0u);
    EXPECT_EQ(+again[1].Dnet, 2000u);
    EXPECT_EQ(+again[1].Connected, 1u);
    EXPECT_STREQ(again[1].Nic, "127.0.0.5");
    EXPECT_STREQ(again[0].Label, "B/IP main");
    // Zero entries is a valid request that writes nothing, so it succeeds; a negative count or a
    // null table with entries to write does not.
    EXPECT_TRUE(CfgWriteNlPortTable(table.data(), 0));
    EXPECT_FALSE(CfgWriteNlPortTable(table.data(), -1));
    EXPECT_FALSE(CfgWriteNlPortTable(nullptr, 1));
}

// ---- BDT writer ----

BDT_ENTRY bdt(const std::string& ip, const std::string& udp, const std::string& subnet) {
    // The entry starts zeroed and strncpy leaves the last octet alone, so every field ends in a
    // NUL; longer text is silently cut to the field.
    BDT_ENTRY e{};
    std::strncpy(e.Ip, ip.c_str(), sizeof e.Ip - 1);
    std::strncpy(e.Udp, udp.c_str(), sizeof e.Udp - 1);
    std::strncpy(e.Subnet, subnet.c_str(), sizeof e.Subnet - 1);
    return e;
}

TEST_F(Config, AWrittenBdtReadsBackTheSame) {
    start(kTwoBipPorts);
    // Values that strain the quoting: quotes, blanks, empty fields, text that looks like a switch
    // and lines close to the limit of 79 characters. In the 77-character row the parts are 29, 13
    // and 33 with two blanks between. The last row is accepted because the search for IP meets the
    // real switch first.
    const std::vector<BDT_ENTRY> table = {
        bdt("127.0.0.9", "47808", "255.255.255.255"),
        bdt("a\"b", "1", ""),
        bdt("with space", "", "x y"),
        bdt("", "", ""),
        bdt(std::string(23, '1'), std::string(6, '2'), std::string(23, '3')), // 77 characters
        bdt("\"\"", "\"", "IP:1"),
        bdt(std::string(20, '"'), "47808", "255.0.0.0"), // 79 characters with the quotes doubled
        bdt("1.2.3.4", "/IP:x", ""),                     // a switch that comes after the real one
    };
    // Port entry 1 has no BDT in the store, so the count read back below must also come from this
    // write.
    ASSERT_TRUE(CfgWriteBDT(1, table.data(), static_cast<int32_t>(table.size())));
    // Room for the 79 characters an entry may have and the NUL.
    char text[80];
    uint32_t size = sizeof text;
    ASSERT_TRUE(OSAReadString("Nl\\Port_Table\\Entry1\\Bip\\Bdt_Entry0", text, &size, nullptr));
    EXPECT_STREQ(text, "/IP:\"127.0.0.9\" /UDP:\"47808\" /SUBNET:\"255.255.255.255\"");
    int32_t count = 0;
    BDT_ENTRY* back = CfgReadBDT(1, &count);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(count, static_cast<int32_t>(table.size()));
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(back[i].Ip, table[i].Ip) << i;
        EXPECT_STREQ(back[i].Udp, table[i].Udp) << i;
        EXPECT_STREQ(back[i].Subnet, table[i].Subnet) << i;
    }
    OSAFree(back);
}

TEST_F(Config, ABdtEntryThatWouldNotFitOrNotReadBackIsRefused) {
    start(kTwoBipPorts);
    BDT_ENTRY no_nul = bdt("1", "2", "3");
    // Fills the field to its last octet, so the writer has to look for the NUL within the field's
    // size.
    std::memset(no_nul.Ip, 'x', sizeof no_nul.Ip);
    // In the row with -udp:9 the text would begin /IP:"-udp:9", and a search for UDP would stop
    // inside the quotes and return the wrong value. Refusing the row keeps to the rule that what
    // is written reads back the same.
    const BDT_ENTRY cases[] = {
        bdt(std::string(23, '"'), "47808", "255.255.255.255"), // quotes doubled: 91 characters
        bdt(std::string(21, '"'), "47808", "255.0.0.0"),       // 81 characters
        no_nul,                                                // a field without its NUL
        bdt("-udp:9", "47808", ""),                            // a switch inside a value
        bdt("/UDP:x", "1", ""),                                // found before the real /UDP
    };
    for (const BDT_ENTRY& c : cases) {
        const BDT_ENTRY table[2] = {bdt("127.0.0.7", "47808", ""), c};
        EXPECT_FALSE(CfgWriteBDT(0, table, 2)) << c.Ip;
        // Nothing was written: the table is still the one of the store.
        int32_t count = 0;
        BDT_ENTRY* back = CfgReadBDT(0, &count);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(count, 2);
        EXPECT_STREQ(back[0].Ip, "127.0.0.2");
        OSAFree(back);
    }
    EXPECT_FALSE(CfgWriteBDT(0, nullptr, 1));
    EXPECT_FALSE(CfgWriteBDT(0, nullptr, -1));
    // Writing zero entries empties the table, so this has to come after the loop, which needs the
    // stored BDT intact.
    EXPECT_TRUE(CfgWriteBDT(0, nullptr, 0));
    int32_t count = 9;
    EXPECT_EQ(CfgReadBDT(0, &count), nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(Config, UnreadableBdtsGiveNullAndMinusOne) {
    const std::string long_entry = "/IP:\"" + std::string(80, '1') + "\"";
    // Entry 0 stores a count of -1 and entry 1 one of 2147483647 with no entries behind it. Entry
    // 2 has a good first entry and a second of 86 characters, so it fails part-way. Entry 3 holds
    // exactly 79 characters. No Num_Entries is stored, as reading a BDT does not depend on it.
    start(section("Nl\\Port_Table\\Entry0\\Bip") + "\"Num_Bdt_Entries\"=dword:ffffffff\n\n" +
          section("Nl\\Port_Table\\Entry1\\Bip") + "\"Num_Bdt_Entries\"=dword:7fffffff\n\n" +
          section("Nl\\Port_Table\\Entry2\\Bip") + "\"Num_Bdt_Entries\"=dword:00000002\n" +
          "\"Bdt_Entry0\"=\"/IP:\\\"1.2.3.4\\\"\"\n" + "\"Bdt_Entry1\"=\"" + "/IP:\\\"" +
          std::string(80, '1') + "\\\"\"\n\n" + section("Nl\\Port_Table\\Entry3\\Bip") +
          "\"Num_Bdt_Entries\"=dword:00000001\n" + "\"Bdt_Entry0\"=\"" + std::string(79, 'x') +
          "\"\n\n");
    const uint32_t blocks = OSAGetStatus(OSA_STAT_HEAP_BLOCKS);
    for (uint32_t entry : {0u, 1u, 2u}) {
        int32_t count = 0;
        EXPECT_EQ(CfgReadBDT(entry, &count), nullptr) << entry;
        EXPECT_EQ(count, -1) << entry;
    }
    // The same number of blocks as before the loop shows that the failed reads gave back whatever
    // they had allocated.
    EXPECT_EQ(OSAGetStatus(OSA_STAT_HEAP_BLOCKS), blocks);
    // 79 characters are the most an entry holds.
    int32_t count = 0;
    BDT_ENTRY* ok = CfgReadBDT(3, &count);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(count, 1);
    // The text is all x and holds no switch, so the entry reads as empty fields rather than as an
    // error.
    EXPECT_STREQ(ok[0].Ip, "");
    OSAFree(ok);
    // Without a place for the count the reader returns null.
    EXPECT_EQ(CfgReadBDT(0, nullptr), nullptr);
}

TEST_F(Config, BdtValuesAreCutToTheirFields) {
    start(section("Nl\\Port_Table\\Entry0\\Bip") + "\"Num_Bdt_Entries\"=dword:00000001\n" +
          "\"Bdt_Entry0\"=\"/ip:" + std::string(30, 'a') + " /udp:1234567 -Subnet:\\\"m\\\"\"\n\n");
    // Reading cuts long values where writing refuses them: 30 characters become 23 for Ip, and
    // 1234567 becomes 123456 for Udp. The text also mixes unquoted values, a dash and other letter
    // cases, all of which the reader accepts.
    int32_t count = 0;
    BDT_ENTRY* e = CfgReadBDT(0, &count);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(std::string(e[0].Ip), std::string(23, 'a'));
    EXPECT_STREQ(e[0].Udp, "123456");
    EXPECT_STREQ(e[0].Subnet, "m");
    OSAFree(e);
}

// ---- global settings ----

TEST_F(Config, GlobalSettingsAndTheirDefaults) {
    // Only one setting is stored, 0x40 or 64, so the other rows must give the defaults.
    // CFG_GLOBAL_COUNT lies past the last setting and simply returns the default passed in.
    start(section("Dl") + "\"Def_Rcv_Queue\"=dword:00000040\n\n");
    struct {
        uint32_t setting;
        int32_t def;
        int32_t expected;
    } cases[] = {
        {CFG_DL_DEF_RCV_QUEUE, CFG_DEF_RCV_QUEUE, 64},
        {CFG_DL_DEF_XMT_QUEUE, CFG_DEF_XMT_QUEUE, 150},
        {CFG_DL_SOCKET_BUFFER_SIZE, CFG_DEF_SOCKET_BUFFER_SIZE, 32768},
        {CFG_DL_BIP_BBMD_QUEUE, CFG_DEF_BBMD_QUEUE, 150},
        {CFG_DL_BIP_MAX_FD_TOTAL, CFG_DEF_MAX_FD_TOTAL, 16},
        {CFG_GLOBAL_COUNT, 3, 3},
    };
    for (auto& c : cases) {
        int32_t v = -99;
        EXPECT_TRUE(CfgReadLong(c.setting, &v, c.def));
        EXPECT_EQ(v, c.expected) << c.setting;
    }
    EXPECT_TRUE(CfgWriteLong(CFG_DL_BIP_MAX_FD_TOTAL, 4));
    int32_t v = 0;
    // Read by path with a default of 0, so the 4 shows that the write reached this name.
    ASSERT_TRUE(OSAReadLong("Dl\\Bip\\Max_Fd_Total", &v, 0));
    EXPECT_EQ(v, 4);
    // Reading an index outside the settings gives the default, but writing to one fails.
    EXPECT_FALSE(CfgWriteLong(CFG_GLOBAL_COUNT, 4));
}

TEST_F(Config, GlobalStringSettings) {
    start();
    uint32_t size = 0;
    ASSERT_TRUE(CfgReadMultiString(CFG_DL_AUTO_LOAD_SUBDLS, nullptr, &size, nullptr));
    EXPECT_EQ(size, 1u); // the empty list
    const char libs[] = "/opt/a.so\0/opt/b.so\0";
    ASSERT_TRUE(OSAWriteMultiString("Dl\\Auto_Load_subDLs", libs));
    ASSERT_TRUE(CfgReadMultiString(CFG_DL_AUTO_LOAD_SUBDLS, nullptr, &size, nullptr));
    // 9 + 1 + 9 + 1 characters and the final NUL make 21. The first call only asks for this size;
    // the buffer is then made to fit.
    ASSERT_EQ(size, sizeof libs);
    std::vector<char> buf(size);
    ASSERT_TRUE(CfgReadMultiString(CFG_DL_AUTO_LOAD_SUBDLS, buf.data(), &size, nullptr));
    EXPECT_EQ(std::string(buf.data(), size), std::string(libs, sizeof libs));
    // A string setting written and read.
    ASSERT_TRUE(CfgWriteString(CFG_DL_DEF_XMT_QUEUE, "text"));
    char text[8];
    size = sizeof text;
    // The setting is read as a number elsewhere; here the same index carries text, so the string
    // functions do not tie an index to a type.
    ASSERT_TRUE(CfgReadString(CFG_DL_DEF_XMT_QUEUE, text, &size, nullptr));
    EXPECT_STREQ(text, "text");
    EXPECT_FALSE(CfgWriteString(CFG_GLOBAL_COUNT, "text"));
}

TEST_F(Config, AnIndexOfNoSettingGivesTheDefaultAsTheSystemLayerWould) {
    start();
    uint32_t size = 0;
    EXPECT_TRUE(CfgReadString(99, nullptr, &size, "abc"));
    // Three characters and the NUL.
    EXPECT_EQ(size, 4u);
    char buf[8] = "zzzzzzz";
    // One octet too few for "abc" with its NUL.
    size = 3;
    EXPECT_FALSE(CfgReadString(99, buf, &size, "abc")); // too small: unchanged
    EXPECT_EQ(size, 3u);
    EXPECT_STREQ(buf, "zzzzzzz");
    size = sizeof buf;
    EXPECT_TRUE(CfgReadString(99, buf, &size, "abc"));
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(size, sizeof buf); // the size is kept
    EXPECT_TRUE(CfgReadMultiString(99, nullptr, &size, "a\0bc\0"));
    // a, NUL, b, c, NUL and the NUL that ends the list.
    EXPECT_EQ(size, 6u);
    EXPECT_TRUE(CfgReadPortMultiString(0, 99, nullptr, &size, nullptr));
    EXPECT_EQ(size, 1u);
    size = sizeof buf;
    // With a null default the string is empty and the call still succeeds.
    EXPECT_TRUE(CfgReadPortString(0, 99, buf, &size, nullptr));
    EXPECT_STREQ(buf, "");
}

// ---- switches ----

TEST(CmdLine, KeyPresence) {
    // A key matches only when the next character is no letter, digit or underscore: /IPX and /IP9
    // fail, while /IP- passes. In //IP the first comparison stops at the second slash and the
    // search resumes there, so the switch is found. Keys that are empty or hold a blank, dash or
    // colon are refused before any search, even where the text contains them.
    struct {
        const char* text;
        const char* key;
        bool present;
    } cases[] = {
        {"/IP", "IP", true},         {"/IPX", "IP", false}, {"/IPX /IP", "IP", true},
        {"/ip:1.2.3.4", "IP", true}, {"-Ip", "iP", true},   {"x/IP_", "IP", false},
        {"/IP9", "IP", false},       {"/IP-", "IP", true},  {"//IP", "IP", true},
        {"/A/B", "B", true},         {"IP", "IP", false},   {"/MAX_APDU:5", "MAX_APDU", true},
        {"", "IP", false},           {"/IP", "", false},    {"/I P", "I P", false},
        {"/I-P", "I-P", false},      {"/IP", "IP:", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(CmdLineIsKeyPresent(c.text, c.key), c.present ? TRUE : FALSE)
            << c.text << " / " << c.key;
    EXPECT_FALSE(CmdLineIsKeyPresent(nullptr, "IP"));
    EXPECT_FALSE(CmdLineIsKeyPresent("/IP", nullptr));
}

TEST(CmdLine, Integers) {
    // A switch with a colon counts as present even if no number follows, so /COUNT: and /COUNT:abc
    // succeed with 0. In "/COUNT: 5" the unquoted value ends at the blank and is empty. 010 is
    // octal 8, and 4294967295 keeps its low 32 bits, which read as -1.
    struct {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"/COUNT", false, 0},      {"/COUNTER:5", false, 0},        {"/COUNT:0x1F", true, 31},
        {"/COUNT:0X1f", true, 31}, {"/COUNT:42 /X", true, 42},      {"/COUNT:-12", true, -12},
        {"/COUNT:+12", true, 12},  {"/COUNT:010", true, 8},         {"/COUNT:\"42\"", true, 42},
        {"/COUNT:abc", true, 0},   {"/COUNT:12abc", true, 12},      {"/COUNT:", true, 0},
        {"/COUNT: 5", true, 0},    {"/COUNT:4294967295", true, -1}, {"/COUNT:0xFFFFFFFF", true, -1},
        {"-count:7", true, 7},     {"/OTHER:1", false, 0},
    };
    for (auto& c : cases) {
        // A value no row expects, so the comparison after a FALSE proves that the output was left
        // alone.
        int32_t v = 777;
        EXPECT_EQ(CmdLineGetInt(c.text, "COUNT", &v), c.ok ? TRUE : FALSE) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 777) << c.text;
    }
}

TEST(CmdLine, Strings) {
    // size is the room offered, which can be less than the buffer: with 4, abcdef becomes abc, and
    // with 1 only the NUL fits. Four quotes in a row are an opening quote, a doubled one and a
    // closing one, giving a single quote. An open quote runs to the end of the text.
    struct {
        const char* text;
        const char* key;
        uint32_t size;
        bool ok;
        const char* value;
    } cases[] = {
        {"-udp:47808 /x", "UDP", 16, true, "47808"},
        {"/K:\"a b\" /L:1", "K", 16, true, "a b"},
        {"/K:\"say \"\"hi\"\"\"", "K", 16, true, "say \"hi\""},
        {"/K:\"\"\"\"", "K", 16, true, "\""},
        {"/K:\"open", "K", 16, true, "open"},
        {"/K:a\tb", "K", 16, true, "a"},
        {"/K:abcdef", "K", 4, true, "abc"},
        {"/K:\"abcdef\"", "K", 1, true, ""},
        {"/K:", "K", 16, true, ""},
        {"/K", "K", 16, false, nullptr},
        {"/KEY:1", "K", 16, false, nullptr},
        {"/L:\"/K:x\" /K:y", "K", 16, true, "x\""}, // a switch inside a quoted value is found first
    };
    for (auto& c : cases) {
        char buf[16];
        // The filler makes a missing NUL visible and shows after a FALSE that nothing was written.
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(CmdLineGetString(c.text, c.key, buf, c.size), c.ok ? TRUE : FALSE) << c.text;
        if (c.ok)
            EXPECT_STREQ(buf, c.value) << c.text;
        else
            EXPECT_EQ(buf[0], '#');
    }
    char buf[4] = "###";
    // The switch exists, so the result is TRUE, but with no room not even a NUL is stored.
    EXPECT_TRUE(CmdLineGetString("/K:abc", "K", buf, 0)); // size 0 copies nothing
    EXPECT_STREQ(buf, "###");
}

} // namespace
