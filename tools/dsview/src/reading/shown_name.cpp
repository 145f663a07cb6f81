/*
 * ShownName first checks the name one character at a time with PrintableCharacterLength and
 * returns it untouched when every character is printable. Otherwise it walks the name again,
 * adding printable characters inside plain quotes and each rejected byte, one at a time, as an
 * escape inside $'...'. The flag escaping records which kind of quote is open.
 */
#include "src/reading/shown_name.hpp"

namespace dsview {

std::size_t PrintableCharacterLength(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char first = byte(0);
    if (first < 0x20 || first == 0x7f) return 0;
    if (first < 0x80) return 1;
    std::size_t length = 0;
    char32_t code = 0, least = 0;
    // The lead byte fixes the length, its payload bits and the least code point that length may
    // carry; 0x80 to 0xc1 and 0xf5 to 0xff reach the else branch. For C3 A9 the code becomes (3 <<
    // 6) | 0x29 = 0xE9, which is at least 0x80, so the length is 2.
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2, code = first & 0x1f, least = 0x80;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3, code = first & 0x0f, least = 0x800;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4, code = first & 0x07, least = 0x10000;
    } else {
        return 0;  // a continuation byte, or a lead byte of no valid sequence
    }
    if (text.size() < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(k) & 0x3f);
    }
    // An overlong form fails the least check: E0 80 80 yields code 0, below 0x800.
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
    if (code < 0xa0) return 0;  // C1 control characters
    if (code == 0xfffe || code == 0xffff) return 0;
    return length;
}

std::string ShownName(std::string_view name) {
    bool plain = true;
    // A length of 0 sets plain to false and ends the loop at the first byte that starts no
    // printable character.
    for (std::size_t at = 0; at < name.size() && plain;) {
        const std::size_t length = PrintableCharacterLength(name.substr(at));
        plain = length != 0;
        at += length;
    }
    if (plain) return std::string(name);

    // ls's form: '...' around printable runs, $'...' around escaped runs,
    // '\'' for an apostrophe. The closing quote of the whole name closes a
    // $'...' that ends it.
    std::string shown = "'";
    bool escaping = false;  // inside $'...'
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = PrintableCharacterLength(name.substr(at));
        if (length == 0) {
            if (!escaping) shown += "'$'";
            escaping = true;
            const auto c = static_cast<unsigned char>(name[at++]);
            switch (c) {
                case '\a': shown += "\\a"; break;
                case '\b': shown += "\\b"; break;
                case '\f': shown += "\\f"; break;
                case '\n': shown += "\\n"; break;
                case '\r': shown += "\\r"; break;
                case '\t': shown += "\\t"; break;
                case '\v': shown += "\\v"; break;
                default:
                    shown += '\\';
                    // Any other byte becomes three octal digits, so 0xff gives \377.
                    shown += static_cast<char>('0' + (c >> 6));
                    shown += static_cast<char>('0' + ((c >> 3) & 7));
                    shown += static_cast<char>('0' + (c & 7));
            }
            continue;
        }
        // An apostrophe closes whichever quote is open, adds an escaped one and reopens a plain
        // quote, so no '' is needed after it.
        if (name[at] == '\'') {
            shown += "'\\''";
            escaping = false;
        } else {
            if (escaping) shown += "''";
            escaping = false;
            shown.append(name.substr(at, length));
        }
        at += length;
    }
    return shown + "'";
}

}  // namespace dsview
