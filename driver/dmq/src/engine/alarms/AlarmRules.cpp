/*
 * Keeps the alarm rules in a map from object reference to definition and moves them to and from a
 * semicolon-separated file. Each method that touches the map takes lock_, and Load and Save hold
 * it through their file access, so lookups wait meanwhile. Insert and Delete change memory only;
 * Save has to follow for the change to reach the file.
 */
#include "AlarmRules.h"

#include <sys/stat.h>

#include "CsvReader.h"
#include "alarm_rule_columns.h"
#include "replace_file.h"

const char* const CAlarmRules::DefaultFileName = "AlarmRules.csv";

CAlarmRules AlarmRules;

// Compares device, then type, then instance, which gives the map its strict order and the saved
// file its line order.
bool CDevObjRef::operator<(const CDevObjRef& other) const {
    if (device != other.device) {
        return device < other.device;
    }
    if (objectType != other.objectType) {
        return objectType < other.objectType;
    }
    return instance < other.instance;
}

namespace {

time_t ModificationTime(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 ? st.st_mtime : 0;
}

} // namespace

bool CAlarmRules::Load(const char* path) {
    std::lock_guard guard(lock_);
    CCsvReader reader;
    if (!reader.Read(path, false)) {
        return false;
    }
    // A missing file counts as read, so it empties the rules and sets the time to 0. A failed read
    // has returned above with the old rules intact.
    fileTime = ModificationTime(path);
    rules_.clear();
    while (!reader.AtEnd()) {
        CDevObjRef ref;
        CAlarmDef def;
        ReadAlarmRule(reader, ref, def);
        // When two lines name the same object, the later one wins.
        rules_.insert_or_assign(ref, def);
        reader.NextLine();
    }
    return true;
}

bool CAlarmRules::Save(const char* path) {
    std::lock_guard guard(lock_);
    std::string text;
    for (const auto& [ref, def] : rules_) {
        text += FormatAlarmRule(ref, def);
    }
    if (!ReplaceFile(path, text.data(), text.size())) {
        return false;
    }
    // Taken after the replacement so that fileTime matches the file just written.
    fileTime = ModificationTime(path);
    return true;
}

bool CAlarmRules::Search(const CDevObjRef& ref, CAlarmDef& def) {
    std::lock_guard guard(lock_);
    auto it = rules_.find(ref);
    if (it == rules_.end()) {
        return false;
    }
    def = it->second;
    return true;
}

bool CAlarmRules::Insert(const CDevObjRef& ref, const CAlarmDef& def) {
    std::lock_guard guard(lock_);
    rules_.insert_or_assign(ref, def);
    return true;
}

bool CAlarmRules::Delete(const CDevObjRef& ref) {
    std::lock_guard guard(lock_);
    return rules_.erase(ref) != 0;
}

std::map<CDevObjRef, CAlarmDef> CAlarmRules::Snapshot() {
    std::lock_guard guard(lock_);
    // The copy is made before the guard releases the lock, so callers can walk it without holding
    // anything.
    return rules_;
}
