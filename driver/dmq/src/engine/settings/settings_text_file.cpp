// One description of the file's lines, walked by a writer and by a reader,
// so that both always agree on keys and order.
#include "SettingsTextFile.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "AlarmRules.h"
#include "AllPropPages.h"
#include "DmqConsole.h"
#include "DmqManager.h"

namespace {

// Put into each network tag that an import creates, since the file carries just the network number
// and the tag's name.
constexpr uint32_t kNoTag = 0xFFFFFFFF;

// The lines of one section: each call handles one key.
class LineWalk {
public:
    virtual ~LineWalk() = default;
    // The walk functions ask this where the two directions differ: a reader empties a list and
    // appends to it, a writer goes through the list as it stands.
    virtual bool Reading() const = 0;
    // False once the layout is broken; every later call does nothing.
    virtual bool Good() const = 0;
    // Keys and headers are compared exactly on reading, so any change of spelling makes existing
    // files unreadable.
    virtual void Section(const char* header) = 0;
    // Values are passed by reference for both directions: the writer only looks at them, the
    // reader stores into them.
    virtual void Text(const char* key, std::string& text) = 0;
    virtual void Number(const char* key, uint32_t& value) = 0;
    virtual void Date(const char* key, time_t& value) = 0;
    virtual void TimeOfDay(const char* key, time_t& value) = 0;
    // A network or history tag: the reader checks it with the host.
    virtual void TagName(const char* key, std::string& name, const char* message) = 0;

