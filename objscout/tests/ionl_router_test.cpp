// IO & NL control of a real routing service, inside a network namespace of
// the test's own. The browser's service has port 1 on B/IP network 1
// (10.1.0.2) and port 2 on a point-to-point line: a pseudo-terminal that a
// relay joins, like a null-modem cable, to a second service at the far end.
// That one is the half-router to its B/IP networks 5 (10.1.0.1) and 7
// (10.1.0.3). The browser's window runs in this process on the offscreen
// platform and starts the client library. The dialog connects the line; the
// states follow every second and the next opening lists the networks the
// far half-router announced.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "ClientStack.h"
#include "ControlName.h"
#include "IoNlControlDlg.h"
#include "control_ids.h"
#include "device_client.h"
#include "network_dialogs.h"
#include "plx_prompt_doubles.h"
#include "ptp_line.h"
#include "qt_application.h"
#include "scratch_folder.h"

namespace objscout {
namespace {

using namespace std::chrono_literals;
using testing::OnModal;

constexpr uint32_t kBipPortId = 1, kPtpPortId = 2;
constexpr const char* kPassword = "Kx3secret";
const std::string kTable = "Nl\\Port_Table";

std::string Entry(int index) {
    return kTable + "\\Entry" + std::to_string(index);
}

// The network of the first entry, which a router may not leave at 0, and
// the number of entries.
void MakeRouter(systest::Node& node, uint32_t network, uint32_t entries) {
    node.config.drop(kTable, "Num_Entries")
        .dword(kTable, "Num_Entries", entries)
        .drop(Entry(0), "Dnet")
        .dword(Entry(0), "Dnet", network);
}

void AddBip(systest::Node& node, int index, uint32_t id, uint32_t network, const char* ip,
            uint16_t udp) {
    node.config.dword(Entry(index), "Port", id)
        .dword(Entry(index), "Dnet", network)
        .dword(Entry(index), "Type", 0)
        .dword(Entry(index), "Protocol", 1)
        .string(Entry(index), "Nic", ip)
        .string(Entry(index), "Secondary_Info", "/UDP:" + std::to_string(udp))
        .dword(Entry(index), "Connected", 1)
        .string(Entry(index) + "\\Bip", "This_Subnet_Mask", "255.255.255.0");
}

// A point-to-point port on network 0, the line's device its terminal.
void AddPtp(systest::Node& node, int index, uint32_t id, const ptptest::Pty& line) {
    node.config.dword(Entry(index), "Port", id)
        .dword(Entry(index), "Dnet", 0)
        .dword(Entry(index), "Type", 2)
        .dword(Entry(index), "Protocol", 2)
        .string(Entry(index), "Nic", line.slave())
        .string(Entry(index), "Secondary_Info", "")
        .dword(Entry(index), "Connected", 1);
}

// The management exchanges of the dialog, passed to the real channel; the
// reads of port 1's state are counted.
class NotingChannel : public IoctlChannel {
public:
    explicit NotingChannel(IoctlChannel& channel) : channel_(channel) {}
    PELORIX_STATUS Exchange(uint32_t code, std::span<const uint32_t> arguments,
                            const Reader& read) override {
        if (code == NL_PORT_STATE_GET && !arguments.empty() && arguments[0] == kBipPortId)
            ++stateReads;
        return channel_.Exchange(code, arguments, read);
    }
    size_t stateReads = 0;

private:
    IoctlChannel& channel_;
};

class RoutingService : public ::testing::Test {
protected:
    // The far half-router, then the browser's service; false when either
    // does not run.
    bool Start() {
        MakeRouter(far_, 5, 3);
        far_.config.drop(Entry(0), "Secondary_Info")
            .string(Entry(0), "Secondary_Info", "/UDP:47811");
        AddBip(far_, 1, 2, 7, "10.1.0.3", 47812);
        AddPtp(far_, 2, 3, farLine_);
        far_.config.strings(Entry(2) + "\\Ptp", "In_Passwords", {kPassword});
        MakeRouter(own_, 1, 2);
        AddPtp(own_, 1, kPtpPortId, ownLine_);
        own_.config.string(Entry(1), "Ptp_Password", kPassword);
        if (!far_.start() || !own_.start())
            return false;
        own_.env.use();
        window_ = testing::OpenBrowser(stack_, box_, folder_.Path().string());
        return window_ != nullptr;
    }

