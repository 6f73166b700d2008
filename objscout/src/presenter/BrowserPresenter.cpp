/*
 * Drives the browser from device to object to property to value, and selects the remembered
 * position again after each fill. Selecting a level clears those below it and defers the next fill
 * to a timer, so the steps run one after another from OnTimer. Events can arrive while an object
 * list is read: busy_ then holds back the timer's action and queues new devices. The rows, counts
 * and texts are kept here, and the view is told when they change.
 */
#include "BrowserPresenter.h"

#include <cstdio>
#include <iostream>

#include "BacGeneral.h"
#include "BrowserNames.h"
#include "PropertyContents.h"
#include "ValueLayout.h"

namespace objscout {
namespace {

std::string Count(const char* format, size_t a, size_t b = 0) {
    char text[48];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(a), static_cast<unsigned>(b));
    return text;
}

// The whole text as an unsigned decimal number, or nothing.
std::optional<uint32_t> WholeNumber(const std::string& text) {
    // Ten digits hold every 32-bit number and cannot overflow stoull; the check below then parts
    // 4294967295 from 4294967296.
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long long value = std::stoull(text);
    if (value > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

} // namespace

// Members are built in the order the class declares them, so link_ has to stand before client_,
// which is built from it.
BrowserPresenter::BrowserPresenter(BrowserStack& stack, BrowserView& view,
                                   plxprompt::MessageBox& box)
    : view_(view), report_(box), link_(stack), client_(link_) {}

void BrowserPresenter::Start(const BrowserSettings& settings, PelorixHookProc iAmHook) {
    slots_ = settings.positions;
    apdu_ = settings.apdu;
    report_.Report("ClientInit", client_.ClientInit(), nullptr, true);
    client_.SetDefaultAPDUProperties(apdu_);
    // The hook is set before the first Who-Is is due, so that the answers find it in place. A
    // failure here or above is shown, and the start goes on.
    report_.Report("SetHook", client_.SetHook(PELORIX_HOOK_I_AM, iAmHook), nullptr, true);
    FillDevices();
    Defer(Action::WhoIs, kFirstWhoIsDelayMs);
    view_.StartLinkWatch(link_.NextWatchMs());
}

void BrowserPresenter::OnLinkWatch() {
    // Taken before Watch, which may change it: only the step from down to standing triggers the
    // new read.
    const bool standing = link_.Standing();
    view_.StartLinkWatch(link_.Watch());
    // The value field may show the failure of a read while the service was
    // away: it is read again, unless something else is about to run.
    if (!standing && link_.Standing() && current_.property != kUnset && pending_ == Action::None)
        Defer(Action::ShowValue, kFillDelayMs);
}

void BrowserPresenter::Stop(BrowserSettings& settings) {
    report_.Report("SetHook", client_.SetHook(PELORIX_HOOK_I_AM, nullptr), nullptr, true);
    PELORIX_APDU_PROP inForce{};
    // Read before Close, while the client is still up; if it fails, apdu_ keeps what Start was
    // given and that is saved.
    if (client_.GetDefaultAPDUProperties(inForce))
        apdu_ = inForce;
    client_.Close();
    settings.positions = slots_;
    settings.apdu = apdu_;
}

void BrowserPresenter::Defer(Action action, int milliseconds) {
    // There is one pending action, and a later call replaces an earlier one. This is enough
    // because each fill defers the next.
    pending_ = action;
    view_.StartTimer(milliseconds);
}

void BrowserPresenter::OnTimer() {
    // The action stays pending and the timer is started again, since a fill now could start a
    // second read inside the first.
    if (busy_) {
        view_.StartTimer(kFillDelayMs);
        return;
    }
    const Action action = pending_;
    // Cleared before Run, because the action may defer its successor; clearing afterwards would
    // lose it.
    pending_ = Action::None;
    Run(action);
}

void BrowserPresenter::Run(Action action) {
    switch (action) {
    case Action::WhoIs:
        WhoIsFlow();
        break;
    case Action::FillDevices:
        FillDevices();
        break;
    case Action::FillObjects:
        FillObjects();
        break;
    case Action::FillProperties:
        FillProperties();
        break;
    case Action::ShowValue:
        ShowValue();
        break;
    case Action::None:
        break;
    }
}

void BrowserPresenter::DeviceFound(std::unique_ptr<CBrowserDevice> device) {
    if (device == nullptr)
        return;
    // TakeDevice clears the lists and sends a read of its own, so it must wait until the running
    // read is over.
    if (busy_) {
        waitingDevices_.push_back(std::move(device));
        return;
    }
    TakeDevice(std::move(device));
}

void BrowserPresenter::TakeDevice(std::unique_ptr<CBrowserDevice> device) {
    // A device that answers again is dropped, and its known entry keeps its objects.
    if (client_.DeviceByInstance(device->instance) != nullptr)
        return;
    if (client_.DeviceCount() >= CBrowserClient::kMaxDevices) {
        std::cerr << "objscout: device " << device->instance << " dropped: the list is full\n";
        return;
    }
    // Moving the unique_ptr leaves the device where it is, so the reference still holds once the
    // client owns it.
    CBrowserDevice& taken = *device;
    client_.AddDevice(std::move(device));
    CPropertyContents name;
    PELORIX_ERROR error{};
    const PELORIX_STATUS status =
        taken.ReadProperty(taken.Id(), PLX_PROP_OBJECT_NAME, kNoIndex, name, error);
    if (report_.Report("ReadProperty", status, &error, false) == PELORIX_STATUS_OK)
        taken.name = NameFromValue(name);
    ClearAllLists();
    // Devices that come in quick succession share this one pending fill.
    Defer(Action::FillDevices, kFillDelayMs);
}

CBrowserDevice* BrowserPresenter::CurrentDevice() const {
    return current_.device == kUnset ? nullptr : client_.DeviceByInstance(current_.device);
}

CBrowserObject* BrowserPresenter::CurrentObject() const {
    const CBrowserDevice* device = CurrentDevice();
    return device ? device->ObjectById(current_.objectType, current_.objectInstance) : nullptr;
}

void BrowserPresenter::ClearValue() {
    valueText_.clear();
    valueType_.clear();
    view_.ValueChanged();
}

// Clears this level and, through ClearValue, the one below; ClearObjects and ClearAllLists extend
// the chain upward. Of these only ClearAllLists calls ListsChanged, so other callers do it
// themselves.
void BrowserPresenter::ClearProperties() {
    properties_.clear();
    propertyCount_.clear();
    current_.property = kUnset;
    ClearValue();
}

void BrowserPresenter::ClearObjects() {
    objects_.clear();
    objectCount_.clear();
    current_.objectType = current_.objectInstance = kUnset;
    ClearProperties();
}

void BrowserPresenter::ClearAllLists() {
    devices_.clear();
    deviceCount_.clear();
    current_.device = kUnset;
    ClearObjects();
    view_.ListsChanged();
}

void BrowserPresenter::SelectDevice(uint32_t instance) {
    ClearObjects();
    current_.device = instance;
    // An unset instance leaves slots_[0] alone, so the remembered position survives a cleared
    // selection.
    if (instance != kUnset) {
        slots_[0].device = instance;
        Defer(Action::FillObjects, kFillDelayMs);
    }
    view_.ListsChanged();
}

void BrowserPresenter::SelectObject(uint32_t type, uint32_t instance) {
    ClearProperties();
    current_.objectType = type;
    current_.objectInstance = instance;
    if (type != kUnset) {
        slots_[0].objectType = type;
        slots_[0].objectInstance = instance;
        Defer(Action::FillProperties, kFillDelayMs);
    }
    view_.ListsChanged();
}

void BrowserPresenter::SelectProperty(uint32_t property) {
    ClearValue();
    current_.property = property;
    if (property != kUnset) {
        slots_[0].property = property;
        Defer(Action::ShowValue, kFillDelayMs);
    }
    view_.ListsChanged();
}

void BrowserPresenter::FillDevices() {
    devices_.clear();
    for (size_t i = 0; i < client_.DeviceCount(); ++i) {
        const CBrowserDevice& device = *client_.DeviceAt(i);
        devices_.push_back({ShownName(device.name), device.instance});
    }
    deviceCount_ = Count("(%u)", devices_.size());
    // Selecting again defers FillObjects, and so on down to the value. A remembered device that is
    // not in the list starts nothing.
    if (client_.DeviceByInstance(slots_[0].device) != nullptr)
        SelectDevice(slots_[0].device);
    view_.ListsChanged();
}

void BrowserPresenter::ReadObjects(CBrowserDevice& device) {
    busy_ = true;
    {
        // The inner block closes the progress display before busy_ falls and the queued devices
        // are taken.
        const std::unique_ptr<ReadProgress> progress = view_.OpenProgress();
        ReadObjectList(device, readOptions_, *progress, report_);
    }
    busy_ = false;
    TakeWaitingDevices();
}

void BrowserPresenter::TakeWaitingDevices() {
    while (!waitingDevices_.empty()) {
        std::unique_ptr<CBrowserDevice> waiting = std::move(waitingDevices_.front());
        waitingDevices_.pop_front();
        TakeDevice(std::move(waiting));
    }
}

bool BrowserPresenter::PassesFilter(const CBrowserObject& object) const {
    // An unset filter lets everything through; those that are set must all match. The name may
    // match anywhere in the text, and case counts.
    return (filterType_ == kUnset || object.type == filterType_) &&
           (filterInstance_ == kUnset || object.instance == filterInstance_) &&
           (filterName_.empty() || object.name.find(filterName_) != std::string::npos);
}

void BrowserPresenter::FillObjects() {
    CBrowserDevice* device = CurrentDevice();
    if (device == nullptr)
        return;
    ClearObjects();
    // Objects already read are used again, so a change of filter sends no request for them.
    if (device->ObjectCount() == 0) {
        const uint32_t instance = device->instance;
        ReadObjects(*device);
        // Events ran during the read: the user may have moved on.
        if (current_.device != instance)
            return;
    }
    for (const auto& object : device->objects)
        if (PassesFilter(*object))
            objects_.push_back({ShownName(object->name), ObjectTypeText(object->type), object->type,
                                object->instance});
    objectCount_ = Count("(%u/%u)", objects_.size(), device->ObjectCount());
    for (const ObjectRow& row : objects_)
        if (row.type == slots_[0].objectType && row.instance == slots_[0].objectInstance) {
            // SelectObject leaves objects_ untouched, so row stays valid during the call.
            SelectObject(row.type, row.instance);
            break;
        }
    view_.ListsChanged();
}

void BrowserPresenter::FillProperties() {
    CBrowserDevice* device = CurrentDevice();
    CBrowserObject* object = CurrentObject();
    // An object is found only through a device, so this covers a missing device too.
    if (object == nullptr)
        return;
    ClearProperties();
    if (!object->PropertiesRead())
        ReadPropertyList(*device, *object);
    for (uint32_t id : object->properties)
        properties_.push_back({PropertyText(id), id});
    propertyCount_ = Count("(%u)", properties_.size());
    for (const PropertyRow& row : properties_)
        if (row.id == slots_[0].property) {
            SelectProperty(row.id);
            break;
        }
    view_.ListsChanged();
}

void BrowserPresenter::ShowValue() {
    CBrowserDevice* device = CurrentDevice();
    if (device == nullptr || current_.objectType == kUnset || current_.property == kUnset)
        return;
    valueText_ = "Reading...";
    valueType_.clear();
    view_.ValueChanged();
    CPropertyContents value;
    PELORIX_ERROR error{};
    const PELORIX_OBJECT_ID object{current_.objectType, current_.objectInstance};
    const PELORIX_STATUS status =
        device->ReadProperty(object, current_.property, kNoIndex, value, error);
    // No box: the error text takes the place of the value.
    if (report_.Report("ReadProperty", status, &error, false) != PELORIX_STATUS_OK) {
        valueText_ = report_.LastText();
        view_.ValueChanged();
        return;
    }
    valueType_ = CBacGeneral::GetDataTypeString(value.Type);
    std::string rendered(kValueBufferSize, '\0');
    const int32_t length = CBacGeneral::PrintContents(
        rendered.data(), static_cast<int32_t>(rendered.size()), &value, current_.property, 0);
    // The length is forced into the buffer's range before it sizes the text: -1 gives an empty
    // one.
    rendered.resize(static_cast<size_t>(std::clamp<int32_t>(length, 0, kValueBufferSize)));
    // Only a priority array has its elements numbered, as their position is the priority.
    valueText_ = LayOutValue(rendered, value.Type == PELORIX_DT_PRI_ARRAY ? ListNumbers::Slots
                                                                          : ListNumbers::None);
    view_.ValueChanged();
}

void BrowserPresenter::TypeFilterChosen(std::optional<uint32_t> type) {
    // Nothing chosen means every type. TypeFilterTyped gets here the same way with text that is
    // not a number.
    filterType_ = type.value_or(kUnset);
    ClearObjects();
    Defer(Action::FillObjects, kFillDelayMs);
    view_.ListsChanged();
}

void BrowserPresenter::TypeFilterTyped(const std::string& text) {
    TypeFilterChosen(WholeNumber(text));
}

void BrowserPresenter::FilterEdited(const std::string& text) {
    const std::optional<uint32_t> instance = WholeNumber(text);
    filterInstance_ = instance.value_or(kUnset);
    // One field serves two filters: "12" looks for instance 12, "Pump 12" for a name, and empty
    // text for neither. Setting one resets the other.
    filterName_ = instance || text.empty() ? std::string() : text;
    ClearObjects();
    Defer(Action::FillObjects, kFillDelayMs);
    view_.ListsChanged();
}

} // namespace objscout
