#pragma once
// "host:port" texts as the core's flags and the node address use them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/Result.h"

namespace vesk {

struct HostPortText {
  std::string host;  // no brackets
  std::string port;
};

// Splits "host:port" or "[v6]:port"; errors read "address X: missing port in address" etc.
Result<HostPortText> SplitHostPort(std::string_view hostport);

// host:port, with the host in square brackets when it contains a colon.
std::string JoinHostPort(std::string_view host, std::string_view port);
std::string JoinHostPort(std::string_view host, std::uint16_t port);

// A decimal integer with an optional sign, as the --server port is read (no range check).
Result<long long> ParseDecimal(std::string_view text);

// A host (or "host:port") from a client as log lines print it: control bytes, DEL and the
// backslash become \xNN, so a name cannot end a line or steer a terminal. UTF-8 stays as it is.
std::string printableHost(std::string_view host);

std::optional<std::uint8_t> hexNibble(char c);
// Either letter case; nullopt for an odd length or a non-hex character.
std::optional<Bytes> DecodeHex(std::string_view text);
std::string EncodeHex(ByteView bytes);

}  // namespace vesk
