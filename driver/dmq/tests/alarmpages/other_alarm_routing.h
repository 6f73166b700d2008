// The other-alarm range the plug-in's alarm routing picks for an event
// without a rule, read the way it reads the list: under the manager lock,
// from the last entry to the first, removed ones skipped, the first whose
// range holds the priority and whose mask matches the object's name.
#pragma once

#include <optional>
#include <string>

#include "AllPropPages.h"
#include "DmqManager.h"
#include "brx_host.h"

inline std::optional<size_t> RoutedEntry(uint32_t priority, const std::string& name) {
    DmqManager.Lock();
    const auto& entries = allPropPages.otherAlarms.entries;
    std::optional<size_t> chosen;
    for (size_t i = entries.size(); i-- > 0 && !chosen;) {
        const OtherAlarmEntry& entry = entries[i];
        if (entry.removed == 0 && entry.priorityFrom <= priority && priority <= entry.priorityTo &&
            match(entry.nameMask.c_str(), name.c_str()) != 0)
            chosen = i;
    }
    DmqManager.Unlock();
    return chosen;
}
