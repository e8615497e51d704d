// vesk-client's flags, the key line on standard input and the start-up checks, driven in-process.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CommandLine.h"
#include "support/RowName.h"

namespace vesk {
namespace {

using testrows::PrintTo;

// ---- parseFlags ----------------------------------------------------------------------------

struct FlagCase {
  const char* name;
  std::vector<std::string> args;
  int exitStatus;  // -1: parsing goes on to start-up
  // For cases that go on: what the config must hold.
  std::string socks5 = ":1080";
  std::string server = "127.0.0.1:8443";
  std::string sid;
  bool allTunnel = false;
  // For cases that stop: a fragment of what goes to standard error.
  std::string outputHas;
};

// One fixture serves both outcomes: the sign of a row's exit status decides which half of the test
// body applies.
class ParseFlagsTest : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ParseFlagsTest, Outcome) {
  const FlagCase& c = GetParam();
  FlagOutcome out = parseFlags(c.args);
  if (c.exitStatus < 0) {
    // ASSERT, not EXPECT, because the lines below dereference the config.
    ASSERT_TRUE(out.config.has_value()) << out.output;
    EXPECT_EQ(out.config->Socks5Addr, c.socks5);
    EXPECT_EQ(out.config->ServerAddr, c.server);
    EXPECT_EQ(out.config->SidHex, c.sid);
    EXPECT_EQ(out.config->AllTunnel, c.allTunnel);
    return;
  }
  // A parse that stops hands out no config, even when good flags came before the bad one.
  EXPECT_FALSE(out.config.has_value());
  EXPECT_EQ(out.exitStatus, c.exitStatus);
  // An empty fragment is found in any text, so a stopping row must name one to check the output at
  // all.
  EXPECT_NE(out.output.find(c.outputHas), std::string::npos) << out.output;
}

// Rows are filled by position, so those that stop pass empty fillers and false to reach the output
// fragment. Status 2 marks a usage error and 0 a request for help. A value is split off at the
// first equals sign: "--server=a=b:1" gives the server "a=b:1". Messages name a flag with one dash
// however it was typed, so "--sid" is reported as "-sid".
const FlagCase kFlagCases[] = {
    {"NoFlagsGiveDefaults", {}, -1},
    {"TwoDashesSeparateValues",
     {"--sid", "1234abcd", "--socks5", "127.0.0.1:1081", "--server", "[::1]:8443", "--all-tunnel"},
     -1,
     "127.0.0.1:1081",
     "[::1]:8443",
     "1234abcd",
     true},
    {"OneDashSeparateValues", {"-sid", "ABCDEF01", "-server", "n:1"}, -1, ":1080", "n:1", "ABCDEF01"},
    {"ValueAfterEquals", {"--sid=00ff00ff", "-socks5=:2000"}, -1, ":2000", "127.0.0.1:8443", "00ff00ff"},
    {"EqualsKeepsLaterEquals", {"--server=a=b:1"}, -1, ":1080", "a=b:1"},
    {"EmptyValueAfterEquals", {"--sid="}, -1},
    {"LaterFlagWins", {"--sid", "11111111", "--sid", "22222222"}, -1, ":1080", "127.0.0.1:8443", "22222222"},
    {"AllTunnelFalse", {"--all-tunnel=false"}, -1},
    {"AllTunnelTrueWord", {"-all-tunnel=true"}, -1, ":1080", "127.0.0.1:8443", "", true},
    {"AllTunnelOne", {"--all-tunnel=1"}, -1, ":1080", "127.0.0.1:8443", "", true},
    // The switch never takes the next argument as its value.
    {"SwitchLeavesNextArgument", {"--all-tunnel", "false"}, -1, ":1080", "127.0.0.1:8443", "", true},
    {"MissingValue", {"--sid"}, 2, {}, {}, {}, false, "flag needs an argument: -sid"},
    {"MissingValueAfterOthers", {"--sid", "1234abcd", "--server"}, 2, {}, {}, {}, false, "-server"},
    {"UndefinedFlag", {"--verbose"}, 2, {}, {}, {}, false, "flag provided but not defined: -verbose"},
    {"UndefinedAfterGoodFlags", {"--sid", "1234abcd", "-x"}, 2, {}, {}, {}, false, "not defined: -x"},
    {"BadBool", {"--all-tunnel=maybe"}, 2, {}, {}, {}, false, "invalid boolean value \"maybe\""},
    {"ThreeDashes", {"---sid", "1"}, 2, {}, {}, {}, false, "bad flag syntax"},
    {"HelpShort", {"-h"}, 0, {}, {}, {}, false, "SOCKS5 listen address"},
    {"HelpLong", {"--help"}, 0, {}, {}, {}, false, "vesk server address"},
    {"HelpWinsOverLaterErrors", {"-help", "--undefined"}, 0, {}, {}, {}, false, "Session ID hex (8 chars)"},
    {"SyntaxErrorListsFlags", {"--nope"}, 2, {}, {}, {}, false, "disable CN split, tunnel all traffic"},
};

// The row name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Flags, ParseFlagsTest, ::testing::ValuesIn(kFlagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The defaults are looked for with their quotation marks, as the help text prints them.
TEST(ParseFlagsTest, FlagListShowsDefaults) {
  FlagOutcome out = parseFlags({"--help"});
  EXPECT_NE(out.output.find("\"127.0.0.1:8443\""), std::string::npos) << out.output;
  EXPECT_NE(out.output.find("\":1080\""), std::string::npos) << out.output;
}

// ---- readKeyLine ---------------------------------------------------------------------------

// A pipe whose write end the test fills (and optionally closes) before the read.
class KeyPipe {
 public:
  // A constructor cannot use ASSERT, which returns a value-less failure, so a failed pipe is only
  // recorded here. Close-on-exec keeps both ends out of child processes.
  KeyPipe() { EXPECT_EQ(::pipe2(fds_, O_CLOEXEC), 0); }
  ~KeyPipe() {
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }
  // The test writes before anything reads, on the same thread, so the text must fit the pipe's
  // buffer or the write would block.
  void write(const std::string& text) {
    ASSERT_EQ(::write(fds_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void closeWriter() {
    ::close(fds_[1]);
    // Marked as closed so that the destructor does not close the number again, when it may already
    // belong to another descriptor.
    fds_[1] = -1;
  }
  int reader() const { return fds_[0]; }
  // What is left in the pipe, read without blocking.
  std::string rest() {
    ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    std::string out;
    char buf[256];
    // The loop ends on 0 when the writer is closed and on -1 when it is open but the pipe is
    // empty. The reader stays non-blocking afterwards, so this call comes last.
    ssize_t n;
    while ((n = ::read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
};

struct KeyLineCase {
  const char* name;
  std::string input;
  bool closeWriter;
  // No value means the input ended before a single byte; an empty string means a line that was
  // there but blank.
  std::optional<std::string> line;
  std::string left;  // bytes that must still be in the pipe
};

class ReadKeyLineTest : public ::testing::TestWithParam<KeyLineCase> {};

TEST_P(ReadKeyLineTest, ReadsFirstLineOnly) {
  const KeyLineCase& c = GetParam();
  KeyPipe pipe;
  pipe.write(c.input);
  if (c.closeWriter) pipe.closeWriter();
  // The key line is read first, since rest() drains the pipe. Bytes after the line feed must still
  // be there, so the reader may not read ahead into a buffer of its own.
  EXPECT_EQ(readKeyLine(pipe.reader()), c.line);
  EXPECT_EQ(pipe.rest(), c.left);
}

// Only a carriage return directly before the line feed is dropped, and just one: "abc\r\r\n"
// yields "abc\r". Blanks are kept, and a last line without a line feed still counts.
const KeyLineCase kKeyLineCases[] = {
    // The writer stays open: the reader must stop at the line feed instead of waiting for EOF.
    {"LineFeedWriterOpen", "abc\nsecond line\n", false, "abc", "second line\n"},
    {"CarriageReturnLineFeed", "abc\r\nrest", false, "abc", "rest"},
    {"OnlyOneCarriageReturnDropped", "abc\r\r\n", false, "abc\r", ""},
    {"CarriageReturnInsideKept", "a\rb\n", false, "a\rb", ""},
    {"BlanksKept", " abc \n", false, " abc ", ""},
    {"NoLineFeedAtEnd", "abc", true, "abc", ""},
    {"EmptyLine", "\nabc", false, "", "abc"},
    {"EmptyInput", "", true, std::nullopt, ""},
};

INSTANTIATE_TEST_SUITE_P(KeyLines, ReadKeyLineTest, ::testing::ValuesIn(kKeyLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- decodeCredentials ---------------------------------------------------------------------

const std::string kKeyHex = "000102030405060708090a0b0c0d0e0f101112131415161718191A1B1C1D1E1F";

struct CredentialCase {
  const char* name;
  std::string sid;
  std::string key;
  std::string error;  // empty: accepted
};

class DecodeCredentialsTest : public ::testing::TestWithParam<CredentialCase> {};

// An Error converts to true when it holds a failure, hence the EXPECT_FALSE for accepted rows.
TEST_P(DecodeCredentialsTest, Outcome) {
  const CredentialCase& c = GetParam();
  Config cfg;
  cfg.SidHex = c.sid;
  Error err = decodeCredentials(cfg, c.key);
  if (c.error.empty()) {
    EXPECT_FALSE(err) << err.message();
  } else {
    ASSERT_TRUE(err);
    EXPECT_EQ(err.message(), c.error);
  }
}

// A sid is 8 hex digits for 4 bytes and a key 64 for 32. Lengths of 62 and 66 are even and decode
// to whole bytes, 31 and 33, so they test the size check apart from the hex check. "1234abc " has
// the right length and fails on its blank alone.
const CredentialCase kCredentialCases[] = {
    {"LowerCase", "1234abcd", kKeyHex, ""},
    {"UpperCaseSid", "1234ABCD", kKeyHex, ""},
    {"SevenCharSid", "1234abc", kKeyHex, kBadSid},
    {"TenCharSid", "1234abcd00", kKeyHex, kBadSid},
    {"NonHexSid", "1234abcg", kKeyHex, kBadSid},
    {"SidWithBlank", "1234abc ", kKeyHex, kBadSid},
    {"KeyOf63Chars", "1234abcd", kKeyHex.substr(0, 63), kBadKey},
    {"KeyOf62Chars", "1234abcd", kKeyHex.substr(0, 62), kBadKey},
    {"KeyOf66Chars", "1234abcd", kKeyHex + "00", kBadKey},
    {"NonHexKey", "1234abcd", kKeyHex.substr(0, 63) + "z", kBadKey},
    {"KeyWithTrailingBlank", "1234abcd", kKeyHex + " ", kBadKey},
    // The sid is checked first, so a bad pair reports the sid.
    {"BothBad", "12", "00", kBadSid},
};

INSTANTIATE_TEST_SUITE_P(Credentials, DecodeCredentialsTest, ::testing::ValuesIn(kCredentialCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Byte i of the sample key has the value i, so comparing with the index exposes a swapped or
// shifted byte. Its last digits are upper case, which covers both cases in one key.
TEST(DecodeCredentialsTest, BytesDecodedInOrder) {
  Config cfg;
  cfg.SidHex = "1234ABCD";
  ASSERT_FALSE(decodeCredentials(cfg, kKeyHex));
  EXPECT_EQ(cfg.SID, (std::array<std::uint8_t, 4>{0x12, 0x34, 0xab, 0xcd}));
  for (std::size_t i = 0; i < cfg.SessionKey.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cfg.SessionKey[i], i);
  }
}

// ---- parseServerAddr -----------------------------------------------------------------------

struct ServerCase {
  const char* name;
  std::string text;
  std::string host;
  // Wider than a port needs, because the parser passes on numbers beyond 65535 unchanged.
  long long port;
  std::string errorPrefix;  // empty: accepted
};

class ParseServerAddrTest : public ::testing::TestWithParam<ServerCase> {};

TEST_P(ParseServerAddrTest, Outcome) {
  const ServerCase& c = GetParam();
  auto parsed = parseServerAddr(c.text);
  if (c.errorPrefix.empty()) {
    ASSERT_TRUE(parsed) << parsed.error().message();
    EXPECT_EQ(parsed->host, c.host);
    EXPECT_EQ(parsed->port, c.port);
  } else {
    ASSERT_FALSE(parsed);
    // Only the start is compared, so a row may leave out the detail that follows the prefix.
    EXPECT_TRUE(parsed.error().message().starts_with(c.errorPrefix)) << parsed.error().message();
  }
}

const ServerCase kServerCases[] = {
    {"Default", "127.0.0.1:8443", "127.0.0.1", 8443, ""},
    {"BracketedIPv6", "[::1]:8443", "::1", 8443, ""},
    {"Name", "node.example.test:443", "node.example.test", 443, ""},
    {"EmptyHost", ":8443", "", 8443, ""},
    {"NoRangeCheck", "h:99999", "h", 99999, ""},
    {"SignedPort", "h:+80", "h", 80, ""},
    {"NoPort", "127.0.0.1", "", 0, "invalid --server: address 127.0.0.1: missing port in address"},
    {"BareIPv6", "::1:8443", "", 0, "invalid --server: address ::1:8443: too many colons in address"},
    {"UnclosedBracket", "[::1:8443", "", 0, "invalid --server: "},
    {"BracketWithoutPort", "[::1]", "", 0, "invalid --server: "},
    {"PortNotANumber", "h:abc", "", 0, "invalid --server port: "},
    {"EmptyPort", "h:", "", 0, "invalid --server port: "},
};

INSTANTIATE_TEST_SUITE_P(Servers, ParseServerAddrTest, ::testing::ValuesIn(kServerCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk
