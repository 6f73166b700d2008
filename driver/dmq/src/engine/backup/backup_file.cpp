// Little-endian reading and writing of backup and contents files.
#include <sys/stat.h>

#include "BackupFiles.h"

CBackupFile::~CBackupFile() {
    Close();
}

bool CBackupFile::Create(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "wb");
    failed_ = false;
    return file_ != nullptr;
}

bool CBackupFile::Open(const std::string& path) {
    Close();
    file_ = std::fopen(path.c_str(), "rb");
    failed_ = false;
    return file_ != nullptr;
}

bool CBackupFile::Close() {
    if (file_ == nullptr)
        return !failed_;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return closed && !failed_;
}

bool CBackupFile::WriteU32(uint32_t value) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
        static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return WriteBytes(bytes, sizeof bytes);
}

bool CBackupFile::WriteBytes(const void* data, size_t size) {
    if (file_ == nullptr)
        return false;
    if (size != 0 && std::fwrite(data, 1, size, file_) != size)
        failed_ = true;
    return !failed_;
}

bool CBackupFile::RewriteU32(long position, uint32_t value) {
    if (file_ == nullptr)
        return false;
    const long end = std::ftell(file_);
    if (end < 0 || std::fseek(file_, position, SEEK_SET) != 0) {
        failed_ = true;
        return false;
    }
    WriteU32(value);
    if (std::fseek(file_, end, SEEK_SET) != 0)
        failed_ = true;
    return !failed_;
}

long CBackupFile::Position() const {
    return file_ == nullptr ? -1 : std::ftell(file_);
}

bool CBackupFile::ReadU32(uint32_t& value) {
    unsigned char bytes[4];
    if (!ReadBytes(bytes, sizeof bytes))
        return false;
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

bool CBackupFile::ReadBytes(void* data, size_t size) {
    if (file_ == nullptr)
        return false;
    return size == 0 || std::fread(data, 1, size, file_) == size;
}

uint64_t CBackupFile::Length() const {
    struct stat status {};
    if (file_ == nullptr || fstat(fileno(file_), &status) != 0 || status.st_size < 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

uint64_t CBackupFile::Remaining() const {
    const long position = Position();
    const uint64_t length = Length();
    if (position < 0 || static_cast<uint64_t>(position) >= length)
        return 0;
    return length - static_cast<uint64_t>(position);
}
