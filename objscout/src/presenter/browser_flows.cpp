// The flows of the browser's commands: Who-Is, Refresh, writing a value and
// setting it to null, the bookmarks, and the texts of menus and info tips.
#include <algorithm>
#include <cstdio>

#include "BacGeneral.h"
#include "BrowserNames.h"
#include "BrowserPresenter.h"
#include "CommandableProperty.h"
#include "PropertyContents.h"

namespace objscout {
namespace {

// MAC bytes an address record holds.
constexpr DWORD kMacBytes = PELORIX_MAC_SIZE;

// kUnset marks a part of a position that has not been chosen. It is shown as "?" so that the
// sentinel's number never reaches a menu.
std::string Field(uint32_t value) {
    return value == kUnset ? "?" : std::to_string(value);
}

// The check for kUnset comes before the call, so the text function is never asked to name the
// sentinel.
std::string Named(uint32_t value, std::string (*text)(int64_t)) {
    return value == kUnset ? "?" : text(value);
}

// Valid slots run from 0 to kPositionSlots - 1. The bookmark methods test this before they index
// slots_, because the slot number comes from the caller.
bool ValidSlot(int slot) {
    return slot >= 0 && slot < static_cast<int>(kPositionSlots);
}

} // namespace

// Choice 2 takes the network number along and 1 stays on the local network. Any other value falls
// through to a global broadcast, so an unexpected choice widens the search. Who-Has uses this same
// destination.
PELORIX_ADDRESS DestinationOf(const WhoIsChoice& choice) {
    PELORIX_ADDRESS destination{};
    if (choice.choice == 2)
        PelorixInitAddrRemoteBroadcast(&destination, choice.network);
    else if (choice.choice == 1)
        PelorixInitAddrLocalBroadcast(&destination);
    else
        PelorixInitAddrGlobalBroadcast(&destination);
    return destination;
}

void BrowserPresenter::WhoIsFlow() {
    // The dialog works on a copy, so Cancel leaves the remembered choice as it was. RefreshFlow
    // follows the same pattern.
    WhoIsChoice choice = whoIs_;
    if (!view_.AskWhoIs(choice))
        return;
    whoIs_ = choice;
    report_.Report("WhoIs", client_.WhoIs(DestinationOf(choice), kNoRange, kNoRange), nullptr,
                   true);
}

void BrowserPresenter::RefreshFlow() {
    ObjectListOptions options = readOptions_;
    if (!view_.AskReadOptions(options))
        return;
    readOptions_ = options;
    // The cached objects go before the lists are filled again; otherwise the refill could show
    // what was read earlier. slots_[0] is not touched here.
    client_.DropAllObjects();
    ClearAllLists();
    Defer(Action::FillDevices, kFillDelayMs);
}

// Writes to the property selected in current_ and reports the outcome itself. An empty result
// means that the user cancelled the priority question and nothing was sent, which callers must
// tell apart from a failed write.
std::optional<PELORIX_STATUS> BrowserPresenter::Write(CBrowserDevice& device,
                                                      PELORIX_PROPERTY_CONTENTS& value) {
    if (IsCommandableProperty(current_.objectType, current_.property)) {
        int priority = writePriority_;
        if (!view_.AskPriority(priority))
            return std::nullopt;
        // The confirmed priority becomes the proposal for the next write. It is also the priority
        // that SavePropertiesFlow stores in its records.
        writePriority_ = priority;
    }
    PELORIX_ERROR error{};
    const PELORIX_OBJECT_ID object{current_.objectType, current_.objectInstance};
    const PELORIX_STATUS status =
        device.WriteProperty(object, current_.property, kNoIndex, writePriority_, value, error);
    return report_.Report("WriteProperty", status, &error, true);
}

void BrowserPresenter::WriteFlow() {
    CBrowserDevice* device = CurrentDevice();
    if (device == nullptr || current_.objectType == kUnset || current_.property == kUnset)
        return;
    // Declared outside the loop, so after a refused write the editor opens again on these contents
    // and not on a fresh read.
    CPropertyContents value;
    PELORIX_ERROR error{};
    const PELORIX_OBJECT_ID object{current_.objectType, current_.objectInstance};
    const PELORIX_STATUS status =
        device->ReadProperty(object, current_.property, kNoIndex, value, error);
    if (report_.Report("ReadProperty", status, &error, false) == PELORIX_STATUS_OK) {
        // The user ends the loop: by a write that succeeds, or by Cancel.
        for (;;) {
            const EditOutcome outcome =
                view_.EditValue(current_.objectType, current_.property, value);
            if (outcome == EditOutcome::NotEditable)
                report_.ShowError("This type of data is not editable.");
            // NotEditable leaves the loop here too, after its message, as does a cancelled edit.
            if (outcome != EditOutcome::Confirmed)
                break;
            // A cancelled priority question gives an empty optional, which does not equal
            // PELORIX_STATUS_OK. The user therefore returns to the editor, just as after a refused
            // write.
            if (Write(*device, value) == PELORIX_STATUS_OK)
                break;
        }
    }
    ShowValue();
}

// The test relies on the property list held for the object, not on a request to the device. With
// no current object, or a list that lacks the priority array, the answer is false.
bool BrowserPresenter::CanSetNull() const {
    const CBrowserObject* object = CurrentObject();
    return object != nullptr && current_.property == PLX_PROP_PRESENT_VALUE &&
           std::find(object->properties.begin(), object->properties.end(),
                     PLX_PROP_PRIORITY_ARRAY) != object->properties.end();
}

void BrowserPresenter::SetNullFlow() {
    CBrowserDevice* device = CurrentDevice();
    if (device == nullptr || current_.objectType == kUnset || current_.property == kUnset)
        return;
    if (!CanSetNull()) {
        report_.ShowError(
            "Set to null gives up a command at one priority: only the "
            "present-value of an object with a priority array takes it. " +
            ObjectTypeText(current_.objectType) + " " + std::to_string(current_.objectInstance) +
            (current_.property == PLX_PROP_PRESENT_VALUE
                 ? " has no priority array."
                 : " is not commanded through its " + PropertyText(current_.property) + ".") +
            " Nothing was written.");
        return;
    }
    // A null value carries no data, but the contents record is still set up over a buffer. This
    // byte provides it and has to live until Write returns.
    BYTE nothing = 0;
    PELORIX_PROPERTY_CONTENTS value{};
    PelorixInitContentsToBuf(&value, &nothing, sizeof nothing);
    PelorixSetContentsNull(&value);
    // The result can be dropped: Write has already reported it, and the value is shown again
    // whether the write succeeded, failed or was cancelled.
    Write(*device, value);
    ShowValue();
}

void BrowserPresenter::GoToBookmark(int slot) {
    if (!ValidSlot(slot))
        return;
    // Slot 0 holds the position that the deferred fill is to return to, so a bookmark is opened by
    // copying it there before the lists are cleared. The Who-Has and summary flows steer through
    // slot 0 in the same way.
    slots_[0] = slots_[slot];
    ClearAllLists();
    Defer(Action::FillDevices, kFillDelayMs);
}

void BrowserPresenter::SaveBookmark(int slot) {
    if (ValidSlot(slot))
        slots_[slot] = current_;
}

void BrowserPresenter::ClearBookmark(int slot) {
    if (ValidSlot(slot))
        slots_[slot] = Position{};
}

// For slot 3 with device 12 and nothing else set, the text is "&3 - (12,?,?,?)", a tab and
// "Alt+3". The ampersand makes the digit the menu's access key, and the tab sets off the shortcut.
std::string BrowserPresenter::BookmarkMenuText(int slot) const {
    const Position p = ValidSlot(slot) ? slots_[slot] : Position{};
    return "&" + std::to_string(slot) + " - (" + Field(p.device) + "," +
           Named(p.objectType, ObjectTypeText) + "," + Field(p.objectInstance) + "," +
           Named(p.property, PropertyText) + ")\tAlt+" + std::to_string(slot);
}

std::string BrowserPresenter::DeviceTip(uint32_t instance) const {
    const CBrowserDevice* device = client_.DeviceByInstance(instance);
    if (device == nullptr)
        return {};
    const PELORIX_ADDRESS& a = device->address;
    std::string tip = "Name: " + ShownName(device->name) +
                      "\r\nInstance: " + std::to_string(device->instance) +
                      "\r\nNetwork: " + std::to_string(a.NetworkNumber) + " (" +
                      (a.Remote != 0 ? "remote" : "local") + ")\r\nAddress: ";
    // The address record holds 7 MAC bytes whatever length it claims.
    const DWORD length = a.MACLength;
    // A claimed length of 9 is cut to 7 here, which keeps the loop inside the MAC array. A length
    // of 0 leaves the address text empty.
    const DWORD shown = std::min(length, kMacBytes);
    // The bytes are written in decimal with dots between them: C0 A8 00 0A BA C0 becomes
    // 192.168.0.10.186.192.
    for (DWORD i = 0; i < shown; ++i)
        tip += (i == 0 ? "" : ".") + std::to_string(a.MAC[i]);
    return tip;
}

std::string BrowserPresenter::ObjectTip(uint32_t type, uint32_t instance) const {
    const CBrowserDevice* device = CurrentDevice();
    // Without a current device the object is null as well, so one test covers both cases and the
    // tip is empty.
    const CBrowserObject* object = device ? device->ObjectById(type, instance) : nullptr;
    if (object == nullptr)
        return {};
    return "Name: " + ShownName(object->name) + "\r\nType: " + ObjectTypeText(type) +
           "\r\nInstance: " + std::to_string(instance);
}

std::string BrowserPresenter::PropertyTip(uint32_t property) const {
    // The data type depends on the object type as well as the property, so the tip holds for the
    // currently selected object type only.
    const PELORIX_DATA_TYPE type = CBacGeneral::GetPropertyDataType(current_.objectType, property);
    return "Name: " + PropertyText(property) + "\r\nId: " + std::to_string(property) +
           "\r\nType: " + CBacGeneral::GetDataTypeString(type);
}

} // namespace objscout
