// vesk-client's start-up as a program: exit statuses, what goes to which stream, the start line,
// and where it listens.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CoreProcess.h"
#include "TestSocket.h"
#include "support/RowName.h"

namespace vesk::testing {
namespace {

using testrows::PrintTo;

using namespace std::chrono_literals;

const std::string kUsage = "Usage: vesk-client --sid <hex> [--socks5 :1080] [--server 127.0.0.1:8443] [--all-tunnel]\n";
const std::regex kStamped(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} .*)");

// "{port}" in an argument becomes a free loopback port.
std::vector<std::string> withPort(std::vector<std::string> args, std::uint16_t port) {
  for (auto& a : args) {
    if (auto at = a.find("{port}"); at != std::string::npos) a.replace(at, 6, std::to_string(port));
  }
  return args;
}

enum class Expect {
  Exact,    // stderrText is the whole of standard error
  Stamped,  // a fragment of a line that carries the log's date and time
  Plain,    // a fragment of the flag parser's output, which carries none
};

struct ExitCase {
  const char* name;
  std::vector<std::string> args;
  std::string stdinText;
  int status;
  std::string stderrText;
  Expect expect = Expect::Stamped;
};

class CoreExitTest : public ::testing::TestWithParam<ExitCase> {};

TEST_P(CoreExitTest, StatusAndMessage) {
  const ExitCase& c = GetParam();
  ChildProcess::Options options;
  options.argv = {corePath()};
  auto args = withPort(c.args, freeLoopbackPort());
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  options.stdinText = c.stdinText;
  auto child = ChildProcess::spawn(options);
  ASSERT_TRUE(child) << child.error().message();
  ChildProcess& core = **child;

  auto status = core.waitExit(5s);
  ASSERT_TRUE(status.has_value()) << "still running; stderr:\n" << core.text(Out::Stderr);
  EXPECT_EQ(*status, c.status);
  const std::string err = core.text(Out::Stderr);
  if (c.expect == Expect::Exact) {
    EXPECT_EQ(err, c.stderrText);
  } else {
    auto line = core.waitForLine(Out::Stderr, c.stderrText, 0ms);
    ASSERT_TRUE(line) << err;
    EXPECT_EQ(std::regex_match(*line, kStamped), c.expect == Expect::Stamped) << *line;
  }
  EXPECT_EQ(core.text(Out::Stdout), "");
}

const std::string kKey = testKeyHex() + "\n";
const std::string kSid = testSidHex();

const ExitCase kExitCases[] = {
    {"MissingSid", {"--socks5", "127.0.0.1:{port}"}, kKey, 1, kUsage, Expect::Exact},
    {"EmptySid", {"--sid="}, kKey, 1, kUsage, Expect::Exact},
    {"NoKeyLine", {"--sid", kSid}, "", 1, kUsage, Expect::Exact},
    {"EmptyKeyLine", {"--sid", kSid}, "\n" + kKey, 1, kUsage, Expect::Exact},
    {"SevenCharSid", {"--sid", "1234abc"}, kKey, 1, "invalid --sid: must be 8 hex chars (4 bytes)"},
    {"TenCharSid", {"--sid", "1234abcd00"}, kKey, 1, "invalid --sid: must be 8 hex chars (4 bytes)"},
    {"NonHexSid", {"--sid", "1234abcx"}, kKey, 1, "invalid --sid: must be 8 hex chars (4 bytes)"},
    {"KeyOf63Chars", {"--sid", kSid}, kKey.substr(0, 63) + "\n", 1, "must be 64 hex chars (32 bytes)"},
    {"KeyNotHex", {"--sid", kSid}, std::string(64, 'g') + "\n", 1, "must be 64 hex chars (32 bytes)"},
    // Only the first line counts: a good key on the second line does not help.
    {"KeyOnSecondLine", {"--sid", kSid}, "x\n" + kKey, 1, "must be 64 hex chars (32 bytes)"},
    {"ServerWithoutPort",
     {"--sid", kSid, "--server", "127.0.0.1"},
     kKey,
     1,
     "invalid --server: address 127.0.0.1: missing port in address"},
    {"ServerPortNotNumber", {"--sid", kSid, "--server", "h:abc"}, kKey, 1, "invalid --server port: "},
    {"SocksWithoutPort", {"--sid", kSid, "--socks5", "127.0.0.1"}, kKey, 1, "127.0.0.1"},
    {"UndefinedFlag", {"--sid", kSid, "--bogus"}, kKey, 2, "flag provided but not defined: -bogus", Expect::Plain},
    {"BadSwitchValue", {"--all-tunnel=maybe"}, kKey, 2, "invalid boolean value", Expect::Plain},
    {"HelpLong", {"--help"}, "", 0, "SOCKS5 listen address", Expect::Plain},
    {"HelpShortOneDash", {"-h"}, "", 0, "Session ID hex (8 chars)", Expect::Plain},
};

INSTANTIATE_TEST_SUITE_P(Exits, CoreExitTest, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The key line is accepted however it ends, and whether or not the writer keeps the pipe open.
struct StartCase {
  const char* name;
  std::string stdinText;
  bool keepStdinOpen;
};

class CoreStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(CoreStartTest, ServesAndShowsSessionIdInLowerCase) {
  const StartCase& c = GetParam();
  const std::uint16_t port = freeLoopbackPort();
  ChildProcess::Options options;
  options.argv = {corePath(), "-sid", "1234ABCD", "--socks5", ":" + std::to_string(port), "--server=127.0.0.1:9"};
  options.stdinText = c.stdinText;
  options.keepStdinOpen = c.keepStdinOpen;
  auto child = ChildProcess::spawn(options);
  ASSERT_TRUE(child) << child.error().message();
  ChildProcess& core = **child;

  const std::string expected =
      "vesk-client: SOCKS5 :" + std::to_string(port) + " \u2192 vesk 127.0.0.1:9 (sid=1234abcd)";
  auto line = core.waitForLine(Out::Stderr, "vesk-client: SOCKS5", 5s);
  ASSERT_TRUE(line) << core.text(Out::Stderr);
  ASSERT_TRUE(std::regex_match(*line, kStamped)) << *line;
  EXPECT_EQ(line->substr(20), expected);

  Result<TestSocket> connected = Error("not tried");
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!connected && std::chrono::steady_clock::now() < deadline && !core.waitExit(10ms)) {
    connected = TestSocket::connectTcp("127.0.0.1", port, 500ms);
  }
  EXPECT_TRUE(connected) << core.text(Out::Stderr);
}

const std::string kKeyCrLf = testKeyHex() + "\r\n";

const StartCase kStartCases[] = {
    {"LineFeedPipeKeptOpen", kKey, true},
    {"CarriageReturnLineFeed", kKeyCrLf, false},
    {"CarriageReturnLineFeedPipeKeptOpen", kKeyCrLf, true},
    {"NoLineEndThenEndOfInput", testKeyHex(), false},
    {"UpperCaseKey",
     [] {
       std::string k = testKeyHex();
       for (char& ch : k) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
       return k + "\n";
     }(),
     true},
};

INSTANTIATE_TEST_SUITE_P(KeyLines, CoreStartTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoreListenTest, LoopbackAddressesOnly) {
  const std::vector<std::string> bothLoopbacks{"00000000000000000000000001000000", "0100007F"};
  // [::1] is best effort for the core, and a parallel test can hold the picked port on ::1 (an
  // outgoing connection, or a listener of its own) before the core binds it: a core serving IPv4
  // alone gets another port. A core that never listens on ::1 still fails every attempt.
  std::vector<std::string> listeners;
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto core = CoreProcess::start("127.0.0.1:9");
    ASSERT_TRUE(core) << core.error().message();
    const std::uint16_t port = (*core)->port();
    listeners = listenersOf((*core)->process().pid(), port);
    std::sort(listeners.begin(), listeners.end());
    if (listeners == std::vector<std::string>{"0100007F"}) continue;
    EXPECT_TRUE(TestSocket::connectTcp("127.0.0.1", port));
    EXPECT_TRUE(TestSocket::connectTcp("::1", port));
    break;
  }
  EXPECT_EQ(listeners, bothLoopbacks);
}

