// The rules of the browser's main window, without widgets: the position
// slots and the selection, the object filter, the one pending action run by
// timer 1, the list fills and their counts, the value display, the write
// and set-to-null flows, the bookmarks, Who-Is and Refresh, the texts of
// menus and info tips, and the watch that keeps the link to the service.
// Used on the window thread only.
#pragma once

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "BrowserClient.h"
#include "BrowserSettings.h"
#include "BrowserView.h"
#include "PropertyValuesFile.h"
#include "ReportLists.h"
#include "ServiceLink.h"
#include "StatusReport.h"
#include "TimeSyncRules.h"

namespace objscout {

struct DeviceRow {
    std::string name; // as shown: "(?)" when empty
    uint32_t instance;
    bool operator==(const DeviceRow&) const = default;
};

struct ObjectRow {
    std::string name;
    std::string typeText;
    uint32_t type;
    uint32_t instance;
    bool operator==(const ObjectRow&) const = default;
};

struct PropertyRow {
    std::string name;
    uint32_t id;
    bool operator==(const PropertyRow&) const = default;
};

// The broadcast address of a Who-Is choice.
PELORIX_ADDRESS DestinationOf(const WhoIsChoice& choice);

// Delays of timer 1.
inline constexpr int kFirstWhoIsDelayMs = 500;
inline constexpr int kFillDelayMs = 250;

class BrowserPresenter {
public:
    BrowserPresenter(BrowserStack& stack, BrowserView& view, plxprompt::MessageBox& box);

    // Client start with the loaded settings (ClientInit, the APDU defaults,
    // the I-Am hook), the device list, the first Who-Is deferred, and the
    // watch of the link to the service started.
    void Start(const BrowserSettings& settings, PelorixHookProc iAmHook);
    // Client stop: the hook removed, the APDU properties in force read back
    // (kept as loaded when that fails), the library closed; the slots and
    // the APDU record go into settings.
    void Stop(BrowserSettings& settings);

    // Timer 1 fired: runs the pending action, unless a long read is still
    // running, which it then waits for.
    void OnTimer();
    // The watch of the link fired: a lost link is restored, and the value
    // shown is read again once it is back.
    void OnLinkWatch();
    // A device of an I-Am, on the window thread.
    void DeviceFound(std::unique_ptr<CBrowserDevice> device);

    // Selection; kUnset deselects.
    void SelectDevice(uint32_t instance);
    void SelectObject(uint32_t type, uint32_t instance);
    void SelectProperty(uint32_t property);

    // The type filter's list choice (none: any) and typed text, and the
    // instance-or-name filter edit.
    void TypeFilterChosen(std::optional<uint32_t> type);
    void TypeFilterTyped(const std::string& text);
    void FilterEdited(const std::string& text);

    void WhoIsFlow();
    // Who-Has with the I-Have hook installed, the wait for answers, then the
    // object list; a chosen entry becomes slot 0's device and object.
    void WhoHasFlow();
    // An I-Have's object, on the window thread: kept while a Who-Has waits
    // or shows its list, up to kMaxObjectReports.
    void ObjectReported(ObjectReport report);
    void TimeSyncFlow();
    void AlarmSummaryFlow();
    void EnrollmentSummaryFlow();
    // The chosen properties of the current object into a property-values
    // file, and from one back into the object.
    void SavePropertiesFlow();
    void RestorePropertiesFlow();
    void SetFileChooser(plxprompt::FileChooser& chooser) { chooser_ = &chooser; }
    // The hook Who-Has installs for I-Have (runs on a receive thread).
    void SetIHaveHook(PelorixHookProc hook) { iHaveHook_ = hook; }
    // The clock of time synchronisation; the system's by default.
    void SetClock(BrowserClock clock) { clock_ = std::move(clock); }
    void RefreshFlow();
    void WriteFlow();
    // Only for a present-value of an object with a priority array (a null
    // gives up a command); elsewhere a box says why nothing was written.
    void SetNullFlow();
    // Whether Set to null applies to the current property.
    bool CanSetNull() const;
    void GoToBookmark(int slot);
    void SaveBookmark(int slot);
    void ClearBookmark(int slot);

    // "&%d - (%s,%s,%s,%s)\tAlt+%d", unset fields "?".
    std::string BookmarkMenuText(int slot) const;
    std::string DeviceTip(uint32_t instance) const;
    std::string ObjectTip(uint32_t type, uint32_t instance) const;
    std::string PropertyTip(uint32_t property) const;

