// The select-object dialog on the offscreen platform over a double of the
// driver's object tree.
#include <gtest/gtest.h>

#include <QComboBox>
#include <memory>

#include "SelectObjectDlg.h"
#include "dialog_picture.h"
#include "fake_browser_client.h"
#include "plxenums.h"
#include "qt_offscreen.h"

namespace {

// Each test builds its own dialog over the same kind of client: two devices, the first with three
// objects and the second with one. The names mix a leading digit, upper case and lower case so
// that the sort order shows.
class SelectObjectTest : public ::testing::Test {
protected:
    SelectObjectTest() : client_(std::make_shared<FakeBrowserClient>()) {
        client_->deviceNames = {{1001, "Boiler"}, {5001, "Air handler"}};
        client_->objectNames = {
            {{1001, PLX_OBJ_ANALOG_INPUT, 3}, "Return water"},
            {{1001, PLX_OBJ_BINARY_VALUE, 7}, "1st floor"},
            {{1001, PLX_OBJ_NOTIFICATION_CLASS, 1}, "alarms"},
            {{5001, PLX_OBJ_ANALOG_OUTPUT, 1}, "Supply fan"},
        };
    }

    // The texts come back in display order, so comparing them checks the sorting as well as the
    // content.
    static std::vector<QString> Texts(const QComboBox& list) {
        std::vector<QString> texts;
        for (int i = 0; i < list.count(); ++i)
            texts.push_back(list.itemText(i));
        return texts;
    }

    std::shared_ptr<FakeBrowserClient> client_;
};

// With the placeholder entry current, accept() must neither close the dialog nor set the device
// instance, which stays kNone.
TEST_F(SelectObjectTest, NoDeviceOffersNoObjectAndOkDoesNothing) {
    CSelectObjectDlg dialog(client_);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Select an object");
    EXPECT_EQ(Texts(*dialog.Devices()),
              (std::vector<QString>{"<no device>", "1001 - Boiler", "5001 - Air handler"}));
    EXPECT_EQ(dialog.Devices()->currentIndex(), 0);
    EXPECT_EQ(Texts(*dialog.Objects()), std::vector<QString>{"<no object>"});
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.m_deviceInstance, CSelectObjectDlg::kNone);
}

// The order ignores case, since "alarms" precedes "Return water", and the placeholder is sorted
// along with the names. A digit sorts before "<", so "<no object>" lands at index 1 and has to be
// selected by its text, not as the first entry.
TEST_F(SelectObjectTest, ObjectsSortedWithAnEarlyNameChosen) {
    CSelectObjectDlg dialog(client_);
    dialog.show();
    dialog.Devices()->setCurrentIndex(1);
    EXPECT_EQ(Texts(*dialog.Objects()),
              (std::vector<QString>{"1st floor", "<no object>", "alarms", "Return water"}));
    EXPECT_EQ(dialog.Objects()->currentText(), "<no object>");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    Picture(dialog, "select_object_dialog");

    // Index 0 is a real object here, "1st floor", so this accept() closes the dialog and fills in
    // the members.
    dialog.Objects()->setCurrentIndex(0);
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_deviceInstance, 1001u);
    EXPECT_EQ(dialog.m_objectType, static_cast<uint32_t>(PLX_OBJ_BINARY_VALUE));
    EXPECT_EQ(dialog.m_objectInstance, 7u);
    // The instance sits above the low ten bits, which hold the type: 7 * 1024 + 5 = 7173.
    EXPECT_EQ(CSelectObjectDlg::EntryData({PLX_OBJ_BINARY_VALUE, 7}), 7u << 10 | 5u);
}

// The members are inputs as well as results: set before show(), they choose the current entries,
// and accepting without a change gives them back.
TEST_F(SelectObjectTest, PresetsSelectTheirEntries) {
    CSelectObjectDlg dialog(client_);
    dialog.m_deviceInstance = 5001;
    dialog.m_objectType = PLX_OBJ_ANALOG_OUTPUT;
    dialog.m_objectInstance = 1;
    dialog.show();
    EXPECT_EQ(dialog.Devices()->currentText(), "5001 - Air handler");
    EXPECT_EQ(dialog.Objects()->currentText(), "Supply fan");
    dialog.accept();
    EXPECT_EQ(dialog.m_objectInstance, 1u);

    CSelectObjectDlg gone(client_);
    // No device has this instance, so the dialog falls back to the placeholder, and the object
    // list is left with its placeholder alone.
    gone.m_deviceInstance = 4242;
    gone.show();
    EXPECT_EQ(gone.Devices()->currentText(), "<no device>");
    EXPECT_EQ(Texts(*gone.Objects()), std::vector<QString>{"<no object>"});
}

} // namespace
