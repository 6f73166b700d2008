// The port-table dialog's rules on controls in memory: the buttons after each
// change, the check before a save with each question at most once, the
// selection after Up, Down and Remove, the title and the rows' texts.
#include "port_table_rules.h"

#include <filesystem>

#include "control_ids.h"
#include "dialog_test_support.h"

namespace {

using namespace cfgtest;
using plxcfg::PortKind;
using plxprompt::Answer;
namespace ctl = plxcfg::ctl;

// The rules work on controls in memory and a message box with scripted answers, so no window is
// needed. Tests set up ports, call Rules(), and then look at the table, the controls, the
// questions asked and the number of changes reported.
class TableRules : public ::testing::Test {
protected:
    // This goes straight to the table, past the rules, so the list does not show the port until
    // Rules() fills it.
    void Add(PortKind kind, uint8_t id) { table_.ports().push_back(valid_port(kind, host_, id)); }
    // Each call makes new rules over the same table, controls and box, and destroys the earlier
    // ones, so a reference from an earlier call must not be used again. Questions already asked
    // stay in box_ and count in later checks.
    plxcfg::PortTableRules& Rules() {
        rules_ = std::make_unique<plxcfg::PortTableRules>(
            table_, controls_, box_,
            [this](plxcfg::Port& port) {
                // This stands in for the edit dialog. It writes edit_id_ into the port and answers
                // with confirm_, where false means that the user cancelled.
                ++edits_;
                port.port_id = edit_id_;
                return confirm_;
            },
            [this] { ++changes_; });
        rules_->Fill();
        return *rules_;
    }

