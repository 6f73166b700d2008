// The dial and modem dialog: the phone numbers, the dialling retries and the
// modem's strings of a point-to-point line.
#include <cerrno>
#include <cstdlib>

#include "control_ids.h"
#include "messages.h"
#include "port_forms.h"
#include "port_values.h"
#include "ptp_subdialogs.h"
#include "switch_text.h"

namespace plxcfg {

namespace {

constexpr size_t kDialStringSize = kMaxTextLength + 1;
// The service dials without limit for -1.
constexpr long kLowestRetries = -1;

std::string StringSwitch(const std::string& text, const char* name) {
    std::string value;
    GetSwitchString(text, name, value, kDialStringSize, "");
    return value;
}

// A signed decimal number, nothing for any other text.
std::optional<long> SignedOf(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

} // namespace

void FillDialDialog(const std::string& dial_text, Controls& controls) {
    controls.SetText(ctl::kPhones, StringSwitch(dial_text, "phones"));
    controls.SetText(ctl::kRetries, std::to_string(GetSwitchNumber(dial_text, "retries", 1)));
    controls.SetText(ctl::kInterval,
                     Decimal(static_cast<uint32_t>(GetSwitchNumber(dial_text, "interval", 0))));
    controls.SetText(ctl::kRings,
                     Decimal(static_cast<uint32_t>(GetSwitchNumber(dial_text, "rings", 1))));
    controls.SetText(ctl::kInitString, StringSwitch(dial_text, "initstr"));
    controls.SetText(ctl::kDialPrefix, StringSwitch(dial_text, "dialstr"));
}

std::optional<std::string> DialDialogOk(Controls& controls, plxprompt::MessageBox& box) {
    if (controls.Text(ctl::kPhones).empty()) {
        controls.Focus(ctl::kPhones);
        if (!AskOkCancel(box, kMessageNoPhones))
            return std::nullopt;
    }
    // An empty field is 0 without a question; any other text must be a
    // number the service can dial with.
    const std::string retries_text = controls.Text(ctl::kRetries);
    const std::optional<long> retries = SignedOf(retries_text);
    if (!retries_text.empty() && (!retries || *retries < kLowestRetries)) {
        controls.Focus(ctl::kRetries);
        if (!AskOkCancel(box, kMessageRetries))
            return std::nullopt;
    }
    auto number = [&](uint32_t id) {
        return Decimal(static_cast<uint32_t>(UnsignedOf(controls.Text(id)).value_or(0)));
    };
    return "/phones:" + Quoted(controls.Text(ctl::kPhones)) +
           " /retries:" + std::to_string(IntOf(retries_text)) +
           " /interval:" + number(ctl::kInterval) + " /rings:" + number(ctl::kRings) +
           " /initstr:" + Quoted(controls.Text(ctl::kInitString)) +
           " /dialstr:" + Quoted(controls.Text(ctl::kDialPrefix));
}

} // namespace plxcfg
