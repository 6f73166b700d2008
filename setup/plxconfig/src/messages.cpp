// The message texts of the configuration dialogs.
#include "messages.h"

#include <map>

namespace plxcfg {

namespace {

// Maps message numbers to texts and shows them in a message box. MessageText does the lookup for
// the two box functions: ShowStop only informs, while AskOkCancel returns the user's decision. The
// box is passed in by the caller, so the same code works with whichever MessageBox it is given.
const std::map<uint32_t, const char*>& Texts() {
    // Built on the first call and kept from then on. Keys must be distinct, because the map keeps
    // the first of two equal keys and silently drops the other. The title text contains a %s that
    // MessageText returns unfilled, so its user has to fill it in.
    static const std::map<uint32_t, const char*> texts = {
        {kMessageTitle, "Ostrelan Pelorix Gateway %s Port Table"},
        {kMessageSheetTitle, "BACnet/IP Port Properties"},
        {kMessageDuplicates,
         "At least two entries contain duplicated values. If you click OK, duplicated entry will "
         "be ignored, and Pelorix protocol may not run properly. Do you wish to continue?"},
        {kMessageInvalidEntries,
         "At least one entry contains invalid values. If you click OK, invalid entry will be "
         "ignored, and Pelorix protocol may not run properly. Do you wish to continue?"},
        {kMessageTooFewPorts, "At least one non-virtual and one non-Point-To-Point port must be "
                              "set up for Pelorix Protocol to run. Do you want to save anyway?"},
        {145, "One of the fields contains an invalid value."},
        {146, "Serial port settings are invalid."},
        {kMessageDefaultMode, "Specified port properties are not valid. Do you wish to proceed "
                              "with default values?"},
        {148, "One or more incoming password is too long."},
        {149, "Outgoing password is too long."},
        {151, "BDT entry settings are invalid."},
        {152, "BDT contains duplicate entries."},
        {kMessageBdtEntryExists, "BDT entry already exists."},
        {160, "Base I/O address is invalid."},
        {161, "Node ID is invalid."},
        {162, "IRQ is invalid."},
        {kMessageSerialFailed, "Cannot configure the serial port"},
        {kMessageNoPhones, "No phone numbers are specified. Do you wish to continue?"},
        {kMessageRetries, "Retries value must be greater than -1. Do you wish to continue?"},
        {kMessageSaveFailed, "The port table could not be saved: the configuration store "
                             "refused the change. The table is kept open so that nothing is "
                             "lost."},
    };
    return texts;
}

} // namespace

// A number without an entry gives an empty string and no error, so a new message shows a blank box
// until its text is added to Texts.
std::string MessageText(uint32_t message) {
    auto it = Texts().find(message);
    return it == Texts().end() ? std::string() : it->second;
}

// Offers only OK, so the answer is ignored.
void ShowStop(plxprompt::MessageBox& box, uint32_t message) {
    box.Ask(MessageText(message), kMessageCaption, plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
}

// Details, when given, follow the message after a blank line; when empty, no trailing line breaks
// are added.
bool AskOkCancel(plxprompt::MessageBox& box, uint32_t message, const std::string& details) {
    const std::string text =
        details.empty() ? MessageText(message) : MessageText(message) + "\n\n" + details;
    // Only Ok counts as consent; with any other answer the function returns false, on which
    // DialDialogOk, for example, gives up its result.
    return box.Ask(text, kMessageCaption, plxprompt::Buttons::OkCancel, plxprompt::Icon::Warning) ==
           plxprompt::Answer::Ok;
}

} // namespace plxcfg
