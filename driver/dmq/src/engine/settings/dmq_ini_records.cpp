/*
 * Turns each settings page into the data of its dmq.ini record and back, as plain fields in a
 * fixed order with no names inside the data. loadAllProps and storeAllProp pass in a reader or
 * writer for a single record, so tags and record lengths are handled there. An encoder and its
 * decoder must keep the same order and widths, or every later field of the record shifts. The
 * decoders fill a local object and hand it to the page as their last step. The alarm and history
 * decoders also take the file's version, which decides their layout.
 */
#include "dmq_ini_records.h"

namespace {

// The alert definition of files before the full-record version.
constexpr size_t kShortAlertSize = 1236;
// Smallest encodings of list items, to bound a count by the bytes left.
constexpr size_t kMinTextSize = 1;
// 1236 + 8 + 1 = 1245 bytes: the short definition, two priorities and the length byte of an empty
// name mask.
constexpr size_t kMinOtherAlarmSize = kShortAlertSize + 2 * 4 + kMinTextSize;
// 1 + 16 + 4 = 21 bytes: an empty name, four words and an object count of zero. The force-2001
// word is left out, so the bound holds for files of every version.
constexpr size_t kMinDeviceItemSize = kMinTextSize + 4 * 4 + 4;
constexpr size_t kMinNetworkTagSize = 4 + kMinTextSize;
// A device to synchronise is its instance number in decimal: one digit at
// least. An empty text names no device.
constexpr size_t kMinDeviceTextLength = 1;

void EncodeBound(IniWriter& out, const HistoryBound& bound) {
    out.U32(bound.relative);
    out.Time(bound.date);
    out.Time(bound.timeOfDay);
    out.U32(bound.relativeDay);
}

// The && chain reads in the order EncodeBound writes and stops at the first overrun, which may
// leave the bound partly filled; DecodeHistory therefore passes bounds of its local copy.
bool DecodeBound(IniReader& in, HistoryBound& bound) {
    return in.U32(bound.relative) && in.Time(bound.date) && in.Time(bound.timeOfDay) &&
           in.U32(bound.relativeDay);
}

bool DecodeDeviceItem(IniReader& in, unsigned version, HistoryDeviceItem& item) {
    bool ok = in.Text(item.deviceName) && in.U32(item.definitionMode) &&
              in.U32(item.limitSession) && in.U32(item.limitKind) && in.U32(item.limit);
    // Version 0 items go straight from the limit to the object names. Reading the word there would
    // take the object count for it.
    if (ok && version >= kIniVersionForce2001) {
        ok = in.U32(item.force2001);
    }
    return ok && in.Texts(item.objectNames);
}

} // namespace

void EncodeLog(IniWriter& out, const LogSettings& in) {
    for (uint32_t word : {in.flags, in.level, in.onlineSizeLimit, in.historicalSizeLimit,
                          in.sessionLimit, in.messageFilter, in.logFilter}) {
        out.U32(word);
    }
}

bool DecodeLog(IniReader& in, LogSettings& out) {
    // Seven words make the 28 bytes that loadAllProps demands before it calls this. A new word
    // changes that size too.
    LogSettings read;
    for (uint32_t* word :
         {&read.flags, &read.level, &read.onlineSizeLimit, &read.historicalSizeLimit,
          &read.sessionLimit, &read.messageFilter, &read.logFilter}) {
        if (!in.U32(*word)) {
            return false;
        }
    }
    out = read;
    return true;
}

void EncodeTimeSync(IniWriter& out, const TimeSyncSettings& in) {
    out.U32(in.flags);
    out.U32(in.period);
    out.Text(in.masterDevice);
    out.Texts(in.devices);
}

bool DecodeTimeSync(IniReader& in, TimeSyncSettings& out) {
    TimeSyncSettings read;
    // The minimum length of 1 makes an empty device text fail the whole record, and the page then
    // keeps its old devices.
    if (!(in.U32(read.flags) && in.U32(read.period) && in.Text(read.masterDevice) &&
          in.Texts(read.devices, kMinDeviceTextLength))) {
        return false;
    }
    out = std::move(read);
    return true;
}

void EncodeOtherAlarms(IniWriter& out, const OtherAlarmSettings& in) {
    // Removed entries are not stored, so the live ones are counted first. With three entries of
    // which one is removed, the count is 2 and two items follow.
    uint32_t live = 0;
    for (const OtherAlarmEntry& entry : in.entries) {
        live += entry.removed == 0;
    }
    out.U32(live);
    for (const OtherAlarmEntry& entry : in.entries) {
        if (entry.removed != 0) {
            continue;
        }
        out.Bytes(entry.definition.bytes, sizeof entry.definition.bytes);
        out.U32(entry.priorityFrom);
        out.U32(entry.priorityTo);
        out.Text(entry.nameMask);
    }
}