    // Lifts one bit into a number, lets YesNo write or replace it, and puts it back without
    // touching the other bits. For word 5 and bit 1, a YES gives 7 and a NO leaves 5. When
    // writing, or when the line cannot be read, the bit returns unchanged.
    template <typename Word> void Flag(const char* key, Word& word, unsigned bit) {
        uint32_t value = (word >> bit) & 1u;
        YesNo(key, value);
        // The casts bring the result back to Word, as arithmetic on types narrower than int is
        // done in int.
        const Word mask = static_cast<Word>(Word{1} << bit);
        word = static_cast<Word>(value != 0 ? word | mask : word & ~mask);
    }
    void Flag(const char* key, bool& flag) {
        uint32_t value = flag ? 1 : 0;
        YesNo(key, value);
        flag = value != 0;
    }

protected:
    virtual void YesNo(const char* key, uint32_t& value) = 0;
};

void WalkLog(LineWalk& walk, LogSettings& log) {
    walk.Section("[LOG]");
    walk.Flag("ONLINE LOG", log.flags, 0);
    walk.Flag("SIZE LIMITED", log.flags, 1);
    walk.Flag("HISTORY LOG", log.flags, 2);
    walk.Flag("HISTORY LOG LIMITED BY SIZE", log.flags, 3);
    walk.Flag("HISTORY LOG LIMITED BY SESSIONS", log.flags, 4);
    walk.Number("INFO LEVEL", log.level);
    walk.Number("ONLINE LOG LIMIT (MB)", log.onlineSizeLimit);
    walk.Number("HISTORY LIMIT (MB)", log.historicalSizeLimit);
    walk.Number("HISTORY SESSIONS COUNT LIMIT", log.sessionLimit);
    // Bit 12 has its line before those of bits 0 to 11. The order of the calls sets the file's
    // layout, not the order of the bits.
    walk.Flag("FILTER ALL ERRORS", log.messageFilter, 12);
    static const char* const kFilterKeys[] = {"FILTER COMMUNICATION ERRORS",
                                              "FILTER WRITE ERRORS",
                                              "FILTER READ ERRORS",
                                              "FILTER DATA EXCHANGE ERRORS",
                                              "FILTER BRELIX ERRORS",
                                              "FILTER GET/PUT ERRORS",
                                              "FILTER BRELIX DATA EXCHANGE ERRORS",
                                              "FILTER BRELIX OPERATION ERRORS",
                                              "FILTER INTERNAL MEMORY ERRORS",
                                              "FILTER OPERATION ERRORS",
                                              "FILTER INTERNAL DATABASE ERRORS",
                                              "FILTER SYSTEM ERRORS"};
    // The position in the array is both the bit number and the place in the file, so inserting a
    // key in the middle would shift the meaning of all that follow.
    for (unsigned bit = 0; bit < std::size(kFilterKeys); ++bit)
        walk.Flag(kFilterKeys[bit], log.messageFilter, bit);
}

void WalkGeneral(LineWalk& walk, GeneralSettings& general) {
    walk.Section("[GENERAL]");
    walk.Flag("SYNCHRONIZE ON STARTUP", general.startupFlags, 0);
    walk.Flag("SYNCHRONIZE ON SERVER", general.startupFlags, 1);
    walk.Flag("REFRESH ON STARTUP", general.startupFlags, 2);
    walk.Text("CURRENT BAC INSTANCE", general.currentInstance);
    walk.Text("WORKING DIRECTORY", general.workingDirectory);
    // Emptied before the count is taken, so that a reader starts from 0 and stays there if the
    // NETS line cannot be read.
    if (walk.Reading())
        general.networkTags.clear();
    uint32_t count = static_cast<uint32_t>(general.networkTags.size());
    walk.Number("NETS", count);
    // Each entry takes lines of the file, so a wrong count ends with it.
    for (uint32_t i = 0; i < count && walk.Good(); ++i) {
        // The entry is appended before the reference to it is taken, because appending can move
        // the vector's elements.
        if (walk.Reading())
            general.networkTags.push_back(NetworkControlTag{{}, 0, kNoTag});
        NetworkControlTag& tag = general.networkTags[i];
        walk.Number("NETID", tag.network);
        walk.TagName("TAGNAME", tag.tagName,
                     "Error importing 'General' settings:\nInvalid tag specified for network "
                     "control: ");
    }
}

void WalkTimeSync(LineWalk& walk, TimeSyncSettings& sync) {
    walk.Section("[TIME SYNCRONIZATION]");
    walk.Flag("CYCLIC SYNCHRONIZATION", sync.flags, 0);
    walk.Flag("USE LOCAL TIME MASTER", sync.flags, 1);
    walk.Flag("USE UTC", sync.flags, 2);
    walk.Number("SYNCHRONIZATION PERIOD", sync.period);
    walk.Text("SELECTED BAC SERVER", sync.masterDevice);
}

// The alert definition's fields that the file carries.
void WalkAlertDefinition(LineWalk& walk, CAlarmDef& def) {
    // The bits named in these lines are scattered over their words; bits with no line keep the
    // value that Set loaded.
    walk.Flag("TARGET PRINTER", def.targets, 31);
    walk.Flag("TARGET POPUP", def.targets, 29);
    walk.Flag("TARGET POPUP BUZ", def.targets, 16);
    walk.Flag("TARGET EVENTS SUMMARY", def.targets, 30);
    walk.Flag("ATTR SYSTEMWIDE", def.attributes, 5);
    walk.Flag("ATTR AUTOACKNOWLEGEMENT", def.attributes, 1);
    walk.Flag("ATTR AUTOEND", def.attributes, 2);
    walk.Flag("ATTR RECORD FILE", def.attributes, 4);
    walk.Flag("ATTR DISCARD", def.attributes, 0);
    walk.Flag("ATTR INHIBIT", def.attributes, 15);
    walk.Text("FAMILY PREFIX", def.family);
    // Number works on 32 bits, so the zone passes through a wider variable. On reading, only the
    // low 16 bits are kept: 65537 becomes 1.
    uint32_t zone = def.zone;
    walk.Number("ALARM ZONE", zone);
    def.zone = static_cast<uint16_t>(zone);
    walk.Number("ALARM GROUPS", def.accessList);
    walk.Text("IMAGE", def.image);
    walk.Text("ZONE", def.zoneName);
    walk.Flag("START ACTION", def.actionFlags, 0);
    walk.Flag("ACK ACTION", def.actionFlags, 1);
    walk.Flag("END ACTION", def.actionFlags, 2);
    walk.Text("START ACTION MACRO", def.startMacro);
    walk.Text("ACK ACTION MACRO", def.ackMacro);
    walk.Text("END ACTION MACRO", def.endMacro);
    walk.Flag("AAM SYNTHESIZED", def.synthesizedText);
    walk.Text("VOICE FILE", def.voiceFile);
    walk.Text("EMAIL FILE", def.printerFile);
}

void WalkRange(LineWalk& walk, OtherAlarmEntry& entry) {
    walk.Number("FROM", entry.priorityFrom);
    walk.Number("TO", entry.priorityTo);
    walk.Text("NAMEMASK", entry.nameMask);
    // The raw definition is unpacked, walked by name and packed again. Loading it first gives the
    // fields without a line their values from the entry, when reading as well as when writing.
    CAlarmDef def;
    def.Set(entry.definition);
    WalkAlertDefinition(walk, def);
    // Get cuts each text to its field, as a hand-edited file may need.
    def.Get(entry.definition);
}

void WalkAlarms(LineWalk& walk, OtherAlarmSettings& alarms) {
    walk.Section("[ALARMS]");
    // Reading has its own loop because the new list has no removed entries to skip and takes in
    // only whole ranges.
    if (walk.Reading()) {
        alarms.entries.clear();
        uint32_t count = 0;
        walk.Number("RANGES", count);
        for (uint32_t i = 0; i < count && walk.Good(); ++i) {
            OtherAlarmEntry entry;
            // Must be set before WalkRange, which unpacks the definition before it reads any of
            // the definition's lines.
            entry.definition.bytes[BRX_ADE_SYNTHESIZED] = 1;
            WalkRange(walk, entry);
            // A range cut short by a layout break is dropped; the whole ranges before it stay.
            if (walk.Good())
                alarms.entries.push_back(std::move(entry));
        }
        return;
    }
    // The number must match the ranges written below, as the reader expects exactly that many.
    // Three entries with one removed give RANGES=2.
    uint32_t count = 0;
    for (const OtherAlarmEntry& entry : alarms.entries)
        count += entry.removed == 0 ? 1 : 0;
    walk.Number("RANGES", count);
    for (OtherAlarmEntry& entry : alarms.entries) {
        if (entry.removed == 0)
            WalkRange(walk, entry);
    }
}

// The keys are parameters so that the start and end bounds share one order of lines.
void WalkBound(LineWalk& walk, HistoryBound& bound, const char* relative, const char* date,
               const char* time, const char* day) {
    walk.Number(relative, bound.relative);
    walk.Date(date, bound.date);
    walk.TimeOfDay(time, bound.timeOfDay);
    walk.Number(day, bound.relativeDay);
}

void WalkHistory(LineWalk& walk, HistorySettings& history) {
    walk.Section("[HISTORY]");
    walk.Text("SELECTED DEVICE", history.selectedDevice);
    if (walk.Reading())
        history.devices.clear();
    uint32_t count = static_cast<uint32_t>(history.devices.size());
    walk.Number("DEVICE COUNT", count);
    for (uint32_t i = 0; i < count && walk.Good(); ++i) {
        // One item is added per round, so index i is always the item just made, and a large count
        // in the file reserves nothing in advance.
        if (walk.Reading())
            history.devices.emplace_back();
        HistoryDeviceItem& item = history.devices[i];
        walk.Text("DEVICE NAME", item.deviceName);
        walk.Number("DATA MODE", item.definitionMode);
        walk.Number("LIMIT SESSION", item.limitSession);
        walk.Number("LIMIT BY TIME", item.limitKind);
        walk.Number("LIMIT", item.limit);
        // Leaves the new item with no names, so that index k below meets the name appended in the
        // same round.
        if (walk.Reading())
            item.objectNames.clear();
        uint32_t objects = static_cast<uint32_t>(item.objectNames.size());
        walk.Number("OBJECT COUNT", objects);
        for (uint32_t k = 0; k < objects && walk.Good(); ++k) {
            if (walk.Reading())
                item.objectNames.emplace_back();
            walk.Text("OBJECT NAME", item.objectNames[k]);
        }
    }
    WalkBound(walk, history.start, "START IS RELATIVE", "START DATE", "START TIME",
              "RELATIVE START DAY");
    WalkBound(walk, history.end, "END IS RELATIVE", "END DATE", "END TIME", "RELATIVE END DAY");
    walk.TagName("CONTROL TAG", history.controlTag,
                 "Error importing 'History' settings:\nInvalid tag specified for history "
                 "transfer: ");
}

// Sets the order of the sections in an exported file. The reader looks up each header anew, but it
// also works in this order, so a missing section stops the import at that point.
void WalkAll(LineWalk& walk, AllPropPages& pages) {
    WalkLog(walk, pages.log);
    WalkGeneral(walk, pages.general);
    WalkTimeSync(walk, pages.timeSync);
    WalkAlarms(walk, pages.otherAlarms);
    WalkHistory(walk, pages.history);
}

// Gives an empty string when the time cannot be converted, which leaves the key with nothing after
// its equals sign.
std::string LocalTime(time_t value, const char* format) {
    struct tm parts {};
    char text[64] = "";
    if (localtime_r(&value, &parts) != nullptr)
        strftime(text, sizeof text, format, &parts);
    return text;
}

// Writes each value as one line and changes none of them. Good stays true throughout, so a stream
// error does not stop the walk; Export finds it at the end.
class Writer final : public LineWalk {
public:
    explicit Writer(std::ofstream& out) : out_(out) {}
    bool Reading() const override { return false; }
    bool Good() const override { return true; }
    void Section(const char* header) override { Line(header); }
    void Text(const char* key, std::string& text) override { Pair(key, text); }
    void Number(const char* key, uint32_t& value) override { Pair(key, std::to_string(value)); }
    // The fifth of March 2024 is written as 05 03 2024, in local time.
    void Date(const char* key, time_t& value) override { Pair(key, LocalTime(value, "%d %m %Y")); }
    void TimeOfDay(const char* key, time_t& value) override {
        Pair(key, LocalTime(value, "%H %M %S"));
    }
    void TagName(const char* key, std::string& name, const char*) override { Pair(key, name); }

private:
    void YesNo(const char* key, uint32_t& value) override { Pair(key, value != 0 ? "YES" : "NO"); }
    void Pair(const char* key, const std::string& value) { Line(std::string(key) + "=" + value); }
    // Export opens the stream in binary mode, so both line-end characters reach the file as they
    // are on any platform.
    void Line(const std::string& line) { out_ << line << "\r\n"; }

