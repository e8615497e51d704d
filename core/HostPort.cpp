/*
 * Converts between text and values for addresses, decimal numbers and hex. The functions keep no
 * state and report bad input through their return value, a Result with a message or an empty
 * optional, rather than by throwing. Splitting an address leaves the port as text, so a caller
 * that needs a number parses and range-checks it separately.
 */
#include "HostPort.h"

#include <limits>

namespace vesk {

// Splits at the last colon: "[::1]:1080" gives "::1" and "1080", and ":1080" gives an empty host.
// A bare "::1" fails, because the part before its last colon still contains one. An empty port is
// accepted.
Result<HostPortText> SplitHostPort(std::string_view hp) {
  auto fail = [&](std::string_view why) { return Error("address " + std::string(hp) + ": " + std::string(why)); };
  std::size_t colon = hp.rfind(':');
  if (colon == std::string_view::npos) return fail("missing port in address");
  HostPortText out;
  if (!hp.empty() && hp.front() == '[') {
    std::size_t close = hp.find(']');
    if (close == std::string_view::npos) return fail("missing ']' in address");
    // Has to come before the next test, which reads the character after the bracket.
    if (close + 1 == hp.size()) return fail("missing port in address");
    // The closing bracket must stand right before the last colon; "[::1]x:80" fails here as a
    // missing port.
    if (close + 1 != colon)
      return fail(hp[close + 1] == ':' ? "too many colons in address" : "missing port in address");
    out.host = std::string(hp.substr(1, close - 1));
    if (out.host.find('[') != std::string::npos || out.host.find(']') != std::string::npos) {
      return fail("unexpected '[' in address");
    }
  } else {
    out.host = std::string(hp.substr(0, colon));
    if (out.host.find(':') != std::string::npos) return fail("too many colons in address");
    if (out.host.find('[') != std::string::npos) return fail("unexpected '[' in address");
    if (out.host.find(']') != std::string::npos) return fail("unexpected ']' in address");
  }
  out.port = std::string(hp.substr(colon + 1));
  return out;
}

// Keeps control bytes in a client's host name from breaking up a log line: a line feed becomes
// \x0a. The backslash is escaped too, so escaped output cannot be confused with literal text.
// Bytes from 0x80 up pass unchanged.
std::string printableHost(std::string_view host) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(host.size());
  for (char c : host) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || byte == '\\') {
      out += "\\x";
      out += kDigits[byte >> 4];
      out += kDigits[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// A colon in the host marks an IPv6 address, which gets brackets so that SplitHostPort can take
// the result apart again. The host must come without brackets.
std::string JoinHostPort(std::string_view host, std::string_view port) {
  std::string out;
  if (host.find(':') != std::string_view::npos) {
    out += '[';
    out += host;
    out += ']';
  } else {
    out += host;
  }
  out += ':';
  out += port;
  return out;
}

std::string JoinHostPort(std::string_view host, std::uint16_t port) { return JoinHostPort(host, std::to_string(port)); }

// Accepts one leading sign and then digits only; an empty text, a lone sign or a space is a syntax
// error.
Result<long long> ParseDecimal(std::string_view text) {
  auto syntax = [&] { return Error("strconv.Atoi: parsing \"" + std::string(text) + "\": invalid syntax"); };
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return syntax();
  long long value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return syntax();
    // Tested before multiplying, since signed overflow is undefined. At 922337203685477580 a
    // further 7 just fits the maximum, while for an 8 the limit drops to 922337203685477579 and
    // the number is refused.
    if (value > (std::numeric_limits<long long>::max() - (c - '0')) / 10) {
      return Error("strconv.Atoi: parsing \"" + std::string(text) + "\": value out of range");
    }
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

std::optional<std::uint8_t> hexNibble(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// Empty text decodes to zero bytes rather than failing, so callers that need a fixed size must
// check it. "4f" gives 4 << 4 | 15, which is 79.
std::optional<Bytes> DecodeHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes out;
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    auto hi = hexNibble(text[i]);
    auto lo = hexNibble(text[i + 1]);
    if (!hi || !lo) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(*hi << 4 | *lo));
  }
  return out;
}

std::string EncodeHex(ByteView bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

}  // namespace vesk
