// The frame every port dialog shares: the common fields and the OK routine.
#include <cctype>
#include <utility>

#include "control_ids.h"
#include "messages.h"
#include "port_forms.h"
#include "port_values.h"

namespace plxcfg {

namespace {

// Moves the values that port kinds share between a port and its dialog, and takes a newly built
// port over into the edited one. FillCommon writes the controls and ReadCommon reads them into a
// port, turning numbers out of range into 0. PortDialogOk runs TakeOver, which validates the built
// port before it touches the target, and shows the problem if there is one, so a refused dialog
// leaves the edited port as it was.
constexpr uint64_t kMaxPortId = 255;

} // namespace

std::optional<uint64_t> UnsignedOf(const std::string& text) {
    size_t begin = text.find_first_not_of(' ');
    size_t end = text.find_last_not_of(' ');
    // Empty or all-blank text leaves begin and end at npos, so it has to go before the loop
    // indexes the text.
    if (begin == std::string::npos)
        return std::nullopt;
    uint64_t value = 0;
    for (size_t i = begin; i <= end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // Testing after each digit keeps value below 2^32 before the next multiplication, so the
        // 64-bit sum cannot overflow however long the text is.
        if (value > UINT32_MAX)
            return std::nullopt;
    }
    return value;
}

std::string Cut(std::string text, size_t length) {
    if (text.size() > length)
        text.resize(length);
    return text;
}

int32_t IntOf(const std::string& text) {
    return static_cast<int32_t>(ScanNumber(text).value_or(0));
}

void FillCommon(const Port& port, Controls& controls) {
    controls.SetText(ctl::kPortId, port.port_id == 0 ? "" : Decimal(port.port_id));
    if (const auto* with_dnet = dynamic_cast<const PortWithDnet*>(&port))
        controls.SetText(ctl::kDnet, with_dnet->dnet >= 1 && with_dnet->dnet <= kMaxNetwork
                                         ? Decimal(with_dnet->dnet)
                                         : "");
    controls.SetChecked(ctl::kAttached, port.attached);
}

void ReadCommon(const Controls& controls, Port& port) {
    const uint64_t id = UnsignedOf(controls.Text(ctl::kPortId)).value_or(0);
    // The range test comes before the cast, because 300 would otherwise wrap to 44 and pass for a
    // real identifier.
    port.port_id = id > kMaxPortId ? 0 : static_cast<uint8_t>(id);
    if (auto* with_dnet = dynamic_cast<PortWithDnet*>(&port)) {
        const int64_t dnet = ScanNumber(controls.Text(ctl::kDnet)).value_or(0);
        with_dnet->dnet = dnet < 0 || dnet > kMaxNetwork ? 0 : static_cast<uint16_t>(dnet);
    }
    port.attached = controls.Checked(ctl::kAttached);
}

std::optional<Problem> TakeOver(Port& target, Built built, const HostResources& host) {
    std::optional<Problem> problem = built.problem;
    // A problem found while reading the controls wins over the later checks; past this test a
    // missing problem also means that built.port can be dereferenced.
    if (!problem && built.port == nullptr)
        problem = Problem{ctl::kPortId, kMessageInvalidField};
    if (!problem)
        problem = built.port->Validate(host);
    if (!problem)
        target.Assign(*built.port);
    return problem;
}

void ShowProblem(const Problem& problem, Controls& controls, plxprompt::MessageBox& box) {
    controls.Focus(problem.control);
    ShowStop(box, problem.message);
}

bool PortDialogOk(Port& target, Built built, Controls& controls, const HostResources& host,
                  plxprompt::MessageBox& box) {
    const std::optional<Problem> problem = TakeOver(target, std::move(built), host);
    if (problem)
        ShowProblem(*problem, controls, box);
    return !problem;
}

} // namespace plxcfg