    QTreeWidget* Ports(QDialog& dialog) {
        return dialog.findChild<QTreeWidget*>(ControlName(ctl::report::kList));
    }
    QString Cell(QDialog& dialog, int row, int column) {
        QTreeWidget* ports = Ports(dialog);
        return row < ports->topLevelItemCount() ? ports->topLevelItem(row)->text(column) : "";
    }
    std::string Logs() const { return own_.log() + "\n----\n" + far_.log(); }

    ptptest::Pty ownLine_, farLine_;
    ptptest::Relay cable_{ownLine_, farLine_};
    systest::Node far_{systest::kServerIp};
    systest::Node own_{systest::kClientIp};
    testing::ScratchFolder folder_;
    ClientStack stack_;
    plxprompt::ScriptedMessageBox box_;
    // The window starts the client library that the requests go through.
    std::unique_ptr<CBrowserDlg> window_;
    // Through a link of its own, which lets the library the window started
    // answer for itself.
    ServiceLink link_{stack_};
    StackIoctlChannel real_{link_, std::nullopt};
    NotingChannel channel_{real_};
};

TEST_F(RoutingService, ConnectingTheLineShowsTheStatesAndTheNetworksBehindIt) {
    RUN_INSIDE_NAMESPACE();
    ASSERT_TRUE(Start()) << Logs();

    auto dialog = std::make_unique<CIoNlControlDlg>(channel_, box_);
    dialog->show();
    ASSERT_TRUE(box_.asked().empty()) << box_.asked().front().text << "\n" << Logs();
    EXPECT_EQ(dialog->findChild<QLineEdit*>(ControlName(ctl::report::kStatus))->text(),
              "2 port(s) reported");
    ASSERT_EQ(Ports(*dialog)->topLevelItemCount(), 2);
    EXPECT_EQ(Cell(*dialog, 0, 0), "1");
    EXPECT_EQ(Cell(*dialog, 0, 1), "1 ");
    EXPECT_EQ(Cell(*dialog, 1, 0), "2");
    EXPECT_EQ(Cell(*dialog, 1, 1), "") << "nothing is known behind the line yet";
    ASSERT_TRUE(
        plxtest::run_events_until([&] { return Cell(*dialog, 1, 2) == "Disconnected"; }, 5s))
        << Cell(*dialog, 1, 2).toStdString();
    EXPECT_EQ(Cell(*dialog, 0, 2), "Permanent");

    // Connect the line: the question, the time-out of 60 s, then the states
    // change while the dialog stays open.
    box_.Script({plxprompt::Answer::Yes});
    auto timeout = OnModal([](QDialog& input) {
        if (input.objectName() == QString::number(kInputTemplate))
            input.accept();
    });
    Ports(*dialog)->setCurrentItem(Ports(*dialog)->topLevelItem(1));
    dialog->findChild<QPushButton*>(ControlName(ctl::report::kConnect))->click();
    timeout.reset();
    ASSERT_EQ(box_.asked().size(), 1u);
    EXPECT_EQ(box_.asked()[0].text, "Do you want to connect port 2?");
    ASSERT_TRUE(plxtest::run_events_until([&] { return Cell(*dialog, 1, 2) == "Connected"; }, 30s))
        << Cell(*dialog, 1, 2).toStdString() << "\n"
        << Logs();
    // Five and a half seconds more: a refresh every second, never faster
    // (a late tick may be followed by an early one, as timers catch up).
    channel_.stateReads = 0;
    plxtest::run_events_until([] { return false; }, 5500ms);
    EXPECT_GE(channel_.stateReads, 4u);
    EXPECT_LE(channel_.stateReads, 6u);
    EXPECT_EQ(Cell(*dialog, 1, 2), "Connected");
    dialog.reset();

    // The far half-router announced its networks: the next opening shows
    // them on port 2.
    ASSERT_TRUE(plxtest::run_events_until(
        [&] {
            CIoNlControlDlg again(channel_, box_);
            return Cell(again, 1, 1) == "5 7 ";
        },
        20s))
        << Logs();
    CIoNlControlDlg again(channel_, box_);
    EXPECT_EQ(again.findChild<QLineEdit*>(ControlName(ctl::report::kStatus))->text(),
              "2 port(s) reported");
    EXPECT_EQ(Cell(again, 0, 1), "1 ");
    EXPECT_EQ(Cell(again, 1, 1), "5 7 ");
    Picture(again, "io_nl_control_router");
    ASSERT_EQ(box_.asked().size(), 1u) << box_.asked().back().text;
    EXPECT_EQ(Logs().find(kPassword), std::string::npos) << "a password reached a log";
}

} // namespace
} // namespace objscout
