#pragma once

#include <string>
#include <string_view>

namespace dsview {

// Text made safe for XML and HTML character data and attribute values (the
// apostrophe as &#39;, which both read), and well-formed whatever bytes it
// holds: a control character other than tab, newline and carriage return,
// and every byte that is not part of a valid UTF-8 character, becomes
// U+FFFD.
std::string XmlEscape(std::string_view text);

}  // namespace dsview
