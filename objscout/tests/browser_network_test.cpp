// The browser against the real service and the sample server (device 1234,
// about 300 objects), in a network namespace of the test's own: the sample
// with its service at 10.1.0.1, the browser's service at 10.1.0.2, the
// browser itself in this process on the offscreen platform. Who-Has, IO &
// NL control of the browser's own service before and after it stops, and
// reading on after the browser's service restarted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <tinyxml2.h>

#include <atomic>

#include "BrowserDlg.h"
#include "ClientStack.h"
#include "ControlName.h"
#include "IoNlControlDlg.h"
#include "ReportLists.h"
#include "WhoHasDlg.h"
#include "WhoIsDlg.h"
#include "control_ids.h"
#include "device_client.h"
#include "network_dialogs.h"
#include "plx_prompt_doubles.h"
#include "qt_application.h"
#include "scratch_folder.h"

namespace objscout {
namespace {

using namespace std::chrono_literals;
using testing::OnModal;

constexpr uint32_t kSample = 1234;
const std::string kServing = "Sample: device 1234 serves";

// I-Am records the window has taken from the browser's hook: each count is
// posted behind the hook's own post to the window, so once it has run, the
// window has handled that I-Am.
std::atomic<PelorixHookProc> g_iAmHook{nullptr};
std::atomic<int> g_iAmsTaken{0};

DWORD CountedIAm(DWORD handle, const PELORIX_ADDRESS* source, const PELORIX_ADDRESS* own,
                 void* info) {
    const PelorixHookProc hook = g_iAmHook.load();
    const DWORD result = hook != nullptr ? hook(handle, source, own, info) : 0;
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            application, [] { ++g_iAmsTaken; }, Qt::QueuedConnection);
    return result;
}

class IAmCountingStack : public ClientStack {
public:
    PELORIX_STATUS SetHook(PELORIX_HOOK_KIND kind, PelorixHookProc hook) override {
        if (kind != PELORIX_HOOK_I_AM || hook == nullptr)
            return ClientStack::SetHook(kind, hook);
        g_iAmHook = hook;
        return ClientStack::SetHook(kind, &CountedIAm);
    }
};

class SampleNetwork : public ::testing::Test {
protected:
    void StartNetwork() {
        device_.config.dword("Sample", "Simulation_Period", 0);
        ASSERT_TRUE(device_.start()) << device_.log();
        const std::string sample = (plxtest::build_dir() / "bin" / "plxsample").string();
        sample_.emplace(std::vector<std::string>{sample});
        ASSERT_TRUE(plxtest::wait_until(
            [&] { return device_.log().find(kServing) != std::string::npos; }, 20s))
            << device_.log();
        ASSERT_TRUE(client_.start()) << client_.log();
        client_.env.use();
    }

    // Accepts each Who-Is dialog with "Global network" as it opens, and
    // counts them.
    void AnswerWhoIs() {
        auto* watcher = new QTimer(QApplication::instance());
        QObject::connect(watcher, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<CWhoIsDlg*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            whoIsGlobal_ =
                dialog->findChild<QRadioButton*>(ControlName(ctl::who_is::kGlobal))->isChecked();
            ++whoIsOpened_;
            dialog->accept();
        });
        watcher->start(20);
        watchers_.emplace_back(watcher);
    }

    std::unique_ptr<CBrowserDlg> Open() {
        auto window = std::make_unique<CBrowserDlg>(stack_, box_, folder_.Path().string());
        window->show();
        return window;
    }

    QTreeWidget* List(CBrowserDlg& w, int id) { return w.findChild<QTreeWidget*>(ControlName(id)); }

    // The window, once Who-Is (answered as it opens) has listed the sample;
    // null when it is not listed in time.
    std::unique_ptr<CBrowserDlg> OpenWithTheSampleListed() {
        AnswerWhoIs();
        auto window = Open();
        const bool listed = plxtest::run_events_until(
            [&] { return List(*window, ctl::browser::kDevices)->topLevelItemCount() == 1; }, 20s);
        return listed ? std::move(window) : nullptr;
    }

    // Selects the row of the list whose column holds text (the first, or
    // the one whose next column is next); false when there is none.
    bool Choose(CBrowserDlg& w, int id, const QString& text, int column = 0,
                const QString& next = {}) {
        for (QTreeWidgetItem* item : List(w, id)->findItems(text, Qt::MatchExactly, column))
            if (next.isEmpty() || item->text(column + 1) == next) {
                item->setSelected(true);
                return true;
            }
        return false;
    }