bool DecodeOtherAlarms(IniReader& in, unsigned version, OtherAlarmSettings& out) {
    size_t alertSize =
        version >= kIniVersionFullAlert ? sizeof(BRX_ALERT_DEF_EXP) : kShortAlertSize;
    uint32_t count = 0;
    // The bound is the 9 bytes around the definition plus the definition's size for this version,
    // 1245 for a short one. It must pass before the vector below is sized by a count from the
    // file.
    if (!in.Count(count, kMinOtherAlarmSize - kShortAlertSize + alertSize)) {
        return false;
    }
    std::vector<OtherAlarmEntry> entries(count);
    for (OtherAlarmEntry& entry : entries) {
        // For a short definition only the first 1236 bytes are filled; the rest keep what a new
        // entry holds.
        if (!(in.Bytes(entry.definition.bytes, alertSize) && in.U32(entry.priorityFrom) &&
              in.U32(entry.priorityTo) && in.Text(entry.nameMask))) {
            return false;
        }
    }
    out.entries = std::move(entries);
    return true;
}

void EncodeHistory(IniWriter& out, const HistorySettings& in) {
    out.Text(in.selectedDevice);
    out.U32(static_cast<uint32_t>(in.devices.size()));
    for (const HistoryDeviceItem& item : in.devices) {
        out.Text(item.deviceName);
        out.U32(item.definitionMode);
        out.U32(item.limitSession);
        out.U32(item.limitKind);
        out.U32(item.limit);
        out.U32(item.force2001);
        out.Texts(item.objectNames);
    }
    EncodeBound(out, in.start);
    EncodeBound(out, in.end);
    out.Text(in.controlTag);
}

bool DecodeHistory(IniReader& in, unsigned version, HistorySettings& out) {
    // Works on a copy of the current page, so a failure halfway through the items or bounds leaves
    // the page whole.
    HistorySettings read = out;
    uint32_t count = 0;
    if (!(in.Text(read.selectedDevice) && in.Count(count, kMinDeviceItemSize))) {
        return false;
    }
    read.devices.assign(count, HistoryDeviceItem{});
    for (HistoryDeviceItem& item : read.devices) {
        // Set before decoding because a version 0 item has no such word and DecodeDeviceItem then
        // leaves the field alone.
        item.force2001 = 0;
        if (!DecodeDeviceItem(in, version, item)) {
            return false;
        }
    }
    if (!(DecodeBound(in, read.start) && DecodeBound(in, read.end) && in.Text(read.controlTag))) {
        return false;
    }
    out = std::move(read);
    return true;
}

void EncodeGeneral(IniWriter& out, const GeneralSettings& in) {
    out.U32(in.startupFlags);
    out.U32(static_cast<uint32_t>(in.networkTags.size()));
    for (const NetworkControlTag& tag : in.networkTags) {
        out.U32(tag.network);
        out.Text(tag.tagName);
    }
    out.Text(in.workingDirectory);
    out.Text(in.currentInstance);
}

bool DecodeGeneral(IniReader& in, GeneralSettings& out) {
    GeneralSettings read = out;
    uint32_t count = 0;
    if (!(in.U32(read.startupFlags) && in.Count(count, kMinNetworkTagSize))) {
        return false;
    }
    // The old list is replaced, not added to; a count of zero leaves no network tags.
    read.networkTags.assign(count, NetworkControlTag{});
    for (NetworkControlTag& tag : read.networkTags) {
        if (!(in.U32(tag.network) && in.Text(tag.tagName))) {
            return false;
        }
    }
    if (!(in.Text(read.workingDirectory) && in.Text(read.currentInstance))) {
        return false;
    }
    out = std::move(read);
    return true;
}

void EncodeBackup(IniWriter& out, const BackupSettings& in) {
    out.U32(in.enabled);
    out.Text(in.controlTag);
    out.U32(static_cast<uint32_t>(in.devices.size()));
    for (uint32_t device : in.devices) {
        out.U32(device);
    }
    out.Text(in.folder);
}

bool DecodeBackup(IniReader& in, BackupSettings& out) {
    BackupSettings read = out;
    uint32_t count = 0;
    // Each device is one 4-byte word, so the count may not exceed a quarter of the bytes left.
    if (!(in.U32(read.enabled) && in.Text(read.controlTag) && in.Count(count, 4))) {
        return false;
    }
    read.devices.assign(count, 0);
    for (uint32_t& device : read.devices) {
        if (!in.U32(device)) {
            return false;
        }
    }
    if (!in.Text(read.folder)) {
        return false;
    }
    out = std::move(read);
    return true;
}
