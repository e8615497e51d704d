#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-8 checks and repairs for texts that arrive as raw bytes.
namespace Utf8Text {

// True when the bytes are well-formed UTF-8 (no surrogates, no overlongs, nothing above U+10FFFF).
bool isValid(std::string_view bytes);

// The bytes when they are well-formed UTF-8, else empty.
std::optional<std::string> validated(std::string_view bytes);

// Decodes the bytes as UTF-8, replacing every maximal subpart of an ill-formed sequence by one
// U+FFFD (the Unicode Standard's recommended practice, as the WHATWG decoder does), and encodes
// the result again. Well-formed sequences, zero bytes included, pass unchanged.
std::string repaired(std::string_view bytes);

}  // namespace Utf8Text