    const std::vector<DeviceRow>& Devices() const { return devices_; }
    const std::vector<ObjectRow>& Objects() const { return objects_; }
    const std::vector<PropertyRow>& Properties() const { return properties_; }
    const std::string& DeviceCountText() const { return deviceCount_; }
    const std::string& ObjectCountText() const { return objectCount_; }
    const std::string& PropertyCountText() const { return propertyCount_; }
    const std::string& ValueText() const { return valueText_; }
    const std::string& ValueType() const { return valueType_; }
    const Position& Current() const { return current_; }
    const std::array<Position, kPositionSlots>& Slots() const { return slots_; }
    ObjectListOptions& ReadOptions() { return readOptions_; }
    const WhoIsChoice& WhoIsDestination() const { return whoIs_; }
    const WhoHasChoice& WhoHasParameters() const { return whoHas_; }
    const PELORIX_ENRL_FILTER& EnrollmentFilter() const { return enrollmentFilter_; }
    CBrowserClient& Client() { return client_; }
    ServiceLink& Link() { return link_; }
    // The device of the current selection; null when none.
    const CBrowserDevice* SelectedDevice() const { return CurrentDevice(); }
    StatusReporter& Reporter() { return report_; }

private:
    enum class Action { None, WhoIs, FillDevices, FillObjects, FillProperties, ShowValue };

    void Defer(Action action, int milliseconds);
    void Run(Action action);
    void FillDevices();
    void FillObjects();
    void FillProperties();
    void ShowValue();
    void ClearObjects();
    void ClearProperties();
    void ClearValue();
    void ClearAllLists();
    bool PassesFilter(const CBrowserObject& object) const;
    void ReadObjects(CBrowserDevice& device);
    void TakeDevice(std::unique_ptr<CBrowserDevice> device);
    void TakeWaitingDevices();
    // Who-Has after its dialog, while timer 1 and the devices found wait.
    void AskWhoHasHolders();
    // Writes value to the current property; the priority dialog first for a
    // commandable present-value. False when the user skipped the write.
    std::optional<PELORIX_STATUS> Write(CBrowserDevice& device, PELORIX_PROPERTY_CONTENTS& value);
    CBrowserDevice* CurrentDevice() const;
    CBrowserObject* CurrentObject() const;
    // Slot 0's object becomes id; the object list is filled anew.
    void GoToObject(const PELORIX_OBJECT_ID& id);
    // Waits for I-Have answers with the please-wait dialog.
    void WaitForAnswers();
    // The records read for the ticked properties; the failing property
    // when reading stopped.
    std::optional<uint32_t> ReadRecords(CBrowserDevice& device, PropertyRecords& records);
    std::optional<uint32_t> ReadGroup(CBrowserDevice& device, PropertyRecords& records,
                                      size_t first, size_t count);
    std::optional<uint32_t> WriteRecords(CBrowserDevice& device, const PropertyRecords& records,
                                         const std::vector<uint32_t>& ticked);
    std::optional<uint32_t> WriteGroup(CBrowserDevice& device,
                                       const std::vector<const PropertyRecord*>& group);
    // The selection dialog with the transfer options; false on Cancel.
    bool AskProperties(PropertySelection& selection);

    BrowserView& view_;
    StatusReporter report_;
    // Every request of the client goes through the link.
    ServiceLink link_;
    CBrowserClient client_;
    std::array<Position, kPositionSlots> slots_{};
    Position current_;
    PELORIX_APDU_PROP apdu_{};
    // The filter: type and instance kUnset for any, name empty for any.
    uint32_t filterType_ = kUnset;
    uint32_t filterInstance_ = kUnset;
    std::string filterName_;
    ObjectListOptions readOptions_;
    WhoIsChoice whoIs_;
    WhoHasChoice whoHas_;
    PelorixHookProc iHaveHook_ = nullptr;
    bool collecting_ = false;
    std::vector<ObjectReport> reports_;
    BrowserClock clock_ = [] { return std::chrono::system_clock::now(); };
    PELORIX_ENRL_FILTER enrollmentFilter_{};
    plxprompt::FileChooser* chooser_ = nullptr;
    bool transferMultiple_ = false;
    uint32_t transferGroup_ = 5;
    std::string lastRestorePath_;
    int writePriority_ = 16;
    Action pending_ = Action::None;
    // True while a long read lets window events run: timer 1 and the
    // devices found wait until it ends.
    bool busy_ = false;
    std::deque<std::unique_ptr<CBrowserDevice>> waitingDevices_;

    std::vector<DeviceRow> devices_;
    std::vector<ObjectRow> objects_;
    std::vector<PropertyRow> properties_;
    std::string deviceCount_, objectCount_, propertyCount_;
    std::string valueText_, valueType_;
};

} // namespace objscout
