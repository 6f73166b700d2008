// The port dialogs and the B/IP sheet on the offscreen platform: controls
// named by their ids, passwords never shown, the serial settings dialog, a
// failing page that keeps its tab, and a picture of every dialog in which no
// text is cut.
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "bip_sheet.h"
#include "control_ids.h"
#include "plx_prompt_qt.h"
#include "plx_qt_events.h"
#include "port_dialog.h"
#include "port_table_page.h"
#include "widget_test_support.h"

namespace {

using namespace cfgtest;
using plxprompt::Answer;
namespace ctl = plxcfg::ctl;

// The store most of these tests start from. The ports they edit are built on their own and don't
// come from this table.
const std::string kOneVirtual = section() + dword("Num_Entries", 1) + virtual_entry(0, 1);

// Adds nothing to OnScreen, which supplies Start, host_ and box_; it only gives these tests a
// suite name of their own.
class Dialogs : public OnScreen {};

TEST_F(Dialogs, PasswordsAreNeverShown) {
    Start(kOneVirtual);
    plxcfg::PtpPort port;
    port.port_id = 2;
    port.com_port = "/dev/ttyS9";
    // The passwords are longer than the 63 characters a port accepts, so they also show that the
    // dialog takes over a stored text uncut.
    port.password = std::string(64, 'o');
    port.in_passwords = {"first", std::string(64, 'i')};
    plxcfg::PortDialog dialog(port, nullptr);
    dialog.show();
    auto* out = Child<QLineEdit>(&dialog, ctl::kOutPassword);
    // Password mode hides only what is drawn. text() still returns the real characters, which is
    // why the length can be checked on the next line.
    EXPECT_EQ(out->echoMode(), QLineEdit::Password);
    EXPECT_EQ(out->text().size(), 64);
    EXPECT_FALSE(Child(&dialog, ctl::kComSettings)->isEnabled());
    auto* in = Child<QComboBox>(&dialog, ctl::kInPasswords);
    ASSERT_EQ(in->count(), 2);
    // The letter i occurs in both stored passwords, so finding it in an item would mean that part
    // of a password is on show.
    for (int i = 0; i < in->count(); ++i)
        EXPECT_FALSE(in->itemText(i).contains('i') || in->itemText(i).contains("first"));
    // The edit line starts empty and is emptied again after Add, so a typed password doesn't stay
    // readable; the count going from 2 to 3 shows that it was taken.
    EXPECT_TRUE(in->currentText().isEmpty());
    QTest::keyClicks(in->lineEdit(), "typed");
    EXPECT_TRUE(Child(&dialog, ctl::kInPasswordAdd)->isEnabled());
    Click(&dialog, ctl::kInPasswordAdd);
    EXPECT_TRUE(in->currentText().isEmpty());
    EXPECT_EQ(in->count(), 3);

    Click(&dialog, ctl::kOk);
    // OK is refused because of the com port, with message 145 shown once.
    EXPECT_EQ(shown(*box_), std::vector<uint32_t>{145});
    // A widget has the focus only while its window is active, so an inactive window is let
    // through.
    EXPECT_TRUE(Child(&dialog, ctl::kComPort)->hasFocus() || !dialog.isActiveWindow());
    // The box lists three passwords by now, but the port still has its two: a refused OK writes
    // nothing back to it.
    EXPECT_EQ(port.in_passwords.size(), 2u);
}

TEST_F(Dialogs, TheSerialSettingsDialogWritesTheModeBack) {
    Start(kOneVirtual);
    // The com port must be in the fake host's list of serial devices for the port to be accepted;
    // /dev/null serves as such a name.
    host_->serial = {"/dev/null"};
    plxcfg::PtpPort port;
    port.port_id = 2;
    port.com_port = "/dev/null";
    // Parity x is not a known one. It brings up message 147, after which the serial dialog opens
    // with None for the parity while the rate 9600 is kept.
    port.mode_text = "/MODE:\"9600,x,8,1\"";
    plxcfg::PortDialog dialog(port, nullptr);
    dialog.show();
    // The answer has to be queued before the click, because the message is asked for in the middle
    // of it.
    box_->Script({Answer::Ok});
    // Set up before the click for the same reason: the serial dialog is modal, so Click returns
    // only after this function has closed it.
    WhenModal([](QWidget* serial) {
        EXPECT_EQ(Child<QComboBox>(serial, ctl::kBaud)->currentText(), "9600");
        EXPECT_EQ(Child<QComboBox>(serial, ctl::kParity)->currentText(), "None");
        // Parity index 2 comes out as e and flow index 1 as the final x, which with 7 data bits
        // turns the mode into 9600,e,7,1,x.
        Child<QComboBox>(serial, ctl::kParity)->setCurrentIndex(2);
        Child<QComboBox>(serial, ctl::kDataBits)->setCurrentText("7");
        Child<QComboBox>(serial, ctl::kFlow)->setCurrentIndex(1);
        Click(serial, ctl::kOk);
    });
    Click(&dialog, ctl::kComSettings);
    EXPECT_EQ(shown(*box_), std::vector<uint32_t>{147});
    EXPECT_EQ(Child<QLineEdit>(&dialog, ctl::kMode)->text(), "9600,e,7,1,x");
    Click(&dialog, ctl::kOk);
    // Read after OK on the port dialog, when the text of the mode field has reached the port.
    // Mode() gives the bare settings, without the switch and quotes that mode_text was set with.
    EXPECT_EQ(port.Mode(), "9600,e,7,1,x");
}

TEST_F(Dialogs, AFailingPageKeepsItsTab) {
    Start(kOneVirtual);
    auto port = plxcfg::BipPort::NewPort(*host_);
    port->port_id = 1;
    port->dnet = 1;
    plxcfg::BipSheet sheet(*port, nullptr);
    sheet.show();
    // An empty identifier makes the first page fail as soon as the sheet is asked to leave it.
    Type(sheet.tabs()->widget(0), ctl::kPortId, "");
    sheet.tabs()->setCurrentIndex(1);
    EXPECT_EQ(sheet.tabs()->currentIndex(), 0);
    // The tab is back at once but the message comes later from the event loop, so events must run,
    // for ten seconds at most, before box_ is looked at.
    EXPECT_TRUE(plxtest::run_events_until([this] { return !box_->asked().empty(); },
                                          std::chrono::seconds(10)));
    EXPECT_EQ(shown(*box_), std::vector<uint32_t>{145});
    Type(sheet.tabs()->widget(0), ctl::kPortId, "4");
    sheet.tabs()->setCurrentIndex(1);
    ASSERT_EQ(sheet.tabs()->currentIndex(), 1);
    QWidget* bbmd = sheet.tabs()->widget(1);
    // Switching on kBbmd frees the list on this page and, as checked next, locks the fields of the
    // foreign device page.
    Click(bbmd, ctl::kBbmd);
    EXPECT_TRUE(Child(bbmd, ctl::kBdtList)->isEnabled());
    sheet.tabs()->setCurrentIndex(2);
    QWidget* fd = sheet.tabs()->widget(2);
    for (uint32_t id : {ctl::kForeignDevice, ctl::kIp, ctl::kUdp, ctl::kTimeToLive})
        EXPECT_FALSE(Child(fd, id)->isEnabled()) << id;
    // The page with the new identifier 4 has been accepted and left, yet the port still has 1: the
    // sheet writes to the port only on OK.
    EXPECT_EQ(port->port_id, 1);
    Click(&sheet, ctl::kOk);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(port->port_id, 4);
    EXPECT_TRUE(port->bbmd);
}

// A click on another tab while the page holds a wrong value: the tab stays,
// and the message opens only after the click has been handled, as a box of
// its own that is shown and answered; then the failing field has the focus.
TEST_F(Dialogs, TheMessageOfAFailingPageOpensAfterTheTabClickAndIsAnswered) {
    Start(kOneVirtual);
    plxcfg::Library::Instance().UsePrompt(std::make_unique<plxprompt::QtMessageBox>());
    auto port = plxcfg::BipPort::NewPort(*host_);
    // dnet is left as created, and it is the wrong value here: the focus is expected on kDnet at
    // the end.
    port->port_id = 1;
    plxcfg::BipSheet sheet(*port, nullptr);
    sheet.show();
    // The tab's rectangle is used for a real mouse click below, so the window has to be laid out
    // and on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QTabBar* bar = sheet.tabs()->tabBar();
    bool answered = false;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A failed ASSERT leaves only this lambda, not the test. answered then stays false, and
        // the wait further down reports the failure.
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->text().toStdString(), plxcfg::MessageText(145));
        EXPECT_EQ(box->windowTitle(), "Pelorix Message");
        EXPECT_EQ(sheet.tabs()->currentIndex(), 0);
        box->button(QMessageBox::Ok)->click();
        answered = true;
    });
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(sheet.tabs()->currentIndex(), 0);
    // No modal window may be open when the click returns; a box opened inside the click handling
    // would show up here or keep mouseClick from returning.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ASSERT_TRUE(plxtest::run_events_until([&] { return answered; }, std::chrono::seconds(10)));
    // Lets the events left over from closing the box run, so the focus has settled before it is
    // checked.
    QApplication::processEvents();
    EXPECT_TRUE(Child(sheet.tabs()->widget(0), ctl::kDnet)->hasFocus() || !sheet.isActiveWindow());
    EXPECT_EQ(sheet.tabs()->currentIndex(), 0);
}

