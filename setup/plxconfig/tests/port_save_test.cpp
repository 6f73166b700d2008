// Saving the port table: every kind round-trips, the written texts are
// exact, what the library does not know stays with its port, passwords are
// never cut or shown, and a failed save leaves the previous table.
#include <csignal>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "plxconfig_fixture.h"

namespace {

using namespace cfgtest;
using plxcfg::PortKind;

// Most tests fill table_ with add() or from a store of their own, save it, and then check the
// written values or the ports read back. Two tables are kept so that the saved ports can be
// compared with the loaded ones. Both are built from host_, which has to be declared before them.
class PortSave : public ::testing::Test {
protected:
    // The list owns the port through a pointer, so the returned reference stays good while more
    // ports are added and ends when its port is erased or the table is loaded again.
    template <typename T> T& add() {
        table_.ports().push_back(std::make_unique<T>());
        return dynamic_cast<T&>(*table_.ports().back());
    }
    // Saves, then loads the store into a second table.
    plxcfg::PortTable& round_trip() {
        // EXPECT is used because the ASSERT macros return without a value, which a function that
        // returns a reference cannot do. After a failed save the load still runs.
        EXPECT_TRUE(table_.Save(file_.store()));
        EXPECT_TRUE(reloaded_.Load(file_.store()));
        return reloaded_;
    }

    // One port of each kind, with values away from the defaults.
    void AddOneOfEachKind() {
        // The order matters: ExpectTheKindsOwnValues finds the B/IP port at index 2, the
        // point-to-point port at 3, P/HTTP at 4 and ARCNET at 5. Add a further kind at the end, or
        // change those indexes too.
        auto& eth = add<plxcfg::PhysicalPort>();
        eth.port_id = 1;
        eth.dnet = 11;
        eth.adapter = "eth1";
        auto& virt = add<plxcfg::VirtualPort>();
        virt.port_id = 2;
        virt.dnet = 12;
        virt.attached = false;
        auto& bip = add<plxcfg::BipPort>();
        bip.port_id = 3;
        bip.dnet = 13;
        bip.SetAddress("10.1.0.1", "47809");
        bip.subnet_mask = FakeHost::ip("255.255.0.0");
        bip.bbmd = true;
        bip.two_hops = false;
        bip.bdt = {{"10.0.0.1", "47808", "255.255.255.0"}, {"10.0.2.1", "47810", "255.255.0.0"}};
        bip.fdt_present = true;
        bip.max_fdt_entries = 7;
        bip.foreign_device = true;
        bip.fd_bbmd_ip = FakeHost::ip("10.3.0.1");
        bip.fd_bbmd_udp = 47999;
        bip.fd_time_to_live = 600;
        auto& ptp = add<plxcfg::PtpPort>();
        ptp.port_id = 4;
        ptp.permanent = true;
        ptp.performance = 17;
        ptp.com_port = "/dev/ttyUSB0";
        ptp.ReadSecondaryInfo("/mode:\"19200,e,7,2\" /modem /phones:\"555 1234\" /retries:3 "
                              "/interval:9 /rings:2 /initstr:\"ATZ\" /dialstr:\"ATDT\"");
        ptp.dnets = std::vector<uint16_t>{7, 8};
        ptp.in_passwords = {"in1", "in2"};
        ptp.password = "out";
        auto& phttp = add<plxcfg::PhttpPtpPort>();
        phttp.port_id = 5;
        phttp.ReadParameterText("-client:3 -server_port:80 -server_host:\"h\" -proxy_host:\"p\" "
                                "-proxy_port:8080");
        // An empty list is not the same as no list. It has to come back as an empty vector, while
        // the port above carries two numbers.
        phttp.dnets = std::vector<uint16_t>{};
        auto& arcnet = add<plxcfg::Com20020Port>();
        arcnet.port_id = 6;
        arcnet.dnet = 16;
        // These switches end up as table positions and flags: /baud:"625" is rate index 2,
        // /extimeout:8 is timeout index 2, and /naks:4 leaves naks_128 false.
        arcnet.ReadSwitchText("/ioport:0x300 /irq:10 /nodeid:200 /baud:\"625\" /naks:4 "
                              "/extimeout:8 /bplane /slowarb");
    }
    // Each port of back shows the texts of the port saved in its place.
    void ExpectTheSameTexts(const plxcfg::PortTable& back) {
        // The loop runs over the ports of back but also indexes table_, so the caller must have
        // compared the two sizes first. A longer list would read past the end, and a shorter one
        // would pass with ports left out.
        for (size_t i = 0; i < back.ports().size(); ++i) {
            const plxcfg::Port& a = *table_.ports()[i];
            const plxcfg::Port& b = *back.ports()[i];
            EXPECT_EQ(b.GetKind(), a.GetKind());
            // The getters are listed as member pointers of the base class, so one loop checks each
            // text for ports of different kinds. They need the same signature, or the type of the
            // braced list cannot be deduced.
            for (auto text : {&plxcfg::Port::GetPortIdText, &plxcfg::Port::GetAttachedText,
                              &plxcfg::Port::GetDnetText, &plxcfg::Port::GetTypeText,
                              &plxcfg::Port::GetProtocolText, &plxcfg::Port::GetNicText,
                              &plxcfg::Port::GetSecondaryInfoText})
                EXPECT_EQ((b.*text)(), (a.*text)()) << "port " << i;
        }
    }
    // The values of each kind that its texts do not show came back.
    void ExpectTheKindsOwnValues(const plxcfg::PortTable& back) {
        // A cast to a reference throws when the kind is wrong, so a port in another place ends the
        // test here instead of being read as something else.
        const auto& bip = dynamic_cast<const plxcfg::BipPort&>(*table_.ports()[2]);
        const auto& ptp = dynamic_cast<const plxcfg::PtpPort&>(*table_.ports()[3]);
        const auto& bip2 = dynamic_cast<const plxcfg::BipPort&>(*back.ports()[2]);
        EXPECT_EQ(bip2.ip, bip.ip);
        // Literal values are used here as well as comparisons with the saved port, so a setter
        // that lost the value before the save is noticed too.
        EXPECT_EQ(bip2.udp, 47809);
        EXPECT_EQ(bip2.subnet_mask, bip.subnet_mask);
        EXPECT_FALSE(bip2.two_hops);
        EXPECT_EQ(bip2.bdt, bip.bdt);
        EXPECT_EQ(bip2.max_fdt_entries, 7);
        EXPECT_EQ(bip2.fd_bbmd_ip, bip.fd_bbmd_ip);
        EXPECT_EQ(bip2.fd_bbmd_udp, 47999);
        EXPECT_EQ(bip2.fd_time_to_live, 600);
        const auto& ptp2 = dynamic_cast<const plxcfg::PtpPort&>(*back.ports()[3]);
        EXPECT_TRUE(ptp2.permanent);
        EXPECT_EQ(ptp2.performance, 17u);
        EXPECT_EQ(ptp2.Mode(), "19200,e,7,2");
        EXPECT_EQ(ptp2.dial_text, ptp.dial_text);
        EXPECT_EQ(ptp2.dnets, ptp.dnets);
        EXPECT_EQ(ptp2.in_passwords, ptp.in_passwords);
        EXPECT_EQ(ptp2.password, "out");
        const auto& phttp2 = dynamic_cast<const plxcfg::PhttpPtpPort&>(*back.ports()[4]);
        EXPECT_EQ(phttp2.proxy_port, 8080u);
        EXPECT_EQ(phttp2.dnets, std::vector<uint16_t>{});
        const auto& arcnet2 = dynamic_cast<const plxcfg::Com20020Port&>(*back.ports()[5]);
        EXPECT_EQ(arcnet2.rate_index, 2u);
        EXPECT_EQ(arcnet2.timeout_index, 2u);
        EXPECT_FALSE(arcnet2.naks_128);
        EXPECT_TRUE(arcnet2.backplane && arcnet2.slow_arbitration);
    }

