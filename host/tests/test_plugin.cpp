// A small driver plug-in for the host's tests. It traces every operation on
// standard output, parses any address but "bad", reads fixed values (a tag
// ending in ".PR" reads without storing, as a priority tag does), and on
// each operation 17 runs the host calls listed in probeN.txt of the working
// folder (N counting those operations from 1), writing one answer line per
// call to probeN.out.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "brx_host.h"

namespace {

// Acts as a driver that the host loads and calls through XdiMain, which hands each operation to a
// small function. The cold start creates a client and keeps its number here, where the probes find
// it, so it must come before an operation 17 that needs the host. That operation runs run_probes,
// which looks up the first word of each line in the table from probes() and writes the returned
// text as one answer line. The browse and cross-reference exports stand apart from this path and
// hand out allocated arrays that their counterparts free.
uint8_t g_client = BRX_NO_CLIENT;
// Kept for the life of the process, so the trace shows if the host ends the plug-in more than
// once.
int g_end_calls = 0;

using Args = std::istringstream;

std::string rc(uint16_t result) {
    return std::to_string(result);
}

// Drops the result code. A name that is not found leaves UINT32_MAX rather than 0, because 0 is
// the id of the first configured tag and would hide the failure.
uint32_t tag_id(const std::string& name) {
    uint32_t id = UINT32_MAX;
    BrxGetGateId(g_client, name.c_str(), &id);
    return id;
}

// Writes the bytes in memory order, two digits each with leading zeros, so 01 AB becomes "01ab"
// and a size of 0 gives an empty string. The three-byte buffer holds two digits and the
// terminator.
std::string hex(const void* data, size_t size) {
    std::string out;
    char b[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, "%02x", static_cast<const unsigned char*>(data)[i]);
        out += b;
    }
    return out;
}

// Copies the names into the answer before the list is released, since they are read from its
// items. Two items give "2 3:Operators,1:Admins"; none gives "0" without a blank, and the release
// call is made then too.
std::string list_names(BRX_LIST_ITEM* items, uint32_t count) {
    std::string out = std::to_string(count);
    for (uint32_t i = 0; i < count; ++i)
        out += (i == 0 ? " " : ",") + std::to_string(items[i].value) + ":" + items[i].name;
    BrxReleaseList(items);
    return out;
}

BRX_HIST_REC history_record(uint32_t tag, uint32_t time, double value) {
    BRX_HIST_REC r{};
    r.tagId = tag;
    r.time = time;
    // The milliseconds come from the time itself, so 1500 gives 500 while round thousands give 0.
    r.milliseconds = static_cast<uint16_t>(time % 1000);
    r.kind = BRX_HIST_KIND_VALUE;
    r.value = value;
    return r;
}

// Both alarm probes pass these rows together with a separate count of 5, which must change with
// the array.
const char kUserFields[5][BRX_ADE_USER_FIELD_SIZE] = {"u0", "u1", "u2", "u3", "u4"};

// Shared by both alarm probes: start_alarm passes its address, start_alarm_ex copies it into the
// start record. Members not set here stay zero.
BRX_ALARM_ACTIONS test_actions() {
    BRX_ALARM_ACTIONS a{};
    a.size = sizeof a;
    a.actionFlags = 5;
    std::strcpy(a.startMacro, "1a2b");
    std::strcpy(a.endMacro, "ffff");
    return a;
}

BRX_ALARM_MESSAGING test_messaging() {
    BRX_ALARM_MESSAGING m{};
    m.recipientsGroup = 3;
    std::strcpy(m.printerFile, "mail.txt");
    m.synthesized = 1;
    return m;
}

// Ignores the rest of its probe line, as the alarm is the same each time. The answer is the result
// code and the id, which stays 0 when the call stores none.
std::string start_alarm(Args&) {
    BRX_ALARM_ACTIONS a = test_actions();
    BRX_ALARM_MESSAGING m = test_messaging();
    uint32_t id = 0;
    uint16_t r = BrxStartAlarm(g_client, "COMMERR", "Communication error", 99, 0xE8000000u, 98, "",
                               0x11, 1700000000, 250, 32, 0xFFFF, &a, 1, 0, &m, "plan", "north", 5,
                               kUserFields, &id);
    return rc(r) + " " + std::to_string(id);
}

