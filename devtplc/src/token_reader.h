// Reads the token file back, one token a line, each with the input line it
// came from, and reports the errors of the token stream.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace devtplc {

class TokenReader {
public:
    explicit TokenReader(std::FILE* file) : file_(file) {}

    // Moves to the next token. At the end of the file, or on a line too long
    // to be a token, reports the error and returns false.
    bool Next();

    const std::string& text() const { return text_; }
    unsigned line() const { return line_; }
    bool Is(std::string_view token) const { return text_ == token; }

    // Reports "<line> Error: <message>" for the current token; returns false so
    // that a failing step can end with `return tokens.Fail(...)`.
    bool Fail(const std::string& message) { return FailText(" " + message); }
    // The same with the text glued to "Error:" as it stands.
    bool FailText(const std::string& text);
    void Warn(const std::string& message) const;

    // Whether an error has been reported already.
    bool failed() const { return failed_; }

private:
    std::FILE* file_;
    std::string text_;
    unsigned line_ = 0;
    unsigned fileLine_ = 0;
    bool failed_ = false;
};

} // namespace devtplc