    FakeHost host_;
    plxcfg::PortTable table_{host_};
    plxcfg::MemoryControls controls_;
    plxprompt::ScriptedMessageBox box_;
    std::unique_ptr<plxcfg::PortTableRules> rules_;
    int edits_ = 0;
    int changes_ = 0;
    bool confirm_ = true;
    uint8_t edit_id_ = 1;
};

TEST_F(TableRules, AddIsDisabledAtTheLimitAndRemovingOneEnablesIt) {
    // The identifiers stay within 1..255 however high the limit is: 0 gives 1, 254 gives 255, and
    // 255 gives 1 again.
    for (uint32_t i = 0; i < plxcfg::kMaxPorts; ++i)
        Add(PortKind::Virtual, static_cast<uint8_t>(i % 255 + 1));
    auto& rules = Rules();
    EXPECT_FALSE(controls_.Enabled(ctl::kAdd));
    // The handler is called although its button is disabled, so it has to check the limit itself.
    // The single change counted at the end comes from the removal, not from this refused add.
    rules.OnAdd(PortKind::Virtual);
    EXPECT_EQ(table_.ports().size(), plxcfg::kMaxPorts);
    controls_.Select(ctl::kPortList, 3);
    rules.OnRemove();
    EXPECT_TRUE(controls_.Enabled(ctl::kAdd));
    EXPECT_EQ(changes_, 1);
}

TEST_F(TableRules, ButtonsFollowTheCount) {
    auto& rules = Rules();
    for (uint32_t id : {ctl::kEdit, ctl::kRemove, ctl::kUp, ctl::kDown})
        EXPECT_FALSE(controls_.Enabled(id)) << id;
    rules.OnAdd(PortKind::Virtual);
    EXPECT_EQ(controls_.Selected(ctl::kPortList), 0);
    EXPECT_TRUE(controls_.Enabled(ctl::kEdit));
    EXPECT_FALSE(controls_.Enabled(ctl::kUp));
    // A different identifier keeps the second port from being a duplicate of the first.
    edit_id_ = 2;
    rules.OnAdd(PortKind::Ptp);
    EXPECT_TRUE(controls_.Enabled(ctl::kDown));
    // When the edit is cancelled the new port is not kept and no change is reported, so both
    // counts stay at 2.
    confirm_ = false;
    rules.OnAdd(PortKind::Bip);
    EXPECT_EQ(table_.ports().size(), 2u);
    EXPECT_EQ(changes_, 2);
}

TEST_F(TableRules, TheCountCheckWantsANonVirtualAndANonPointToPointPort) {
    Add(PortKind::Virtual, 1);
    // No answer is scripted here, and the check fails. With Ok scripted below, the same table
    // passes, so the question is a warning the user may override.
    EXPECT_FALSE(Rules().CheckPortTable());
    EXPECT_EQ(shown(box_), std::vector<uint32_t>{133});
    EXPECT_EQ(box_.asked()[0].buttons, plxprompt::Buttons::OkCancel);
    EXPECT_EQ(box_.asked()[0].icon, plxprompt::Icon::Warning);
    box_.Script({Answer::Ok});
    EXPECT_TRUE(Rules().CheckPortTable());

    // A virtual port counts as not point-to-point, and a point-to-point port counts as not
    // virtual, so these two together meet both conditions.
    Add(PortKind::Ptp, 2);
    auto* ptp = dynamic_cast<plxcfg::PtpPort*>(table_.ports()[1].get());
    ptp->com_port = host_.serial[0];
    EXPECT_TRUE(Rules().CheckPortTable());
    // The two questions come from the first two checks. The third one asked nothing.
    EXPECT_EQ(box_.asked().size(), 2u);
}

TEST_F(TableRules, EachProblemIsAskedOnceAndCancelOnEitherFails) {
    Add(PortKind::Bip, 1);
    Add(PortKind::Virtual, 0); // invalid
    Add(PortKind::Virtual, 0); // invalid
    Add(PortKind::Virtual, 1); // duplicate of the first
    box_.Script({Answer::Ok, Answer::Ok});
    EXPECT_TRUE(Rules().CheckPortTable());
    // Two invalid ports lead to one question, and the question about invalid ports comes before
    // the one about duplicates.
    EXPECT_EQ(shown(box_), (std::vector<uint32_t>{129, 128}));

    // With cancel_at 0 the script is Cancel alone, and row 1, the first invalid port, is selected.
    // With 1 it is Ok then Cancel, and row 3, the duplicate, is selected.
    for (size_t cancel_at : {0u, 1u}) {
        plxprompt::ScriptedMessageBox box;
        std::vector<Answer> script(cancel_at, Answer::Ok);
        script.push_back(Answer::Cancel);
        box.Script(script);
        // No edit function is needed for a check. These rules do not call Fill, so the selection
        // relies on the rows that Rules() put into controls_ above.
        plxcfg::PortTableRules rules(table_, controls_, box, nullptr, [] {});
        EXPECT_FALSE(rules.CheckPortTable());
        EXPECT_EQ(box.asked().size(), cancel_at + 1);
        EXPECT_EQ(controls_.Selected(ctl::kPortList), cancel_at == 0 ? 1 : 3);
    }
}

// The warning keeps its text and names each invalid port after it: its
// row, its name, its kind and identifier, and the field to mend, with the
// check's own message where that says more.
TEST_F(TableRules, TheInvalidEntriesWarningNamesEachEntryAndItsField) {
    Add(PortKind::Bip, 1);
    table_.ports()[0]->label = "B/IP loopback";
    // Network number 0 lies below the range 1..65534. The valid ports at index 1 and 4 are left
    // out of the text, and rows count from 1, which gives rows 1, 3 and 4.
    dynamic_cast<plxcfg::BipPort&>(*table_.ports()[0]).dnet = 0;
    Add(PortKind::Virtual, 2);
    Add(PortKind::Ptp, 0);
    Add(PortKind::Bip, 4);
    auto& bbmd = dynamic_cast<plxcfg::BipPort&>(*table_.ports()[3]);
    bbmd.bbmd = true;
    // The two equal rows are an error that the field name alone does not explain, so the check's
    // own message follows it. For the two range errors the range is enough.
    bbmd.bdt = {{"10.1.0.7", "47808", "255.255.255.255"}, {"10.1.0.7", "47808", "255.255.255.255"}};
    Add(PortKind::Bip, 5);
    box_.Script({Answer::Ok});
    EXPECT_TRUE(Rules().CheckPortTable());
    ASSERT_EQ(box_.asked().size(), 1u);
    EXPECT_EQ(box_.asked()[0].text,
              plxcfg::MessageText(129) +
                  "\n\n"
                  "Row 1, \"B/IP loopback\" (BACnet/IP, Port ID 1): Network Number (1..65534)\n"
                  "Row 3, \"{0}\" (Point-To-Point, Port ID 0): Port ID (1..255)\n"
                  "Row 4, \"{4}\" (BACnet/IP, Port ID 4): Broadcast Distribution Table: "
                  "BDT contains duplicate entries.");
}

// The tables the system ships, the one `make run` starts the service on and
// a new installation's, pass every check of the dialog that edits them.
TEST(ShippedTables, PassEveryCheckWithoutAWord) {
    for (const char* shipped :
         {PLX_SOURCE_DIR "/config/pelorix.reg", PLX_SOURCE_DIR "/setup/plxnotify/pelorix.reg"}) {
        plxtest::TempDir dir;
        // The test works on a copy in a new directory, so the shipped file is never opened for
        // writing.
        std::filesystem::copy_file(shipped, dir.file("pelorix.reg"));
        plxreg::Store store(dir.file("pelorix.reg"));
        FakeHost host;
        plxcfg::PortTable table(host);
        ASSERT_TRUE(table.Load(store)) << shipped;
        // An empty table would let the loop below pass without checking anything.
        ASSERT_FALSE(table.ports().empty()) << shipped;
        for (size_t i = 0; i < table.ports().size(); ++i)
            EXPECT_EQ(table.GetPortState(i), plxcfg::kPortAttached) << shipped << " row " << i;
        plxcfg::MemoryControls controls;
        plxprompt::ScriptedMessageBox box;
        plxcfg::PortTableRules rules(table, controls, box, nullptr, [] {});
        EXPECT_TRUE(rules.CheckPortTable()) << shipped;
        // The text after << is evaluated only when the check fails, and then there is at least one
        // question, so front() is not called on an empty list.
        EXPECT_TRUE(box.asked().empty()) << shipped << ": " << box.asked().front().text;
    }
}

TEST_F(TableRules, UpDownAndRemoveKeepTheSelectionOnTheTable) {
    Add(PortKind::Virtual, 1);
    Add(PortKind::Virtual, 2);
    Add(PortKind::Virtual, 3);
    auto& rules = Rules();
    // Up at the start moves nothing, and Down on the last row below does not either. Neither
    // reports a change.
    rules.OnUp();
    EXPECT_EQ(table_.ports()[0]->port_id, 1);
    EXPECT_EQ(changes_, 0);
    controls_.Select(ctl::kPortList, 2);
    rules.OnDown();
    EXPECT_EQ(table_.ports()[2]->port_id, 3);
    // From 1, 2, 3 with the last row selected, Up gives 1, 3, 2 and the selection moves to row 1
    // with its port. Down then restores the order.
    rules.OnUp();
    EXPECT_EQ(table_.ports()[1]->port_id, 3);
    EXPECT_EQ(controls_.Selected(ctl::kPortList), 1);
    rules.OnDown();
    EXPECT_EQ(table_.ports()[2]->port_id, 3);
    // Removing the last row puts the selection on the new last one, so the edit below acts on row
    // 1. Up, Down and this removal make the three changes.
    rules.OnRemove();
    EXPECT_EQ(table_.ports().size(), 2u);
    EXPECT_EQ(controls_.Selected(ctl::kPortList), 1);
    EXPECT_EQ(controls_.Rows(ctl::kPortList).size(), 2u);
    EXPECT_EQ(changes_, 3);
    edit_id_ = 9;
    rules.OnEdit();
    EXPECT_EQ(controls_.Rows(ctl::kPortList)[1].cells[0], "9");
    EXPECT_EQ(changes_, 4);
}

TEST_F(TableRules, RowsReadColumnByColumnWithTheirIcons) {
    Add(PortKind::Bip, 1);
    Add(PortKind::Virtual, 2);
    auto phttp = std::make_unique<plxcfg::PhttpPtpPort>();
    phttp->port_id = 3;
    table_.ports().push_back(std::move(phttp));
    Add(PortKind::Virtual, 2);
    table_.ports()[0]->label = "B/IP loopback";
    // Called only to fill the list; the ports were put straight into the table.
    Rules();
    const auto rows = controls_.Rows(ctl::kPortList);
    ASSERT_EQ(rows.size(), 4u);
    using Cells = std::vector<std::string>;
    EXPECT_EQ(rows[0].cells, (Cells{"1", "Yes", "1", "Physical", "BACnet/IP", "Default",
                                    "/UDP:47808", "B/IP loopback"}));
    EXPECT_EQ(rows[1].cells, (Cells{"2", "Yes", "2", "Virtual", "n/a", "n/a", "n/a", "{2}"}));
    EXPECT_EQ(rows[2].cells, (Cells{"3", "Yes", "n/a", "Point-To-Point", "P/HTTP PTP",
                                    "-server:1 -port:1", "see NIC", "{3}"}));
    EXPECT_EQ(rows[0].icon, plxcfg::kIconPhysical);
    EXPECT_EQ(rows[1].icon, plxcfg::kIconVirtual);
    EXPECT_EQ(rows[2].icon, plxcfg::kIconPointToPoint);
    // This port repeats identifier 2. Only the later of the two is marked, and the earlier one
    // keeps its virtual icon.
    EXPECT_EQ(rows[3].icon, plxcfg::kIconProblem);
}

// The installed version where the store names it, else the program's own.
TEST(TableTitle, CarriesTheInstalledVersionOrTheProgramsOwn) {
    StoreFile both(kVersionKey + dword("MajorVersion", 7) + dword("MinorVersion", 3));
    EXPECT_EQ(plxcfg::TableTitle(both.store()), "Ostrelan Pelorix Gateway v7.3 Port Table");
    const std::string own = "Ostrelan Pelorix Gateway v" PLX_PROJECT_VERSION " Port Table";
    // A major version without a minor one is not used in part: the whole title falls back to the
    // program's own version.
    StoreFile one(kVersionKey + dword("MajorVersion", 7));
    EXPECT_EQ(plxcfg::TableTitle(one.store()), own);
    StoreFile none;
    EXPECT_EQ(plxcfg::TableTitle(none.store()), own);
}

} // namespace
