// The object browser page against the server library's test device through
// the real service, in a network namespace of the test's own: the property
// list of an analog output, an edit at a priority and set to null, and the
// device's icon from its system-status.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTreeWidget>

#include "InputDialogs.h"
#include "ObjectBrowserPage.h"
#include "ObjectBrowserTree.h"
#include "client_network.h"
#include "plx_packed.h"
#include "plx_prompt_doubles.h"
#include "plxenums.h"
#include "qt_offscreen.h"
#include "scripted_dialogs.h"

namespace {

using namespace dmq::browser;

// Finds the test device through the running service, opens the object browser page over the saved
// discovery and edits the valve there. Checks read the device again through client_, so they show
// what was written and not just what the page displays. Two helpers answer the dialogs: the page's
// dialog runner picks the priority, and ScriptedDialogs confirms or cancels the value editor. A
// failed ASSERT leaves only the helper it stands in, so callers ask HasFatalFailure before they go
// on.
constexpr int kDiscoveryRounds = 5;
constexpr PELORIX_OBJECT_ID kValve{PLX_OBJ_ANALOG_OUTPUT, 1};
// Priorities count from 1, so this one is the combo box's index 7 and is read from the device as
// array index 8.
constexpr int kPriority = 8;

class BrowserDevice : public brxtest::ClientNetwork {
protected:
    // The device discovered into objtree.xml, and the page over it.
    void start_page() {
        start_device();
        if (HasFatalFailure())
            return;
        start_client("WHOISTIMEOUT 1\nNETWORK_NUMBER 1\n");
        if (HasFatalFailure())
            return;
        CXmlCach cache(false);
        // Stops at the first device found and tries five times at most, since an answer may miss a
        // single round.
        for (int i = 0; i < kDiscoveryRounds && cache.GetDeviceCount() < 1; ++i)
            ASSERT_TRUE(cache.Refresh(nullptr, nullptr));
        ASSERT_EQ(cache.GetDeviceCount(), 1) << driver_log();
        // Saved before the page is created, because the page shows the tree from the stored file.
        cache.Save();
        page_ = std::make_unique<CObjectBrowserPage>(BacGeneralBrowserClient(), prompt_);
        page_->SetDialogRunner([this](QDialog& dialog) {
            // Answers the priority question and rejects other dialogs, so an unexpected one cannot
            // block the test waiting for a user.
            if (auto* priority = dynamic_cast<CInputPriorityDlg*>(&dialog)) {
                priority->Choice()->setCurrentIndex(kPriority - 1);
                priority->accept();
                return priority->result();
            }
            return static_cast<int>(QDialog::Rejected);
        });
        page_->show();
    }

    QTreeWidgetItem* device_item() {
        const auto devices = DeviceItems(*page_->Tree());
        return devices.empty() ? nullptr : devices.front();
    }

    void select_valve() {
        QTreeWidgetItem* device = device_item();
        ASSERT_NE(device, nullptr);
        QTreeWidgetItem* valve = nullptr;
        // Walks the groups under the device, whose item data holds an object type, and takes the
        // first object of the first analog output group that has children.
        for (int g = 0; g < device->childCount() && valve == nullptr; ++g)
            if (GetItemData(device->child(g))->value == kValve.Type &&
                device->child(g)->childCount())
                valve = device->child(g)->child(0);
        ASSERT_NE(valve, nullptr);
        EXPECT_EQ(valve->text(0), "Valve");
        page_->Tree()->setCurrentItem(valve);
    }

    int row(const char* name) {
        QTableWidget& list = *page_->Properties();
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.item(r, 0)->text() == name)
                return r;
        ADD_FAILURE() << "no row " << name;
        // The failure is already recorded; row 0 lets the caller finish its statement.
        return 0;
    }