    FakeHost host_;
    StoreFile file_;
    plxcfg::PortTable table_{host_};
    plxcfg::PortTable reloaded_{host_};
};

TEST_F(PortSave, EveryKindRoundTripsValueForValue) {
    AddOneOfEachKind();
    const plxcfg::PortTable& back = round_trip();
    // ASSERT has to stop the test here, because ExpectTheSameTexts relies on equal sizes.
    ASSERT_EQ(back.ports().size(), table_.ports().size());
    ExpectTheSameTexts(back);
    ExpectTheKindsOwnValues(back);
}

TEST_F(PortSave, WrittenTextsAreExact) {
    auto& phttp = add<plxcfg::PhttpPtpPort>();
    phttp.server = false;
    phttp.identifier = 3;
    phttp.tcp_port = 80;
    phttp.host = "h";
    phttp.proxy_host = "p";
    phttp.proxy_port = 8080;
    // The fields were set directly, so the text is built from them before the save. The ARCNET
    // port below needs the same step.
    phttp.BuildParameterText();
    auto& arcnet = add<plxcfg::Com20020Port>();
    // Only these three values are set. The rate, /naks and /extimeout in the expected text are the
    // defaults of a new port.
    arcnet.io_address = 0x2e0;
    arcnet.irq = 5;
    arcnet.node_id = 1;
    arcnet.BuildSwitchText();
    auto& bip = add<plxcfg::BipPort>();
    bip.bdt = {{"10.0.0.1", "47808", "255.255.255.0"}};
    auto& quoted = add<plxcfg::PhttpPtpPort>();
    quoted.ReadParameterText("-client:1 -server_port:1 -server_host:\"x\"");
    // The quote is put into the host after the text was read, so it has to be doubled by
    // BuildParameterText and undone by the load for the last check to hold.
    quoted.host = "a\"b";
    quoted.BuildParameterText();

    const plxcfg::PortTable& back = round_trip();
    // The entries are numbered by place in the list, so the first P/HTTP port is Entry0, ARCNET
    // Entry1, B/IP Entry2 and the quoted host Entry3.
    EXPECT_EQ(file_.string_value("Entry0", "Nic"),
              "-client:3 -server_port:80 -server_host:\"h\" -proxy_host:\"p\" -proxy_port:8080");
    // A P/HTTP port keeps its parameters in Nic, and Secondary_Info only points there.
    EXPECT_EQ(file_.string_value("Entry0", "Secondary_Info"), "see NIC");
    EXPECT_EQ(file_.string_value("Entry1", "Secondary_Info"),
              "/ioport:0x2e0 /irq:5 /nodeid:1 /baud:\"2.5\" /naks:128 /extimeout:1");
    EXPECT_EQ(file_.string_value("Entry1", "Nic"), "");
    // The broadcast table goes into the Bip key below the entry, with each field in quotes, while
    // the UDP port of the port itself stays in Secondary_Info.
    EXPECT_EQ(file_.string_value("Entry2\\Bip", "Bdt_Entry0"),
              "/IP:\"10.0.0.1\" /UDP:\"47808\" /SUBNET:\"255.255.255.0\"");
    EXPECT_EQ(file_.string_value("Entry2", "Nic"), "");
    EXPECT_EQ(file_.string_value("Entry2", "Secondary_Info"), "/UDP:47808");
    EXPECT_EQ(dynamic_cast<const plxcfg::PhttpPtpPort&>(*back.ports()[3]).host, "a\"b");
}

TEST_F(PortSave, PasswordsAreNeverCutAndNeverShown) {
    const std::string pass63(63, 'k');
    // The 64 characters are one more than validation accepts. The different last letter makes a
    // cut to 63 visible, and the letter s keeps this password apart from the other one.
    const std::string pass64 = std::string(63, 's') + "Z";
    StoreFile stored(section() + dword("Num_Entries", 2) + section("Entry0") + dword("Type", 2) +
                     dword("Protocol", 2) + dword("Port", 1) + text("Nic", "/dev/ttyS0") +
                     text("Ptp_Password", pass63) + section("Entry1") + dword("Type", 2) +
                     dword("Protocol", 2) + dword("Port", 2) + text("Nic", "/dev/ttyUSB0") +
                     text("Ptp_Password", pass64) + section("Entry1\\PTP") +
                     "\"In_Passwords\"=" + plxtest::hex7({"incoming-secret"}) + "\n");
    // The capture starts before the load and is read after the save, so whatever loading,
    // validating and saving write to the error output is searched.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(table_.Load(stored.store()));
    const auto& ok = dynamic_cast<const plxcfg::PtpPort&>(*table_.ports()[0]);
    const auto& too_long = dynamic_cast<const plxcfg::PtpPort&>(*table_.ports()[1]);
    EXPECT_EQ(ok.password, pass63);
    EXPECT_TRUE(ok.IsValid(host_));
    EXPECT_EQ(too_long.password, pass64);
    // A password that is too long is kept as it was read and reported by Validate, so the user can
    // correct it instead of having it silently shortened.
    const auto problem = too_long.Validate(host_);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->control, 568u);
    EXPECT_EQ(problem->message, 149u);
    // Save succeeds although the second port is invalid. Validity is not a condition for writing,
    // and the long password has to survive.
    ASSERT_TRUE(table_.Save(stored.store()));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stored.string_value("Entry0", "Ptp_Password"), pass63);
    EXPECT_EQ(stored.string_value("Entry1", "Ptp_Password"), pass64);
    // Only the first 16 characters are searched for, so a password that was printed in part is
    // found too. The incoming one has 15 characters and is searched for whole.
    for (const std::string& secret : {pass63, pass64, std::string("incoming-secret")})
        EXPECT_EQ(errors.find(secret.substr(0, 16)), std::string::npos);
}

