// The port dialogs' rules on controls in memory: the common fields, the
// ARCNET fields, the point-to-point lists, passwords, serial settings and
// dial texts, and the P/HTTP sides.
#include "port_forms.h"

#include "control_ids.h"
#include "dialog_test_support.h"
#include "ptp_subdialogs.h"

namespace {

using namespace cfgtest;
using plxcfg::PortKind;
using plxprompt::Answer;
namespace ctl = plxcfg::ctl;

// Runs a port dialog without widgets: Ok fills controls_ from a port, lets the test alter them and
// presses OK, while host_ supplies the devices and box_ answers and records the messages.
// controls_ and box_ live as long as the test, so after several calls the recorded messages add
// up, and a test that expects a list of them has to count the earlier ones too.
class Forms : public ::testing::Test {
protected:
    // Fills the dialog from port, lets change alter the controls, and
    // presses OK.
    bool Ok(plxcfg::Port& port, const std::function<void(plxcfg::MemoryControls&)>& change) {
        plxcfg::FillPortDialog(port, controls_, host_);
        change(controls_);
        // The controls are read into a value of their own, which PortDialogOk gets beside the
        // port; a failed check can therefore leave the port as it was.
        return plxcfg::PortDialogOk(port, plxcfg::ReadPortDialog(port, controls_, host_), controls_,
                                    host_, box_);
    }

