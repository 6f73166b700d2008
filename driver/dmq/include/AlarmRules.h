// Alarm rules: which host alarm an event notification raises when it comes
// from one object of one device. One process-wide table, AlarmRules, kept in
// the file "AlarmRules.csv".
#pragma once

#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

#include "brx_host.h"
#include "plxtypes.h"

// The key of a rule: ordered by device (unsigned), object type (signed, so a
// type of -1 comes first) and object instance (unsigned).
struct PLX_EXPORT CDevObjRef {
    uint32_t device = 0;
    int32_t objectType = 0;
    uint32_t instance = 0;

    CDevObjRef() = default;
    CDevObjRef(uint32_t dev, int32_t type, uint32_t inst)
        : device(dev), objectType(type), instance(inst) {}
    bool operator==(const CDevObjRef&) const = default;
    bool operator<(const CDevObjRef& other) const;
};

// One host alarm definition. The members are in the order of the file's
// columns.
class PLX_EXPORT CAlarmDef {
public:
    std::string text;
    std::string family;
    std::string helpFile;
    uint16_t severity = 0;
    uint16_t zone = 0;
    uint32_t accessList = 1;
    uint32_t targets = kTargetEventSummary;
    uint16_t attributes = kAttributeDiscard;
    uint32_t actionFlags = 0;
    std::string userFields[BRX_ADE_USER_FIELD_COUNT];
    std::string image;
    std::string zoneName;
    std::string window;
    std::string context;
    std::string startMacro;
    std::string ackMacro;
    std::string endMacro;
    uint32_t recipientsGroup = 0;
    std::string printerFile;
    std::string voiceFile;
    bool synthesizedText = true;

    static constexpr uint32_t kTargetEventSummary = 1u << 30;
    static constexpr uint16_t kAttributeDiscard = 1;

    // Writes every member into its field of the host record and leaves every
    // other byte as the caller prepared it. A text longer than its field (a
    // hand-edited file) is cut to fit, always zero-terminated.
    void Get(BRX_ALERT_DEF_EXP& record) const;
    // The reverse: each text up to its terminating zero or its field's end.
    void Set(const BRX_ALERT_DEF_EXP& record);

    bool operator==(const CAlarmDef&) const = default;
};

// The table of rules. Every operation holds the lock from its start to its
// end, so the plug-in's message thread and the console may use it at once.
class PLX_EXPORT CAlarmRules {
public:
    static const char* const DefaultFileName;

    // The modification time (seconds since 1970) of the file read by the last
    // successful Load or written by the last Save; 0 after loading a missing
    // file. The rules page compares it with the file on disk.
    time_t fileTime = 0;

    CAlarmRules() = default;
    CAlarmRules(const CAlarmRules&) = delete;
    CAlarmRules& operator=(const CAlarmRules&) = delete;

    // Replaces every rule by those of the file. A missing file counts as an
    // empty one; an unreadable one gives false with the rules unchanged.
    bool Load(const char* path);
    // Writes every rule in key order to a temporary file renamed over path.
    bool Save(const char* path);
    bool Search(const CDevObjRef& ref, CAlarmDef& def);
    bool Insert(const CDevObjRef& ref, const CAlarmDef& def);
    bool Delete(const CDevObjRef& ref);

    // A copy of the whole table taken under the lock, for listing.
    std::map<CDevObjRef, CAlarmDef> Snapshot();

private:
    std::mutex lock_;
    std::map<CDevObjRef, CAlarmDef> rules_;
};

PLX_EXPORT extern CAlarmRules AlarmRules;
