// The host macro file and the image zone tables, written by hand and, for
// the zones, also by the host stand-in.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "HostAlarmFiles.h"
#include "plx_process.h"
#include "plx_testenv.h"

namespace {

using Names = std::vector<std::string>;

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(HostMacroFile, NamesComeFromEveryThirdLineAfterTheHeader) {
    plxtest::TempDir dir;
    const std::string path = dir.file("brxmacro");
    struct Case {
        const char* text;
        Names names;
    } cases[] = {
        {"header <not me>\r\n<Start pump>\r\nbody <no>\r\nbody\r\n  x <Stop pump> y\r\nb\r\nb\r\n",
         {"Start pump", "Stop pump"}},
        // A name line without "<" adds nothing; the next name is still three lines on.
        {"h\nno name here\n<skip>\n<skip>\n<Third>\nb\nb\nopen < only\n", {"Third"}},
        {"h\n<Only>", {"Only"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        WriteText(path, c.text);
        EXPECT_EQ(dmq::ReadHostMacroNames(path), c.names) << c.text;
    }
    // Lines are cut at 254 characters, so a ">" beyond them is not seen.
    WriteText(path, "h\n<" + std::string(252, 'a') + ">\n");
    EXPECT_EQ(dmq::ReadHostMacroNames(path), Names{std::string(252, 'a')});
    WriteText(path, "h\n<" + std::string(253, 'a') + ">\n");
    EXPECT_EQ(dmq::ReadHostMacroNames(path), Names{});
    EXPECT_EQ(dmq::ReadHostMacroNames(dir.file("missing")), Names{});
}

struct ZoneFile {
    uint32_t version = 703;
    size_t record = 45;
    Names zones;
    uint32_t tableOffset = 4 + 110;
    uint32_t tableLength = 0; // 0: exactly the records
    uint16_t count = 0;       // 0: the number of zones
};

void PutU32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>(v >> (8 * i));
}

std::string ZoneBytes(const ZoneFile& z) {
    std::string out(z.tableOffset, '\0');
    PutU32(out, 0, z.version);
    const uint16_t count = z.count != 0 ? z.count : static_cast<uint16_t>(z.zones.size());
    PutU32(out, 16, z.tableOffset);
    PutU32(out, 20, z.tableLength != 0 ? z.tableLength : 2 + z.zones.size() * z.record);
    out += static_cast<char>(count & 0xFF);
    out += static_cast<char>(count >> 8);
    for (const std::string& name : z.zones) {
        std::string record(z.record, 'x'); // filler after the zero shows a wrong stride
        record.replace(0, std::min(name.size() + 1, z.record), name.c_str(),
                       std::min(name.size() + 1, z.record));
        out += record;
    }
    return out;
}

TEST(ImageZoneFile, VersionsAndRecordSizes) {
    plxtest::TempDir dir;
    const std::string path = dir.file("plant.img");
    const Names three{"Boiler", "Chiller", "Roof"};
    struct Case {
        ZoneFile file;
        Names names;
    } cases[] = {
        {{703, 45, three}, three},
        {{703u | 0x80000000u, 45, three}, three},
        {{703u | 0x40000000u, 45, three}, three},
        {{910, 189, three}, three},
        {{930, 189, three}, three},
        {{800, 125, three}, three},
        {{901, 125, three}, three},
        {{700, 28, three}, three},
        {{1, 28, three}, three},
        {{600, 28, three}, {}},
        {{704, 45, three}, {}},
        // A name without a zero ends with its record.
        {{703, 45, {std::string(45, 'n'), "Next"}}, {std::string(45, 'n'), "Next"}},
    };
    for (const Case& c : cases) {
        WriteText(path, ZoneBytes(c.file));
        EXPECT_EQ(dmq::ReadImageZoneNames(path), c.names) << c.file.version;
    }
}

TEST(ImageZoneFile, NothingBeyondTheTableOrTheFileIsRead) {
    plxtest::TempDir dir;
    const std::string path = dir.file("plant.img");
    // The count claims 60000 zones; the table of 90 bytes holds one record.
    ZoneFile huge{703, 45, {"A", "B"}, 4 + 110, 90, 60000};
    WriteText(path, ZoneBytes(huge));
    EXPECT_EQ(dmq::ReadImageZoneNames(path), Names{"A"});
    // A table longer than the file: only the records inside the file.
    ZoneFile past{703, 45, {"A", "B"}, 4 + 110, 60000, 60000};
    std::string bytes = ZoneBytes(past);
    bytes.resize(bytes.size() - 1);
    WriteText(path, bytes);
    EXPECT_EQ(dmq::ReadImageZoneNames(path), Names{"A"});
    // A table that starts outside the file, a short header, an empty file.
    ZoneFile outside{703, 45, {"A"}};
    bytes = ZoneBytes(outside);
    PutU32(bytes, 16, 0xFFFFFFF0u);
    WriteText(path, bytes);
    EXPECT_EQ(dmq::ReadImageZoneNames(path), Names{});
    WriteText(path, ZoneBytes(outside).substr(0, 18));
    EXPECT_EQ(dmq::ReadImageZoneNames(path), Names{});
    WriteText(path, "");
    EXPECT_EQ(dmq::ReadImageZoneNames(path), Names{});
    EXPECT_EQ(dmq::ReadImageZoneNames(dir.file("missing.img")), Names{});
}

// The files as the host stand-in writes and locates them.
TEST(HostAlarmFiles, FilesOfTheHost) {
    plxtest::TempDir dir;
    WriteText(dir.file("config.txt"), "image plant version=703 zones=Boiler,Chiller,Roof\n"
                                      "image tower version=910 zones=Top\n");
    WriteText(dir.file("script.txt"), "quit\n");
    std::string host = (plxtest::build_dir() / "bin" / "brxhost").string();
    std::string plugin = (plxtest::build_dir() / "tests" / "libdmqtestplugin.so").string();
    std::string cmd = host + " --workdir " + dir.path().string() + " --plugin " + plugin +
                      " --config " + dir.file("config.txt") + " --script " +
                      dir.file("script.txt") + " > " + dir.file("out.txt") + " 2>&1";
    plxtest::ChildProcess p({"/bin/sh", "-c", cmd});
    ASSERT_EQ(p.wait_exit(std::chrono::seconds(60)), 0) << plxtest::slurp(dir.file("out.txt"));
    WriteText(dir.file("brxmacro"), "h\n<Alarm horn>\nb\nb\n");

    // The host library locates its files in the current folder.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(dmq::HostImageZoneNames("plant"), (Names{"Boiler", "Chiller", "Roof"}));
    EXPECT_EQ(dmq::HostImageZoneNames("tower"), Names{"Top"});
    EXPECT_EQ(dmq::HostImageZoneNames("absent"), Names{});
    EXPECT_EQ(dmq::HostImageZoneNames("../plant"), Names{});
    EXPECT_EQ(dmq::HostMacroNames(), Names{"Alarm horn"});
    std::filesystem::current_path(previous);
}

} // namespace
