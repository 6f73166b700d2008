/*
 * Splits each record of the token file into an input line number and a token, and puts that number
 * in front of errors and warnings. Next() replaces the current token, so references to the old
 * text change with it.
 */
#include "token_reader.h"

#include "console.h"
#include "line_reader.h"

namespace devtplc {

bool TokenReader::Next() {
    std::string record;
    switch (ReadLine(file_, record, kMaxTokenLine)) {
    case LineResult::End:
        return Fail("unexpected EOF");
    case LineResult::TooLong:
        failed_ = true;
        // This record is not counted yet, hence the + 1; the number is a line of the token file,
        // not of the input.
        Say(Format("Error: Line %u is too long\n", fileLine_ + 1));
        return false;
    case LineResult::Line:
        break;
    }
    ++fileLine_;
    // "%04u <token>": the input line, one blank, the token.
    const size_t blank = record.find(' ');
    unsigned line = 0;
    for (size_t i = 0; i < blank && i < record.size(); ++i)
        line = line * 10 + static_cast<unsigned>(record[i] - '0');
    line_ = line;
    text_ = blank == std::string::npos ? std::string() : record.substr(blank + 1);
    return true;
}

bool TokenReader::FailText(const std::string& text) {
    failed_ = true;
    Say(Format("%u Error:%s\n", line_, text.c_str()));
    return false;
}

void TokenReader::Warn(const std::string& message) const {
    Say(Format("%u Warning: %s\n", line_, message.c_str()));
}

} // namespace devtplc