TEST_F(PortSave, UnknownValuesFollowTheirPortAndRemovedEntriesGo) {
    // Values the library does not know stand at three levels: Owner on the table, Label on each
    // entry, and Vendor_Knob in the Bip key below an entry.
    StoreFile stored(section() + dword("Num_Entries", 3) + text("Owner", "site") +
                     section("Entry0") + dword("Type", 1) + dword("Port", 1) + dword("Dnet", 1) +
                     text("Label", "first") + section("Entry1") + dword("Type", 1) +
                     dword("Port", 2) + dword("Dnet", 2) + text("Label", "second") +
                     section("Entry2") + dword("Protocol", 1) + dword("Port", 3) +
                     text("Label", "third") + section("Entry2\\Bip") + dword("Bbmd", 1) +
                     dword("Vendor_Knob", 9) + dword("Num_Bdt_Entries", 2) +
                     text("Bdt_Entry0", "/IP:\"10.0.0.1\" /UDP:\"1\" /SUBNET:\"255.0.0.0\"") +
                     text("Bdt_Entry1", "/IP:\"10.0.0.2\" /UDP:\"1\" /SUBNET:\"255.0.0.0\""));
    // Site is added to the file only after this load. It can survive only if Save takes unknown
    // values from the store as it is then, not from what was read here.
    ASSERT_TRUE(table_.Load(stored.store()));
    // Written with plxreg after the table was loaded.
    ASSERT_EQ(plxtest::command_output("PELORIX_REGISTRY=" + stored.path() + " " +
                                      (plxtest::build_dir() / "bin/plxreg").string() +
                                      " set 'Nl\\Port_Table\\Entry2' Site string roof; echo $?"),
              "0\n");
    // Reorder: the B/IP port first; remove the second; shorten the BDT.
    auto& ports = table_.ports();
    // The swap gives third, second, first, and the erase leaves third, first. The old Entry2 thus
    // becomes Entry0, and the old Entry0 becomes Entry1.
    std::swap(ports[0], ports[2]);
    ports.erase(ports.begin() + 1);
    dynamic_cast<plxcfg::BipPort&>(*ports[0]).bdt.resize(1);
    ASSERT_TRUE(table_.Save(stored.store()));

    EXPECT_EQ(stored.dword_value("", "Num_Entries"), 2u);
    EXPECT_EQ(stored.string_value("", "Owner"), "site");
    EXPECT_EQ(stored.string_value("Entry0", "Label"), "third");
    EXPECT_EQ(stored.string_value("Entry0", "Site"), "roof");
    EXPECT_EQ(stored.dword_value("Entry0\\Bip", "Vendor_Knob"), 9u);
    EXPECT_EQ(stored.dword_value("Entry0\\Bip", "Num_Bdt_Entries"), 1u);
    // A smaller count is not enough: the value of the dropped row has to be deleted as well.
    EXPECT_EQ(stored.value("Entry0\\Bip", "Bdt_Entry1"), nullptr);
    EXPECT_EQ(stored.string_value("Entry1", "Label"), "first");
    EXPECT_EQ(stored.value("Entry2", "Label"), nullptr);
    // The key itself must be gone, not just emptied, since two ports leave no place for a third
    // entry.
    EXPECT_EQ(stored.tree()->key(kTable + "\\Entry2"), nullptr);
    EXPECT_EQ(stored.text().find("\"second\""), std::string::npos);

    // A second save keeps them where they now are.
    ASSERT_TRUE(table_.Save(stored.store()));
    // This holds only if the first save moved each origin along with its port. With the old
    // origins, the first port would look for its label under the removed Entry2, and the second
    // would take "third" from Entry0.
    EXPECT_EQ(stored.string_value("Entry0", "Label"), "third");
    EXPECT_EQ(stored.string_value("Entry1", "Label"), "first");
}

TEST_F(PortSave, AStoreThatRefusesTheWriteKeepsThePreviousTable) {
    StoreFile stored(section() + dword("Num_Entries", 1) + section("Entry0") + dword("Type", 1) +
                     dword("Port", 1) + dword("Dnet", 1));
    ASSERT_TRUE(table_.Load(stored.store()));
    // The changed identifier and the added port make the new text differ from the old, so an
    // unchanged file proves that nothing was written.
    table_.ports()[0]->port_id = 9;
    add<plxcfg::VirtualPort>().port_id = 10;
    const std::string before = stored.text();

    // The file system refuses every octet beyond the current size.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. When it is ignored, the
    // write fails with an error that Save can report.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the test may raise the soft one
    // again without special rights.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit and the handler are back. A failing
    // check in between could leave the small limit in force for the tests that follow.
    const bool saved_table = table_.Save(stored.store());
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(saved_table);
    EXPECT_EQ(stored.text(), before);
    // The port still names its stored entry after the failure, as it did before.
    EXPECT_EQ(table_.ports()[0]->origin, "Entry0");
}

} // namespace
