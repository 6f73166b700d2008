// dmq.ini: a version header, then page records {u32 tag, u32 length, data},
// each found by a scan from the start of the records.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AllPropPages.h"
#include "dmq_ini_records.h"
#include "replace_file.h"

namespace {

constexpr char kHeaderPrefix[] = "VERSION=";
constexpr char kHeader[] = "VERSION=02"; // written with its zero byte
// The eight characters of the prefix, two digits and the zero byte make 11 bytes.
constexpr size_t kHeaderSize = sizeof kHeader;
constexpr char kIniName[] = "dmq.ini";
constexpr size_t kLogRecordSize = 28;

// Reads exactly size bytes at offset; false when the file is shorter.
bool ReadAt(int fd, off_t offset, void* out, size_t size) {
    uint8_t* p = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < size) {
        // pread may deliver less than asked, hence the loop. It does not move the file position,
        // so each scan can start at its own offset.
        ssize_t n = pread(fd, p + done, size - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Puts the bytes together the same way on any host: 1C 00 00 00 gives 28. The casts come before
// the shifts because a high byte of 0x80 or more would overflow a signed int.
uint32_t LittleEndian(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Gives 0 for a file without the header or shorter than it, and 2 for "VERSION=02".
unsigned ReadVersion(int fd) {
    char header[kHeaderSize] = {};
    if (!ReadAt(fd, 0, header, kHeaderSize) ||
        std::memcmp(header, kHeaderPrefix, sizeof kHeaderPrefix - 1) != 0) {
        return 0;
    }
    unsigned version = 0;
    // At most three characters follow the prefix within the header, so version cannot overflow.
    for (size_t i = sizeof kHeaderPrefix - 1;
         i < kHeaderSize && header[i] >= '0' && header[i] <= '9'; ++i) {
        version = version * 10 + static_cast<unsigned>(header[i] - '0');
    }
    return version;
}

// Scans the records from start for tag and reads its data; false when the
// scan runs out of file first.
bool FindRecord(int fd, off_t start, off_t fileSize, uint32_t tag, std::vector<uint8_t>& data) {
    off_t at = start;
    uint8_t head[8];
    while (ReadAt(fd, at, head, sizeof head)) {
        uint32_t length = LittleEndian(head + 4);
        at += static_cast<off_t>(sizeof head);
        // Checked before the resize, so a damaged length cannot ask for gigabytes. With 100 bytes
        // in the file and at at 90, a length of 20 exceeds the 10 left and ends the scan.
        if (static_cast<off_t>(length) > fileSize - at) {
            return false;
        }
        // The first record with the tag wins; one of length 0 counts as found, with empty data.
        if (LittleEndian(head) == tag) {
            data.resize(length);
            return ReadAt(fd, at, data.data(), length);
        }
        at += static_cast<off_t>(length);
    }
    return false;
}

// The length stands before the data, so the record is encoded into a writer of its own first.
template <typename Encode> void PutRecord(IniWriter& file, uint32_t tag, Encode encode) {
    IniWriter record;
    encode(record);
    file.U32(tag);
    file.U32(static_cast<uint32_t>(record.Data().size()));
    file.Bytes(record.Data().data(), record.Data().size());
}

} // namespace

// A page whose record is missing or cut off keeps the values target already had, so the caller
// sets defaults beforehand. True means that the file could be opened, not that every page was
// found.
bool loadAllProps(const char* path, AllPropPages& target) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    // Only a regular file has an st_size that FindRecord can use as its limit.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    unsigned version = ReadVersion(fd);
    // Without a header the records begin at the very start of the file.
    off_t start = version >= 1 ? static_cast<off_t>(kHeaderSize) : 0;
    std::vector<uint8_t> data;
    // All pages share data as their buffer; a reader is valid only until the next decode call
    // refills it.
    auto decode = [&](uint32_t tag, auto step) {
        if (FindRecord(fd, start, st.st_size, tag, data)) {
            IniReader in(data.data(), data.size());
            step(in);
        }
    };
    decode(kIniTagLog, [&](IniReader& in) {
        // Any other length leaves the log page untouched.
        if (data.size() == kLogRecordSize) {
            DecodeLog(in, target.log);
        }
    });
    decode(kIniTagTimeSync, [&](IniReader& in) { DecodeTimeSync(in, target.timeSync); });
    decode(kIniTagOtherAlarms,
           [&](IniReader& in) { DecodeOtherAlarms(in, version, target.otherAlarms); });
    decode(kIniTagHistory, [&](IniReader& in) { DecodeHistory(in, version, target.history); });
    decode(kIniTagGeneral, [&](IniReader& in) { DecodeGeneral(in, target.general); });
    decode(kIniTagBackup, [&](IniReader& in) { DecodeBackup(in, target.backup); });
    close(fd);
    return true;
}

// Builds the whole file in memory before ReplaceFile touches the disk. The order of the records is
// free, since loadAllProps searches for each tag from the start.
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

// When the folder cannot be found the bare file name is returned, which is relative to the current
// directory.
std::string DmqIniPath() {
    char folder[4096] = {};
    char extension[16] = {};
    std::string path;
    if (BrxGetFilePathSufix(BRX_PATH_WORKDIR, folder, sizeof folder, extension, sizeof extension) ==
        BRX_OK) {
        path = folder;
    }
    // An empty path gets no slash, or the file would land in the root directory.
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + kIniName;
}