    // Reads the selected property again, as a user does by choosing it once
    // more, and waits for the outcome in the value field.
    QString ReadAgain(CBrowserDlg& w, QTreeWidgetItem* property) {
        property->setSelected(false);
        property->setSelected(true);
        auto* value = w.findChild<QPlainTextEdit*>(ControlName(ctl::browser::kValue));
        plxtest::run_events_until(
            [&] { return !value->toPlainText().isEmpty() && value->toPlainText() != "Reading..."; },
            20s);
        return value->toPlainText();
    }

    // Stops the browser's service and starts it again when asked.
    void StopClientService() {
        ASSERT_TRUE(client_.service.signal(SIGTERM));
        ASSERT_TRUE(client_.service.wait_exit());
    }
    QString Text(CBrowserDlg& w, int id) { return w.findChild<QLabel*>(ControlName(id))->text(); }

    // A second Who-Is: the sample answers again and stays listed once.
    void ExpectASecondWhoIsListsTheSampleOnce(CBrowserDlg& w) {
        ASSERT_TRUE(plxtest::run_events_until([] { return g_iAmsTaken > 0; }, 10s));
        const int taken = g_iAmsTaken;
        w.Presenter().WhoIsFlow();
        ASSERT_TRUE(plxtest::run_events_until([&] { return g_iAmsTaken > taken; }, 10s))
            << client_.log();
        ASSERT_EQ(List(w, ctl::browser::kDevices)->topLevelItemCount(), 1);
        EXPECT_EQ(Text(w, ctl::browser::kDeviceCount), "(1)");
        EXPECT_EQ(List(w, ctl::browser::kDevices)->topLevelItem(0)->text(1), "1234");
        EXPECT_TRUE(box_.asked().empty()) << box_.asked().front().text;
    }

    // Selects the sample and waits until its objects are listed, each with
    // its name; gives how many there are.
    int ListTheSamplesObjects(CBrowserDlg& w) {
        List(w, ctl::browser::kDevices)->topLevelItem(0)->setSelected(true);
        const bool listed = plxtest::run_events_until(
            [&] {
                return Text(w, ctl::browser::kObjectCount).startsWith("(") &&
                       List(w, ctl::browser::kObjects)->topLevelItemCount() > 0;
            },
            60s);
        EXPECT_TRUE(listed);
        if (!listed)
            return 0;
        const int objects = List(w, ctl::browser::kObjects)->topLevelItemCount();
        EXPECT_GE(objects, 290);
        EXPECT_EQ(Text(w, ctl::browser::kObjectCount), QString("(%1/%1)").arg(objects));
        EXPECT_TRUE(List(w, ctl::browser::kObjects)->findItems("(?)", Qt::MatchExactly).isEmpty())
            << "every object has its name";
        return objects;
    }

    // Selects analog-output 1 and its present-value, and waits for the value.
    void ReadThePresentValueOfTheOutput(CBrowserDlg& w) {
        QTreeWidgetItem* output = nullptr;
        for (QTreeWidgetItem* item :
             List(w, ctl::browser::kObjects)->findItems("analog-output", Qt::MatchExactly, 1))
            if (item->text(2) == "1")
                output = item;
        ASSERT_NE(output, nullptr);
        output->setSelected(true);
        ASSERT_TRUE(plxtest::run_events_until(
            [&] { return List(w, ctl::browser::kProperties)->topLevelItemCount() > 0; }, 20s));
        const auto present =
            List(w, ctl::browser::kProperties)->findItems("present-value", Qt::MatchExactly);
        ASSERT_EQ(present.size(), 1);
        present.front()->setSelected(true);
        auto* value = w.findChild<QPlainTextEdit*>(ControlName(ctl::browser::kValue));
        ASSERT_TRUE(plxtest::run_events_until(
            [&] { return !value->toPlainText().isEmpty() && value->toPlainText() != "Reading..."; },
            20s));
        EXPECT_EQ(Text(w, ctl::browser::kValueType), "real") << value->toPlainText().toStdString();
        EXPECT_FALSE(value->toPlainText().contains("ReadProperty"));
    }

