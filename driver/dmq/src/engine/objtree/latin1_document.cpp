/*
 * Prints an XML document to a file as ISO-8859-1 by filtering what tinyxml2's printer writes.
 * Latin1Printer overrides Write, where Utf8Character picks out UTF-8 sequences to be replaced by
 * character references. The Visit overrides raise a flag around markup in which a reference would
 * not be expanded, and Write then passes the octets through. WriteLatin1Document owns the file and
 * reports whether all of it was written.
 */
#include "latin1_document.h"

#include <cstdio>

namespace {

using tinyxml2::XMLPrinter;

// The ranges leave out the surrogates D800 to DFFF as well as FFFE and FFFF. They begin at 0x80
// because ASCII is refused earlier, by its lead octet.
bool XmlAllows(char32_t code) {
    return (code >= 0x80 && code < 0xD800) || (code >= 0xE000 && code <= 0xFFFD) ||
           (code >= 0x10000 && code <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence of two to four octets at
// text, of a character XML allows, and that character; 0 for anything else
// (an ASCII octet, a stray or overlong sequence, a surrogate).
size_t Utf8Character(const unsigned char* text, size_t size, char32_t& code) {
    const unsigned char lead = text[0];
    // C0 and C1 could only start overlong forms and F5 upwards would pass 10FFFF, so neither
    // counts as a lead octet.
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || length > size)
        return 0;
    // Keeps the payload bits of the lead octet. For C3 A9 the length is 2 and the mask 1F, leaving
    // 3; the loop then makes 3 << 6 | 29 = E9.
    code = lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (text[i] & 0x3F);
    }
    // Indexed by length: the smallest character that needs that many octets. E0 80 80 decodes to
    // 0, below 0x800, and is refused as overlong.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    return code >= kShortest[length] && XmlAllows(code) ? length : 0;
}

class Latin1Printer final : public XMLPrinter {
public:
    explicit Latin1Printer(FILE* file) : XMLPrinter(file) {}

    bool Visit(const tinyxml2::XMLText& text) override {
        // Only a CDATA section is held verbatim; ordinary text may carry references.
        Verbatim hold(*this, text.CData());
        return XMLPrinter::Visit(text);
    }
    bool Visit(const tinyxml2::XMLComment& comment) override {
        Verbatim hold(*this, true);
        return XMLPrinter::Visit(comment);
    }
    bool Visit(const tinyxml2::XMLDeclaration& declaration) override {
        Verbatim hold(*this, true);
        return XMLPrinter::Visit(declaration);
    }
    bool Visit(const tinyxml2::XMLUnknown& unknown) override {
        Verbatim hold(*this, true);
        return XMLPrinter::Visit(unknown);
    }

protected:
    // A sequence is recognised only when it lies whole within one call; octets of an incomplete
    // one go out as they are.
    void Write(const char* data, size_t size) override {
        if (verbatim_) {
            XMLPrinter::Write(data, size);
            return;
        }
        const auto* octets = reinterpret_cast<const unsigned char*>(data);
        size_t kept = 0; // octets from here on are written as they are
        for (size_t at = 0; at < size;) {
            char32_t code = 0;
            const size_t length = Utf8Character(octets + at, size - at, code);
            if (length == 0) {
                ++at;
                continue;
            }
            XMLPrinter::Write(data + kept, at - kept);
            // The longest reference, "&#x10FFFF;", takes 10 characters and the terminator, so it
            // fits.
            char reference[16];
            const int n =
                std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(code));
            XMLPrinter::Write(reference, static_cast<size_t>(n));
            at += length;
            kept = at;
        }
        XMLPrinter::Write(data + kept, size - kept);
    }

private:
    // Text that no reference may enter: the printer writes it unchanged
    // while this lives.
    class Verbatim {
    public:
        Verbatim(Latin1Printer& printer, bool on) : printer_(printer) { printer_.verbatim_ = on; }
        // Clears the flag instead of restoring an earlier value, so two holds must not nest.
        ~Verbatim() { printer_.verbatim_ = false; }

    private:
        Latin1Printer& printer_;
    };

    bool verbatim_ = false;
};

} // namespace

bool WriteLatin1Document(const tinyxml2::XMLDocument& doc, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    Latin1Printer printer(file);
    doc.Print(&printer);
    const bool written = std::ferror(file) == 0;
    // fclose comes first in the expression so that the file is closed even after a failed write.
    // It also flushes the buffer and can fail itself, while ferror had to be asked before the
    // stream was gone.
    return std::fclose(file) == 0 && written;
}
