// The rules of the console's History page without its widgets: the device
// and object lists it offers, the device entries it edits, the texts it
// shows during and after a transfer, and the host control tag it watches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "AllPropPages.h"
#include "DmqProtocol.h"
#include "HistoryManager.h"
#include "plxtypes.h"

// What the page asks of the host runtime, with the console's client id.
// The driver uses the runtime itself (HostRuntimeHistoryPageHost); tests
// may record the calls on the way.
class PLX_EXPORT IHistoryPageHost {
public:
    virtual ~IHistoryPageHost() = default;
    virtual uint16_t GetGateCount(uint8_t client, uint32_t* idCount, uint32_t* liveCount) = 0;
    virtual uint16_t GetTagDef(uint8_t client, uint32_t tagId, BRX_TAG_DEF* def) = 0;
    virtual uint16_t GetGateId(uint8_t client, const char* name, uint32_t* tagId) = 0;
    virtual uint16_t RqGateMsg(uint8_t client, uint32_t tagId, uint32_t mode) = 0;
};

PLX_EXPORT IHistoryPageHost& HostRuntimeHistoryPageHost();

namespace dmq::history {

// The console's client id when it has no host connection.
inline constexpr uint8_t kNoHostClient = 255;
// The stored control-tag id that subscribes nothing.
inline constexpr uint32_t kNoControlTag = 0xFFFFFFFF;
// The definition modes and limit kinds of a device entry, as the page's
// controls hold them (-1 for none).
inline constexpr int kTrendObjects = static_cast<int>(HistoryDeviceItem::kTrendObjects);
inline constexpr int kDataObjects = static_cast<int>(HistoryDeviceItem::kDataObjects);
inline constexpr int kByRecordCount = static_cast<int>(HistoryDeviceItem::kByRecordCount);
inline constexpr int kByTransferTime = static_cast<int>(HistoryDeviceItem::kByTransferTime);
inline constexpr int kLimitMinimum = 1;
inline constexpr int kLimitMaximum = 100000;
inline constexpr int kLimitLength = 6;

// The limit as typed: its leading decimal digits (of at most 20
// characters), 0 when it does not start with one.
PLX_EXPORT uint32_t ParseLimitText(const std::string& text);
// "records", "seconds", or empty for any other kind.
PLX_EXPORT std::string LimitUnitText(int kind);
// "dd/mm/yyyy hh:mm:ss"; empty when no transfer has ended yet (year 0).
PLX_EXPORT std::string LastTransferText(const HistorySystemTime& time);

// Every device the protocol layer knows, its instance in decimal, in text
// order (as the sorted combo box lists them).
PLX_EXPORT std::vector<std::string> KnownDeviceNames(IDmqProtocol& protocol);
// The object-names of a device's objects of the mode's kind: its trend
// logs, or its data objects type by type. Unnamed objects are left out.
PLX_EXPORT std::vector<std::string> ObjectNamesOf(IDmqProtocol& protocol, uint32_t device,
                                                  int mode);
// The device instance a device name stands for; false unless it is a
// decimal number that fits.
PLX_EXPORT bool DeviceInstanceOf(const std::string& name, uint32_t& instance);

// Case-insensitive equality of two names.
PLX_EXPORT bool SameName(const std::string& a, const std::string& b);
// The entry of the device (case ignored), or null.
PLX_EXPORT HistoryDeviceItem* FindEntry(HistorySettings& settings, const std::string& device);
// The entry of the device, appended with its defaults when missing.
PLX_EXPORT HistoryDeviceItem& FindOrAddEntry(HistorySettings& settings, const std::string& device);
// Deletes the entries of devices not among known; gives how many went.
PLX_EXPORT size_t DropUnknownEntries(HistorySettings& settings,
                                     const std::vector<std::string>& known);

// The progress dialog's text and percentage for a running transfer.
struct ProgressView {
    std::string text;
    int percent = 0;
};
PLX_EXPORT ProgressView ProgressViewOf(const HistoryProgress& progress);
// The report at the end of a manual transfer.
PLX_EXPORT std::string EndOfTransferText(const HistoryProgress& progress);

// The names of the host's digital tags, walked by id with the console's
// client. The walk ends at answer 5, after the number of tag ids the host
// reported, or at the first failure when there is no host client.
PLX_EXPORT std::vector<std::string> DigitalTagNames(IHistoryPageHost& host, uint8_t client);
// Cancels the client's subscription to the stored id unless it is none.
PLX_EXPORT void CancelControlTag(IHistoryPageHost& host, uint8_t client, uint32_t storedId);
// Cancels the client's subscription to the stored id unless it is none,
// then resolves a non-empty name: its id, subscribed, or none when the host
// does not know it. An empty name keeps the stored id.
PLX_EXPORT uint32_t ResubscribeControlTag(IHistoryPageHost& host, uint8_t client, uint32_t storedId,
                                          const std::string& name);
// Resolves the name and subscribes to it: its id, or none.
PLX_EXPORT uint32_t SubscribeControlTag(IHistoryPageHost& host, uint8_t client,
                                        const std::string& name);

} // namespace dmq::history