    // The closed browser's bookmark is the output's present-value.
    void ExpectTheBookmarkOfTheOutputsPresentValue() {
        tinyxml2::XMLDocument settings;
        ASSERT_EQ(settings.LoadFile(folder_.File("objscout.xml").c_str()), tinyxml2::XML_SUCCESS);
        const auto* bookmark = settings.FirstChildElement("objscout")
                                   ->FirstChildElement("Bookmarks")
                                   ->FirstChildElement("Bookmark");
        EXPECT_EQ(bookmark->IntAttribute("DevInst"), static_cast<int>(kSample));
        EXPECT_EQ(bookmark->IntAttribute("ObjType"), PLX_OBJ_ANALOG_OUTPUT);
        EXPECT_EQ(bookmark->IntAttribute("ObjInst"), 1);
        EXPECT_EQ(bookmark->IntAttribute("PropId"), PLX_PROP_PRESENT_VALUE);
    }

    // The closed browser's tree file holds the sample alone with its
    // objects, named, and the one property list that was read.
    void ExpectTheTreeFileListsTheObjects(int objects) {
        tinyxml2::XMLDocument tree;
        ASSERT_EQ(tree.LoadFile(folder_.File("BACnetTree.xml").c_str()), tinyxml2::XML_SUCCESS);
        const auto* device =
            tree.FirstChildElement("Tree")->FirstChildElement("Devices")->FirstChildElement(
                "Device");
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->NextSiblingElement("Device"), nullptr);
        EXPECT_EQ(device->IntAttribute("Instance"), static_cast<int>(kSample));
        EXPECT_NE(device->Attribute("Name"), nullptr);
        int listed = 0, withProperties = 0;
        for (const auto* o = device->FirstChildElement("Objects")->FirstChildElement("Object");
             o != nullptr; o = o->NextSiblingElement("Object")) {
            ++listed;
            EXPECT_NE(o->Attribute("Type"), nullptr);
            EXPECT_NE(o->Attribute("Instance"), nullptr);
            EXPECT_NE(o->Attribute("Name"), nullptr);
            withProperties += o->FirstChildElement("Properties") != nullptr ? 1 : 0;
        }
        EXPECT_EQ(listed, objects);
        EXPECT_EQ(withProperties, 1) << "only the analog output's property list was read";
    }

    testing::ScratchFolder folder_;
    systest::Node device_{systest::kServerIp};
    systest::Node client_{systest::kClientIp};
    std::optional<plxtest::ChildProcess> sample_;
    IAmCountingStack stack_;
    plxprompt::ScriptedMessageBox box_;
    std::vector<std::unique_ptr<QTimer>> watchers_;
    int whoIsOpened_ = 0;
    bool whoIsGlobal_ = false;
};

