#include "src/formats/xml_escape.hpp"

#include "src/reading/shown_name.hpp"

namespace dsview {

std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        const std::size_t length = PrintableCharacterLength(text.substr(at));
        if (length == 0) {
            // A byte XML may not hold (a control character, a byte that is
            // not UTF-8): the replacement character, so that the page stays
            // well-formed whatever it is given. Names come here already
            // shown by ShownName, which leaves none of these.
            out += (c == '\t' || c == '\n' || c == '\r') ? std::string(1, c) : std::string("\xef\xbf\xbd");
            ++at;
            continue;
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

}  // namespace dsview
