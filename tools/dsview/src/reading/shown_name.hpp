#pragma once

// A file's name as dsview shows it, in a message, a table, a picture or a
// page. A name is any bytes but '\0' and may hold escape sequences that
// would drive a terminal, or bytes that are not UTF-8, which no XML or HTML
// page may hold. Such a name is shown as ls shows it on a terminal (its
// shell-escape quoting): in single quotes, every byte that is a control
// character or not part of a printable UTF-8 character written as $'\NNN'
// (or $'\n', $'\t', ...), so that the shown name is printable ASCII and
// UTF-8 and, pasted into a shell, names the same file. A name of printable
// characters alone is shown as it is.

#include <string>
#include <string_view>

namespace dsview {

std::string ShownName(std::string_view name);

// The length of the printable UTF-8 character that starts `text`, or 0 where
// its first byte is a control character (C0, DEL, C1), starts no valid UTF-8
// sequence (an overlong form, a surrogate, beyond U+10FFFF, cut short) or
// starts U+FFFE or U+FFFF, which XML does not allow.
std::size_t PrintableCharacterLength(std::string_view text);

}  // namespace dsview