    // Slot of the valve's priority array as the device tells it.
    std::optional<double> slot(int index) {
        CPropertyContents value;
        PELORIX_ERROR error{};
        EXPECT_EQ(client_->ReadProperty(client_->GetDeviceHandle(brxtest::kDeviceInstance), kValve,
                                        PLX_PROP_PRIORITY_ARRAY, index, value, &error),
                  PELORIX_STATUS_OK);
        PELORIX_PRI_ARRAY_ITEM item{};
        // The size is checked before the copy, so a short answer is not read past its end.
        if (value.Type != PELORIX_DT_PRI_ARRAY || value.BufferSize < sizeof item)
            return std::nullopt;
        std::memcpy(&item, value.Buffer, sizeof item);
        // A slot that holds no real number, such as one set to null, comes back without a value.
        if (item.Tag != PELORIX_DT_REAL)
            return std::nullopt;
        return plxtest::copy(item.Value.Real);
    }

    // Readable properties of the valve, asked one by one.
    int readable_properties() {
        const PELORIX_PROPERTY_ID* list = CBacGeneral::GetObjectPropList(kValve.Type);
        int count = 0;
        for (unsigned i = 0; i < CBacGeneral::GetObjectPropsNumber(kValve.Type); ++i) {
            CPropertyContents value;
            // Index -1 asks for the whole property instead of one array element.
            if (client_->ReadProperty(client_->GetDeviceHandle(brxtest::kDeviceInstance), kValve,
                                      list[i], -1, value, nullptr) == PELORIX_STATUS_OK)
                ++count;
        }
        return count;
    }

    plxprompt::ScriptedMessageBox prompt_;
    ScriptedDialogs values_;
    // Declared after the prompt it was given, so it is destroyed before it.
    std::unique_ptr<CObjectBrowserPage> page_;
};

TEST_F(BrowserDevice, ValveListedEditedAndNulledAtPriority) {
    IN_OWN_NETWORK();
    start_page();
    if (HasFatalFailure())
        return;
    select_valve();
    if (HasFatalFailure())
        return;
    const int rows = page_->Properties()->rowCount();
    // Guards the comparison below, which would also hold if both counts were zero.
    EXPECT_GT(rows, 5);
    EXPECT_EQ(rows, readable_properties());

    page_->Properties()->selectRow(row("present-value"));
    // Queued before OnEdit, because the editor runs and is answered inside that call.
    values_.values.push_back(ScriptedDialogs::Confirm(42.0));
    page_->OnEdit();
    // The text after the check is evaluated only when it fails, which means there is a message to
    // take from the front.
    EXPECT_TRUE(prompt_.asked().empty()) << prompt_.asked().front().text;
    EXPECT_EQ(slot(kPriority), 42.0);
    // The row is looked up again, and its text shows that the list follows the write.
    EXPECT_EQ(page_->Properties()->item(row("present-value"), 1)->text().toDouble(), 42.0);

    page_->OnSetNull();
    EXPECT_TRUE(prompt_.asked().empty());
    // Set to null, the slot no longer holds the 42 written before.
    EXPECT_FALSE(slot(kPriority));

    // The device refuses a write of the object's type; the editor opens
    // again and is cancelled.
    page_->Properties()->selectRow(row("object-type"));
    values_.values.push_back(ScriptedDialogs::Confirm(DWORD{PLX_OBJ_ANALOG_VALUE}));
    page_->OnEdit();
    ASSERT_EQ(prompt_.asked().size(), 1u);
    // The message names the operation, then the status text with its number; what the device adds
    // after that is not fixed here.
    const std::string refused = prompt_.asked()[0].text;
    EXPECT_EQ(refused.rfind(std::string("WriteProperty\r\n") +
                                CBacGeneral::GetStatusString(PELORIX_STATUS_BACNET_ERROR) +
                                " (64)\r\n",
                            0),
              0u)
        << refused;
    // One editor for present-value and two for object-type: the confirmed one and the one opened
    // again after the refusal, for which no value is queued.
    EXPECT_EQ(values_.dialogs.size(), 3u);

    // The device answers operational.
    page_->Poll().Wake();
    // Runs the event loop until the icon changes, for ten seconds at most; a plain sleep would
    // keep the page from handling the answer.
    QElapsedTimer clock;
    clock.start();
    while (ItemImage(*device_item()) != kImageOperational && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(ItemImage(*device_item()), kImageOperational);

    // Ends the page inside the test, because the fixture's TearDown runs before its members are
    // destroyed.
    page_.reset();
}

} // namespace
