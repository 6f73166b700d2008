// The device and object commands of the object browser's tree menus on the
// offscreen platform: the grayed items, communication control, reboot,
// object creation and deletion, with their dialogs scripted.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <chrono>

#include "BrowserDialogs.h"
#include "ObjectBrowserTree.h"
#include "browser_page_fixture.h"
#include "dialog_picture.h"
#include "plx_qt_events.h"
#include "qt_offscreen.h"

namespace {

using namespace dmq::browser;
namespace cmd = dmqctl::browser_command;

// The menu items that are enabled or grayed together, each group following one of the device's
// cached services.
constexpr int kCommunication[] = {cmd::kEnable, cmd::kDisable, cmd::kDisableInitiation};
constexpr int kReboot[] = {cmd::kColdReboot, cmd::kWarmReboot};

// Drives a tree menu from the choice to the client call. chosen_ names the item the menu will
// return, menuStates_ keeps which items were enabled, and Script queues one handler for each
// dialog the command opens, in the order they open. What the command did is then read from
// client_, which records requests and log lines, and from prompt_, which records the messages
// shown.
class BrowserCommandsTest : public BrowserPageTest {
protected:
    void DeviceMenu(const char* device, int choice = kNoCommand) {
        chosen_ = choice;
        // The network is picked by the first letter: a name starting with B is looked up in
        // Network 7, any other in Network 5. A new device that does not fit this is not found, and
        // the assertion then leaves only this helper, not the calling test.
        QTreeWidgetItem* item = Find({device[0] == 'B' ? "Network 7" : "Network 5", device});
        ASSERT_NE(item, nullptr);
        page_->Tree()->setCurrentItem(item);
        page_->OnTreeMenu(item);
    }

