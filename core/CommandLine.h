#pragma once
// vesk-client's flags, the key line on standard input, and the start-up checks. Parsing is
// separate from exiting so tests can drive every outcome in-process.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Result.h"

namespace vesk {

struct Config {
  std::string Socks5Addr = ":1080";
  std::string ServerAddr = "127.0.0.1:8443";
  std::string SidHex;
  std::array<std::uint8_t, 32> SessionKey{};
  std::array<std::uint8_t, 4> SID{};
  bool AllTunnel = false;
};

// What the flag parser decided: either flags to go on with, or an exit with this status after
// writing `output` to standard error.
struct FlagOutcome {
  std::optional<Config> config;
  int exitStatus = 0;
  std::string output;
};

FlagOutcome parseFlags(const std::vector<std::string>& args);

inline constexpr const char* kUsage =
    "Usage: vesk-client --sid <hex> [--socks5 :1080] [--server 127.0.0.1:8443] [--all-tunnel]\n";
inline constexpr const char* kBadSid = "invalid --sid: must be 8 hex chars (4 bytes)";
inline constexpr const char* kBadKey = "invalid session key on stdin: must be 64 hex chars (32 bytes)";

// The first line of fd, without its line feed and a carriage return just before it. Reads one
// byte at a time so nothing past the line is consumed. nullopt when input ends before any byte.
std::optional<std::string> readKeyLine(int fd);

// Steps 4 and 5 of start-up: decode sid and key into cfg, or the fatal message.
Error decodeCredentials(Config& cfg, const std::string& keyLine);

struct ServerEndpoint {
  std::string host;
  long long port = 0;
};
// Splits --server; errors read "invalid --server: ..." / "invalid --server port: ...".
Result<ServerEndpoint> parseServerAddr(const std::string& serverAddr);

}  // namespace vesk
