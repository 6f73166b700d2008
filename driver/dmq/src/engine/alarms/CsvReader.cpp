/*
 * Loads a whole file into memory and walks it with one position, pos_. ReadField takes fields
 * through Next, which stops in front of a line feed and stays there until NextLine steps over it.
 * A caller therefore reads as many fields as it wants and then calls NextLine, which also skips
 * any fields left unread.
 */
#include "CsvReader.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char kQuote = '"';
constexpr char kSeparator = ';';
constexpr int kEndOfLine = -1;
} // namespace

bool CCsvReader::Read(const char* path, bool missingIsError) {
    Clear();
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT && !missingIsError;
    }
    // A shared lock keeps a cooperating writer out while the file is read.
    bool ok = flock(fd, LOCK_SH | LOCK_NB) == 0;
    struct stat st {};
    ok = ok && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        data_.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (ok && done < data_.size()) {
            ssize_t n = read(fd, data_.data() + done, data_.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A read of 0 bytes before the buffer is full means the file has shrunk, and it counts
            // as a failure.
            ok = n > 0;
            done += ok ? static_cast<size_t>(n) : 0;
        }
    }
    close(fd);
    if (!ok) {
        Clear();
    }
    return ok;
}

int CCsvReader::Next(bool take) {
    // Skipping CRs makes CRLF and LF files read alike; a CR inside a quoted field is dropped too.
    while (pos_ < data_.size() && data_[pos_] == '\r') {
        ++pos_;
    }
    if (pos_ >= data_.size() || data_[pos_] == '\n') {
        return kEndOfLine;
    }
    // Going through unsigned char keeps byte 0xFF at 255, apart from the -1 of kEndOfLine.
    unsigned char c = static_cast<unsigned char>(data_[pos_]);
    if (take) {
        ++pos_;
    }
    return c;
}

bool CCsvReader::ReadField(std::string& field) {
    field.clear();
    int c = Next(true);
    // With "a;" the first call gives a and consumes the separator, and the second finds the line's
    // end and returns false.
    if (c == kEndOfLine) {
        return false;
    }
    if (c != kQuote) {
        for (; c != kEndOfLine && c != kSeparator; c = Next(true)) {
            field.push_back(static_cast<char>(c));
        }
        return true;
    }
    // The field "a"";b" is read as a";b: the second quote of the pair is data, and the semicolon
    // does not separate inside quotes. A quoted field left open ends with its line.
    for (c = Next(true); c != kEndOfLine; c = Next(true)) {
        if (c != kQuote) {
            field.push_back(static_cast<char>(c));
            continue;
        }
        // After a quote: the line's end or a separator ends the field, any
        // other character is data (so a doubled quote stands for one).
        c = Next(true);
        if (c == kEndOfLine || c == kSeparator) {
            return true;
        }
        field.push_back(static_cast<char>(c));
    }
    return true;
}

bool CCsvReader::NextLine() {
    while (pos_ < data_.size() && data_[pos_] != '\n') {
        ++pos_;
    }
    if (pos_ < data_.size()) {
        ++pos_;
        ++line_;
    }
    return pos_ < data_.size();
}

void CCsvReader::Rewind() {
    pos_ = 0;
    line_ = 0;
}

unsigned CCsvReader::GetProgress() const {
    return data_.empty() ? 0 : static_cast<unsigned>(pos_ * 100 / data_.size());
}

void CCsvReader::Clear() {
    data_.clear();
    data_.shrink_to_fit();
    Rewind();
}
