// The browse dialog's rules and its widgets (offscreen), on an object tree
// of the test's own; no stack runs, so the dialog's client start fails and
// is logged, and the tree comes from objtree.xml read beforehand.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

#include "BacGeneral.h"
#include "BrowseDlg.h"
#include "browse_tree_rules.h"
#include "brx_sim.h"
#include "client_test_support.h"
#include "plx_prompt_doubles.h"
#include "plxenums.h"
#include "shared_client.h"

namespace {

// Object tree behind the tests in this file, which first query BrowseTreeRules directly and then
// drive the same rules through the dialog's widgets. Devices and types are out of order on
// purpose: 12 stands before 3 and types 15, 1, 0 run downwards, yet the lists must read 3, 12 and
// AI.1, AO.2, NC.1. Sorting devices as text would leave 12 ahead of 3. The fixture writes the tree
// to disk and loads it into the shared client, so a test that wants another tree has to rewrite
// the file and load again.
const char* const kTree = R"(<?xml version="1.0"?>
<ObjTree RefreshTime="1">
  <Network Id="1">
    <Device Instance="12" Name="Twelve">
      <Type Id="15"><Object Instance="1" Name="Alarms"/></Type>
      <Type Id="1"><Object Instance="2" Name="Valve"/></Type>
      <Type Id="0"><Object Instance="1" Name="Outside"/></Type>
    </Device>
    <Device Instance="3" Name="Three"/>
  </Network>
</ObjTree>)";

using xdi::BrowseTreeRules;

// Holds the shared client for the length of a test. The file must be written before LoadDir reads
// it, and TearDown gives back what HoldClient handed out.
class Browse : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("objtree.xml", kTree);
        // The tests read host-error.log through dir_, so the simulator has to work in that same
        // folder.
        BrxSimSetWorkDir(std::filesystem::current_path().c_str());
        client_ = xdi::HoldClient();
        client_->LoadDir();
    }
    void TearDown() override { xdi::DropClient(client_); }

    // Keeps the order of the items, so comparing the result checks the sorting as well as the
    // content.
    std::vector<std::string> texts(const std::vector<BrowseTreeRules::Item>& items) {
        std::vector<std::string> out;
        for (const auto& i : items)
            out.push_back(i.text);
        return out;
    }

    brxtest::WorkDir dir_;
    CBacGeneral* client_ = nullptr;
};

TEST_F(Browse, RulesListTheTreeLevelByLevel) {
    BrowseTreeRules rules(client_);
    EXPECT_EQ(texts(rules.Children(BrowseTreeRules::kRoot, "Devices")),
              (std::vector<std::string>{"3", "12"}));
    EXPECT_EQ(texts(rules.Children(BrowseTreeRules::kDevice, "12")),
              (std::vector<std::string>{"AI.1", "AO.2", "NC.1"}));
    const auto ai = texts(rules.Children(BrowseTreeRules::kObject, "AI.1"));
    // PR depends on the object type: the input AI.1 must not offer it, while the output AO.2 lists
    // it as its last entry.
    EXPECT_NE(std::find(ai.begin(), ai.end(), "PV"), ai.end());
    EXPECT_EQ(std::find(ai.begin(), ai.end(), "PR"), ai.end());
    const auto ao = texts(rules.Children(BrowseTreeRules::kObject, "AO.2"));
    ASSERT_FALSE(ao.empty());
    EXPECT_EQ(ao.back(), "PR");
    // An unknown object type gives an empty list and a line in the host error log, not an
    // exception.
    EXPECT_TRUE(rules.Children(BrowseTreeRules::kObject, "XX.1").empty());
    EXPECT_NE(dir_.read("host-error.log")
                  .find("BAC ERROR: Browse Object XX.1 failed: unknown object string"),
              std::string::npos);

    // The parents go in from the nearest one upwards and come out reversed, without the root's
    // label: PV under AI.1, 12, Devices becomes 12.AI.1.PV.
    EXPECT_EQ(BrowseTreeRules::Address("PV", {"AI.1", "12", "Devices"}), "12.AI.1.PV");
    EXPECT_EQ(BrowseTreeRules::Address("AI.1", {"12", "Devices"}), "12.AI.1");
    EXPECT_EQ(BrowseTreeRules::Refusal(false, ""), std::string("Tag must be specified"));
    // Both sides of the length limit: 256 characters are refused, 255 pass. A result that tests
    // false means that there is no objection.
    EXPECT_EQ(BrowseTreeRules::Refusal(true, std::string(256, 'x')),
              std::string("The Tag name length is too long to be handled by Brelix."));
    EXPECT_FALSE(BrowseTreeRules::Refusal(true, std::string(255, 'x')));
}