TEST_F(SampleNetwork, BrowsesTheSampleAndReturnsToTheSamePlace) {
    RUN_INSIDE_NAMESPACE();
    StartNetwork();
    if (HasFatalFailure())
        return;
    AnswerWhoIs();
    auto window = Open();
    const auto opened = std::chrono::steady_clock::now();
    ASSERT_TRUE(plxtest::run_events_until([&] { return whoIsOpened_ == 1; }, 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - opened, 450ms) << "half a second after start";
    EXPECT_TRUE(whoIsGlobal_);
    ASSERT_TRUE(plxtest::run_events_until(
        [&] { return List(*window, ctl::browser::kDevices)->topLevelItemCount() == 1; }, 20s))
        << client_.log();
    ExpectASecondWhoIsListsTheSampleOnce(*window);
    if (HasFatalFailure())
        return;
    const int objects = ListTheSamplesObjects(*window);
    if (HasFatalFailure())
        return;
    ReadThePresentValueOfTheOutput(*window);
    if (HasFatalFailure())
        return;
    window.reset();
    ExpectTheBookmarkOfTheOutputsPresentValue();
    ExpectTheTreeFileListsTheObjects(objects);

    // The next start returns to the same device, object and property.
    window = Open();
    const Position expected{kSample, PLX_OBJ_ANALOG_OUTPUT, 1, PLX_PROP_PRESENT_VALUE};
    EXPECT_TRUE(plxtest::run_events_until(
        [&] {
            return window->Presenter().Current() == expected &&
                   window->Presenter().ValueType() == "real";
        },
        60s))
        << window->Presenter().Current().device;
    EXPECT_EQ(List(*window, ctl::browser::kProperties)->selectedItems().size(), 1);
}

TEST_F(SampleNetwork, WhoHasFindsTheSampleAndIoNlControlShowsThePorts) {
    RUN_INSIDE_NAMESPACE();
    StartNetwork();
    if (HasFatalFailure())
        return;
    auto window = OpenWithTheSampleListed();
    ASSERT_NE(window, nullptr) << client_.log();

    QStringList found;
    QString status, ports, networks;
    auto answering = OnModal([&](QDialog& dialog) {
        if (dialog.objectName() == ControlName(CWhoHasDlg::kTemplate)) {
            dialog.findChild<QComboBox*>(ControlName(ctl::who_has::kObjectType))
                ->setCurrentIndex(PLX_OBJ_ANALOG_OUTPUT);
            dialog.findChild<QLineEdit*>(ControlName(ctl::who_has::kInstance))->setText("1");
            dialog.accept();
        } else if (dialog.objectName() == ControlName(kObjectListTemplate)) {
            auto* list = dialog.findChild<QTreeWidget*>(ControlName(ctl::report::kList));
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                found << list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1);
            status = dialog.findChild<QLineEdit*>(ControlName(ctl::report::kStatus))->text();
            dialog.accept();
        } else if (dialog.objectName() == ControlName(CIoNlControlDlg::kTemplate)) {
            auto* list = dialog.findChild<QTreeWidget*>(ControlName(ctl::report::kList));
            status = dialog.findChild<QLineEdit*>(ControlName(ctl::report::kStatus))->text();
            ports = QString::number(list->topLevelItemCount());
            if (list->topLevelItemCount() > 0)
                networks = list->topLevelItem(0)->text(1);
            dialog.accept();
        }
    });
    window->findChild<QAction*>(ControlName(ctl::command::kEditWhoHas))->trigger();
    EXPECT_EQ(found, QStringList{"1234 (analog-output,1)"});
    EXPECT_EQ(status, "1 object(s) reported");

    window->OpenIoNlControl(false);
    EXPECT_EQ(status, "1 port(s) reported");
    EXPECT_EQ(ports, "1");
    EXPECT_TRUE(box_.asked().empty()) << box_.asked().front().text;

    // The service stops after the browser started.
    ASSERT_TRUE(client_.service.signal(SIGTERM));
    client_.service.wait_exit();
    status.clear();
    ports.clear();
    window->OpenIoNlControl(false);
    EXPECT_EQ(ports, "0");
    ASSERT_FALSE(box_.asked().empty());
    EXPECT_EQ(box_.asked().front().text.rfind("PORT_LIST_GET failed:\r\nService not found\r\n"
                                              "The Pelorix service is not running",
                                              0),
              0u)
        << box_.asked().front().text;
}

// The browser's service stops and starts again while the browser runs: a
// read meanwhile says in words that the service is not running; once it
// runs, the browser connects again by itself (the value field shows the
// value again without a touch), and after a quick restart the very next
// read reaches the device. No box is shown on the way.
TEST_F(SampleNetwork, ReadsOnAfterItsServiceRestarts) {
    RUN_INSIDE_NAMESPACE();
    StartNetwork();
    if (HasFatalFailure())
        return;
    auto window = OpenWithTheSampleListed();
    ASSERT_NE(window, nullptr) << client_.log();
    List(*window, ctl::browser::kDevices)->topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(plxtest::run_events_until(
        [&] { return Choose(*window, ctl::browser::kObjects, "analog-output", 1, "1"); }, 60s));
    QList<QTreeWidgetItem*> present;
    ASSERT_TRUE(plxtest::run_events_until(
        [&] {
            present = List(*window, ctl::browser::kProperties)
                          ->findItems("present-value", Qt::MatchExactly);
            return !present.isEmpty();
        },
        20s));
    auto* value = window->findChild<QPlainTextEdit*>(ControlName(ctl::browser::kValue));
    const QString shown = ReadAgain(*window, present.front());
    ASSERT_FALSE(shown.contains("ReadProperty")) << shown.toStdString();

    StopClientService();
    if (HasFatalFailure())
        return;
    const QString away = ReadAgain(*window, present.front());
    EXPECT_TRUE(away.startsWith("ReadProperty:\nService not found (2)\nThe Pelorix service is "
                                "not running"))
        << away.toStdString();
    EXPECT_TRUE(away.contains("connects to it again by itself")) << away.toStdString();

    ASSERT_TRUE(client_.start()) << client_.log();
    EXPECT_TRUE(plxtest::run_events_until(
        [&] { return value->toPlainText() == shown && window->Presenter().Link().Standing(); },
        20s))
        << value->toPlainText().toStdString();

    StopClientService();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(client_.start()) << client_.log();
    EXPECT_EQ(ReadAgain(*window, present.front()), shown) << client_.log();
    EXPECT_TRUE(box_.asked().empty()) << box_.asked().front().text;
}

} // namespace
} // namespace objscout