// Every text of a control fits it: a label, box or button narrower than its
// least size cuts its text.
void ExpectNoCutText(QWidget* root, const QString& name) {
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // isVisibleTo skips what would stay hidden even with root shown, such as the pages behind
        // the current tab. Each page of a sheet therefore needs a call of its own.
        if (!w->isVisibleTo(root))
            continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w))
            EXPECT_GE(w->width(), w->minimumSizeHint().width())
                << name.toStdString() << ": " << w->objectName().toStdString() << " \""
                << (qobject_cast<QLabel*>(w) ? qobject_cast<QLabel*>(w)->text()
                                             : qobject_cast<QAbstractButton*>(w)->text())
                       .toStdString()
                << "\"";
    }
}

void Picture(QWidget* widget, const QString& name) {
    widget->show();
    // The layout must have given the widgets their final sizes before the picture is taken and the
    // widths are measured.
    QApplication::processEvents();
    const QString dir = QString::fromStdString(plxtest::build_dir().string()) + "/tests/pictures";
    QDir().mkpath(dir);
    EXPECT_TRUE(widget->grab().save(dir + "/plxconfig_" + name + ".png")) << name.toStdString();
    ExpectNoCutText(widget, name);
}

TEST_F(Dialogs, EveryDialogIsDrawnWithoutCutText) {
    Start(kOneVirtual);
    // The table dialog is drawn as the program shows it; the block after this line closes it
    // before the port dialogs are made.
    plxcfg::Library::Instance().standalone = true;
    {
        plxcfg::PortTableDialog table(nullptr);
        Picture(&table, "table");
    }
    const std::pair<plxcfg::PortKind, const char*> kinds[] = {
        {plxcfg::PortKind::Ethernet, "ethernet"},
        {plxcfg::PortKind::Virtual, "virtual"},
        {plxcfg::PortKind::Arcnet, "arcnet"},
        {plxcfg::PortKind::Ptp, "ptp"},
        {plxcfg::PortKind::Phttp, "phttp"}};
    for (auto [kind, name] : kinds) {
        auto port = plxcfg::NewPort(kind, *host_);
        plxcfg::PortDialog dialog(*port, nullptr);
        Picture(&dialog, name);
    }
    auto bip = plxcfg::BipPort::NewPort(*host_);
    // Leaving a page checks it, so the sheet needs values that pass, the table entry included, or
    // it would stay on the page and the ASSERT in the loop would stop the test.
    bip->port_id = 1;
    bip->dnet = 1;
    bip->bbmd = true;
    bip->bdt = {{"10.1.0.7", "47808", "255.255.255.255"}};
    plxcfg::BipSheet sheet(*bip, nullptr);
    const char* const pages[] = {"bip_port", "bip_bbmd", "bip_foreign_device"};
    for (int i = 0; i < 3; ++i) {
        sheet.tabs()->setCurrentIndex(i);
        ASSERT_EQ(sheet.tabs()->currentIndex(), i) << shown(*box_).size();
        Picture(&sheet, pages[i]);
    }
    sheet.reject();

    plxcfg::PtpPort ptp;
    // EditDialText blocks while its dialog is open, so the picture and the Cancel must be arranged
    // beforehand. Cancel comes back as nullopt, which keeps it apart from a text that was
    // accepted.
    WhenModal([](QWidget* dial) {
        Picture(dial, "dial");
        Click(dial, ctl::kCancel);
    });
    EXPECT_EQ(plxcfg::EditDialText(nullptr, ptp.dial_text), std::nullopt);
    WhenModal([](QWidget* serial) {
        Picture(serial, "serial");
        Click(serial, ctl::kCancel);
    });
    plxcfg::QtSerialSettingsDialog serial(nullptr);
    const plxcfg::SerialSettings settings;
    // On Cancel the settings come back as they were passed in.
    EXPECT_EQ(serial.Configure("/dev/ttyS0", settings), settings);
}

} // namespace
