/*
 * Turns lines of words into calls on the simulated host runtime. load_config reads a file line by
 * line and hands each line to apply_config_line, which splits it, skips blank and # lines and
 * picks the action by the first word. Tags, images and groups have helpers that check their words
 * before calling the runtime; the other kinds are passed on directly. Nothing is kept here between
 * lines, so what a line changes lives in the runtime or, for an image with zones, in a file.
 */
#include "config_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "brx_sim.h"
#include "image_zone_file.h"
#include "text_tokens.h"

namespace {

bool flag_word(const std::vector<std::string>& w, const char* key) {
    return word_value(w, 2, key, "0") == "1";
}

bool add_tag(const std::vector<std::string>& w, std::string* error) {
    BRX_SIM_TAG t{};
    // Kept in a local because t.address points at its characters; a temporary would be gone before
    // BrxSimAddTag is called.
    std::string address = word_value(w, 2, "address");
    t.name = w[1].c_str();
    t.address = address.c_str();
    if (!parse_u32(word_value(w, 2, "type"), &t.type) ||
        !parse_u32(word_value(w, 2, "driver", "0"), &t.driver) ||
        !parse_double(word_value(w, 2, "value", "0"), &t.value)) {
        *error = "tag needs type=T and numbers for driver= and value=";
        return false;
    }
    t.history = flag_word(w, "history");
    t.odbc = flag_word(w, "odbc");
    t.deleted = flag_word(w, "deleted");
    return BrxSimAddTag(&t, nullptr) == BRX_OK;
}

// Empty items are dropped: "a,,b," gives a and b, and an empty text gives an empty list.
std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream s(text);
    std::string item;
    while (std::getline(s, item, ','))
        if (!item.empty())
            items.push_back(item);
    return items;
}

bool add_image(const std::vector<std::string>& w, std::string* error) {
    if (w[1].find('/') != std::string::npos ||
        BrxSimAddListItem(BRX_SIM_LIST_IMAGES, 0, w[1].c_str()) != BRX_OK) {
        *error = "bad image name";
        return false;
    }
    std::string zones = word_value(w, 2, "zones");
    if (zones.empty())
        return true;
    uint32_t version = 0;
    if (!parse_u32(word_value(w, 2, "version"), &version)) {
        *error = "image with zones needs version=V";
        return false;
    }
    char folder[4096], ext[32];
    // The path is built as folder + name + "." + ext, so the folder must end with its separator
    // and the suffix must come without a dot.
    BrxGetFilePathSufix(BRX_PATH_IMAGES, folder, sizeof folder, ext, sizeof ext);
    std::error_code ec;
    // The result in ec is not looked at: a folder that could not be made shows up as a failed
    // write below.
    std::filesystem::create_directories(folder, ec);
    if (!write_image_zone_file(std::string(folder) + w[1] + "." + ext, version,
                               split_list(zones))) {
        *error = "cannot write the image file";
        return false;
    }
    return true;
}

bool add_group(uint32_t list, const std::vector<std::string>& w, std::string* error) {
    uint32_t value = 0;
    // The size is checked here because apply_config_line sends group lines on before its own check
    // for a name.
    if (w.size() < 3 || !parse_u32(w[1], &value) ||
        BrxSimAddListItem(list, value, w[2].c_str()) != BRX_OK) {
        *error = "expected a number and a name";
        return false;
    }
    return true;
}

} // namespace

bool apply_config_line(const std::string& line, std::string* error) {
    auto words = split_words(line);
    if (!words) {
        *error = "unclosed quote";
        return false;
    }
    const auto& w = *words;
    if (w.empty() || w[0][0] == '#')
        return true;
    const std::string& kind = w[0];
    if (kind == "access-group")
        return add_group(BRX_SIM_LIST_ACCESS_GROUPS, w, error);
    if (kind == "alert-group")
        return add_group(BRX_SIM_LIST_ALERT_GROUPS, w, error);
    if (w.size() < 2) {
        *error = "missing name: " + kind;
        return false;
    }
    if (kind == "tag")
        return add_tag(w, error);
    if (kind == "env")
        return BrxSimSetEnv(w[1].c_str(), w.size() > 2 ? w[2].c_str() : "") == BRX_OK;
    if (kind == "station")
        BrxSimSetStation(w[1].c_str());
    else if (kind == "user")
        BrxSimSetUser(w[1].c_str());
    else if (kind == "window")
        return BrxSimAddListItem(BRX_SIM_LIST_WINDOWS, 0, w[1].c_str()) == BRX_OK;
    else if (kind == "sublevel")
        return BrxSimAddListItem(BRX_SIM_LIST_SUBLEVELS, 0, w[1].c_str()) == BRX_OK;
    else if (kind == "image")
        return add_image(w, error);
    else {
        *error = "unknown line: " + kind;
        return false;
    }
    return true;
}

bool load_config(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Preset for the failures that set no text, such as a runtime call that refuses a tag.
        // Lines before the bad one stay applied.
        std::string reason = "bad value";
        if (!apply_config_line(line, &reason)) {
            *error = path + ":" + std::to_string(number) + ": " + reason;
            return false;
        }
    }
    return true;
}