    // Confirms the communication control dialog: indefinite, or minutes.
    void ScriptDcc(std::optional<int> minutes) {
        // The handler runs later, when the command opens the dialog, so minutes is captured by
        // value. Without minutes the dialog is accepted as it starts, which is indefinite.
        Script([minutes](QDialog& dialog) {
            auto& dcc = dynamic_cast<CDccDlg&>(dialog);
            if (minutes) {
                // The choice comes first because the minutes field is disabled while the dialog is
                // set to indefinite.
                dcc.Minutes()->click();
                dcc.MinutesSpin()->setValue(*minutes);
            }
            dcc.accept();
            return dcc.result();
        });
    }
    void ScriptPassword(const char* password) {
        Script([password](QDialog& dialog) {
            // The cast to a reference throws if another kind of dialog is open, so handlers queued
            // in the wrong order do not pass unnoticed. Communication control needs ScriptDcc
            // before ScriptPassword.
            auto& box = dynamic_cast<CPasswordDlg&>(dialog);
            box.Edit()->setText(password);
            box.accept();
            return box.result();
        });
    }
    bool Contains(const std::vector<std::string>& lines, const std::string& text) {
        // Compares whole lines, not parts of them.
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
};

TEST_F(BrowserCommandsTest, DeviceMenuGraysWhatTheCachedServicesDoNotOffer) {
    DeviceMenu("Boiler"); // no services cached
    for (int id : kCommunication)
        EXPECT_FALSE(menuStates_.at(id)) << id;
    for (int id : kReboot)
        EXPECT_FALSE(menuStates_.at(id)) << id;
    // Backup stays available even for a device with no cached services.
    EXPECT_TRUE(menuStates_.at(cmd::kBackup));

    DeviceMenu("Air handler"); // service 17 only
    // The one cached service enables the three communication items together, while reboot depends
    // on another service and stays gray.
    for (int id : kCommunication)
        EXPECT_TRUE(menuStates_.at(id)) << id;
    for (int id : kReboot)
        EXPECT_FALSE(menuStates_.at(id)) << id;
}

TEST_F(BrowserCommandsTest, DisableReachesADeviceImageMadeFromTheCachedAddress) {
    ScriptDcc(30);
    ScriptPassword("secret");
    DeviceMenu("Boiler", cmd::kDisable);
    // The device is reached through an image built from its cached address; the fake records the
    // image, and the command carries the handle belonging to device 1001.
    ASSERT_EQ(client_->images.size(), 1u);
    EXPECT_EQ(client_->images[0].MAC[4], 0xba);
    ASSERT_EQ(client_->commands.size(), 1u);
    EXPECT_EQ(client_->commands[0].device, FakeBrowserClient::HandleOf(1001));
    EXPECT_EQ(client_->commands[0].minutes, 30u);
    EXPECT_EQ(client_->commands[0].mode, 1u);
    EXPECT_EQ(client_->commands[0].password, "secret");
    EXPECT_TRUE(Contains(client_->Log(), "Disabling device 1001: Mode 1"));

    ScriptDcc(std::nullopt);
    ScriptPassword("");
    DeviceMenu("Boiler", cmd::kDisableInitiation);
    ASSERT_EQ(client_->commands.size(), 2u);
    // An indefinite duration is sent as 0 minutes. The empty password is accepted and the command
    // still goes out, with no message shown.
    EXPECT_EQ(client_->commands[1].minutes, 0u);
    EXPECT_EQ(client_->commands[1].mode, 2u);
    EXPECT_TRUE(prompt_.asked().empty());

    // Cancelling the password ends the command without a word.
    ScriptDcc(5);
    DeviceMenu("Boiler", cmd::kDisable);
    EXPECT_EQ(client_->commands.size(), 2u);
    EXPECT_TRUE(prompt_.asked().empty());
}

TEST_F(BrowserCommandsTest, ADeviceImageThatCannotBeMadeStopsTheMenu) {
    client_->imagesWork = false;
    DeviceMenu("Boiler", cmd::kDisable);
    // The image is needed before the menu can be shown: when it fails no item state is recorded,
    // and the user gets one message naming the device and the reason.
    EXPECT_TRUE(menuStates_.empty());
    ASSERT_EQ(prompt_.asked().size(), 1u);
    EXPECT_EQ(prompt_.asked()[0].text, "Can not access device 1001: Invalid Handle");
}

TEST_F(BrowserCommandsTest, FailedCommandsAreShownAndLoggedWithoutThePassword) {
    PELORIX_ERROR error{};
    // Each queued answer is used up by one request; with the queue empty, as in the tests above,
    // requests succeed.
    client_->answers.push_back({PELORIX_STATUS_BACNET_ERROR, error, 0});
    ScriptDcc(std::nullopt);
    ScriptPassword("pw1");
    DeviceMenu("Air handler", cmd::kDisable);
    const std::string status = CBacGeneral::GetStatusString(PELORIX_STATUS_BACNET_ERROR);
    const std::string disabling = "Disabling device 5001 failed: " + status;
    ASSERT_EQ(prompt_.asked().size(), 1u);
    EXPECT_EQ(prompt_.asked()[0].text, disabling);
    EXPECT_EQ(prompt_.asked()[0].caption, "Error");
    EXPECT_TRUE(Contains(client_->Log(), disabling));

    client_->answers.push_back({PELORIX_STATUS_BACNET_ERROR, error, 0});
    // Reboot asks for a password only, so no communication control handler is queued. The same
    // holds for enabling below, which has no duration to ask for.
    ScriptPassword("wrong");
    DeviceMenu("Air handler", cmd::kColdReboot);
    ASSERT_EQ(client_->reboots.size(), 1u);
    EXPECT_EQ(client_->reboots[0].mode, 0u);
    const std::string rebooting = "Rebooting device 5001 failed: " + status;
    ASSERT_EQ(prompt_.asked().size(), 2u);
    EXPECT_EQ(prompt_.asked()[1].text, rebooting);
    // The attempt is logged as well as its failure, while the message box shows the failure alone.
    EXPECT_TRUE(Contains(client_->Log(), "Rebooting device 5001: ColdRestart"));
    EXPECT_TRUE(Contains(client_->Log(), rebooting));

    client_->answers.push_back({PELORIX_STATUS_SERVICE_TIMEOUT, error, 0});
    ScriptPassword("pw2");
    DeviceMenu("Air handler", cmd::kEnable);
    // Together with the test above this fixes the modes: 0 enables, 1 disables and 2 disables
    // initiation.
    EXPECT_EQ(client_->commands.back().mode, 0u);
    EXPECT_EQ(prompt_.asked().back().text,
              std::string("Enabling device 5001 failed: ") +
                  CBacGeneral::GetStatusString(PELORIX_STATUS_SERVICE_TIMEOUT));
    // Checks each log line against each of the three passwords, covering the lines of attempts and
    // of failures.
    for (const std::string& line : client_->Log())
        for (const char* secret : {"pw1", "wrong", "pw2"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// The backup seam the device and object menus call.
class RecordingBackup : public IObjectBrowserBackup {
public:
    void BackupDevice(uint32_t device) override {
        // Each call becomes one text with its numbers, so a single comparison covers the kind of
        // call, the device and the order.
        calls.push_back("backup " + std::to_string(device));
    }
    void RestoreDevice(uint32_t device) override {
        calls.push_back("restore " + std::to_string(device));
    }
    void SaveFileObject(uint32_t device, uint32_t file) override {
        // File transfers put the device before the file, separated by a colon.
        calls.push_back("save " + std::to_string(device) + ":" + std::to_string(file));
    }
    void RestoreFileObject(uint32_t device, uint32_t file) override {
        calls.push_back("load " + std::to_string(device) + ":" + std::to_string(file));
    }
    std::vector<std::string> calls;
};

TEST_F(BrowserCommandsTest, BackupItemsCallTheBackupSeam) {
    RecordingBackup backup;
    page_->SetBackup(&backup);
    DeviceMenu("Air handler", cmd::kBackup);
    DeviceMenu("Air handler", cmd::kRestore);
    EXPECT_EQ(backup.calls, (std::vector<std::string>{"backup 5001", "restore 5001"}));

    // Only file objects offer their transfers.
    QTreeWidgetItem* fan = Find({"Network 5", "Air handler", "Analog Outputs", "Supply fan"});
    // The grayed item is chosen on purpose: the count still being two shows that no transfer was
    // started for an object that is not a file.
    chosen_ = cmd::kSaveContents;
    page_->OnTreeMenu(fan);
    EXPECT_FALSE(menuStates_.at(cmd::kSaveContents));
    EXPECT_FALSE(menuStates_.at(cmd::kRestoreContents));
    EXPECT_EQ(backup.calls.size(), 2u);
}

TEST_F(BrowserCommandsTest, CreationOnlyOnGroupsThatAllowIt) {
    Select({"Network 5", "Air handler", "Analog Outputs"});
    page_->OnCreateObject();
    ASSERT_EQ(prompt_.asked().size(), 1u);
    EXPECT_EQ(prompt_.asked()[0].text, "Creation not allowed for\nthis type of object.");
    // The refusal comes before the creation dialog would open, so no dialog title is recorded.
    EXPECT_TRUE(dialogTitles_.empty());
}

TEST_F(BrowserCommandsTest, RefusedCreationReopensOnTheRefusedRowWithTheValuesKept) {
    Select({"Network 5", "Air handler", "Notification Classes"});
    // The last field, 3, is the position of the refused value, counted from 1 among the values
    // sent, not among the rows. Only this answer is queued, so the second attempt succeeds.
    client_->answers.push_back({PELORIX_STATUS_BACNET_ERROR, {}, 3});
    // What the fake reports for the attempt that succeeds: the device has chosen instance 9, and
    // the name shown in the tree is looked up under that object.
    client_->created = {PLX_OBJ_NOTIFICATION_CLASS, 9};
    client_->names[{PLX_OBJ_NOTIFICATION_CLASS, 9}] = "Night alarms";
    // Rows: object-name, description, notification-class, priority, ack-required, profile-name.
    values_.values.push_back(ScriptedDialogs::Confirm(11u));
    int reopenedRow = -1;
    std::vector<QString> keptValues;
    Script([](QDialog& dialog) {
        auto& create = dynamic_cast<CNewObjectDlg&>(dialog);
        for (int row : {0, 2, 4})
            create.SetChecked(row, true);
        // A row checked and then unchecked must end up empty and stay out of the request.
        create.SetChecked(5, true);
        create.SetChecked(5, false);
        // Row 2 is current when the dialog is accepted, so finding row 4 current on reopening can
        // only come from the refusal.
        create.Properties()->selectRow(2);
        create.EditRow(2);
        Picture(create, "new_object_dialog");
        create.accept();
        return create.result();
    });
    // This handler writes to locals by reference, which works because OnCreateObject runs both
    // dialogs before it returns.
    Script([&](QDialog& dialog) {
        auto& create = dynamic_cast<CNewObjectDlg&>(dialog);
        create.show();
        reopenedRow = create.Properties()->currentRow();
        for (int row = 0; row < create.Properties()->rowCount(); ++row)
            keptValues.push_back(create.Properties()->item(row, 1)->text());
        create.accept();
        return create.result();
    });
    page_->OnCreateObject();

    ASSERT_EQ(client_->creations.size(), 2u);
    // Both attempts have to send the same three values, from rows 0, 2 and 4: the refusal loses
    // nothing the user had entered or checked.
    for (const auto& creation : client_->creations) {
        ASSERT_EQ(creation.size(), 3u);
        EXPECT_EQ(creation[0].property, static_cast<PELORIX_PROPERTY_ID>(PLX_PROP_OBJECT_NAME));
        EXPECT_EQ(creation[1].property,
                  static_cast<PELORIX_PROPERTY_ID>(PLX_PROP_NOTIFICATION_CLASS));
        EXPECT_EQ(creation[2].property, static_cast<PELORIX_PROPERTY_ID>(PLX_PROP_ACK_REQUIRED));
        for (const auto& value : creation) {
            EXPECT_EQ(value.index, -1);
            EXPECT_EQ(value.priority, -1);
        }
    }
    EXPECT_EQ(client_->creations[0][1].type, static_cast<PELORIX_DATA_TYPE>(PELORIX_DT_UNSIGNED));
    // No instance was typed, so the request names only the object type and leaves the number to
    // the device.
    EXPECT_EQ(client_->specifiers[0].Type, PELORIX_OBJECT_SPEC_TYPE);
    // The third value is the ack-required row, row 4.
    EXPECT_EQ(reopenedRow, 4);
    ASSERT_EQ(keptValues.size(), 6u);
    EXPECT_EQ(keptValues[2], "11");
    EXPECT_TRUE(keptValues[5].isEmpty());
    ASSERT_EQ(prompt_.asked().size(), 1u);
    // Finding the text at position 0 tests for a prefix; the rest of the message is not compared.
    EXPECT_EQ(prompt_.asked()[0].text.rfind("Object creation\r\n", 0), 0u);

    // The new object becomes the current item, and the cache gains instance 9 beside the existing
    // 3, so tree and cache agree without the device being read in again.
    QTreeWidgetItem* created = page_->Tree()->currentItem();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->text(0), "Night alarms");
    EXPECT_EQ(GetItemData(created)->value, 9u);
    std::vector<uint32_t> instances;
    std::vector<std::string> names;
    ASSERT_TRUE(page_->Cache().GetObjects(5, 5001, PLX_OBJ_NOTIFICATION_CLASS, instances, names));
    EXPECT_EQ(instances, (std::vector<uint32_t>{3, 9}));
}

// With no stand-in, editing a row of the new object's properties opens the
// real input dialog over the creation dialog; the answer is the row's value
// and goes with the creation.
TEST_F(BrowserCommandsTest, ANewObjectsRowOpensTheRealDialog) {
    SetValueDialogs(nullptr);
    Select({"Network 5", "Air handler", "Notification Classes"});
    client_->created = {PLX_OBJ_NOTIFICATION_CLASS, 9};
    client_->names[{PLX_OBJ_NOTIFICATION_CLASS, 9}] = "Night alarms";
    QWidget* openedOver = nullptr;
    QString shown;
    // Two modal dialogs are nested here: the scripted handler runs the creation dialog, and its
    // EditRow call blocks on the input dialog until this handler has accepted it. The returned
    // object is kept until the end of the test so that it is there when that happens.
    const auto answering = plxtest::answer_modals(
        [&](QWidget& modal) {
            auto* number = dynamic_cast<CInputUnsignedDlg*>(&modal);
            ASSERT_NE(number, nullptr) << modal.windowTitle().toStdString();
            openedOver = number->parentWidget();
            number->Spin()->SetText("11");
            number->accept();
        },
        std::chrono::seconds(10));
    // Rows: object-name, description, notification-class, ...
    Script([&](QDialog& dialog) {
        auto& create = dynamic_cast<CNewObjectDlg&>(dialog);
        create.show();
        create.SetChecked(2, true);
        create.Properties()->selectRow(2);
        create.EditRow(2);
        shown = create.Properties()->item(2, 1)->text();
        // The creation dialog can be compared only while it exists, inside this handler. The
        // pointer is kept if it matches and set to null otherwise, so afterwards a null test is
        // enough.
        openedOver = openedOver == &create ? openedOver : nullptr;
        create.accept();
        return create.result();
    });
    page_->OnCreateObject();
    EXPECT_NE(openedOver, nullptr) << "the dialog opens over the creation dialog";
    EXPECT_EQ(shown, "11");
    ASSERT_EQ(client_->creations.size(), 1u);
    // Only the checked row is sent; the others stay out of the request.
    ASSERT_EQ(client_->creations[0].size(), 1u);
    EXPECT_EQ(client_->creations[0][0].property,
              static_cast<PELORIX_PROPERTY_ID>(PLX_PROP_NOTIFICATION_CLASS));
    EXPECT_EQ(client_->creations[0][0].type, static_cast<PELORIX_DATA_TYPE>(PELORIX_DT_UNSIGNED));
}

TEST_F(BrowserCommandsTest, InstanceOfANewObjectIsChecked) {
    CNewObjectDlg dialog(PLX_OBJ_FILE, prompt_);
    dialog.show();
    // Instance 0, the number just above the largest one allowed, and text that is no number are
    // refused. Each gives its own message and leaves the dialog open for another try.
    for (const char* text : {"0", "4194303", "x1"}) {
        dialog.Instance()->setText(text);
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted) << text;
    }
    ASSERT_EQ(prompt_.asked().size(), 3u);
    EXPECT_EQ(prompt_.asked()[0].text, "Invalid instance number");
    dialog.Instance()->setText("4194302");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // A typed instance changes the specifier from type only to a full object identifier. 4194302
    // is the highest number accepted, and with no rows checked the property count is 0.
    EXPECT_EQ(dialog.GetObjectSpecifier().Type, PELORIX_OBJECT_SPEC_ID);
    EXPECT_EQ(dialog.GetObjectSpecifier().ObjID.InstNum, 4194302u);
    EXPECT_EQ(dialog.GetCount(), 0u);
}

TEST_F(BrowserCommandsTest, DeleteObjectAsksThenRemovesItEverywhere) {
    Select({"Network 5", "Air handler", "Analog Outputs", "Damper"});
    // The answer has to be queued before the menu runs, because the question is asked while the
    // command is running.
    prompt_.Script({plxprompt::Answer::Yes});
    chosen_ = cmd::kDeleteObject;
    page_->OnTreeMenu(page_->Tree()->currentItem());
    ASSERT_GE(prompt_.asked().size(), 1u);
    EXPECT_EQ(prompt_.asked()[0].text, "Do you want to remove object \"Damper\" ?");
    EXPECT_EQ(prompt_.asked()[0].caption, "Confirmation");
    ASSERT_EQ(client_->deleted.size(), 1u);
    EXPECT_EQ(client_->deleted[0].InstNum, 2u);
    // The object has to disappear from three places: the device, through the delete request for
    // instance 2, the tree, and the cache, where only instance 1 is left.
    EXPECT_EQ(Find({"Network 5", "Air handler", "Analog Outputs", "Damper"}), nullptr);
    std::vector<uint32_t> instances;
    std::vector<std::string> names;
    ASSERT_TRUE(page_->Cache().GetObjects(5, 5001, PLX_OBJ_ANALOG_OUTPUT, instances, names));
    EXPECT_EQ(instances, std::vector<uint32_t>{1});
}

TEST_F(BrowserCommandsTest, DialogPictures) {
    CDccDlg dcc;
    EXPECT_TRUE(dcc.IsIndefinite());
    EXPECT_FALSE(dcc.MinutesSpin()->isEnabled());
    dcc.Minutes()->click();
    EXPECT_TRUE(dcc.MinutesSpin()->isEnabled());
    Picture(dcc, "dcc_dialog");
    CPasswordDlg password;
    password.Edit()->setText(QString(30, 'x'));
    // Thirty characters are put in and twenty come out: the field cuts the password at its maximum
    // length.
    EXPECT_EQ(password.GetPassword().size(), 20u);
    Picture(password, "password_dialog");
}

} // namespace