    std::ofstream& out_;
};

// A decimal integer with an optional sign; whatever is not a number is 0.
long long ParseNumber(const std::string& text) {
    // Parsing stops at the first character that does not fit, so 12x gives 12. The wide type holds
    // the full unsigned 32-bit range, and -1 becomes 4294967295 when Number narrows it.
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Three blank-separated numbers.
void ParseTriple(const std::string& text, int (&out)[3]) {
    const char* at = text.c_str();
    for (int& value : out) {
        char* end = nullptr;
        // Each number starts where the last one ended. If none is found there, the position stays
        // and the rest become 0: 10:20 gives 10, 0, 0.
        value = static_cast<int>(std::strtol(at, &end, 10));
        at = end;
    }
}

time_t LocalMoment(int year, int month, int day, int hour, int minute, int second) {
    struct tm parts {};
    // The library counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    // Out-of-range parts are carried over by mktime: 31 February 2023 becomes 3 March 2023.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // Lets the library decide whether summer time applied at that moment; 0 would shift summer
    // dates by an hour in zones that have it.
    parts.tm_isdst = -1;
    return mktime(&parts);
}

// Holds the file's lines and a position that moves on by one line per key. Once a header is
// missing or a line has the wrong key, good_ turns false for good and the values passed in are
// left as they are.
class Reader final : public LineWalk {
public:
    Reader(std::vector<std::string> lines, uint8_t hook, plxprompt::MessageBox& messages)
        : lines_(std::move(lines)), hook_(hook), messages_(messages) {}
    bool Reading() const override { return true; }
    bool Good() const override { return good_; }

    // The header is searched from the start of the file; the section's
    // lines follow it directly.
    void Section(const char* header) override {
        if (!good_)
            return;
        // Starting again from the top is what lets sections stand in any order. The whole line
        // must equal the header, and if a header occurs twice the first one counts.
        for (next_ = 0; next_ < lines_.size(); ++next_) {
            if (lines_[next_] == header) {
                ++next_;
                return;
            }
        }
        good_ = false;
    }
    void Text(const char* key, std::string& text) override { Value(key, text); }
    void Number(const char* key, uint32_t& value) override {
        std::string text;
        // On a failed read the value stays, so a list count that was set to 0 beforehand starts no
        // loop.
        if (Value(key, text))
            value = static_cast<uint32_t>(ParseNumber(text));
    }
    void Date(const char* key, time_t& value) override {
        std::string text;
        int dayMonthYear[3];
        if (!Value(key, text))
            return;
        ParseTriple(text, dayMonthYear);
        // The file has day, month, year; LocalMoment wants them the other way round. The result is
        // local midnight, as the clock part has a line of its own.
        value = LocalMoment(dayMonthYear[2], dayMonthYear[1], dayMonthYear[0], 0, 0, 0);
    }
    void TimeOfDay(const char* key, time_t& value) override {
        std::string text;
        int hourMinuteSecond[3];
        if (!Value(key, text))
            return;
        ParseTriple(text, hourMinuteSecond);
        // The time is stored as a moment on 1 January 1970, local time, so that LocalTime gives
        // the same clock reading back. In a zone at UTC, 13 05 00 becomes 47100.
        value =
            LocalMoment(1970, 1, 1, hourMinuteSecond[0], hourMinuteSecond[1], hourMinuteSecond[2]);
    }
    void TagName(const char* key, std::string& name, const char* message) override {
        // An empty name means no tag and is taken without a check.
        if (!Value(key, name) || name.empty() || IsDigitalTag(name))
            return;
        // A tag that fails the check does not break the import: the user is told, the name is
        // emptied and reading goes on with the next line. Import has released the manager lock by
        // now, so it is not held while the message is up.
        messages_.Ask(message + name, "Import", plxprompt::Buttons::Ok, plxprompt::Icon::Stop);
        name.clear();
    }

private:
    void YesNo(const char* key, uint32_t& value) override {
        std::string text;
        // Upper and lower case are alike. Anything other than YES, such as 1 or TRUE, counts as
        // no.
        if (Value(key, text))
            value = strcasecmp(text.c_str(), "YES") == 0 ? 1 : 0;
    }

    bool Value(const char* key, std::string& value) {
        // Running out of lines is a break of the layout, just like a wrong key.
        if (!good_ || next_ >= lines_.size()) {
            good_ = false;
            return false;
        }
        const std::string& line = lines_[next_++];
        const size_t equals = line.find('=');
        // The whole text before the first equals sign must be the key, so a blank before the sign
        // fails too. Later equals signs belong to the value.
        if (equals == std::string::npos || line.compare(0, equals, key) != 0) {
            good_ = false;
            return false;
        }
        value = line.substr(equals + 1);
        return true;
    }

    // Looks up the tag's id by name, then fetches its definition to see its type. A failure of
    // either call counts as not digital.
    bool IsDigitalTag(const std::string& name) const {
        BRX_TAG_DEF def{};
        def.size = sizeof def;
        std::strncpy(def.name, name.c_str(), sizeof def.name - 1);
        uint32_t tagId = 0;
        // A name that does not fit the field was cut by the copy above and could match some other
        // tag, so it is refused before the lookup.
        if (name.size() >= sizeof def.name || BrxFindTagDef(hook_, 0, &def, 1, &tagId) != BRX_OK)
            return false;
        BRX_TAG_DEF found{};
        found.size = sizeof found;
        return BrxGetTagDef(hook_, tagId, &found) == BRX_OK && found.type == BRX_TYPE_DIGITAL;
    }

    std::vector<std::string> lines_;
    // The line that the next key will be read from.
    size_t next_ = 0;
    bool good_ = true;
    uint8_t hook_;
    plxprompt::MessageBox& messages_;
};

// Holds the lock just for the copy, so that file access and messages happen without it.
AllPropPages CopyUnderLock() {
    DmqManager.Lock();
    AllPropPages copy = allPropPages;
    DmqManager.Unlock();
    return copy;
}

} // namespace

bool CSettingsTextFile::Export(const std::string& path) {
    // Must run before the copy is taken, or the file would miss what the pages hand in.
    GatherAllPages();
    // The walk needs values it may change, and WalkRange packs each definition again, so it is
    // given a copy and not the shared settings.
    AllPropPages pages = CopyUnderLock();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    Writer writer(out);
    WalkAll(writer, pages);
    // Buffered data may fail only when it is written out, for instance on a full disk, so the
    // stream is flushed before its state is returned.
    out.flush();
    return static_cast<bool>(out);
}

bool CSettingsTextFile::Import(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Removing the carriage return here lets files with either kind of line end match the
        // headers and keys.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
    }
    // The file is read into a copy, so that the plug-in's threads, which
    // read the settings under the manager lock, never see a half-changed
    // record; what was read is taken over even when the import fails.
    AllPropPages pages = CopyUnderLock();
    Reader reader(std::move(lines), hook_, messages_);
    WalkAll(reader, pages);
    // The lock covers only the handover of the finished copy.
    DmqManager.Lock();
    allPropPages = std::move(pages);
    DmqManager.Unlock();
    if (!reader.Good())
        return false;
    // Reached only after a complete read, and called with the lock released.
    ApplyAllPages();
    return true;
}
