/*
 * Carries out text commands against a plug-in and the simulated host runtime. run splits a line,
 * finds the handler by its first word and returns that handler's answer, holding one lock
 * throughout, which end_plugin takes too. Reading and writing a tag share a path: encode_value
 * fills the tag's buffer, tag_io describes it to the plug-in, and after a successful call
 * store_buffer makes the content the tag's value and decode_value prints it. Addresses must be
 * parsed before that, by a cold start or the parse command, since tag_io passes on the stored
 * result. Two flags record whether the plug-in was started and ended.
 */
#include "host_commands.h"

#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "brx_sim.h"
#include "text_tokens.h"

namespace {

using Answer = HostCommands::Answer;

Answer ok(const std::string& text = "") {
    return {true, false, text.empty() ? "OK" : "OK " + text};
}

Answer err(int code, const std::string& text) {
    return {false, false, "ERR " + std::to_string(code) + " " + text};
}

std::string number(double v) {
    char text[64];
    // Seventeen significant digits are enough to get the same double back when the text is parsed;
    // 0.1 therefore prints as 0.10000000000000001.
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Polls the condition every few milliseconds until it holds or ms pass.
bool wait_for(const std::function<bool()>& cond, uint32_t ms) {
    // The steady clock keeps the time-out right when the system time is changed. The condition is
    // tested before the deadline, so even ms=0 gives it one try.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string alert_line(const BRX_SIM_ALERT& a) {
    std::string s = "- id=" + std::to_string(a.id) + " client=" + std::to_string(a.client) +
                    " acknowledged=" + std::to_string(a.acknowledged) +
                    " ended=" + std::to_string(a.ended) + " extended=" + std::to_string(a.extended);
    s += " family=" + quoted(a.family) + " text=" + quoted(a.text) + " help=" + quoted(a.helpFile);
    s += " severity=" + std::to_string(a.severity) + " targets=" + std::to_string(a.targets) +
         " zone=" + std::to_string(a.zone) + " attributes=" + std::to_string(a.attributes);
    s += " start=" + std::to_string(a.startTime) + " ms=" + std::to_string(a.milliseconds) +
         " value38=" + std::to_string(a.value38) + " value40=" + std::to_string(a.value40);
    s += " actionsize=" + std::to_string(a.actions.size) +
         " actionflags=" + std::to_string(a.actions.actionFlags);
    // strnlen bounds the copy, so a macro name that fills its nine bytes without a closing zero
    // does not run on into the next field. The file names below are bounded at 260 in the same
    // way.
    s += " startmacro=" +
         quoted(std::string(a.actions.startMacro, strnlen(a.actions.startMacro, 9)));
    s += " ackmacro=" + quoted(std::string(a.actions.ackMacro, strnlen(a.actions.ackMacro, 9)));
    s += " endmacro=" + quoted(std::string(a.actions.endMacro, strnlen(a.actions.endMacro, 9)));
    s += " access=" + std::to_string(a.accessList) + " value88=" + std::to_string(a.value88);
    const BRX_ALARM_MESSAGING& m = a.messaging;
    s += " recipients=" + std::to_string(m.recipientsGroup) +
         " printer=" + quoted(std::string(m.printerFile, strnlen(m.printerFile, 260))) +
         " voice=" + quoted(std::string(m.voiceFile, strnlen(m.voiceFile, 260))) +
         " synthesized=" + std::to_string(m.synthesized);
    s += " image=" + quoted(a.image) + " zonename=" + quoted(a.zoneName) +
         " window=" + quoted(a.window) + " context=" + quoted(a.context);
    s += " userfields=" + std::to_string(a.userFieldCount);
    for (int i = 0; i < BRX_ADE_USER_FIELD_COUNT; ++i)
        s += " user" + std::to_string(i) + "=" + quoted(a.userFields[i]);
    return s;
}

} // namespace

// The plug-in and the options are held by reference and must outlive this object. A new command
// needs an entry in this table, as run finds handlers nowhere else.
HostCommands::HostCommands(Plugin& plugin, const HostOptions& options, uint8_t client)
    : plugin_(plugin), options_(options), client_(client) {
    handlers_ = {{"coldstart", &HostCommands::cold_start},
                 {"warmstart", &HostCommands::warm_start},
                 {"info", &HostCommands::info},
                 {"op", &HostCommands::operation},
                 {"endxdi", &HostCommands::end_xdi},
                 {"parse", &HostCommands::parse},
                 {"read", &HostCommands::read},
                 {"write", &HostCommands::write},
                 {"set", &HostCommands::set},
                 {"get", &HostCommands::get},
                 {"alerts", &HostCommands::alerts},
                 {"alert", &HostCommands::alert},
                 {"history", &HostCommands::history},
                 {"errlog", &HostCommands::errlog},
                 {"browse", &HostCommands::browse},
                 {"xref", &HostCommands::xref},
                 {"env", &HostCommands::env},
                 {"users", &HostCommands::users},
                 {"wait", &HostCommands::wait},
                 {"shutdown", &HostCommands::shutdown},
                 {"quit", &HostCommands::quit}};
}

HostCommands::Answer HostCommands::run(const std::string& line) {
    // The mutex is recursive because the shutdown command calls end_plugin, which locks it again
    // on the same thread.
    std::lock_guard lock(running_);
    auto words = split_words(line);
    if (!words)
        return err(BRX_ERR_PARAM, "unclosed quote");
    // Blank and # lines succeed with an empty text, which sets them apart from a command that
    // answers "OK". An empty quoted first word is no problem here: index 0 of an empty string
    // reads as the zero character.
    if (words->empty() || (*words)[0][0] == '#')
        return {true, false, ""};
    auto it = handlers_.find((*words)[0]);
    if (it == handlers_.end())
        return err(BRX_ERR_PARAM, "unknown command " + (*words)[0]);
    return (this->*(it->second))(*words);
}

void HostCommands::end_plugin() {
    std::lock_guard lock(running_);
    if (cold_started_ && !ended_) {
        // Set before the call, so a failing end is not tried again by a later end_plugin.
        ended_ = true;
        plugin_.call(XDI_OP_END, nullptr);
    }
}

bool HostCommands::find_tag(const std::string& name, uint32_t* tagId, Answer* error) {
    if (BrxGetGateId(client_, name.c_str(), tagId) == BRX_OK)
        return true;
    *error = err(BRX_ERR_NOT_FOUND, "unknown tag " + name);
    return false;
}

// Returns the plug-in's code, or -1 when the runtime does not know the tag. The parsed address is
// stored only on 0, so a refused address leaves the stored one as it was. def.address points into
// a local array and is valid only during the call.
int HostCommands::parse_tag(uint32_t tagId) {
    BRX_SIM_TAG tag{};
    char name[BRX_TAG_NAME_SIZE], address[1024];
    if (BrxSimGetTag(tagId, &tag, name, sizeof name, address, sizeof address) != BRX_OK)
        return -1;
    XDI_TAG_DEF def{};
    def.address = address;
    def.tagId = tagId;
    def.tagType = tag.type;
    int rc = plugin_.call(XDI_OP_PARSE, &def);
    if (rc == 0)
        BrxSimSetParsedAddress(tagId, &def.parsed);
    return rc;
}

// The caller owns the address string because io.address points into it: it must stay alive and
// unchanged until the plug-in call is over.
XDI_TAG_IO HostCommands::tag_io(uint32_t tagId, std::string* address) {
    BRX_SIM_TAG tag{};
    char name[BRX_TAG_NAME_SIZE], text[1024];
    BrxSimGetTag(tagId, &tag, name, sizeof name, text, sizeof text);
    *address = text;
    XDI_TAG_IO io{};
    io.address = address->c_str();
    BrxSimGetParsedAddress(tagId, &io.parsed);
    io.tagType = tag.type;
    io.capacity = kValueCapacity;
    // The first use of a tag creates its buffer filled with zeros. Map entries do not move when
    // others are added, so the pointer stays good while further tags get buffers.
    io.value = buffers_[tagId].data();
    return io;
}

// Puts a value into the tag's buffer the way the plug-in reads it: 16-bit
// values in bytes 2 and 3, 32-bit values and floats in bytes 0 to 3, texts
// zero-terminated. Without text the tag's current value is used.
bool HostCommands::encode_value(uint32_t tagId, const std::string* text, Answer* error) {
    uint32_t type = 0;
    BrxGetGateFormat(client_, tagId, &type);
    ValueBuffer& b = buffers_[tagId];
    std::string s;
    double v = 0.0;
    if (text != nullptr)
        s = *text;
    else if (type == BRX_TYPE_TEXT)
        BrxGetGateStr(client_, 11, tagId, b.data(), kValueCapacity, 0);
    else
        BrxGetGateVal(client_, 11, tagId, &v, 0, 0);
    if (type == BRX_TYPE_TEXT) {
        // One byte is needed for the closing zero, so 255 characters fit and 256 are refused.
        // Without a new text the runtime has already put the current one into the buffer above.
        if (text != nullptr && s.size() >= kValueCapacity) {
            *error = err(BRX_ERR_SPACE, "text too long");
            return false;
        }
        if (text != nullptr)
            std::memcpy(b.data(), s.c_str(), s.size() + 1);
        return true;
    }
    if (text != nullptr && !parse_double(s, &v)) {
        *error = err(BRX_ERR_PARAM, "not a number: " + s);
        return false;
    }
    if (type == BRX_TYPE_FLOAT) {
        // Narrowing may change the value: 0.1 is stored as the nearest float, and decode_value
        // then prints 0.10000000149011612.
        float f = static_cast<float>(v);
        std::memcpy(b.data(), &f, 4);
    } else if (type == BRX_TYPE_INT32 || type == BRX_TYPE_UINT32) {
        // Signed types go through int32_t first, because C++ does not define converting a double
        // of -1 or less straight to unsigned. So -1 becomes 0xFFFFFFFF, and a fraction is cut off:
        // 3.7 gives 3.
        uint32_t w = type == BRX_TYPE_INT32 ? static_cast<uint32_t>(static_cast<int32_t>(v))
                                            : static_cast<uint32_t>(v);
        std::memcpy(b.data(), &w, 4);
    } else {
        uint16_t h = type == BRX_TYPE_INT16 ? static_cast<uint16_t>(static_cast<int16_t>(v))
                                            : static_cast<uint16_t>(v);
        // Only bytes 2 and 3 change; the rest of the buffer keeps what it held.
        std::memcpy(b.data() + 2, &h, 2);
    }
    return true;
}

// The counterpart of encode_value, and the two must agree on byte positions. Both the 16-bit and
// the 32-bit view are copied out first, then the type picks one. memcpy avoids reading the char
// buffer through a pointer of another type.
std::string HostCommands::decode_value(uint32_t tagId, uint32_t type) {
    const ValueBuffer& b = buffers_[tagId];
    if (type == BRX_TYPE_TEXT)
        return quoted(std::string(b.data(), strnlen(b.data(), kValueCapacity)));
    uint16_t h = 0;
    uint32_t w = 0;
    std::memcpy(&h, b.data() + 2, 2);
    std::memcpy(&w, b.data(), 4);
    switch (type) {
    case BRX_TYPE_INT16:
        return std::to_string(static_cast<int16_t>(h));
    case BRX_TYPE_FLOAT: {
        float f = 0;
        std::memcpy(&f, b.data(), 4);
        return number(f);
    }
    case BRX_TYPE_INT32:
        return std::to_string(static_cast<int32_t>(w));
    case BRX_TYPE_UINT32:
        return std::to_string(w);
    // Other types are shown as unsigned 16-bit values, matching the last branch of encode_value.
    default:
        return std::to_string(h);
    }
}

// A value the plug-in read, or a write left, becomes the tag's value.
void HostCommands::store_buffer(uint32_t tagId, uint32_t type) {
    const ValueBuffer& b = buffers_[tagId];
    if (type == BRX_TYPE_TEXT) {
        std::string s(b.data(), strnlen(b.data(), kValueCapacity));
        BrxPutGateStr(client_, tagId, 2, s.c_str(), 0);
        return;
    }
    // Going through the printed form keeps the byte layout in one place, decode_value. Nothing is
    // lost: 32-bit integers fit a double exactly, and number prints enough digits for a float.
    std::string s = decode_value(tagId, type);
    BrxPutGateVal(client_, tagId, 2, std::strtod(s.c_str(), nullptr), 0, 0);
}

HostCommands::Answer HostCommands::cold_start(const Words&) {
    XDI_COLD_START data{};
    data.commTimeout = options_.commTimeout;
    // Set before the call, so end_plugin also ends a plug-in whose cold start failed.
    cold_started_ = true;
    int rc = plugin_.call(XDI_OP_COLD_START, &data);
    if (rc != 0)
        return err(rc, "cold start failed");
    // Only live tags of the configured driver are parsed, and a refused address does not fail the
    // start. With five tags, one deleted, one of another driver and one refused, the answer is "OK
    // 0 parsed=2 rejected=1".
    int parsed = 0, rejected = 0;
    for (uint32_t id = 0; id < BrxSimTagCount(); ++id) {
        BRX_SIM_TAG tag{};
        if (BrxSimGetTag(id, &tag, nullptr, 0, nullptr, 0) != BRX_OK || tag.deleted != 0 ||
            tag.driver != options_.driver)
            continue;
        (parse_tag(id) == 0 ? parsed : rejected)++;
    }
    return ok("0 parsed=" + std::to_string(parsed) + " rejected=" + std::to_string(rejected));
}

HostCommands::Answer HostCommands::warm_start(const Words&) {
    int rc = plugin_.call(XDI_OP_WARM_START, nullptr);
    return rc == 0 ? ok("0") : err(rc, "warm start failed");
}

HostCommands::Answer HostCommands::info(const Words&) {
    XDI_INFO i{};
    int rc = plugin_.call(XDI_OP_INFO, &i);
    if (rc != 0)
        return err(rc, "info failed");
    return ok("0 value82=" + std::to_string(i.value82) +
              " title=" + quoted(i.title != nullptr ? i.title : "") +
              " banner=" + quoted(i.banner != nullptr ? i.banner : "") +
              " value16=" + std::to_string(i.value16) + " value2=" + std::to_string(i.value2) +
              " value36=" + std::to_string(i.value36));
}

// Any operation code; the browse operation gets the host's 256-byte text buffer.
HostCommands::Answer HostCommands::operation(const Words& w) {
    uint32_t op = 0;
    if (w.size() < 2 || !parse_u32(w[1], &op))
        return err(BRX_ERR_PARAM, "usage: op N");
    // These two codes go to their own handlers so that the tags get parsed and the started and
    // ended flags stay right, just as with the named commands.
    if (op == XDI_OP_COLD_START)
        return cold_start(w);
    if (op == XDI_OP_END)
        return end_xdi(w);
    char text[256] = {};
    XDI_BROWSE_TEXT browse{text};
    alignas(8) unsigned char scratch[64] = {};
    int rc = plugin_.call(op, op == XDI_OP_BROWSE ? static_cast<void*>(&browse) : scratch);
    std::string answer = std::to_string(rc);
    if (op == XDI_OP_BROWSE)
        answer += " " + quoted(std::string(text, strnlen(text, sizeof text)));
    // The plug-in's code is part of the answer and does not decide its success: a code of 3 gives
    // "OK 3", unlike the named commands, which turn it into "ERR 3 ...".
    return ok(answer);
}

HostCommands::Answer HostCommands::end_xdi(const Words&) {
    // Unlike end_plugin, this calls the plug-in whatever the flags say, but it sets the flag so
    // that a later end_plugin makes no second call.
    ended_ = true;
    int rc = plugin_.call(XDI_OP_END, nullptr);
    return rc == 0 ? ok("0") : err(rc, "end failed");
}

HostCommands::Answer HostCommands::parse(const Words& w) {
    uint32_t id = 0;
    Answer e;
    if (w.size() < 2)
        return err(BRX_ERR_PARAM, "usage: parse NAME");
    if (!find_tag(w[1], &id, &e))
        return e;
    int rc = parse_tag(id);
    if (rc != 0)
        return err(rc, "address refused");
    XDI_TAG_ADDR a{};
    // parse_tag has just stored the result in the runtime, so it is fetched from there for the
    // answer.
    BrxSimGetParsedAddress(id, &a);
    return ok("0 device=" + std::to_string(a.device) + " property=" + std::to_string(a.property) +
              " reference=" + std::to_string(a.reference) + " kind=" + std::to_string(a.kind));
}

HostCommands::Answer HostCommands::read(const Words& w) {
    uint32_t id = 0;
    Answer e;
    if (w.size() < 2)
        return err(BRX_ERR_PARAM, "usage: read NAME");
    // The plug-in gets the tag's value buffer holding the tag's value, as a
    // host hands it: a read that stores nothing (a priority tag's) leaves
    // the value as it was.
    if (!find_tag(w[1], &id, &e) || !encode_value(id, nullptr, &e))
        return e;
    // Must outlive io, which points into it. A failed read returns before store_buffer, so the tag
    // keeps its value.
    std::string address;
    XDI_TAG_IO io = tag_io(id, &address);
    int rc = plugin_.call(XDI_OP_READ, &io);
    if (rc != 0)
        return err(rc, "read failed");
    store_buffer(id, io.tagType);
    return ok("0 " + decode_value(id, io.tagType));
}

HostCommands::Answer HostCommands::write(const Words& w) {
    uint32_t id = 0;
    Answer e;
    if (w.size() < 2)
        return err(BRX_ERR_PARAM, "usage: write NAME [VALUE]");
    // With no VALUE word a null text is passed, and encode_value takes the tag's current value for
    // the write.
    if (!find_tag(w[1], &id, &e) || !encode_value(id, w.size() > 2 ? &w[2] : nullptr, &e))
        return e;
    std::string address;
    XDI_TAG_IO io = tag_io(id, &address);
    int rc = plugin_.call(XDI_OP_WRITE, &io);
    if (rc != 0)
        return err(rc, "write failed");
    // The written value, as the plug-in left it in the buffer (a priority
    // tag's relinquish keeps its slot), is the tag's value from now on.
    store_buffer(id, io.tagType);
    return ok("0 " + decode_value(id, io.tagType));
}

// Changes the tag's value in the runtime without calling the plug-in; use write to send a value
// through it. The tag's buffer is not touched either, but read and a write without a value refill
// it from the runtime.
HostCommands::Answer HostCommands::set(const Words& w) {
    uint32_t id = 0, type = 0;
    Answer e;
    if (w.size() < 3)
        return err(BRX_ERR_PARAM, "usage: set NAME VALUE");
    if (!find_tag(w[1], &id, &e))
        return e;
    BrxGetGateFormat(client_, id, &type);
    double v = 0.0;
    uint16_t rc;
    if (type == BRX_TYPE_TEXT)
        rc = BrxPutGateStr(client_, id, 2, w[2].c_str(), 0);
    else if (parse_double(w[2], &v))
        rc = BrxPutGateVal(client_, id, 2, v, 0, 0);
    else
        return err(BRX_ERR_PARAM, "not a number: " + w[2]);
    return rc == BRX_OK ? ok() : err(rc, "set failed");
}

HostCommands::Answer HostCommands::get(const Words& w) {
    uint32_t id = 0, type = 0, flags = 0;
    Answer e;
    if (w.size() < 2)
        return err(BRX_ERR_PARAM, "usage: get NAME");
    if (!find_tag(w[1], &id, &e))
        return e;
    BrxGetGateFormat(client_, id, &type);
    BrxGetGateFlags(client_, id, &flags);
    std::string value;
    if (type == BRX_TYPE_TEXT) {
        char text[kValueCapacity] = {};
        BrxGetGateStr(client_, 11, id, text, sizeof text, 0);
        value = quoted(text);
    } else {
        double v = 0.0;
        BrxGetGateVal(client_, 11, id, &v, 0, 0);
        value = number(v);
    }
    // The answer is the value, the type number and the flags, in that order; a script has to split
    // it with quoting in mind, as texts may hold spaces.
    return ok(value + " " + std::to_string(type) + " " + std::to_string(flags));
}

HostCommands::Answer HostCommands::alerts(const Words& w) {
    if (w.size() == 3 && w[1] == "refuse" && (w[2] == "on" || w[2] == "off")) {
        BrxSimRefuseAlarms(w[2] == "on" ? 1 : 0);
        return ok();
    }
    if (w.size() != 1)
        return err(BRX_ERR_PARAM, "usage: alerts [refuse on|off]");
    // Called once for the count and once to fill the list. The smaller of the two counts is used,
    // so a list that grows or shrinks in between is not read past its end.
    uint32_t n = BrxSimListAlerts(nullptr, 0);
    std::vector<BRX_SIM_ALERT> list(n);
    n = std::min<uint32_t>(n, BrxSimListAlerts(list.data(), n));
    std::string text = std::to_string(n);
    for (uint32_t i = 0; i < n; ++i)
        text += "\n" + alert_line(list[i]);
    return ok(text);
}

HostCommands::Answer HostCommands::alert(const Words& w) {
    uint32_t id = 0;
    if (w.size() != 3 || !parse_u32(w[2], &id))
        return err(BRX_ERR_PARAM, "usage: alert ack|end|erase ID");
    uint16_t rc;
    if (w[1] == "ack")
        rc = BrxSimStampAlert(id, BRX_STAMP_ACKNOWLEDGE);
    else if (w[1] == "end")
        rc = BrxSimStampAlert(id, BRX_STAMP_END);
    else if (w[1] == "erase")
        rc = BrxSimEraseAlert(id);
    else
        return err(BRX_ERR_PARAM, "usage: alert ack|end|erase ID");
    return rc == BRX_OK ? ok() : err(rc, "no alert " + w[2]);
}

HostCommands::Answer HostCommands::history(const Words& w) {
    uint32_t id = 0;
    Answer e;
    // Without FROM and TO the query spans the whole 32-bit time range. The usage check below
    // parses the two words straight into the query, whose tag is filled in once the name is found.
    BRX_HIST_QUERY q{0, 0, UINT32_MAX, 0};
    if (w.size() != 2 && !(w.size() == 4 && parse_u32(w[2], &q.from) && parse_u32(w[3], &q.to)))
        return err(BRX_ERR_PARAM, "usage: history NAME [FROM TO]");
    if (!find_tag(w[1], &id, &e))
        return e;
    q.tagId = id;
    uint32_t handle = 0;
    if (uint16_t rc = BrxYfqOpenEx(client_, 0, BRX_HIST_READ, 0, &q, &handle); rc != BRX_OK)
        return err(rc, "cannot open the history");
    std::vector<BRX_HIST_REC> recs;
    BRX_HIST_REC chunk[32];
    // n carries the room in and the number of records out, and a chunk that is not full ends the
    // loop. For 70 records the chunks are 32, 32 and 6; for 64 a third, empty chunk ends it.
    for (uint32_t n = 32; n == 32;) {
        if (BrxYfqReadEx(handle, &n, chunk) != BRX_OK)
            break;
        recs.insert(recs.end(), chunk, chunk + n);
    }
    BrxYfqClose(handle);
    std::string text = std::to_string(recs.size());
    for (const auto& r : recs)
        text += "\n- time=" + std::to_string(r.time) + " ms=" + std::to_string(r.milliseconds) +
                " kind=" + std::to_string(r.kind) + " value=" + number(r.value);
    return ok(text);
}

std::string HostCommands::errlog_path() const {
    char folder[4096];
    BrxGetFilePathSufix(BRX_PATH_WORKDIR, folder, sizeof folder, nullptr, 0);
    // No separator is added, so the runtime's folder must end with one. The errlog command and the
    // errlog wait both use this path.
    return std::string(folder) + "host-error.log";
}

HostCommands::Answer HostCommands::errlog(const Words&) {
    // A log that does not exist yet reads as no lines, so the answer is "OK 0" and not an error.
    std::ifstream in(errlog_path());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string text = std::to_string(lines.size());
    for (const auto& l : lines)
        text += "\n- " + l;
    return ok(text);
}

HostCommands::Answer HostCommands::browse(const Words&) {
    // Both functions are required up front, because a list that was handed out must be given back
    // through the second one.
    if (plugin_.browse() == nullptr || plugin_.browse_free() == nullptr)
        return err(BRX_ERR_NOT_FOUND, "the plug-in has no XdiBrowseEx");
    XDI_BROWSE b{sizeof(XDI_BROWSE), 0, nullptr};
    int rc = plugin_.browse()(0, &b);
    if (rc != 0)
        return err(rc, "browse failed");
    std::string text = std::to_string(b.count);
    for (uint32_t i = 0; b.entries != nullptr && i < b.count; ++i)
        text += "\n- " +
                quoted(std::string(b.entries[i].address,
                                   strnlen(b.entries[i].address, sizeof b.entries[i].address))) +
                " " + std::to_string(b.entries[i].tagType);
    // Released only after the entries have been copied into the text, since b.entries belongs to
    // the plug-in.
    plugin_.browse_free()(0, &b);
    return ok(text);
}

HostCommands::Answer HostCommands::xref(const Words&) {
    if (plugin_.xref() == nullptr || plugin_.xref_release() == nullptr)
        return err(BRX_ERR_NOT_FOUND, "the plug-in has no BrxXRefGetXdiBcnData");
    XDI_XREF_ENTRY* entries = nullptr;
    uint16_t count = 0;
    // Success is 1 here, while the plug-in's other calls answer 0 for success.
    if (plugin_.xref()(&entries, &count) != 1)
        return err(BRX_ERR_REFUSED, "cross-reference failed");
    std::string text = std::to_string(count);
    for (uint16_t i = 0; entries != nullptr && i < count; ++i)
        text += "\n- " + std::to_string(entries[i].tagId) + " " +
                quoted(std::string(entries[i].name, strnlen(entries[i].name, 48)));
    plugin_.xref_release()(entries);
    return ok(text);
}

HostCommands::Answer HostCommands::env(const Words& w) {
    if (w.size() < 3 || w[1] != "set")
        return err(BRX_ERR_PARAM, "usage: env set KEY VALUE");
    uint16_t rc = BrxSimSetEnv(w[2].c_str(), w.size() > 3 ? w[3].c_str() : "");
    return rc == BRX_OK ? ok() : err(rc, "bad key");
}

// The password is hashed by the runtime and never repeated in an answer.
HostCommands::Answer HostCommands::users(const Words& w) {
    if (w.size() < 4 || w.size() > 5 || w[1] != "add" || (w.size() == 5 && w[4] != "admin"))
        return err(BRX_ERR_PARAM, "usage: users add NAME PASSWORD [admin]");
    uint16_t rc = BrxSimAddUser(w[2].c_str(), w[3].c_str(), w.size() == 5 ? 1 : 0);
    return rc == BRX_OK ? ok() : err(rc, "cannot add user " + w[2]);
}

HostCommands::Answer HostCommands::wait(const Words& w) {
    uint32_t ms = 0;
    if (w.size() != 4 && w.size() != 5)
        return err(BRX_ERR_PARAM, "usage: wait value NAME V MS | alerts N MS | errlog TEXT MS");
    // The time-out is the last word in every form, whether the command has four or five words.
    if (!parse_u32(w.back(), &ms))
        return err(BRX_ERR_PARAM, "bad time-out " + w.back());
    std::function<bool()> cond;
    if (w[1] == "value" && w.size() == 5) {
        uint32_t id = 0;
        double want = 0.0;
        Answer e;
        if (!parse_double(w[3], &want))
            return err(BRX_ERR_PARAM, "not a number: " + w[3]);
        if (!find_tag(w[2], &id, &e))
            return e;
        // The comparison is exact, with no tolerance. v starts as NaN, which equals nothing, so it
        // cannot match by chance.
        cond = [this, id, want] {
            double v = NAN;
            return BrxGetGateVal(client_, 11, id, &v, 0, 0) == BRX_OK && v == want;
        };
    } else if (w[1] == "alerts" && w.size() == 4) {
        uint32_t n = 0;
        if (!parse_u32(w[2], &n))
            return err(BRX_ERR_PARAM, "bad count " + w[2]);
        // Waits for exactly n alerts, not at least n: if the count goes from 1 to 3 between two
        // polls, waiting for 2 goes on.
        cond = [n] { return BrxSimListAlerts(nullptr, 0) == n; };
    } else if (w[1] == "errlog" && w.size() == 4) {
        std::string path = errlog_path(), text = w[2];
        // Path and text are captured by value because the condition runs after this block has
        // ended. The file is read anew on each poll, so added lines are seen, and a text already
        // in the log matches at once.
        cond = [path, text] {
            std::ifstream in(path);
            std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            return all.find(text) != std::string::npos;
        };
    } else {
        return err(BRX_ERR_PARAM, "usage: wait value NAME V MS | alerts N MS | errlog TEXT MS");
    }
    // The lock taken in run is held for the whole wait, so an end_plugin from another thread is
    // delayed until the condition holds or the time is up.
    return wait_for(cond, ms) ? ok() : err(BRX_TIMEOUT, "timed out");
}

HostCommands::Answer HostCommands::shutdown(const Words&) {
    // The runtime is shut down first and the plug-in ended after it. The answer does not ask to
    // stop reading, so further commands can follow.
    BrxSimShutdown();
    end_plugin();
    return ok();
}

HostCommands::Answer HostCommands::quit(const Words&) {
    // The only answer that sets the quit flag. It does not end the plug-in; that is left to
    // end_plugin.
    return {true, true, "OK"};
}
