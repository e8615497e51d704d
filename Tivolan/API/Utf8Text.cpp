#include "API/Utf8Text.h"

namespace Utf8Text {
namespace {

// Walks the bytes with the WHATWG UTF-8 decoder and reports each well-formed sequence and each
// replacement (as an empty view); stops as soon as the sink returns false.
template <typename Sink>
void decode(std::string_view bytes, Sink&& sink) {
  std::size_t start = 0;
  int needed = 0;
  int seen = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (needed == 0) {
      start = i;
      ++i;
      if (b <= 0x7F) {
        if (!sink(bytes.substr(start, 1))) return;
      } else if (b >= 0xC2 && b <= 0xDF) {
        needed = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        if (b == 0xE0) lower = 0xA0;
        if (b == 0xED) upper = 0x9F;
        needed = 2;
      } else if (b >= 0xF0 && b <= 0xF4) {
        if (b == 0xF0) lower = 0x90;
        if (b == 0xF4) upper = 0x8F;
        needed = 3;
      } else if (!sink(std::string_view())) {
        return;
      }
      continue;
    }
    if (b < lower || b > upper) {
      // The maximal subpart ends before this byte, which starts over without being consumed.
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      if (!sink(std::string_view())) return;
      continue;
    }
    lower = 0x80;
    upper = 0xBF;
    ++i;
    if (++seen == needed) {
      needed = seen = 0;
      if (!sink(bytes.substr(start, i - start))) return;
    }
  }
  if (needed != 0) sink(std::string_view());
}

}  // namespace

bool isValid(std::string_view bytes) {
  bool valid = true;
  decode(bytes, [&](std::string_view sequence) { return valid = !sequence.empty(); });
  return valid;
}

std::optional<std::string> validated(std::string_view bytes) {
  if (!isValid(bytes)) return std::nullopt;
  return std::string(bytes);
}

std::string repaired(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  decode(bytes, [&](std::string_view sequence) {
    out.append(sequence.empty() ? std::string_view("\xEF\xBF\xBD") : sequence);
    return true;
  });
  return out;
}

}  // namespace Utf8Text
