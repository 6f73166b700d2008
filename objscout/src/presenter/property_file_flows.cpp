// Saving chosen properties of the current object into a property-values
// file and restoring them, one request per property or in
// ReadPropertyMultiple / WritePropertyMultiple groups.
#include <algorithm>

#include "BrowserNames.h"
#include "BrowserPresenter.h"
#include "DialogRules.h"

namespace objscout {
namespace {

// The extension serves as both the label and the pattern, so an extension "abc" would give "abc
// files (*.abc)".
std::string FileFilter() {
    const std::string bin = kPropertyFileExtension;
    return bin + " files (*." + bin + ")";
}

// Compares property numbers only. If a file holds several records of one property with different
// indexes, ticking that property selects all of them.
bool Ticked(const std::vector<uint32_t>& ticked, uint32_t property) {
    return std::find(ticked.begin(), ticked.end(), property) != ticked.end();
}

// Records mark a whole property with kAllElements while the requests expect kNoIndex, so the two
// markers are translated here. Other indexes pass through unchanged.
int32_t IndexOf(const PropertyRecord& record) {
    return record.index == kAllElements ? kNoIndex : static_cast<int32_t>(record.index);
}

} // namespace

// Fills in the transfer settings used last, and stores them again only when the user confirms.
bool BrowserPresenter::AskProperties(PropertySelection& selection) {
    selection.useMultiple = transferMultiple_;
    selection.groupSize = transferGroup_;
    if (!view_.AskProperties(selection))
        return false;
    transferMultiple_ = selection.useMultiple;
    // The size is limited whatever the dialog returns. ReadRecords advances by this number, and a
    // step of zero would never reach the end.
    transferGroup_ = std::clamp(selection.groupSize, kMinGroupSize, kMaxGroupSize);
    return true;
}

// Reads count records starting at first with one request. Returns the property that failed, or
// nothing when the whole group was read. The caller must keep first + count within records and
// count above zero, because a failed request is blamed on the first record.
std::optional<uint32_t> BrowserPresenter::ReadGroup(CBrowserDevice& device,
                                                    PropertyRecords& records, size_t first,
                                                    size_t count) {
    const PELORIX_OBJECT_ID object{current_.objectType, current_.objectInstance};
    std::vector<PELORIX_PROP_REFERENCE> references(count);
    std::vector<PELORIX_RPM_RESULT_ITEM> items(count);
    for (size_t i = 0; i < count; ++i) {
        PropertyRecord& record = *records[first + i];
        references[i] = {record.property, kNoIndex};
        items[i].ID = record.property;
        items[i].Index = kNoIndex;
        // The result item starts out with the record's own value description, buffer included, so
        // an answer can be placed straight into the record.
        items[i].Value = record.value;
    }
    PELORIX_RPM_HOOK_LIST list{object, static_cast<DWORD>(count), references.data()};
    const PELORIX_RPM_HOOK_INFO request{1, &list};
    PELORIX_RPM_RAW_RESULT_LIST result{};
    PelorixInitRPMRawResultList(&result, items.data(), static_cast<DWORD>(count));
    PelorixCopyRPMRawResultListObjectID(&result, &object);
    PELORIX_ERROR error{};
    // When the request fails as a whole, no single property can be blamed, so the first of the
    // group is named.
    if (report_.Report("ReadPropertyMultiple", device.ReadPropertyMultiple(request, &result, error),
                       &error, true) != PELORIX_STATUS_OK)
        return records[first]->property;
    // The answer may hold fewer items than were asked for. With 5 requested and 3 held, items 0 to
    // 2 are examined and index 3 is treated as missing.
    const DWORD held = std::min<DWORD>(PelorixGetRPMRawResultListCount(&result, PELORIX_COUNT_HELD),
                                       static_cast<DWORD>(count));
    for (size_t i = 0; i < count; ++i) {
        PropertyRecord& record = *records[first + i];
        const PELORIX_RPM_RESULT_ITEM* item =
            i < held ? PelorixGetRPMRawResultListItemPtr(&result, static_cast<DWORD>(i)) : nullptr;
        // A missing item is reported as an illegal response, while an item with an error passes on
        // the device's own error class and code. The first of either kind ends the group, although
        // records before it have already been filled.
        if (item == nullptr || item->Status != PELORIX_RESULT_VALUE) {
            PELORIX_ERROR failed{};
            if (item != nullptr)
                PelorixInitErrorError(&failed, item->ErrClass, item->ErrCode);
            const PELORIX_STATUS status =
                item != nullptr ? PELORIX_STATUS_BACNET_ERROR : PELORIX_STATUS_ILLEGAL_RESPONSE;
            report_.Report("PelorixReadPropertyMultiple", status, &failed, true);
            return record.property;
        }
        const PELORIX_PROPERTY_CONTENTS value = item->Value;
        // If the value still lies in the record's buffer, the data is already in place and only
        // its type and element count must be taken over. Otherwise it sits elsewhere and has to be
        // copied into the record.
        if (value.Buffer == record.value.Buffer) {
            record.value.Type = value.Type;
            record.value.ElementsNum = value.ElementsNum;
        } else {
            record.value.CopyFrom(value);
        }
    }
    return std::nullopt;
}

// Stops at the first property that cannot be read and returns it, so that the dialog can preselect
// it.
std::optional<uint32_t> BrowserPresenter::ReadRecords(CBrowserDevice& device,
                                                      PropertyRecords& records) {
    const PELORIX_OBJECT_ID object{current_.objectType, current_.objectInstance};
    if (transferMultiple_) {
        for (size_t first = 0; first < records.size(); first += transferGroup_) {
            // The last group takes what remains: 5 records with a group size of 2 are read as 2, 2
            // and 1.
            const size_t count = std::min<size_t>(transferGroup_, records.size() - first);
            if (const auto failed = ReadGroup(device, records, first, count))
                return failed;
        }
        return std::nullopt;
    }
    for (const auto& record : records) {
        PELORIX_ERROR error{};
        const PELORIX_STATUS status =
            device.ReadProperty(object, record->property, kNoIndex, record->value, error);
        if (report_.Report("ReadProperty", status, &error, true) != PELORIX_STATUS_OK)
            return record->property;
    }
    return std::nullopt;
}

void BrowserPresenter::SavePropertiesFlow() {
    CBrowserDevice* device = CurrentDevice();
    if (device == nullptr || chooser_ == nullptr || current_.objectType == kUnset)
        return;
    // For device 12 and object instance 3 the proposal is "./12.", the object type text, ".3." and
    // the extension, which keeps files of different objects apart.
    const std::string proposed =
        "./" + std::to_string(device->instance) + "." + ObjectTypeText(current_.objectType) + "." +
        std::to_string(current_.objectInstance) + "." + kPropertyFileExtension;
    const std::optional<std::string> path =
        chooser_->ChooseSave("Save properties", proposed, FileFilter());
    if (!path)
        return;
    PropertySelection selection;
    selection.objectType = current_.objectType;
    // The path is asked for once, the properties again after each failure. The loop ends when the
    // user cancels or the file has been written.
    while (AskProperties(selection)) {
        // The records are built anew for each attempt, so no values from a failed read end up in
        // the file.
        PropertyRecords records;
        for (uint32_t property : selection.ticked) {
            auto record = std::make_unique<PropertyRecord>();
            record->property = property;
            // The file stores the current write priority with each property; a later restore
            // writes with that stored priority and does not ask for one.
            record->priority = static_cast<uint32_t>(writePriority_);
            records.push_back(std::move(record));
        }
        std::optional<uint32_t> failed = ReadRecords(*device, records);
        if (!failed) {
            size_t failedAt = 0;
            const FileOutcome written = WritePropertyValuesFile(*path, records, failedAt);
            if (written == FileOutcome::Ok) {
                report_.Box().Ask(
                    std::to_string(records.size()) + " properties saved in file:\n" + *path,
                    "Information", plxprompt::Buttons::Ok, plxprompt::Icon::Information);
                return;
            }
            if (written == FileOutcome::UnknownLayout) {
                // failedAt is used only for this outcome, where it gives the position of the
                // record that the file format could not take.
                failed = records[failedAt]->property;
                report_.ShowError("The value of " + PropertyText(*failed) +
                                  " cannot be saved in a file.");
            } else {
                report_.Box().Ask("File writing failure.", "Error", plxprompt::Buttons::Ok,
                                  plxprompt::Icon::None);
            }
        }
        // After a failed file write there is no property to blame, so failed is empty and this
        // clears an earlier preselection.
        selection.preselected = failed;
    }
}

// Sends the group as one request and returns the property that was refused, or nothing on success.
// The group must not be empty, since its first record is the fallback answer.
std::optional<uint32_t>
BrowserPresenter::WriteGroup(CBrowserDevice& device,
                             const std::vector<const PropertyRecord*>& group) {
    std::vector<PELORIX_WPM_ITEM> items;
    for (const PropertyRecord* record : group)
        items.push_back({record->property, IndexOf(*record), record->value,
                         static_cast<int32_t>(record->priority)});
    // The list points into items, so it is built only after the last push_back; growing the vector
    // later would leave the pointer dangling.
    PELORIX_WPM_HOOK_LIST list{{current_.objectType, current_.objectInstance},
                               static_cast<DWORD>(items.size()),
                               items.data()};
    const PELORIX_WPM_HOOK_INFO request{1, &list};
    PELORIX_ERROR error{};
    PELORIX_OBJ_PROP_REFERENCE firstFailed{};
    if (report_.Report("WritePropertyMultiple",
                       device.WritePropertyMultiple(request, error, firstFailed), &error,
                       true) == PELORIX_STATUS_OK)
        return std::nullopt;
    // The refused write is named by property and array index: a group may
    // hold the same property twice with different indexes.
    const uint32_t property = firstFailed.PropID;
    const int32_t index = firstFailed.Index;
    for (const PropertyRecord* record : group)
        if (record->property == property && IndexOf(*record) == index)
            return record->property;
    // The failure named no member of this group, for instance because the request failed as a
    // whole, so the first record stands in for it.
    return group.front()->property;
}

// Writes the ticked records in file order and stops at the first failure. Writes made before it
// stay in the device: nothing is rolled back.
std::optional<uint32_t> BrowserPresenter::WriteRecords(CBrowserDevice& device,
                                                       const PropertyRecords& records,
                                                       const std::vector<uint32_t>& ticked) {
    const PELORIX_OBJECT_ID object{current_.objectType, current_.objectInstance};
    std::vector<const PropertyRecord*> group;
    for (size_t i = 0; i < records.size(); ++i) {
        const PropertyRecord& record = *records[i];
        if (!Ticked(ticked, record.property))
            continue;
        if (!transferMultiple_) {
            PELORIX_ERROR error{};
            // The request gets a copy, which leaves the record from the file as it was for another
            // attempt.
            CPropertyContents value;
            record.value.CopyTo(value);
            const PELORIX_STATUS status =
                device.WriteProperty(object, record.property, IndexOf(record),
                                     static_cast<int32_t>(record.priority), value, error);
            if (report_.Report("WriteProperty", status, &error, true) != PELORIX_STATUS_OK)
                return record.property;
            continue;
        }
        group.push_back(&record);
        // A partly filled group must go out with the last ticked record, which need not be the
        // last record. With A, B and C ticked out of A to D and a group size of 2, A and B are
        // sent together, then C alone, although D follows.
        const bool last =
            std::none_of(records.begin() + static_cast<std::ptrdiff_t>(i) + 1, records.end(),
                         [&](const auto& later) { return Ticked(ticked, later->property); });
        if (group.size() == transferGroup_ || last) {
            if (const auto failed = WriteGroup(device, group))
                return failed;
            // Emptying the group after each request lets the size test above use equality, since
            // the group grows by one record at a time.
            group.clear();
        }
    }
    return std::nullopt;
}

void BrowserPresenter::RestorePropertiesFlow() {
    CBrowserDevice* device = CurrentDevice();
    if (device == nullptr || chooser_ == nullptr || current_.objectType == kUnset)
        return;
    const std::optional<std::string> path =
        chooser_->ChooseOpen("Restore properties", lastRestorePath_, FileFilter());
    if (!path)
        return;
    // The path is remembered before the file is read, so the next restore proposes it even if this
    // reading fails.
    lastRestorePath_ = *path;
    PropertyRecords records;
    const FileOutcome read = ReadPropertyValuesFile(*path, records);
    if (read == FileOutcome::Failure)
        report_.Box().Ask("File reading failure.", "Error", plxprompt::Buttons::Ok,
                          plxprompt::Icon::None);
    if (read != FileOutcome::Ok || records.empty())
        return;
    PropertySelection selection;
    selection.objectType = current_.objectType;
    // The dialog offers what the file contains, one entry per record, not what the current object
    // supports. A property the device refuses shows up only as a failed write.
    for (const auto& record : records)
        selection.available.push_back(record->property);
    // Another attempt starts again at the first ticked record, so properties already written are
    // written again unless the user unticks them.
    while (AskProperties(selection)) {
        const std::optional<uint32_t> failed = WriteRecords(*device, records, selection.ticked);
        if (!failed) {
            report_.Box().Ask(std::to_string(selection.ticked.size()) +
                                  " properties written in object.",
                              "Information", plxprompt::Buttons::Ok, plxprompt::Icon::Information);
            return;
        }
        selection.preselected = failed;
    }
}

} // namespace objscout