std::string start_alarm_ex(Args&) {
    // Looks the function up at run time, and decltype uses only its type, so the plug-in does not
    // need the symbol in order to load. A host without it gives the answer "absent".
    auto fn = reinterpret_cast<decltype(&BrxStartAlarmEx)>(dlsym(RTLD_DEFAULT, "BrxStartAlarmEx"));
    if (fn == nullptr)
        return "absent";
    BRX_ALARM_START s{};
    s.size = sizeof s;
    s.family = "FAMX";
    s.text = "Extended text";
    s.severity = 7;
    s.targets = 1;
    s.zone = 2;
    s.helpFile = "help";
    s.attributes = 4;
    s.startTime = 1700000100;
    s.milliseconds = 10;
    s.value38 = 1;
    s.value40 = 0xFFFF;
    s.actions = test_actions();
    s.accessList = 6;
    s.value88 = 88;
    s.messaging = test_messaging();
    s.image = "img";
    s.zoneName = "zn";
    s.userFieldCount = 5;
    s.userFields = kUserFields;
    s.window = "WIN";
    s.context = "CTX";
    uint32_t id = 0;
    uint16_t r = fn(g_client, &s, &id);
    return rc(r) + " " + std::to_string(id);
}

// Queues two functions from a thread of the plug-in: the first holds the main
// thread until the second has been queued; both must run on the main thread.
std::string main_thread(Args&) {
    struct State {
        std::atomic<int> on_main{0};
        std::atomic<bool> holding{false};
        std::atomic<bool> release{false};
        std::atomic<int> ran{0};
    };
    // Static, so the pointer given to the queued functions stays valid even if one of them runs
    // after the waits here have given up. The counts therefore last as long as the process.
    static State s;
    auto first = [](void* p) {
        auto* st = static_cast<State*>(p);
        // On Linux the main thread is the one whose thread id equals the process id.
        st->on_main += syscall(SYS_gettid) == getpid() ? 1 : 0;
        st->holding = true;
        // Bounded to 5000 sleeps of a millisecond, so the main thread is freed after some seconds
        // even if the release never comes.
        for (int i = 0; i < 5000 && !st->release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Counted last: once ran reaches 2, both functions have already added to on_main, and the
        // answer can read it.
        st->ran++;
    };
    auto second = [](void* p) {
        auto* st = static_cast<State*>(p);
        st->on_main += syscall(SYS_gettid) == getpid() ? 1 : 0;
        st->ran++;
    };
    long long queued_ms = -1;
    std::thread t([&] {
        BrxRunOnMainThread(first, &s);
        // The second function must be queued while the first occupies the main thread; otherwise
        // the time measured would say nothing about waiting.
        for (int i = 0; i < 5000 && !s.holding; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto begin = std::chrono::steady_clock::now();
        BrxRunOnMainThread(second, &s);
        queued_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - begin)
                        .count();
        // Set only after the time has been taken, since from here on the main thread can move to
        // the second function.
        s.release = true;
    });
    // queued_ms is a plain variable written by the thread, so it may be read only after the join.
    t.join();
    // The count can reach 2 only while the main thread is free, so operation 17 has to be served
    // by another thread.
    for (int i = 0; i < 5000 && s.ran < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // fast is 1 when queuing took under 40 ms, that is, when BrxRunOnMainThread returned without
    // waiting for the first function to finish.
    return "ran=" + std::to_string(s.ran) + " on_main=" + std::to_string(s.on_main) +
           " fast=" + std::to_string(queued_ms >= 0 && queued_ms < 40 ? 1 : 0);
}

std::string history_write(Args& a) {
    std::string name;
    a >> name;
    uint32_t tag = tag_id(name), handle = 0;
    std::vector<BRX_HIST_REC> recs;
    uint32_t time;
    double value;
    // Reads time and value in pairs until one fails, so a last time without a value adds no
    // record.
    while (a >> time >> value)
        recs.push_back(history_record(tag, time, value));
    uint16_t r = BrxYfqOpenEx(g_client, 0, BRX_HIST_WRITE, 0, nullptr, &handle);
    if (r != BRX_OK)
        return rc(r);
    // Starts at a count no test writes, so a call that does not set it shows up as 4294967295.
    uint32_t written = 0xFFFFFFFFu;
    r = BrxYfqWriteEx(handle, 0, static_cast<uint32_t>(recs.size()), recs.data(), &written);
    BrxYfqClose(handle);
    // Gives the records as they were handed to the host, which lets the history tests compare them
    // with what histread returns.
    return rc(r) + " " + std::to_string(written) + " " +
           hex(recs.data(), recs.size() * sizeof(BRX_HIST_REC));
}

std::string history_read(Args& a) {
    std::string name;
    BRX_HIST_QUERY q{};
    a >> name >> q.from >> q.to;
    q.tagId = tag_id(name);
    uint32_t handle = 0, count = 0, length = 0;
    uint16_t r = BrxYfqOpenEx(g_client, 0, BRX_HIST_READ, 0, &q, &handle);
    if (r != BRX_OK)
        return rc(r);
    BrxYfqGetNumOfRecs(handle, &count);
    BrxYfqGetRecLengthEx(handle, &length);
    // One more than the announced count: with 3 records the read asks for 4 and must still return
    // 3, so a count that is too low would show. It also keeps recs[0] valid when there are none.
    std::vector<BRX_HIST_REC> recs(count + 1);
    uint32_t n = count + 1;
    // n carries the room in and the number of records read out, and everything below relies on the
    // new value.
    r = BrxYfqReadEx(handle, &n, recs.data());
    uint32_t again = 1;
    BrxYfqReopenEx(handle, 0);
    BRX_HIST_REC first{};
    BrxYfqReadEx(handle, &again, &first);
    BrxYfqClose(handle);
    // After the reopen, a read of one record must give the first one again, byte for byte. With
    // nothing read there is nothing to compare, and the flag is 1.
    bool reopened = n == 0 || (again == 1 && std::memcmp(&first, &recs[0], sizeof first) == 0);
    return rc(r) + " " + std::to_string(n) + " " + std::to_string(length) + " " +
           std::to_string(reopened ? 1 : 0) + " " + hex(recs.data(), n * sizeof(BRX_HIST_REC));
}

// Maps a probe's name to its function, which receives the rest of the line as a stream. The table
// is built once and returned by reference, so an iterator from one call may be compared with end()
// from another, as run_probes does.
const std::map<std::string, std::function<std::string(Args&)>>& probes() {
    static const std::map<std::string, std::function<std::string(Args&)>> table = {
        {"client", [](Args&) { return std::to_string(g_client); }},
        {"pid",
         [](Args&) {
             uint32_t pid = 0, second = 0;
             uint16_t r = BrxGetClientPID(g_client, 0, &pid, &second);
             return rc(r) + (pid == static_cast<uint32_t>(getpid()) ? " same" : " foreign");
         }},
        {"username",
         [](Args&) {
             // The default stays in the answer when the host has no name to give; the tests expect
             // "4 user" then.
             char name[24] = "user";
             uint16_t r = BrxGetUserName(g_client, name, sizeof name);
             return rc(r) + " " + name;
         }},
        {"env",
         [](Args& a) {
             std::string key;
             uint32_t size = 0;
             a >> key >> size;
             char value[300] = "";
             // Passes the size from the probe line instead of the buffer's own, so a test can ask
             // with too little room. The number must not exceed the 300 bytes of value.
             uint16_t r = BrxGetEnv(g_client, key.c_str(), value, size);
             return rc(r) + " " + value;
         }},
        {"path",
         [](Args& a) {
             uint32_t kind = 0;
             a >> kind;
             char path[4096] = "", ext[16] = "";
             uint16_t r = BrxGetFilePathSufix(kind, path, sizeof path, ext, sizeof ext);
             return rc(r) + " " + path + " " + ext;
         }},
        {"macrofile",
         [](Args&) {
             char path[4096] = "";
             uint16_t r = ZfrGetFileName(BRX_FILE_MACRO, "brxmacro", path, sizeof path);
             return rc(r) + " " + path;
         }},
        {"gatecount",
         [](Args&) {
             uint32_t ids = 0, live = 0;
             uint16_t r = BrxGetGateCount(g_client, &ids, &live, 0, 0);
             return rc(r) + " " + std::to_string(ids) + " " + std::to_string(live);
         }},
        {"tagdef",
         [](Args& a) {
             uint32_t id = 0;
             a >> id;
             BRX_TAG_DEF def{};
             def.size = sizeof def;
             uint16_t r = BrxGetTagDef(g_client, id, &def);
             auto* bytes = reinterpret_cast<const unsigned char*>(&def);
             uint16_t type = 0;
             uint32_t history = 0;
             // Reads the definition at fixed byte offsets instead of through member names, so the
             // answer depends on the binary layout of BRX_TAG_DEF. The name is taken from byte 2
             // below. Copying avoids any demand on alignment.
             std::memcpy(&type, bytes + 382, 2);
             std::memcpy(&history, bytes + 312, 4);
             return rc(r) + " " + reinterpret_cast<const char*>(bytes + 2) + " " +
                    std::to_string(history) + " " + std::to_string(type) + " " +
                    std::to_string(bytes[704] & 4);
         }},
        {"findtag",
         [](Args& a) {
             std::string name;
             a >> name;
             BRX_TAG_DEF def{};
             def.size = sizeof def;
             // Copies at most one byte less than the field holds; the zeroed definition then
             // supplies the terminator for a long name.
             std::strncpy(def.name, name.c_str(), sizeof def.name - 1);
             uint32_t id = UINT32_MAX;
             uint16_t r = BrxFindTagDef(g_client, 0, &def, 1, &id);
             return rc(r) + " " + std::to_string(id);
         }},
        {"gateid",
         [](Args& a) {
             std::string name;
             a >> name;
             uint32_t id = UINT32_MAX;
             uint16_t r = BrxGetGateId(g_client, name.c_str(), &id);
             return rc(r) + " " + std::to_string(id);
         }},
        {"gateidaddr",
         [](Args& a) {
             unsigned driver = 0;
             std::string address;
             a >> driver >> address;
             uint32_t id = UINT32_MAX;
             uint16_t r = BrxGetGateIdByAddressStr(g_client, static_cast<uint8_t>(driver),
                                                   address.c_str(), &id);
             return rc(r) + " " + std::to_string(id);
         }},
        {"cook",
         [](Args& a) {
             std::string name;
             uint32_t raw = 0;
             // The raw word is read as hex without a prefix, so 00010000 means 65536.
             a >> name >> std::hex >> raw;
             double v = 0;
             uint16_t r = BrxCook(g_client, tag_id(name), raw, &v);
             char text[64];
             // %g drops trailing zeros, so the tests can expect "2.5" and "-1".
             std::snprintf(text, sizeof text, "%g", v);
             return rc(r) + " " + text;
         }},
        {"setflag",
         [](Args& a) {
             std::string name;
             a >> name;
             return rc(BrxSetGateFlag(g_client, tag_id(name), BRX_GATE_FLAG_OFFLINE, 1));
         }},
        {"rqgate",
         [](Args& a) {
             std::string name;
             uint32_t mode = 0;
             a >> name >> mode;
             uint32_t id = tag_id(name);
             return rc(BrxRqGateMsg(g_client, 1, &id, mode));
         }},
        {"waitmsg",
         [](Args& a) {
             uint32_t ms = 0;
             a >> ms;
             // Zeroed first, so a wait that times out prints zeros after its code: "1 0 0 0 0".
             BRX_MSG m{};
             uint16_t r = BrxWaitMsg(g_client, &m, ms);
             char text[128];
             std::snprintf(text, sizeof text, "%u %u %u %u %g", r, m.code, m.id, m.flags, m.value);
             return std::string(text);
         }},
        {"rqalert",
         [](Args&) { return rc(BrxRqAlertMsg(g_client, 1, 0, 0, 50000, -1, 0, 50000, 0, 0)); }},
        {"startalarm", start_alarm},
        {"startalarmex", start_alarm_ex},
        {"stamp",
         [](Args& a) {
             uint32_t id = 0, action = 0;
             a >> id >> action;
             return rc(BrxStampAlert(g_client, 1, &id, action, 0, 0, 0));
         }},
        {"cancel",
         [](Args& a) {
             uint32_t id = 0;
             a >> id;
             return rc(BrxCancelAlarm(g_client, id));
         }},
        {"errlog",
         [](Args& a) {
             std::string text;
             a >> text;
             // Passes a string and a number as separate arguments, so the logged text "probe first
             // 7" shows that the host filled in the format. The text is a single word, as >> stops
             // at a blank.
             BrxErr(32, "probe %s %d", text.c_str(), 7);
             return std::string("0");
         }},
        {"match",
         [](Args& a) {
             std::string mask, text;
             // std::quoted lets a mask hold blanks or be empty, and reads a word without quotes as
             // it stands.
             a >> std::quoted(mask) >> std::quoted(text);
             return std::to_string(match(mask.c_str(), text.c_str()));
         }},
        {"crc",
         [](Args& a) {
             std::string text;
             a >> text;
             char out[16];
             // Eight digits with leading zeros keep the answer's width fixed for small checksums.
             std::snprintf(out, sizeof out, "%08x",
                           GetCRC32(text.data(), static_cast<uint32_t>(text.size())));
             return std::string(out);
         }},
        {"lstestr",
         [](Args& a) {
             std::string text;
             a >> std::quoted(text);
             char out[64] = "";
             // out is passed on as a pointer, and its text is read only by the last +, after the
             // call has returned.
             return std::to_string(LstEStr2Str(text.c_str(), out, sizeof out)) + " " + out;
         }},
        {"list",
         [](Args& a) {
             std::string which;
             a >> which;
             BRX_LIST_ITEM* items = nullptr;
             uint32_t count = 0;
             // A word that matches no branch leaves a null list and a count of 0, so it answers
             // "0" just like an empty list.
             if (which == "access")
                 UMGetAccessGroupList(&items, &count);
             else if (which == "alert")
                 UMGetAlertGroupList(&items, &count);
             else if (which == "windows")
                 BrxUtlGetAppItemNameList(g_client, BRX_APP_ITEM_WINDOW, &items, &count);
             else if (which == "images")
                 ZfrGetImageList(&items, &count);
             else if (which == "sublevels")
                 NethermodGetSubLevelList(&items, &count);
             return list_names(items, count);
         }},
        {"login",
         [](Args& a) {
             std::string name, password;
             a >> name >> password;
             return std::to_string(UMCheckLogin(name.c_str(), password.c_str()));
         }},
        {"isadmin",
         [](Args& a) {
             std::string name;
             a >> name;
             return std::to_string(UMIsUserAdministrator(name.c_str()));
         }},
        {"macrosdef", [](Args&) { return std::to_string(MacrosDef(nullptr)); }},
        {"histwrite", history_write},
        {"histread", history_read},
        {"mainthread", main_thread},
    };
    return table;
}

int run_probes() {
    // Lasts across calls, so the first operation 17 uses probe1.txt and the second probe2.txt. The
    // names are relative and need the host's working folder to be the one the test writes to.
    static int round = 0;
    std::string stem = "probe" + std::to_string(++round);
    std::ifstream in(stem + ".txt");
    std::ofstream out(stem + ".out", std::ios::trunc);
    // Each line yields exactly one answer, "unknown" included, so tests can match answers by
    // position. A missing probe file reads as no lines and leaves an empty .out file.
    for (std::string line; std::getline(in, line);) {
        Args args(line);
        std::string name;
        args >> name;
        auto it = probes().find(name);
        out << (it == probes().end() ? "unknown" : it->second(args)) << "\n";
    }
    // The result is 0 whatever the probes answered; their failures appear only in the .out file,
    // which is closed on return.
    return 0;
}

// Stores a fixed value in the form the tag's type calls for. Only the text branch looks at the
// capacity; the others need a buffer of at least four bytes.
void fill_value(const XDI_TAG_IO* io) {
    auto* b = static_cast<unsigned char*>(io->value);
    if (io->tagType == BRX_TYPE_TEXT) {
        std::snprintf(reinterpret_cast<char*>(b), io->capacity, "seven");
    } else if (io->tagType == BRX_TYPE_FLOAT) {
        float f = 2.5f;
        std::memcpy(b, &f, 4);
    } else if (io->tagType == BRX_TYPE_INT32 || io->tagType == BRX_TYPE_UINT32) {
        // Does not fit in 16 bits, so a host that handled this type as a 16-bit value would show a
        // different number.
        uint32_t w = 70000;
        std::memcpy(b, &w, 4);
    } else {
        uint16_t h = 7;
        // Sixteen-bit values go into the upper half of the word, so 7 makes the raw word 00070000.
        // This is the half that the cook tests expect to be used for types 0 and 1.
        std::memcpy(b + 2, &h, 2);
    }
}

int parse_address(XDI_CALL* call) {
    auto* def = static_cast<XDI_TAG_DEF*>(call->data);
    std::printf("parse tag=%u address=%s type=%u\n", def->tagId, def->address, def->tagType);
    if (std::strcmp(def->address, "bad") == 0)
        return 1;
    // Derived from the tag id, so tags differ: tag 2 gives 102, 85, 2, 1, 32. tag_io prints device
    // and reference, and the trace thereby shows whether the host passed the parsed address back.
    // A refused address leaves this member untouched.
    def->parsed = XDI_TAG_ADDR{def->tagId + 100, 85, def->tagId, 1, 32};
    return 0;
}

int tag_io(XDI_CALL* call, const char* what) {
    auto* io = static_cast<XDI_TAG_IO*>(call->data);
    uint16_t h = 0;
    // Taken before fill_value runs, so the trace of a read shows what the buffer held on entry,
    // and that of a write the value sent. The offset is the one fill_value uses.
    std::memcpy(&h, static_cast<const char*>(io->value) + 2, 2);
    std::printf("%s address=%s device=%u reference=%u type=%u capacity=%u low16=%u\n", what,
                io->address, io->parsed.device, io->parsed.reference, io->tagType, io->capacity, h);
    // Like the driver's priority tags, a ".PR" tag's read stores nothing.
    const size_t length = std::strlen(io->address);
    // The length is tested first because length - 3 would wrap around for a shorter address. ".PR"
    // alone already counts as a priority tag.
    const bool stores = length < 3 || std::strcmp(io->address + length - 3, ".PR") != 0;
    if (std::strcmp(what, "read") == 0 && stores)
        fill_value(io);
    // Reports success also when a ".PR" read stored nothing, so the result alone does not tell the
    // host that a value arrived.
    return 0;
}

int cold_start(XDI_CALL* call) {
    auto* data = static_cast<XDI_COLD_START*>(call->data);
    std::printf("coldstart driver=%u timeout=%u context=%d\n", call->driverNumber,
                data->commTimeout, call->context != nullptr ? 1 : 0);
    call->context->driverNumber = call->driverNumber;
    uint16_t r = BrxMkClient("__XDIDRIVER_", 1, 0, &call->context->hostClientId);
    // Copied to file scope because the probes receive only their arguments, not the call with its
    // context.
    g_client = call->context->hostClientId;
    return r == BRX_OK ? 0 : 2;
}

int info(XDI_CALL* call) {
    auto* i = static_cast<XDI_INFO*>(call->data);
    i->value82 = 82;
    i->title = "Test driver";
    i->banner = "line 1\nline 2";
    i->value16 = 16;
    i->value2 = 2;
    i->value36 = 36;
    return 0;
}

} // namespace

// The plain C name and default visibility let the host find the function in the library.
// Operations answer 0 for success, and the non-zero results are chosen by each handler.
extern "C" __attribute__((visibility("default"))) int XdiMain(XDI_CALL* call) {
    int result = 1;
    switch (call->operation) {
    case XDI_OP_COLD_START:
        result = cold_start(call);
        break;
    case XDI_OP_WARM_START:
        result = 0;
        break;
    case XDI_OP_PARSE:
        result = parse_address(call);
        break;
    case XDI_OP_READ:
        result = tag_io(call, "read");
        break;
    case XDI_OP_WRITE:
        result = tag_io(call, "write");
        break;
    case XDI_OP_END:
        std::printf("endxdi calls=%d\n", ++g_end_calls);
        result = 0;
        break;
    case XDI_OP_INFO:
        result = info(call);
        break;
    case 17:
        result = run_probes();
        break;
    default:
        // Operations above 17 answer 1, while lower ones without a case answer 2.
        result = call->operation > 17 ? 1 : 2;
    }
    // Standard output is fully buffered when it goes to a file, so without this an abrupt end of
    // the host would lose the trace of earlier operations.
    std::fflush(stdout);
    return result;
}

// Refuses a null pointer or a structure of another size before touching it. The entries come from
// calloc and belong to the caller until XdiBrowseFree takes them back.
extern "C" __attribute__((visibility("default"))) int XdiBrowseEx(uint32_t, XDI_BROWSE* b) {
    if (b == nullptr || b->size != sizeof(XDI_BROWSE))
        return 1;
    b->count = 2;
    b->entries = static_cast<XDI_BROWSE_ENTRY*>(std::calloc(2, sizeof(XDI_BROWSE_ENTRY)));
    std::strcpy(b->entries[0].address, "12.AI.1");
    b->entries[0].tagType = 3;
    std::strcpy(b->entries[1].address, "12.BV.2");
    b->entries[1].tagType = 6;
    return 0;
}

extern "C" __attribute__((visibility("default"))) int XdiBrowseFree(uint32_t, XDI_BROWSE* b) {
    if (b == nullptr || b->size != sizeof(XDI_BROWSE))
        return 1;
    std::free(b->entries);
    // Clearing the pointer makes a second release of the same structure do nothing, since free
    // accepts null.
    b->entries = nullptr;
    b->count = 0;
    return 0;
}

extern "C" __attribute__((visibility("default"))) uint16_t
BrxXRefGetXdiBcnData(XDI_XREF_ENTRY** entries, uint16_t* count) {
    uint8_t id = 0;
    // Makes a client of its own instead of using g_client, so it does not depend on the cold
    // start. On failure it returns before setting the outputs; here 0 means failure and 1 success,
    // the reverse of XdiMain.
    if (BrxMkClient("BrxXRefGetXdiBcnData", 1, 0, &id) != BRX_OK)
        return 0;
    *entries = static_cast<XDI_XREF_ENTRY*>(std::calloc(1, sizeof(XDI_XREF_ENTRY)));
    std::strcpy((*entries)[0].name, "ctl");
    BrxGetGateId(id, "ctl", &(*entries)[0].tagId);
    *count = 1;
    // The temporary client is needed only for the tag lookup, and each successful call has to give
    // it back.
    BrxRmClient(id);
    return 1;
}

// Takes back the array allocated by BrxXRefGetXdiBcnData, so that calloc and free stay within the
// same library.
extern "C" __attribute__((visibility("default"))) uint16_t
BrxXRefReleaseXdiBcnData(XDI_XREF_ENTRY* entries) {
    std::free(entries);
    return 1;
}
