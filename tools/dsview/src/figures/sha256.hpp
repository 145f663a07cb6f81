#pragma once

// SHA-256 of a byte string, as sha256sum(1) prints it: 64 lower-case hex
// digits. check uses it to recognise the canonical result file.

#include <span>
#include <string>

namespace dsview {

std::string Sha256Hex(std::span<const unsigned char> bytes);

}  // namespace dsview
