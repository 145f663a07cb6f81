#pragma once

#include <string>

namespace dsview {

// Text made safe for XML character data and attribute values.
std::string XmlEscape(const std::string& text);

}  // namespace dsview
