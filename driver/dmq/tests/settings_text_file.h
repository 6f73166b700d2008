// A known settings record and its text file, written by hand, shared by the
// settings text file's tests.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "AlarmRules.h"
#include "AllPropPages.h"

namespace settings_file {

// Takes the calendar year and month as people write them and shifts them for struct tm: 2026
// becomes 126 and March becomes 2. The result depends on the machine's time zone, so the dates in
// the text file come out the same in any zone.
inline time_t Local(int year, int month, int day, int hour, int minute, int second) {
    struct tm parts {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    // A negative value makes mktime work out whether daylight saving time applies on that date.
    parts.tm_isdst = -1;
    return mktime(&parts);
}

// A range whose alert definition holds only what the file carries.
inline OtherAlarmEntry Range(uint32_t from, uint32_t to, const std::string& mask,
                             const CAlarmDef& fields, uint32_t removed = 0) {
    OtherAlarmEntry entry;
    // Get writes the fields into the entry's definition; Set goes the other way.
    fields.Get(entry.definition);
    entry.priorityFrom = from;
    entry.priorityTo = to;
    entry.nameMask = mask;
    entry.removed = removed;
    return entry;
}

// Clears the three members in which a fresh CAlarmDef may hold bits of its own, so that the YES
// lines in the file come from the bits a range sets and from nothing else.
inline CAlarmDef CarriedFields() {
    CAlarmDef def;
    def.accessList = 0;
    def.targets = 0;
    def.attributes = 0;
    return def;
}

// The counterpart of kKnownLines: the export test expects this record to give exactly those lines.
// A value changed here has to be changed there too.
inline AllPropPages KnownRecord() {
    AllPropPages pages;
    // Flags 0x15 are bits 0, 2 and 4, which are the first, third and fifth YES/NO lines of the
    // section. The filter 0x1801 has three bits set, matching the three FILTER lines that say YES.
    pages.log = LogSettings{0x15, 3, 5, 20, 7, 0x1801, 0};
    pages.general.startupFlags = 5;
    pages.general.currentInstance = "1234";
    pages.general.workingDirectory = "/srv/bac";
    // The second network has no tag and still gets its pair of lines, with nothing after
    // "TAGNAME=".
    pages.general.networkTags = {{"D1", 5, 0}, {"", 7, 0}};
    // Bits 1 and 2: cyclic synchronisation is off, the local time master and UTC are on.
    pages.timeSync.flags = 6;
    pages.timeSync.period = 12;
    pages.timeSync.masterDevice = "Dev 9";

    CAlarmDef first = CarriedFields();
    // The two ranges use different target and attribute bits, so together they show each of those
    // lines once as YES and once as NO.
    first.targets = (1u << 31) | (1u << 16);
    first.attributes = (1u << 1) | (1u << 15);
    first.family = "Fam";
    first.zone = 3;
    first.accessList = 9;
    first.image = "plant";
    first.zoneName = "Boiler";
    first.actionFlags = 5;
    first.startMacro = "m1";
    first.endMacro = "m3";
    first.printerFile = "mail.txt";
    CAlarmDef second = CarriedFields();
    second.targets = (1u << 29) | (1u << 30);
    // Bits 0, 2, 4 and 5, the four attributes that the first range leaves off.
    second.attributes = 0x35;
    second.synthesizedText = false;
    second.voiceFile = "v.wav";
    // The middle range is marked removed, so the file says RANGES=2 and has no trace of "GONE".
    pages.otherAlarms.entries = {Range(1, 50, "AHU*", first), Range(51, 55, "GONE", first, 1),
                                 Range(60, 70, "", second)};

    pages.history.selectedDevice = "Dev 9";
    HistoryDeviceItem item;
    item.deviceName = "Dev 9";
    item.definitionMode = 1;
    item.limitSession = 1;
    item.limit = 250;
    item.objectNames = {"AI 1", "AI 2"};
    pages.history.devices = {item};
    // Date and time of day are two separate times: the date at midnight, and the clock time on 1
    // January 1970. In the file they become "05 03 2026", day first, and "08 30 15".
    pages.history.start = {0, Local(2026, 3, 5, 0, 0, 0), Local(1970, 1, 1, 8, 30, 15), 2};
    pages.history.end = {1, Local(2026, 3, 6, 0, 0, 0), Local(1970, 1, 1, 17, 0, 0), 0};
    pages.history.controlTag = "D1";
    return pages;
}

// The tests also address these lines by index, counted from 0: the network pairs are at 30 to 33,
// [ALARMS] at 40 and [HISTORY] at 96. Adding or removing a line moves them, and those tests must
// follow.
inline const std::vector<std::string> kKnownLines = {
    "[LOG]",
    "ONLINE LOG=YES",
    "SIZE LIMITED=NO",
    "HISTORY LOG=YES",
    "HISTORY LOG LIMITED BY SIZE=NO",
    "HISTORY LOG LIMITED BY SESSIONS=YES",
    "INFO LEVEL=3",
    "ONLINE LOG LIMIT (MB)=5",
    "HISTORY LIMIT (MB)=20",
    "HISTORY SESSIONS COUNT LIMIT=7",
    "FILTER ALL ERRORS=YES",
    "FILTER COMMUNICATION ERRORS=YES",
    "FILTER WRITE ERRORS=NO",
    "FILTER READ ERRORS=NO",
    "FILTER DATA EXCHANGE ERRORS=NO",
    "FILTER BRELIX ERRORS=NO",
    "FILTER GET/PUT ERRORS=NO",
    "FILTER BRELIX DATA EXCHANGE ERRORS=NO",
    "FILTER BRELIX OPERATION ERRORS=NO",
    "FILTER INTERNAL MEMORY ERRORS=NO",
    "FILTER OPERATION ERRORS=NO",
    "FILTER INTERNAL DATABASE ERRORS=NO",
    "FILTER SYSTEM ERRORS=YES",
    "[GENERAL]",
    "SYNCHRONIZE ON STARTUP=YES",
    "SYNCHRONIZE ON SERVER=NO",
    "REFRESH ON STARTUP=YES",
    "CURRENT BAC INSTANCE=1234",
    "WORKING DIRECTORY=/srv/bac",
    "NETS=2",
    "NETID=5",
    "TAGNAME=D1",
    "NETID=7",
    "TAGNAME=",
    "[TIME SYNCRONIZATION]",
    "CYCLIC SYNCHRONIZATION=NO",
    "USE LOCAL TIME MASTER=YES",
    "USE UTC=YES",
    "SYNCHRONIZATION PERIOD=12",
    "SELECTED BAC SERVER=Dev 9",
    "[ALARMS]",
    "RANGES=2",
    "FROM=1",
    "TO=50",
    "NAMEMASK=AHU*",
    "TARGET PRINTER=YES",
    "TARGET POPUP=NO",
    "TARGET POPUP BUZ=YES",
    "TARGET EVENTS SUMMARY=NO",
    "ATTR SYSTEMWIDE=NO",
    "ATTR AUTOACKNOWLEGEMENT=YES",
    "ATTR AUTOEND=NO",
    "ATTR RECORD FILE=NO",
    "ATTR DISCARD=NO",
    "ATTR INHIBIT=YES",
    "FAMILY PREFIX=Fam",
    "ALARM ZONE=3",
    "ALARM GROUPS=9",
    "IMAGE=plant",
    "ZONE=Boiler",
    "START ACTION=YES",
    "ACK ACTION=NO",
    "END ACTION=YES",
    "START ACTION MACRO=m1",
    "ACK ACTION MACRO=",
    "END ACTION MACRO=m3",
    "AAM SYNTHESIZED=YES",
    "VOICE FILE=",
    "EMAIL FILE=mail.txt",
    "FROM=60",
    "TO=70",
    "NAMEMASK=",
    "TARGET PRINTER=NO",
    "TARGET POPUP=YES",
    "TARGET POPUP BUZ=NO",
    "TARGET EVENTS SUMMARY=YES",
    "ATTR SYSTEMWIDE=YES",
    "ATTR AUTOACKNOWLEGEMENT=NO",
    "ATTR AUTOEND=YES",
    "ATTR RECORD FILE=YES",
    "ATTR DISCARD=YES",
    "ATTR INHIBIT=NO",
    "FAMILY PREFIX=",
    "ALARM ZONE=0",
    "ALARM GROUPS=0",
    "IMAGE=",
    "ZONE=",
    "START ACTION=NO",
    "ACK ACTION=NO",
    "END ACTION=NO",
    "START ACTION MACRO=",
    "ACK ACTION MACRO=",
    "END ACTION MACRO=",
    "AAM SYNTHESIZED=NO",
    "VOICE FILE=v.wav",
    "EMAIL FILE=",
    "[HISTORY]",
    "SELECTED DEVICE=Dev 9",
    "DEVICE COUNT=1",
    "DEVICE NAME=Dev 9",
    "DATA MODE=1",
    "LIMIT SESSION=1",
    "LIMIT BY TIME=0",
    "LIMIT=250",
    "OBJECT COUNT=2",
    "OBJECT NAME=AI 1",
    "OBJECT NAME=AI 2",
    "START IS RELATIVE=0",
    "START DATE=05 03 2026",
    "START TIME=08 30 15",
    "RELATIVE START DAY=2",
    "END IS RELATIVE=1",
    "END DATE=06 03 2026",
    "END TIME=17 00 00",
    "RELATIVE END DAY=0",
    "CONTROL TAG=D1",
};

// The last line gets its ending too, as the exported file has it.
inline std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

} // namespace settings_file
