/*
 * Reads a device's object list into the device and, if asked, the name of each object. The length
 * comes first from element 0, then the whole identifier list in one read, then the names, either
 * one request per object or in groups through NameGroups. Objects are added as the loop reaches
 * them, so a stop through the progress display keeps those read so far. Failure to read the length
 * or the list gives false; a failed name only leaves that object without one.
 */
#include "ObjectListReader.h"

#include <cstdio>
#include <vector>

#include "BrowserNames.h"

namespace objscout {
namespace {

constexpr int32_t kLengthIndex = 0;

std::string ProgressText(uint32_t device, uint32_t at, uint32_t length) {
    char text[96];
    std::snprintf(text, sizeof text, "Device %u\r\nReading object %u/%u", device, at, length);
    return text;
}

// The object-list length (element 0), or nothing when the read failed or
// the device names more objects than one answer can carry.
std::optional<uint32_t> ReadLength(CBrowserDevice& device, StatusReporter& report) {
    DWORD length = 0;
    PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_UNSIGNED, &length, sizeof length, 1};
    PELORIX_ERROR error{};
    PELORIX_STATUS status =
        device.ReadProperty(device.Id(), PLX_PROP_OBJECT_LIST, kLengthIndex, value, error);
    // A value of another type, or none, would leave length meaningless even though the read
    // succeeded.
    if (status == PELORIX_STATUS_OK &&
        (value.Type != PELORIX_DT_UNSIGNED || value.ElementsNum == 0))
        status = PELORIX_STATUS_INVALID_DATA_TYPE;
    // The length sizes the buffer in ReadIdentifiers, so it is bounded here first.
    if (status == PELORIX_STATUS_OK && length > kMaxObjectListLength)
        status = PELORIX_STATUS_RESPONSE_TOO_LONG;
    if (report.Report("ReadProperty", status, &error, true) != PELORIX_STATUS_OK)
        return std::nullopt;
    return length;
}

// The whole list; the identifiers the answer held, never more than asked.
std::optional<std::vector<PELORIX_OBJECT_ID>>
ReadIdentifiers(CBrowserDevice& device, uint32_t length, StatusReporter& report) {
    std::vector<PELORIX_OBJECT_ID> ids(length);
    PELORIX_PROPERTY_CONTENTS value{PELORIX_DT_OBJECT_ID, ids.data(),
                                    static_cast<DWORD>(length * sizeof(PELORIX_OBJECT_ID)),
                                    static_cast<WORD>(0)};
    PELORIX_ERROR error{};
    PELORIX_STATUS status =
        device.ReadProperty(device.Id(), PLX_PROP_OBJECT_LIST, kNoIndex, value, error);
    if (status == PELORIX_STATUS_OK && value.Type != PELORIX_DT_OBJECT_ID && length != 0)
        status = PELORIX_STATUS_INVALID_DATA_TYPE;
    if (report.Report("ReadProperty", status, &error, true) != PELORIX_STATUS_OK)
        return std::nullopt;
    const size_t held = value.BufferSize / sizeof(PELORIX_OBJECT_ID);
    // Three bounds apply: with 50 asked for, bytes for 48 and 50 elements announced, 48
    // identifiers remain. The list may have shrunk since its length was read.
    ids.resize(std::min<size_t>({ids.size(), held, value.ElementsNum}));
    return ids;
}

std::string ReadName(CBrowserDevice& device, const PELORIX_OBJECT_ID& id, StatusReporter& report) {
    std::vector<BYTE> buffer(kValueBufferSize);
    PELORIX_PROPERTY_CONTENTS value{};
    PelorixInitContentsToBuf(&value, buffer.data(), kValueBufferSize);
    PELORIX_ERROR error{};
    const PELORIX_STATUS status =
        device.ReadProperty(id, PLX_PROP_OBJECT_NAME, kNoIndex, value, error);
    // No box here: a device with many unreadable names would otherwise raise one for each.
    if (report.Report("ReadProperty", status, &error, false) != PELORIX_STATUS_OK)
        return {};
    return NameFromValue(value);
}

// The request slots of names read N at a time with ReadPropertyMultiple.
class NameGroups {
public:
    explicit NameGroups(uint32_t size)
        : asked_(size), results_(size), items_(size),
          buffers_(size, std::vector<BYTE>(kValueBufferSize)) {}

    bool Full() const { return filled_ == asked_.size(); }
    bool Empty() const { return filled_ == 0; }

