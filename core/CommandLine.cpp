/*
 * Turns command-line arguments, a key line read from a descriptor and a server address into
 * checked settings. Parsing only stores the flags' text; decodeCredentials later turns the hex sid
 * and the key line into the fixed-size fields of the same Config, so it needs a Config whose
 * SidHex is already set. Failures come back as values with a message, and nothing here prints or
 * exits.
 */
#include "CommandLine.h"

#include <unistd.h>

#include <cerrno>

#include "HostPort.h"

namespace vesk {
namespace {

struct FlagSpec {
  const char* name;
  const char* kind;  // "string" or "" for the switch
  const char* description;
  const char* defaultText;
};

// Used only for the help text: parseFlags matches names itself and an omitted flag keeps Config's
// initial value, so a new flag or default must be changed in both places.
constexpr FlagSpec kFlags[] = {
    {"all-tunnel", "", "disable CN split, tunnel all traffic", nullptr},
    {"server", "string", "vesk server address", "127.0.0.1:8443"},
    {"sid", "string", "Session ID hex (8 chars)", nullptr},
    {"socks5", "string", "SOCKS5 listen address", ":1080"},
};

std::string flagList() {
  std::string out = "Usage of vesk-client:\n";
  for (const FlagSpec& f : kFlags) {
    out += "  -";
    out += f.name;
    if (*f.kind) {
      out += ' ';
      out += f.kind;
    }
    out += "\n    \t";
    out += f.description;
    if (f.defaultText) {
      out += " (default \"";
      out += f.defaultText;
      out += "\")";
    }
    out += '\n';
  }
  return out;
}

std::optional<bool> parseBool(const std::string& v) {
  for (const char* t : {"1", "t", "T", "TRUE", "true", "True"}) {
    if (v == t) return true;
  }
  for (const char* f : {"0", "f", "F", "FALSE", "false", "False"}) {
    if (v == f) return false;
  }
  return std::nullopt;
}

FlagOutcome syntaxError(const std::string& message) { return {std::nullopt, 2, message + "\n" + flagList()}; }

}  // namespace

// Expects args without the program name, since the first word without a dash ends parsing. A
// repeated flag overwrites the earlier value.
FlagOutcome parseFlags(const std::vector<std::string>& args) {
  Config cfg;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 2 || arg[0] != '-') break;  // first non-flag ends the flags
    std::size_t dashes = arg[1] == '-' ? 2 : 1;
    if (dashes == 2 && arg.size() == 2) break;  // "--" terminator
    std::string name = arg.substr(dashes);
    if (name.empty() || name[0] == '-' || name[0] == '=') return syntaxError("bad flag syntax: " + arg);
    std::optional<std::string> value;
    // Splits at the first '=', so "-server=a=b" yields "a=b", and "-sid=" yields an empty value
    // that still counts as given.
    if (std::size_t eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    if (name == "h" || name == "help") return {std::nullopt, 0, flagList()};
    if (name == "all-tunnel") {
      // The switch takes a value only after '=': in "-all-tunnel false" it turns on, and "false"
      // then ends the flags.
      if (value) {
        auto b = parseBool(*value);
        if (!b) return syntaxError("invalid boolean value \"" + *value + "\" for -" + name + ": parse error");
        cfg.AllTunnel = *b;
      } else {
        cfg.AllTunnel = true;
      }
      continue;
    }
    std::string* target = nullptr;
    if (name == "socks5") target = &cfg.Socks5Addr;
    if (name == "server") target = &cfg.ServerAddr;
    if (name == "sid") target = &cfg.SidHex;
    if (!target) return syntaxError("flag provided but not defined: -" + name);
    if (!value) {
      if (i + 1 >= args.size()) return syntaxError("flag needs an argument: -" + name);
      // The next argument is taken whatever it looks like: "-sid -server" stores "-server" as the
      // sid.
      value = args[++i];
    }
    *target = *value;
  }
  return {cfg, 0, {}};
}

// Reads single bytes so that nothing after the newline is consumed from fd. An empty line gives an
// empty string; end of input before any byte gives nullopt.
std::optional<std::string> readKeyLine(int fd) {
  std::string line;
  bool any = false;
  for (;;) {
    char c;
    ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    line += c;
  }
  if (!any) return std::nullopt;
  return line;
}

// The sizes are compared before copying because the destinations are fixed. A bad key leaves the
// new SID already written in cfg.
Error decodeCredentials(Config& cfg, const std::string& keyLine) {
  auto sid = DecodeHex(cfg.SidHex);
  if (!sid || sid->size() != cfg.SID.size()) return Error(kBadSid);
  std::copy(sid->begin(), sid->end(), cfg.SID.begin());
  auto key = DecodeHex(keyLine);
  if (!key || key->size() != cfg.SessionKey.size()) return Error(kBadKey);
  std::copy(key->begin(), key->end(), cfg.SessionKey.begin());
  return {};
}

Result<ServerEndpoint> parseServerAddr(const std::string& serverAddr) {
  auto split = SplitHostPort(serverAddr);
  if (!split) return Error("invalid --server: " + split.error().message());
  auto port = ParseDecimal(split->port);
  if (!port) return Error("invalid --server port: " + port.error().message());
  // No range check here: an out-of-range port fails when the server is dialed.
  return ServerEndpoint{split->host, *port};
}

}  // namespace vesk