    FakeHost host_;
    plxcfg::MemoryControls controls_;
    plxprompt::ScriptedMessageBox box_;
};

TEST_F(Forms, AFailedCheckFocusesItsControlAndLeavesThePort) {
    struct Case {
        PortKind kind;
        std::function<void(plxcfg::MemoryControls&)> change;
        uint32_t control;
        uint32_t message;
    };
    // Each case spoils one field. 300 is above 255, "2e0" lacks the 0x that
    // ArcnetFieldsReadBackAsShown writes, and 65535 is the BACnet broadcast network number, which
    // no single network can have.
    const Case cases[] = {
        {PortKind::Virtual, [](auto& c) { c.SetText(ctl::kPortId, "300"); }, ctl::kPortId, 145},
        {PortKind::Arcnet, [](auto& c) { c.SetText(ctl::kIrq, ""); }, ctl::kIrq, 162},
        {PortKind::Arcnet, [](auto& c) { c.SetText(ctl::kIoPort, "2e0"); }, ctl::kIoPort, 160},
        {PortKind::Ethernet, [](auto& c) { c.SetText(ctl::kDnet, "65535"); }, ctl::kDnet, 145},
    };
    for (const Case& c : cases) {
        auto port = valid_port(c.kind, host_, 7);
        // valid_port sets only the port id and the network number, so the ARCNET fields get values
        // here; otherwise a field other than the altered one could fail first.
        if (auto* arcnet = dynamic_cast<plxcfg::Com20020Port*>(port.get())) {
            arcnet->irq = 5;
            arcnet->io_address = 0x2e0;
            arcnet->node_id = 1;
        }
        const size_t before = box_.asked().size();
        EXPECT_FALSE(Ok(*port, c.change)) << c.control;
        EXPECT_EQ(controls_.focus(), c.control);
        // Exactly one more message than before: the check stops at the field that fails.
        ASSERT_EQ(box_.asked().size(), before + 1);
        EXPECT_EQ(box_.asked().back().text, plxcfg::MessageText(c.message));
        EXPECT_EQ(box_.asked().back().icon, plxprompt::Icon::Stop);
        EXPECT_EQ(port->port_id, 7);
    }
}

TEST_F(Forms, ArcnetFieldsReadBackAsShown) {
    auto port = std::make_unique<plxcfg::Com20020Port>();
    // "0x10" is read as hexadecimal, giving network 16. The timeout buttons have consecutive ids,
    // so the one at kTimeoutNormal + 2 gives index 2; the test clears the first button itself.
    EXPECT_TRUE(Ok(*port, [](auto& c) {
        c.SetText(ctl::kPortId, "4");
        c.SetText(ctl::kDnet, "0x10");
        c.SetText(ctl::kIrq, "5");
        c.SetText(ctl::kIoPort, "0x2e0");
        c.SetText(ctl::kNodeId, "9");
        c.Select(ctl::kRate, 2);
        c.SetChecked(ctl::kNaks4, true);
        c.SetChecked(ctl::kNaks128, false);
        c.SetChecked(ctl::kTimeoutNormal, false);
        c.SetChecked(ctl::kTimeoutNormal + 2, true);
    }));
    EXPECT_EQ(port->dnet, 16);
    EXPECT_EQ(port->io_address, 0x2e0u);
    EXPECT_EQ(port->rate_index, 2u);
    EXPECT_FALSE(port->naks_128);
    EXPECT_EQ(port->timeout_index, 2u);
    // Filling again from the saved port shows that the address is written in hexadecimal with its
    // prefix, the form the dialog also accepts.
    plxcfg::FillPortDialog(*port, controls_, host_);
    EXPECT_EQ(controls_.Text(ctl::kIoPort), "0x2e0");
}

TEST_F(Forms, EthernetListsTheComputersInterfacesWithTheStoredOneSelected) {
    plxcfg::PhysicalPort port;
    port.adapter = "eth1";
    plxcfg::FillPortDialog(port, controls_, host_);
    EXPECT_EQ(controls_.Items(ctl::kAdapter), host_.ethernet);
    EXPECT_EQ(controls_.Selected(ctl::kAdapter), 1);
    // The list holds just the interfaces, with no entry called "Default", and the first one is
    // selected for it.
    port.adapter = "Default";
    plxcfg::FillPortDialog(port, controls_, host_);
    EXPECT_EQ(controls_.Selected(ctl::kAdapter), 0);
    // Without interfaces there is nothing to choose, so the control is disabled.
    host_.ethernet.clear();
    plxcfg::FillPortDialog(port, controls_, host_);
    EXPECT_FALSE(controls_.Enabled(ctl::kAdapter));
}

std::unique_ptr<plxcfg::PtpPort> ptp_on(const std::string& device) {
    auto port = std::make_unique<plxcfg::PtpPort>();
    port->port_id = 2;
    port->com_port = device;
    return port;
}

TEST_F(Forms, APortOnAMissingDeviceCannotBeConfiguredOrSaved) {
    // The host lists only ttyS0 and ttyUSB0, so the port is refused although no control was
    // altered.
    auto port = ptp_on("/dev/ttyS9");
    EXPECT_FALSE(Ok(*port, [](auto&) {}));
    EXPECT_EQ(controls_.focus(), ctl::kComPort);
    EXPECT_EQ(shown(box_), std::vector<uint32_t>{145});
    // The second device of the host is present, so its settings can be opened and entry 1 is
    // selected.
    plxcfg::FillPortDialog(*ptp_on(host_.serial[1]), controls_, host_);
    EXPECT_TRUE(controls_.Enabled(ctl::kComSettings));
    EXPECT_EQ(controls_.Selected(ctl::kComPort), 1);
}

TEST_F(Forms, NetworkAndPasswordListsAddAndRemove) {
    auto port = ptp_on(host_.serial[0]);
    port->dnets = std::vector<uint16_t>{5, 6};
    plxcfg::FillPortDialog(*port, controls_, host_);
    EXPECT_EQ(controls_.Items(ctl::kNetworks), (std::vector<std::string>{"5", "6"}));
    // Add waits for a typed text, while Remove depends on the list having entries: two networks,
    // but no passwords yet.
    EXPECT_FALSE(controls_.Enabled(ctl::kNetworkAdd));
    EXPECT_TRUE(controls_.Enabled(ctl::kNetworkRemove));
    EXPECT_FALSE(controls_.Enabled(ctl::kInPasswordRemove));
    controls_.SetText(ctl::kInPasswords, "secret");
    // Writing a control does not run the rule for changed text, so the test calls it as the dialog
    // would after typing.
    plxcfg::OnPtpTextChanged(ctl::kInPasswords, controls_);
    EXPECT_TRUE(controls_.Enabled(ctl::kInPasswordAdd));
    plxcfg::OnListCommand(ctl::kInPasswordAdd, controls_);
    EXPECT_EQ(controls_.Items(ctl::kInPasswords), std::vector<std::string>{"secret"});
    // Adding moves the text into the list and empties the field for the next one.
    EXPECT_EQ(controls_.Text(ctl::kInPasswords), "");
    EXPECT_TRUE(controls_.Enabled(ctl::kInPasswordRemove));
    // Removing entry 1 of two selects entry 0; removing the last one leaves the selection at -1
    // and disables Remove.
    controls_.Select(ctl::kNetworks, 1);
    plxcfg::OnListCommand(ctl::kNetworkRemove, controls_);
    EXPECT_EQ(controls_.Selected(ctl::kNetworks), 0);
    plxcfg::OnListCommand(ctl::kNetworkRemove, controls_);
    EXPECT_FALSE(controls_.Enabled(ctl::kNetworkRemove));
    EXPECT_EQ(controls_.Selected(ctl::kNetworks), -1);
    controls_.SetChecked(ctl::kModem, true);
    // The modem box goes through the same command handler as the list buttons, and ticking it
    // enables the dial settings.
    plxcfg::OnListCommand(ctl::kModem, controls_);
    EXPECT_TRUE(controls_.Enabled(ctl::kDial));
}

TEST_F(Forms, PasswordsTooLongAreShownWholeAndRefused) {
    // One character over the limit: 64 are refused here and 63 are accepted at the end of the
    // test.
    const std::string long_one(64, 'p');
    auto in = ptp_on(host_.serial[0]);
    in->in_passwords = {"short", long_one};
    EXPECT_FALSE(Ok(*in, [](auto&) {}));
    EXPECT_EQ(controls_.focus(), ctl::kInPasswords);
    auto out = ptp_on(host_.serial[0]);
    out->password = long_one;
    // The check inside the callback runs between filling and OK, so it sees the field as the user
    // would: all 64 characters, not a cut text.
    EXPECT_FALSE(Ok(*out, [&](auto& c) { EXPECT_EQ(c.Text(ctl::kOutPassword), long_one); }));
    EXPECT_EQ(controls_.focus(), ctl::kOutPassword);
    // An incoming password gives 148 and the outgoing one 149, in the order of the two calls.
    EXPECT_EQ(shown(box_), (std::vector<uint32_t>{148, 149}));
    EXPECT_TRUE(Ok(*out, [](auto& c) { c.SetText(ctl::kOutPassword, std::string(63, 'q')); }));
    EXPECT_EQ(out->password, std::string(63, 'q'));
}

// The user's choice in the settings dialog, and what the dialog was given.
class ChoosingSettings : public plxcfg::SerialSettingsDialog {
public:
    plxcfg::SerialSettings Configure(const std::string& device,
                                     const plxcfg::SerialSettings& settings) override {
        devices.push_back(device);
        given = settings;
        // Without a choice the settings come back as given, as if the user had altered nothing.
        return choice.value_or(settings);
    }
    std::optional<plxcfg::SerialSettings> choice;
    std::vector<std::string> devices;
    plxcfg::SerialSettings given{};
};

TEST_F(Forms, SerialSettingsGoThroughTheDialogAndBack) {
    const std::string device = "/dev/null"; // a device that exists
    controls_.SetText(ctl::kComPort, device);
    // The parity x is not one the settings know, so the mode cannot be read and the box asks with
    // message 147 first.
    controls_.SetText(ctl::kMode, "9600,x,8,1");
    ChoosingSettings dialog;
    plxcfg::OnComSettings(controls_, box_, dialog);
    // No answer was scripted for the question, and the dialog stays closed; the Ok scripted next
    // lets it open.
    EXPECT_TRUE(dialog.devices.empty());
    EXPECT_EQ(shown(box_), std::vector<uint32_t>{147});
    box_.Script({Answer::Ok});
    plxcfg::OnComSettings(controls_, box_, dialog);
    EXPECT_EQ(dialog.given, (plxcfg::SerialSettings{9600, 'n', 8, 1, plxcfg::Flow::None}));
    // No flow control is written as four fields; XON/XOFF adds ",x" and hardware flow ",p", as the
    // next choices show.
    EXPECT_EQ(controls_.Text(ctl::kMode), "9600,n,8,1");

    dialog.choice = plxcfg::SerialSettings{9600, 'e', 7, 1, plxcfg::Flow::XonXoff};
    plxcfg::OnComSettings(controls_, box_, dialog);
    EXPECT_EQ(controls_.Text(ctl::kMode), "9600,e,7,1,x");
    dialog.choice = plxcfg::SerialSettings{230400, 'o', 5, 2, plxcfg::Flow::Hardware};
    plxcfg::OnComSettings(controls_, box_, dialog);
    EXPECT_EQ(controls_.Text(ctl::kMode), "230400,o,5,2,p");
    // The text written for the widest choice reads back as the same settings.
    EXPECT_EQ(plxcfg::ParseSerialSettings("230400,o,5,2,p"), dialog.choice);
    // Two questions in all, both for the unreadable mode; the later calls found a mode they could
    // read and did not ask.
    EXPECT_EQ(box_.asked().size(), 2u);
}

TEST_F(Forms, AMissingDeviceShowsTheFailureAndKeepsTheMode) {
    controls_.SetText(ctl::kComPort, "/dev/plx-no-such-line");
    controls_.SetText(ctl::kMode, "19200,n,8,1");
    ChoosingSettings dialog;
    // The capture has to start before the call that writes the line. The 2 in it is ENOENT, the
    // error for a path that does not exist.
    testing::internal::CaptureStderr();
    plxcfg::OnComSettings(controls_, box_, dialog);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Pelorix: PLXCONFIG: CommConfigDialog() failed (2)\n");
    EXPECT_EQ(shown(box_), std::vector<uint32_t>{170});
    EXPECT_TRUE(dialog.devices.empty());
    EXPECT_EQ(controls_.Text(ctl::kMode), "19200,n,8,1");
}

TEST(SerialSettings, TheDialogOffersOnlyWhatTheLineTakes) {
    const auto& rates = plxcfg::OfferedBaudRates();
    ASSERT_FALSE(rates.empty());
    EXPECT_EQ(rates.front(), 110u);
    EXPECT_EQ(rates.back(), 230400u);
    plxcfg::MemoryControls controls;
    plxcfg::FillSerialDialog({9600, 'e', 7, 1, plxcfg::Flow::XonXoff}, controls);
    EXPECT_EQ(controls.Items(ctl::kParity).size(), 3u);
    EXPECT_EQ(controls.Items(ctl::kDataBits), (std::vector<std::string>{"5", "6", "7", "8"}));
    EXPECT_EQ(controls.Items(ctl::kStopBits), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(plxcfg::FormatSerialSettings(plxcfg::ReadSerialDialog(controls)), "9600,e,7,1,x");
    // One refusal for each field: mark parity, one and a half stop bits, four data bits, and a
    // rate that is not offered.
    for (const char* refused : {"9600,m,8,1", "9600,n,8,1.5", "9600,n,4,1", "12345,n,8,1"})
        EXPECT_FALSE(plxcfg::ParseSerialSettings(refused)) << refused;
}

class Dial : public ::testing::Test {
protected:
    // Starts from a text with only three of the six switches, then replaces two of them, so each
    // result also shows what the others become.
    std::optional<std::string> Ok(const std::string& phones, const std::string& retries) {
        plxcfg::FillDialDialog("/phones:\"5551234\" /retries:3 /rings:2", controls_);
        controls_.SetText(ctl::kPhones, phones);
        controls_.SetText(ctl::kRetries, retries);
        return plxcfg::DialDialogOk(controls_, box_);
    }
    plxcfg::MemoryControls controls_;
    plxprompt::ScriptedMessageBox box_;
};

TEST_F(Dial, RetriesOfMinusOneNeedNoQuestionAndMinusTwoAsks) {
    // All six switches are written in a fixed order, whichever the text had: the missing interval
    // as 0, the missing strings as empty quotes, and rings kept at 2.
    EXPECT_EQ(Ok("5551234", "-1"), "/phones:\"5551234\" /retries:-1 /interval:0 /rings:2 "
                                   "/initstr:\"\" /dialstr:\"\"");
    EXPECT_TRUE(box_.asked().empty());
    // Below -1 the dialog asks with message 172. Without a scripted answer it returns no text and
    // puts the focus on the retries.
    EXPECT_EQ(Ok("5551234", "-2"), std::nullopt);
    EXPECT_EQ(shown(box_), std::vector<uint32_t>{172});
    EXPECT_EQ(controls_.focus(), ctl::kRetries);
}

TEST_F(Dial, EveryFieldEmptyAsksAboutThePhonesOnly) {
    plxcfg::FillDialDialog("", controls_);
    for (uint32_t id : {ctl::kPhones, ctl::kRetries, ctl::kInterval, ctl::kRings, ctl::kInitString,
                        ctl::kDialPrefix})
        controls_.SetText(id, "");
    box_.Script({Answer::Ok});
    // Empty number fields are written as 0, which needs no question, so only the phones are asked
    // about.
    EXPECT_EQ(plxcfg::DialDialogOk(controls_, box_),
              "/phones:\"\" /retries:0 /interval:0 /rings:0 /initstr:\"\" /dialstr:\"\"");
    EXPECT_EQ(shown(box_), std::vector<uint32_t>{171});
}

TEST_F(Dial, AcceptedEmptyPhonesStillCheckTheRetries) {
    // The first answer accepts the empty phones and the second refuses the retries, which shows
    // that the two questions come in that order.
    box_.Script({Answer::Ok, Answer::Cancel});
    EXPECT_EQ(Ok("", "-5"), std::nullopt);
    EXPECT_EQ(shown(box_), (std::vector<uint32_t>{171, 172}));
    box_.Script({Answer::Cancel});
    EXPECT_EQ(Ok("", "-5"), std::nullopt);
    // Three questions and not four: refusing the empty phones ends the check before the retries
    // are looked at.
    EXPECT_EQ(box_.asked().size(), 3u);
}

TEST_F(Forms, PhttpServerSideDropsTheProxy) {
    plxcfg::PhttpPtpPort port;
    port.port_id = 3;
    port.ReadParameterText("-client:4 -server_port:80 -server_host:\"gw\" -proxy_host:\"px\" "
                           "-proxy_port:8080");
    ASSERT_TRUE(Ok(port, [](auto& c) { EXPECT_TRUE(c.Enabled(ctl::kProxyHost)); }));
    // The client side keeps the proxy in its text, so its absence further down comes from the
    // change of side.
    EXPECT_NE(port.parameter_text.find("proxy"), std::string::npos);
    EXPECT_TRUE(Ok(port, [](auto& c) {
        c.SetChecked(ctl::kClient, false);
        c.SetChecked(ctl::kServer, true);
        // Called by hand after both buttons are set, since the rule reads the side from them; on
        // the server side it disables the proxy fields.
        plxcfg::OnPhttpSide(c);
        EXPECT_FALSE(c.Enabled(ctl::kProxyHost));
        EXPECT_FALSE(c.Enabled(ctl::kProxyPort));
    }));
    EXPECT_TRUE(port.server);
    EXPECT_EQ(port.parameter_text.find("proxy"), std::string::npos);
}

} // namespace