TEST_F(Browse, AnEmptyTreeShowsNoDevice) {
    dir_.write("objtree.xml", "<?xml version=\"1.0\"?><ObjTree/>");
    // SetUp has already loaded the full tree, so the client must read the file again to see the
    // empty one.
    client_->LoadDir();
    BrowseTreeRules rules(client_);
    const auto items = rules.Children(BrowseTreeRules::kRoot, "Devices");
    ASSERT_EQ(items.size(), 1u);
    // The placeholder is an ordinary item of the list, so a caller can tell it from a device only
    // by its text and by its not being expandable.
    EXPECT_EQ(items[0].text, "No device");
    EXPECT_FALSE(items[0].expandable);
}

// The widgets under QtTest on the offscreen platform.
class BrowseWindow : public Browse {
protected:
    static void SetUpTestSuite() {
        // Qt picks its platform while the QApplication is constructed, so the variable must be set
        // before that. The application is shared by the suite because Qt allows only one at a
        // time.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps references to argc and argv, so they must outlive this function;
        // hence the statics.
        static int argc = 1;
        static char name[] = "browse";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    // Looks at direct children only and compares the whole text of column 0; nullptr when none
    // matches.
    static QTreeWidgetItem* child(QTreeWidgetItem* item, const QString& text) {
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0) == text)
                return item->child(i);
        return nullptr;
    }

    static QApplication* app_;
    // Stands in for real message boxes and records what was asked, so a refusal does not block the
    // test in a modal dialog.
    plxprompt::ScriptedMessageBox messages_;
};
QApplication* BrowseWindow::app_ = nullptr;

TEST_F(BrowseWindow, ChoosingAPropertyGivesItsAddress) {
    xdi::BrowseDlg dlg(messages_);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.windowTitle(), "BACnet device brower");
    // The failed client start is only logged; the dialog still shows the tree, which the fixture's
    // client loaded beforehand.
    EXPECT_NE(dir_.read("host-error.log")
                  .find("BACnet: Error, Browser failed on BACnet client initialization, err = "),
              std::string::npos);
    QTreeWidgetItem* root = dlg.Tree()->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "Devices");
    // Each item is expanded before child() searches below it, so the walk does not rely on deeper
    // levels being filled in advance.
    root->setExpanded(true);
    QTreeWidgetItem* device = child(root, "12");
    ASSERT_NE(device, nullptr);
    device->setExpanded(true);
    QTreeWidgetItem* object = child(device, "AI.1");
    ASSERT_NE(object, nullptr);
    object->setExpanded(true);
    QTreeWidgetItem* pv = child(object, "PV");
    ASSERT_NE(pv, nullptr);
    QTreeWidgetItem* ao = child(device, "AO.2");
    ASSERT_NE(ao, nullptr);
    ao->setExpanded(true);
    ASSERT_GT(ao->childCount(), 0);
    EXPECT_EQ(ao->child(ao->childCount() - 1)->text(0), "PR");

    dlg.Tree()->setCurrentItem(pv);
    // Optional picture for a person to look at, without effect on the outcome. It is taken before
    // accept(), which hides the dialog.
    if (const char* shot = std::getenv("XDI_BROWSE_PNG"))
        dlg.grab().save(shot);
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Address(), "12.AI.1.PV");
    EXPECT_TRUE(messages_.asked().empty());
}

TEST_F(BrowseWindow, OkWithoutASelectionIsRefused) {
    xdi::BrowseDlg dlg(messages_);
    dlg.show();
    // Calls the slot directly with nothing selected. The refusal must leave the dialog open, ask
    // exactly once and keep the address empty.
    dlg.accept();
    ASSERT_EQ(messages_.asked().size(), 1u);
    EXPECT_EQ(messages_.asked()[0].text, "Tag must be specified");
    EXPECT_EQ(messages_.asked()[0].caption, "BACnet device brower");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.Address(), "");
}

TEST_F(BrowseWindow, AnEmptyTreeListsNoDevice) {
    dir_.write("objtree.xml", "<?xml version=\"1.0\"?><ObjTree/>");
    client_->LoadDir();
    xdi::BrowseDlg dlg(messages_);
    QTreeWidgetItem* root = dlg.Tree()->topLevelItem(0);
    root->setExpanded(true);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), "No device");
    // The widget's counterpart of expandable being false: no arrow is drawn beside the
    // placeholder.
    EXPECT_EQ(root->child(0)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
}

} // namespace
