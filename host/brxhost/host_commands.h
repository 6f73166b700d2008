// The commands brxhost takes from its script or socket, each answered with
// "OK ..." or "ERR <code> <text>" (list answers add one "- ..." line per item).
#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "options.h"
#include "plugin.h"

class HostCommands {
public:
    struct Answer {
        bool ok = true;
        bool quit = false;
        std::string text;
    };

    HostCommands(Plugin& plugin, const HostOptions& options, uint8_t client);

    Answer run(const std::string& line);
    // EndXdi once, when the plug-in was cold-started and has not been ended;
    // from any thread, after the command that runs has ended.
    void end_plugin();

private:
    using Words = std::vector<std::string>;
    using Handler = Answer (HostCommands::*)(const Words&);
    static constexpr uint32_t kValueCapacity = 256;
    using ValueBuffer = std::array<char, kValueCapacity>;

    Answer cold_start(const Words&);
    Answer warm_start(const Words&);
    Answer info(const Words&);
    Answer operation(const Words&);
    Answer end_xdi(const Words&);
    Answer parse(const Words&);
    Answer read(const Words&);
    Answer write(const Words&);
    Answer set(const Words&);
    Answer get(const Words&);
    Answer alerts(const Words&);
    Answer alert(const Words&);
    Answer history(const Words&);
    Answer errlog(const Words&);
    Answer browse(const Words&);
    Answer xref(const Words&);
    Answer env(const Words&);
    Answer users(const Words&);
    Answer wait(const Words&);
    Answer shutdown(const Words&);
    Answer quit(const Words&);

    int parse_tag(uint32_t tagId);
    bool find_tag(const std::string& name, uint32_t* tagId, Answer* error);
    XDI_TAG_IO tag_io(uint32_t tagId, std::string* address);
    bool encode_value(uint32_t tagId, const std::string* text, Answer* error);
    std::string decode_value(uint32_t tagId, uint32_t type);
    void store_buffer(uint32_t tagId, uint32_t type);
    std::string errlog_path() const;

    Plugin& plugin_;
    const HostOptions& options_;
    uint8_t client_;
    bool cold_started_ = false;
    bool ended_ = false;
    std::map<uint32_t, ValueBuffer> buffers_;
    std::map<std::string, Handler> handlers_;
    std::recursive_mutex running_; // one command (or the end) at a time
};
