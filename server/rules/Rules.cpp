#include "rules/Rules.h"

#include <array>

namespace vesk::rules {
namespace {

// UTF-8 forms of the non-ASCII white space characters (U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000), so a list pasted with a no-break space still trims.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

bool isAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Length of the white space character at the front (or back) of `s`, 0 when there is none.
std::size_t spaceAt(std::string_view s, bool front) {
  if (s.empty()) {
    return 0;
  }
  if (isAsciiSpace(front ? s.front() : s.back())) {
    return 1;
  }
  for (std::string_view w : kWideSpaces) {
    if (front ? s.starts_with(w) : s.ends_with(w)) {
      return w.size();
    }
  }
  return 0;
}

std::string_view trimSpace(std::string_view s) {
  while (std::size_t n = spaceAt(s, true)) {
    s.remove_prefix(n);
  }
  while (std::size_t n = spaceAt(s, false)) {
    s.remove_suffix(n);
  }
  return s;
}

// Calls `fn` with every trimmed line that is neither empty nor a comment.
template <class Fn>
void forEachEntry(std::string_view text, Fn fn) {
  while (!text.empty()) {
    const auto nl = text.find('\n');
    const std::string_view line = trimSpace(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    if (!line.empty() && line.front() != '#') {
      fn(line);
    }
  }
}

}  // namespace

std::string NormalizeName(std::string_view name) {
  name = trimSpace(name);
  if (name.ends_with('.')) {
    name.remove_suffix(1);
  }
  std::string out(name);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

std::vector<std::string> ParseSuffixes(std::string_view text) {
  std::vector<std::string> out;
  forEachEntry(text, [&](std::string_view line) { out.push_back(NormalizeName(line)); });
  return out;
}

std::vector<IPNet> ParseCNIPs(std::string_view text) {
  std::vector<IPNet> out;
  forEachEntry(text, [&](std::string_view line) {
    if (auto net = IPNet::parse(line)) {
      out.push_back(*net);
    }
  });
  return out;
}

Blocklist ParseBlocklist(std::string_view text) {
  Blocklist out;
  forEachEntry(text, [&](std::string_view line) {
    if (auto net = IPNet::parse(line)) {
      out.IPs.push_back(*net);
    } else {
      out.Domains.push_back(NormalizeName(line));
    }
  });
  return out;
}

Bundle ParseBundle(std::string_view cnTxt, std::string_view intlTxt, std::string_view blockTxt,
                   std::string_view cnipTxt) {
  Bundle b;
  b.CN = ParseSuffixes(cnTxt);
  b.INTL = ParseSuffixes(intlTxt);
  b.Blocklist = ParseBlocklist(blockTxt);
  b.CNIPs = ParseCNIPs(cnipTxt);
  return b;
}

}  // namespace vesk::rules