    void Add(CBrowserObject& object) {
        // The slot points at reference_ inside this object, so a NameGroups must not be copied or
        // moved once slots are filled. Call Add only while Full() is false: the slot index is not
        // checked.
        asked_[filled_] = {object.Id(), 1, &reference_};
        objects_.push_back(&object);
        ++filled_;
    }

    // One request for the filled slots; the names of the slots answered.
    void Send(CBrowserDevice& device, StatusReporter& report) {
        // The items may still hold the values of the group before, so each is reset and tied to
        // its own buffer again.
        for (size_t i = 0; i < filled_; ++i) {
            items_[i] = PELORIX_RPM_RESULT_ITEM{};
            PelorixInitContentsToBuf(&items_[i].Value, buffers_[i].data(), kValueBufferSize);
            PelorixInitRPMRawResultList(&results_[i], &items_[i], 1);
        }
        const PELORIX_RPM_HOOK_INFO request{static_cast<DWORD>(filled_), asked_.data()};
        PELORIX_ERROR error{};
        const PELORIX_STATUS status = device.ReadPropertyMultiple(request, results_.data(), error);
        if (report.Report("ReadPropertyMultiple", status, &error, true) == PELORIX_STATUS_OK)
            TakeNames();
        // Emptied after a failure too: those objects stay without a name and are not asked again.
        filled_ = 0;
        objects_.clear();
    }

private:
    void TakeNames() {
        for (size_t i = 0; i < filled_; ++i) {
            if (PelorixGetRPMRawResultListCount(&results_[i], PELORIX_COUNT_HELD) == 0)
                continue;
            PELORIX_RPM_RESULT_ITEM* item = PelorixGetRPMRawResultListItemPtr(&results_[i], 0);
            if (item != nullptr && PelorixGetRPMResultItemStatus(item) != 0)
                objects_[i]->name = NameFromValue(*PelorixGetRPMResultItemValuePtr(item));
        }
    }

    PELORIX_PROP_REFERENCE reference_{PLX_PROP_OBJECT_NAME, kNoIndex};
    std::vector<PELORIX_RPM_HOOK_LIST> asked_;
    std::vector<PELORIX_RPM_RAW_RESULT_LIST> results_;
    std::vector<PELORIX_RPM_RESULT_ITEM> items_;
    // One buffer per slot, since the names of a whole group are held at the same time until
    // TakeNames copies them.
    std::vector<std::vector<BYTE>> buffers_;
    // Not owned. Index i matches asked_[i] and results_[i], which is how an answer finds its
    // object.
    std::vector<CBrowserObject*> objects_;
    size_t filled_ = 0;
};

} // namespace

bool ReadObjectList(CBrowserDevice& device, const ObjectListOptions& options,
                    ReadProgress& progress, StatusReporter& report) {
    const bool grouped = options.readNames && options.useReadPropertyMultiple;
    char start[64];
    std::snprintf(start, sizeof start, "Device %u\r\nReading object list", device.instance);
    progress.Step(start, 0);
    const std::optional<uint32_t> length = ReadLength(device, report);
    if (!length)
        return false;
    const auto ids = ReadIdentifiers(device, *length, report);
    if (!ids)
        return false;
    std::optional<NameGroups> groups;
    // With a size of 0 there would be no slot for Add to fill, so 1 is the least.
    if (grouped)
        groups.emplace(std::max<uint32_t>(options.groupSize, 1));
    const uint32_t count = static_cast<uint32_t>(ids->size());
    for (uint32_t i = 0; i < count; ++i) {
        // The 64-bit product cannot overflow, and a count of 0 does not enter the loop to divide.
        // With 200 objects, i = 50 shows object 51 at 25 percent.
        if (!progress.Step(ProgressText(device.instance, i + 1, count),
                           static_cast<int>(uint64_t{i} * 100 / count)))
            break;
        device.AddObject((*ids)[i]);
        CBrowserObject& object = *device.objects.back();
        if (!options.readNames)
            continue;
        if (!grouped) {
            object.name = ReadName(device, object.Id(), report);
            continue;
        }
        groups->Add(object);
        // With groups of 20 and 45 objects, requests go out after 20, 40 and 45.
        if (groups->Full() || i + 1 == count)
            groups->Send(device, report);
    }
    // Slots are still filled here when the loop was stopped midway: these objects are already in
    // the device and still get their names.
    if (groups && !groups->Empty())
        groups->Send(device, report);
    return true;
}

} // namespace objscout
