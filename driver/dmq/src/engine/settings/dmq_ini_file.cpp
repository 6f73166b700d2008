// dmq.ini: a version header, then page records {u32 tag, u32 length, data};
// the first record of each tag is the page record's.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "AllPropPages.h"
#include "dmq_ini_records.h"
#include "replace_file.h"

namespace {

constexpr char kHeaderPrefix[] = "VERSION=";
constexpr char kHeader[] = "VERSION=02"; // written with its zero byte
constexpr size_t kHeaderSize = sizeof kHeader;
constexpr char kIniName[] = "dmq.ini";
constexpr size_t kLogRecordSize = 28;

// The whole file; false when it cannot be opened or is no regular file.
// A file that shrinks while it is read is taken as far as it was read.
bool ReadFile(const char* path, std::vector<uint8_t>& bytes) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    bytes.resize(done);
    close(fd);
    return true;
}

uint32_t LittleEndian(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

unsigned ReadVersion(std::span<const uint8_t> file) {
    if (file.size() < kHeaderSize ||
        std::memcmp(file.data(), kHeaderPrefix, sizeof kHeaderPrefix - 1) != 0) {
        return 0;
    }
    unsigned version = 0;
    for (size_t i = sizeof kHeaderPrefix - 1; i < kHeaderSize && file[i] >= '0' && file[i] <= '9';
         ++i) {
        version = version * 10 + static_cast<unsigned>(file[i] - '0');
    }
    return version;
}

// The data of the first record of each tag, found in one pass over the
// records: a scan per page record read the head of every record before
// it, so a file of many small records took seconds. The pass ends where a
// head or a length runs past the end of the file, as each scan did.
std::map<uint32_t, std::span<const uint8_t>> IndexRecords(std::span<const uint8_t> file,
                                                          size_t start) {
    constexpr size_t kHeadSize = 8;
    std::map<uint32_t, std::span<const uint8_t>> records;
    for (size_t at = start; at <= file.size() && file.size() - at >= kHeadSize;) {
        const uint32_t tag = LittleEndian(file.data() + at);
        const uint32_t length = LittleEndian(file.data() + at + 4);
        at += kHeadSize;
        if (length > file.size() - at) {
            break;
        }
        records.emplace(tag, file.subspan(at, length));
        at += length;
    }
    return records;
}

template <typename Encode> void PutRecord(IniWriter& file, uint32_t tag, Encode encode) {
    IniWriter record;
    encode(record);
    file.U32(tag);
    file.U32(static_cast<uint32_t>(record.Data().size()));
    file.Bytes(record.Data().data(), record.Data().size());
}

} // namespace

bool loadAllProps(const char* path, AllPropPages& target) {
    std::vector<uint8_t> file;
    if (!ReadFile(path, file)) {
        return false;
    }
    const unsigned version = ReadVersion(file);
    const auto records = IndexRecords(file, version >= 1 ? kHeaderSize : 0);
    auto decode = [&](uint32_t tag, auto step) {
        const auto found = records.find(tag);
        if (found != records.end()) {
            IniReader in(found->second.data(), found->second.size());
            step(in, found->second.size());
        }
    };
    decode(kIniTagLog, [&](IniReader& in, size_t size) {
        if (size == kLogRecordSize) {
            DecodeLog(in, target.log);
        }
    });
    decode(kIniTagTimeSync, [&](IniReader& in, size_t) { DecodeTimeSync(in, target.timeSync); });
    decode(kIniTagOtherAlarms,
           [&](IniReader& in, size_t) { DecodeOtherAlarms(in, version, target.otherAlarms); });
    decode(kIniTagHistory,
           [&](IniReader& in, size_t) { DecodeHistory(in, version, target.history); });
    decode(kIniTagGeneral, [&](IniReader& in, size_t) { DecodeGeneral(in, target.general); });
    decode(kIniTagBackup, [&](IniReader& in, size_t) { DecodeBackup(in, target.backup); });
    return true;
}

bool storeAllProp(const char* path, AllPropPages& source) {
    IniWriter file;
    file.Bytes(kHeader, kHeaderSize);
    PutRecord(file, kIniTagGeneral, [&](IniWriter& w) { EncodeGeneral(w, source.general); });
    PutRecord(file, kIniTagLog, [&](IniWriter& w) { EncodeLog(w, source.log); });
    PutRecord(file, kIniTagTimeSync, [&](IniWriter& w) { EncodeTimeSync(w, source.timeSync); });
    PutRecord(file, kIniTagOtherAlarms,
              [&](IniWriter& w) { EncodeOtherAlarms(w, source.otherAlarms); });
    PutRecord(file, kIniTagHistory, [&](IniWriter& w) { EncodeHistory(w, source.history); });
    PutRecord(file, kIniTagBackup, [&](IniWriter& w) { EncodeBackup(w, source.backup); });

    return ReplaceFile(path, file.Data().data(), file.Data().size());
}

std::string DmqIniPath() {
    char folder[4096] = {};
    char extension[16] = {};
    std::string path;
    if (BrxGetFilePathSufix(BRX_PATH_WORKDIR, folder, sizeof folder, extension, sizeof extension) ==
        BRX_OK) {
        path = folder;
    }
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + kIniName;
}