// A core started on a port that is already taken ends with status 1 and the bind error.
void expectTakenPortFails(const std::string& port) {
  auto child = ChildProcess::spawn({{corePath(), "--sid", testSidHex(), "--socks5", ":" + port}, kKey, false});
  ASSERT_TRUE(child) << child.error().message();
  auto status = (*child)->waitExit(5s);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 1);
  auto lines = (*child)->lines(Out::Stderr);
  ASSERT_EQ(lines.size(), 2u) << (*child)->text(Out::Stderr);
  EXPECT_NE(lines[0].find("vesk-client: SOCKS5 :" + port), std::string::npos);
  EXPECT_TRUE(std::regex_match(lines[1], kStamped)) << lines[1];
  EXPECT_NE(lines[1].find("address already in use"), std::string::npos) << lines[1];
}

TEST(CoreListenTest, PortTakenOnIPv4LoopbackEndsWithStatusOne) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof at;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len), 0);
  expectTakenPortFails(std::to_string(ntohs(at.sin_port)));
  ::close(fd);
}

// The event loops of a core share one listening socket, so a second core cannot join the port.
TEST(CoreListenTest, PortOfARunningCoreEndsWithStatusOne) {
  auto first = CoreProcess::start("127.0.0.1:9");
  ASSERT_TRUE(first) << first.error().message();
  expectTakenPortFails(std::to_string((*first)->port()));
  EXPECT_TRUE(TestSocket::connectTcp("127.0.0.1", (*first)->port()));  // the first one still serves
}

// "Max open files" of a running process: soft and hard limit.
std::optional<std::pair<std::string, std::string>> openFileLimits(pid_t pid) {
  std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
  for (std::string line; std::getline(limits, line);) {
    if (!line.starts_with("Max open files")) continue;
    std::istringstream fields(line.substr(std::string("Max open files").size()));
    std::string soft, hard;
    fields >> soft >> hard;
    return std::pair{soft, hard};
  }
  return std::nullopt;
}

// Two descriptors per tunnelled connection: the core takes all the descriptors it is allowed.
TEST(CoreStartTest, RaisesTheDescriptorSoftLimitToTheHardLimit) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_GT(saved.rlim_max, 64u) << "no room below the hard limit to start from";
  // The child inherits a soft limit well below the hard one, as a login session hands it out.
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(1024, saved.rlim_max / 2);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  auto core = CoreProcess::start("127.0.0.1:9");
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
  ASSERT_TRUE(core) << core.error().message();

  auto limits = openFileLimits((*core)->process().pid());
  ASSERT_TRUE(limits);
  EXPECT_EQ(limits->first, limits->second);
  EXPECT_EQ(limits->second, std::to_string(saved.rlim_max));
}

}  // namespace
}  // namespace vesk::testing
