// The two dialogs the point-to-point dialog opens: the serial line's
// settings (behind "CO&M...") and the dial and modem texts (behind
// "&Dial..."), with their rules apart from their widgets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controls.h"
#include "plx_prompt.h"

namespace plxcfg {

enum class Flow { None, XonXoff, Hardware };

// The settings a mode value names ("9600,e,7,1,x").
struct SerialSettings {
    uint32_t baud = 9600;
    char parity = 'n'; // n, o, e
    uint32_t data_bits = 8;
    uint32_t stop_bits = 1;
    Flow flow = Flow::None;
    bool operator==(const SerialSettings&) const = default;
};

// What the settings dialog offers: only what the data link's mode parser
// takes.
const std::vector<uint32_t>& OfferedBaudRates();

// The settings of a mode value; nothing when the data link would refuse it.
std::optional<SerialSettings> ParseSerialSettings(const std::string& mode);
// "%lu,%s,%u,%s%s": baud, parity letter, data bits, stop bits, ",p" or ",x".
std::string FormatSerialSettings(const SerialSettings& settings);

// Shows the settings of a serial device and gives what the user chose, or
// the settings unchanged when the user cancelled.
class SerialSettingsDialog {
public:
    virtual ~SerialSettingsDialog() = default;
    virtual SerialSettings Configure(const std::string& device, const SerialSettings& settings) = 0;
};

// "CO&M...": the mode value of 571 through the settings dialog of the device
// of 560 and back into 571. A value the parser refuses asks 147 first (Cancel
// stops; OK starts from the default); a device that no longer exists shows
// 170 and leaves 571 as it is.
void OnComSettings(Controls& controls, plxprompt::MessageBox& box, SerialSettingsDialog& dialog);

// The dial and modem dialog: its fields from a dial text, and on OK the new
// dial text, or nothing while a question was declined (the dialog stays).
void FillDialDialog(const std::string& dial_text, Controls& controls);
std::optional<std::string> DialDialogOk(Controls& controls, plxprompt::MessageBox& box);

// The serial settings dialog's fields.
void FillSerialDialog(const SerialSettings& settings, Controls& controls);
SerialSettings ReadSerialDialog(const Controls& controls);

} // namespace plxcfg
