#pragma once

#include <string>
#include <string_view>

namespace dsview {

// Text made safe for XML and HTML character data and attribute values (the
// apostrophe as &#39;, which both read).
std::string XmlEscape(std::string_view text);

}  // namespace dsview
