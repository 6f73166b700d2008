// The serial line's settings as a mode value and in the settings dialog.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sstream>

#include "control_ids.h"
#include "dl_line_mode.h"
#include "messages.h"
#include "ptp_subdialogs.h"

namespace plxcfg {

namespace {

// Turns the settings of a serial line between three forms: the mode text in a control, a
// SerialSettings value and the selections in a dialog's lists. OnComSettings parses the text,
// hands the value to the dialog's Configure and writes the result back as text. FillSerialDialog
// and ReadSerialDialog translate the value to list positions and back, so both rely on the same
// arrays and the same order of offered rates. What counts as a valid mode is decided by
// comm::parse_mode, for the text as well as for the offered rates.
constexpr const char* kDefaultMode = "9600,n,8,1";
// A position here is also the position in the dialog's list, so the order must match kParityTexts:
// index 1 is 'o' and "Odd".
constexpr char kParities[] = {'n', 'o', 'e'};
constexpr uint32_t kDataBits[] = {5, 6, 7, 8};
constexpr uint32_t kStopBits[] = {1, 2};
const std::vector<std::string> kParityTexts = {"None", "Odd", "Even"};
// FillSerialDialog selects by the number of the Flow value and ReadSerialDialog takes 1 as XonXoff
// and 2 as Hardware; the order of these texts has to agree with both.
const std::vector<std::string> kFlowTexts = {"None", "Xon / Xoff", "Hardware"};

// Splits at commas, drops blanks and lowers the case: "9600, N,8,1" gives "9600", "n", "8", "1".
// An empty field between two commas stays as an empty string, so the later fields keep their
// positions.
std::vector<std::string> Fields(const std::string& mode) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(mode);
    while (std::getline(in, field, ',')) {
        field.erase(std::remove(field.begin(), field.end(), ' '), field.end());
        std::transform(field.begin(), field.end(), field.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        fields.push_back(field);
    }
    return fields;
}

template <typename T, size_t N> int IndexOf(const T (&values)[N], T value) {
    const auto* it = std::find(std::begin(values), std::end(values), value);
    return it == std::end(values) ? -1 : static_cast<int>(it - std::begin(values));
}

template <typename T, size_t N> std::vector<std::string> Texts(const T (&values)[N]) {
    std::vector<std::string> texts;
    for (T v : values)
        texts.push_back(std::to_string(v));
    return texts;
}

// The default covers both a negative index (nothing selected) and one past the end.
template <typename T, size_t N> T At(const T (&values)[N], int index, T def) {
    return index >= 0 && static_cast<size_t>(index) < N ? values[index] : def;
}

} // namespace

const std::vector<uint32_t>& OfferedBaudRates() {
    // Built once, on the first call. A rate gets in only if the parser accepts it as
    // "<rate>,n,8,1", so the dialog cannot offer a rate that would be refused when the mode is
    // parsed again.
    static const std::vector<uint32_t> rates = [] {
        std::vector<uint32_t> offered;
        for (uint32_t rate : {110u, 300u, 600u, 1200u, 2400u, 4800u, 9600u, 19200u, 38400u, 57600u,
                              115200u, 230400u}) {
            comm::LineMode mode{};
            if (comm::parse_mode((std::to_string(rate) + ",n,8,1").c_str(), &mode))
                offered.push_back(rate);
        }
        return offered;
    }();
    return rates;
}

std::optional<SerialSettings> ParseSerialSettings(const std::string& mode) {
    comm::LineMode line{};
    if (!comm::parse_mode(mode.c_str(), &line))
        return std::nullopt;
    // The parser took it: the fields are known to be well formed.
    const std::vector<std::string> f = Fields(mode);
    SerialSettings s;
    s.baud = static_cast<uint32_t>(std::stoul(f.at(0)));
    // A field that is absent or empty takes its default: parity n, 8 data bits, 1 stop bit.
    s.parity = f.size() > 1 && !f[1].empty() ? f[1][0] : 'n';
    s.data_bits = f.size() > 2 && !f[2].empty() ? static_cast<uint32_t>(std::stoul(f[2])) : 8;
    s.stop_bits = f.size() > 3 && !f[3].empty() ? static_cast<uint32_t>(std::stoul(f[3])) : 1;
    // Flow control comes from the parser's result, not from the split fields; hardware wins if
    // both flags are set.
    s.flow = line.hardFlow ? Flow::Hardware : line.softFlow ? Flow::XonXoff : Flow::None;
    return s;
}

std::string FormatSerialSettings(const SerialSettings& s) {
    char text[64];
    // An unknown parity is written as n, and below any stop bit count but 2 as 1. For example
    // 19200, 'e', 7, 2 with XonXoff becomes "19200,e,7,2,x".
    const char parity[2] = {IndexOf(kParities, s.parity) >= 0 ? s.parity : 'n', '\0'};
    const char* flow = s.flow == Flow::Hardware ? ",p" : s.flow == Flow::XonXoff ? ",x" : "";
    std::snprintf(text, sizeof text, "%lu,%s,%u,%s%s", static_cast<unsigned long>(s.baud), parity,
                  s.data_bits, s.stop_bits == 2 ? "2" : "1", flow);
    return text;
}

void OnComSettings(Controls& controls, plxprompt::MessageBox& box, SerialSettingsDialog& dialog) {
    const std::string device = controls.Text(ctl::kComPort);
    std::optional<SerialSettings> settings = ParseSerialSettings(controls.Text(ctl::kMode));
    if (!settings) {
        if (!AskOkCancel(box, kMessageDefaultMode))
            return;
        // The default must remain a text the parser accepts, since the optional is dereferenced
        // below without another test.
        settings = ParseSerialSettings(kDefaultMode);
    }
    struct stat st {};
    // Checked before the dialog opens, so a missing device leaves the mode text as it was. errno
    // is printed before the box is shown, as later calls may change it.
    if (::stat(device.c_str(), &st) != 0) {
        std::fprintf(stderr, "Pelorix: PLXCONFIG: CommConfigDialog() failed (%lu)\n",
                     static_cast<unsigned long>(errno));
        ShowStop(box, kMessageSerialFailed);
        return;
    }
    controls.SetText(ctl::kMode, FormatSerialSettings(dialog.Configure(device, *settings)));
}

void FillSerialDialog(const SerialSettings& s, Controls& controls) {
    std::vector<std::string> rates;
    for (uint32_t rate : OfferedBaudRates())
        rates.push_back(std::to_string(rate));
    controls.SetItems(ctl::kBaud, rates);
    const auto& offered = OfferedBaudRates();
    const auto rate = std::find(offered.begin(), offered.end(), s.baud);
    // A rate outside the offered list selects -1 instead of a neighbouring rate.
    controls.Select(ctl::kBaud,
                    rate == offered.end() ? -1 : static_cast<int>(rate - offered.begin()));
    controls.SetItems(ctl::kParity, kParityTexts);
    controls.Select(ctl::kParity, IndexOf(kParities, s.parity));
    controls.SetItems(ctl::kDataBits, Texts(kDataBits));
    controls.Select(ctl::kDataBits, IndexOf(kDataBits, s.data_bits));
    controls.SetItems(ctl::kStopBits, Texts(kStopBits));
    controls.Select(ctl::kStopBits, IndexOf(kStopBits, s.stop_bits));
    controls.SetItems(ctl::kFlow, kFlowTexts);
    controls.Select(ctl::kFlow, static_cast<int>(s.flow));
}

SerialSettings ReadSerialDialog(const Controls& controls) {
    SerialSettings s;
    const auto& offered = OfferedBaudRates();
    const int rate = controls.Selected(ctl::kBaud);
    // Without a valid selection baud keeps the value a new SerialSettings starts with.
    if (rate >= 0 && static_cast<size_t>(rate) < offered.size())
        s.baud = offered[static_cast<size_t>(rate)];
    s.parity = At(kParities, controls.Selected(ctl::kParity), 'n');
    s.data_bits = At(kDataBits, controls.Selected(ctl::kDataBits), 8u);
    s.stop_bits = At(kStopBits, controls.Selected(ctl::kStopBits), 1u);
    const int flow = controls.Selected(ctl::kFlow);
    s.flow = flow == 1 ? Flow::XonXoff : flow == 2 ? Flow::Hardware : Flow::None;
    return s;
}

} // namespace plxcfg
