// vesk-client's TCP paths end to end: curl through the SOCKS5 port to a loopback HTTP server,
// through the test node or directly; the node's failures as SOCKS5 replies and log lines;
// half-close; and the byte counts of the close line.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "CoreProcess.h"
#include "EofEchoServer.h"
#include "LoopbackEcho.h"
#include "Socks5Client.h"
#include "support/NodeTestSupport.h"
#include "support/RowName.h"

namespace vesk::testing {
namespace {

using testrows::PrintTo;

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kArrow = "\u2192";
// The stamp is 19 characters and a space, so the message of a stamped line starts at index 20; the
// dial failure test cuts there.
const std::regex kStamped(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} .*)");

// The seed fixes the content, so each run sends the same bytes. One 64-bit draw fills eight bytes,
// lowest first; the inner loop also stops at n, so with n = 100 the last draw, at i = 96, fills
// four.
Bytes randomBytes(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 gen(seed);
  Bytes out(n);
  for (std::size_t i = 0; i < n; i += 8) {
    std::uint64_t v = gen();
    for (std::size_t k = 0; k < 8 && i + k < n; ++k) out[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
  return out;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vesk-core-e2e-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X characters, so it needs a modifiable string.
    // On failure path_ is empty, which the test asserts on and the destructor skips.
    path_ = ::mkdtemp(pattern.data()) ? pattern : "";
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  fs::path operator/(const std::string& name) const { return fs::path(path_) / name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void writeFile(const fs::path& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// A file that cannot be opened reads as empty, so a download that was never written shows up as a
// difference and not as an exception.
Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The Python blob server of support/, serving dir.
struct BlobServer {
  std::unique_ptr<ChildProcess> process;
  std::uint16_t port = 0;

  // Waits up to 10 s for the ready line and reads the port from the digits after the prefix. The
  // cut is by length, so the prefix has to stand at the start of the line. The returned object
  // owns the process; dropping it stops the server.
  static Result<BlobServer> start(const std::string& dir) {
    auto child = ChildProcess::spawn({{"python3", VESK_BLOB_SERVER_PATH, dir}, "", false});
    if (!child) return child.error();
    const std::string ready = "blob-server listening port=";
    auto line = (*child)->waitForLine(Out::Stdout, ready, 10s);
    if (!line) return Error("blob server not ready: " + (*child)->text(Out::Stderr));
    BlobServer server;
    server.port = static_cast<std::uint16_t>(std::stoul(line->substr(ready.size())));
    server.process = std::move(*child);
    return server;
  }
};

struct CurlRun {
  int status = -1;
  std::string out;
  std::string err;
};

// curl's own limit of 50 s ends before the 55 s wait, so a stalled transfer still yields curl's
// exit status and message. --fail turns an HTTP error status into a nonzero exit. waitExit gives a
// status only once both streams have ended, so the output read after it is complete.
CurlRun curl(std::vector<std::string> args) {
  args.insert(args.begin(), {"curl", "-sS", "--fail", "--max-time", "50"});
  CurlRun run;
  auto child = ChildProcess::spawn({args, "", false});
  if (!child) {
    run.err = child.error().message();
    return run;
  }
  run.status = (*child)->waitExit(55s).value_or(-1);
  run.out = (*child)->text(Out::Stdout);
  run.err = (*child)->text(Out::Stderr);
  return run;
}

std::string clientText(const TestSocket& socket) { return "127.0.0.1:" + std::to_string(socket.localPort()); }

// ---- curl through the proxy --------------------------------------------------------------------

struct TransferCase {
  const char* name;
  bool allTunnel;
  const char* proxyScheme;  // socks5: curl resolves; socks5h: the proxy gets the name
  const char* urlHost;
  const char* nodeRecord;  // the node's record line without the port; nullptr: must not reach the node
  const char* verdict;
};

class CoreTransferTest : public ::testing::TestWithParam<TransferCase> {};

// One core and one node carry a download and then an upload of the same blob, each compared byte
// for byte with the source. The logs must then show the row's route, since an intact transfer
// alone would not tell tunnel from direct.
TEST_P(CoreTransferTest, LargeDownloadAndUploadArriveIntact) {
  const TransferCase& c = GetParam();
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // 64 << 20 is 67108864 bytes, the count the upload's answer must name below.
  const Bytes blob = randomBytes(64u << 20, 0x5EED);
  writeFile(dir / "blob.bin", blob);
  auto web = BlobServer::start(dir.path());
  ASSERT_TRUE(web) << web.error().message();

  // The node runs in the direct rows too, so that its record list can show that nothing came to
  // it.
  auto node = startNode({"--name", "localhost=127.0.0.1"});
  ASSERT_TRUE(node);
  std::vector<std::string> coreArgs;
  if (c.allTunnel) coreArgs.push_back("--all-tunnel");
  auto core = CoreProcess::start("127.0.0.1:" + std::to_string(node->port()), coreArgs);
  ASSERT_TRUE(core) << core.error().message();

  const std::string proxy = std::string(c.proxyScheme) + "://127.0.0.1:" + std::to_string((*core)->port());
  const std::string base = std::string("http://") + c.urlHost + ":" + std::to_string(web->port) + "/";

  CurlRun down = curl({"-x", proxy, "-o", (dir / "down.bin").string(), base + "blob.bin"});
  ASSERT_EQ(down.status, 0) << down.err << "\ncore:\n" << (*core)->log();
  EXPECT_TRUE(readFile(dir / "down.bin") == blob) << "download differs";

  CurlRun up = curl({"-x", proxy, "-T", (dir / "blob.bin").string(), base + "up.bin"});
  ASSERT_EQ(up.status, 0) << up.err << "\ncore:\n" << (*core)->log();
  EXPECT_TRUE(up.out.starts_with("received 67108864 sha256=")) << up.out;
  EXPECT_TRUE(readFile(dir / "up.bin.received") == blob) << "upload differs";

  const std::string target = "127.0.0.1:" + std::to_string(web->port);
  EXPECT_TRUE((*core)->waitForLog(kArrow + " " + target + " " + c.verdict, 3s)) << (*core)->log();
  if (c.nodeRecord) {
    EXPECT_TRUE(node->waitForLine(c.nodeRecord + std::to_string(web->port), 3s));
  } else {
    // Absence cannot be waited for, so this looks at the lines collected by now, after both
    // transfers have ended.
    for (const auto& line : node->lines()) EXPECT_EQ(line.find("tcp record"), std::string::npos) << line;
  }
}

// With socks5 curl sends an address and the node records type 1; with socks5h it sends the name,
// recorded as type 2. The split rows repeat both forms and expect no record.
const TransferCase kTransferCases[] = {
    {"AllTunnelAddress", true, "socks5", "127.0.0.1", "tcp record type=1 host=127.0.0.1 port=", "[tunnel]"},
    {"AllTunnelName", true, "socks5h", "localhost", "tcp record type=2 host=localhost port=", "[tunnel]"},
    {"SplitLoopbackAddressDirect", false, "socks5", "127.0.0.1", nullptr, "[direct]"},
    {"SplitLoopbackNameDirect", false, "socks5h", "localhost", nullptr, "[direct]"},
};

INSTANTIATE_TEST_SUITE_P(Curl, CoreTransferTest, ::testing::ValuesIn(kTransferCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the node's failures -----------------------------------------------------------------------

struct DialFailCase {
  const char* name;
  std::vector<std::string> nodeArgs;
  bool nodeUp;
  std::uint8_t reply;
  std::string error;  // start of the dial error as the core logs it
  std::chrono::seconds minWait{0};
};

class CoreDialFailureTest : public ::testing::TestWithParam<DialFailCase> {};

// Follows one failed dial through the places where it shows: the SOCKS5 reply and its timing, the
// closed client connection, the core's log and the front end's log. The same error text must start
// the reason in both logs.
TEST_P(CoreDialFailureTest, ReplyCodeAndLogLines) {
  const DialFailCase& c = GetParam();
  LoopbackEcho echo;
  std::unique_ptr<NodeProcess> node;
  std::string server = "127.0.0.1:" + std::to_string(freeLoopbackPort());  // nothing listens there
  if (c.nodeUp) {
    node = startNode(c.nodeArgs);
    ASSERT_TRUE(node);
    server = "127.0.0.1:" + std::to_string(node->port());
  }
  auto core = CoreProcess::start(server, {"--all-tunnel"});
  ASSERT_TRUE(core) << core.error().message();

  const auto started = std::chrono::steady_clock::now();
  // The read limit of 35 s lies beyond the slowest row's ceiling of 25 + 5 s, so a reply that
  // comes after, say, 32 s is still received and fails the timing check, not the read.
  auto conn = socks5Connect((*core)->port(), "127.0.0.1", echo.tcpPort(), 35s);
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(conn) << conn.error().message();
  EXPECT_EQ(conn->reply, c.reply);
  EXPECT_EQ(conn->replyBytes, (Bytes{5, c.reply, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_GE(waited, c.minWait);
  EXPECT_LT(waited, c.minWait + 5s);
  // The front end closes the client connection after a failure reply.
  auto rest = conn->socket.recvUntilEof(3s);
  ASSERT_TRUE(rest) << rest.error().message();
  EXPECT_TRUE(rest->empty());

  const std::string target = "127.0.0.1:" + std::to_string(echo.tcpPort());
  const std::string route = clientText(conn->socket) + " " + kArrow + " " + target;
  EXPECT_TRUE((*core)->waitForLog("vesk TCP split: " + route + " [tunnel]", 3s)) << (*core)->log();
  const std::string failPrefix = "vesk TCP tunnel FAIL: " + route + ": ";
  auto fail = (*core)->waitForLog(failPrefix, 3s);
  ASSERT_TRUE(fail) << (*core)->log();
  EXPECT_TRUE(std::regex_match(*fail, kStamped)) << *fail;
  // Only the start of the reason is compared; the rest is left open. substr cannot throw, because
  // the line found contains failPrefix, which is longer than 20 characters.
  EXPECT_EQ(fail->substr(20, failPrefix.size() + c.error.size()), failPrefix + c.error);

  const std::string socksLine = "[E]: server: connect to " + target + " failed, " + c.error;
  auto socks = (*core)->waitForSocksLog(socksLine, 3s);
  ASSERT_TRUE(socks) << (*core)->process().text(Out::Stdout);
  // "socks5: " takes 8 characters, and the stamp follows it.
  EXPECT_TRUE(std::regex_match(socks->substr(8), kStamped)) << *socks;
  EXPECT_TRUE(socks->starts_with("socks5: ")) << *socks;
}

// The expected reply is 5 for a refusal, by the destination or by a port where no node listens,
// and 4 for the rest. The silent node's row expects the core to wait 25 s for a status before it
// gives up, so that row runs at least as long.
const DialFailCase kDialFailCases[] = {
    {"NodeRefusesDestination", {"--status", "3"}, true, 5, "vesk: connection refused"},
    {"UnknownStatus", {"--status", "1"}, true, 4, "vesk: unknown status 0x01"},
    {"HostUnreachable", {"--status", "2"}, true, 4, "vesk: host unreachable"},
    {"NodeTimedOut", {"--status", "4"}, true, 4, "vesk: connection timeout"},
    {"InternalError", {"--status", "255"}, true, 4, "vesk: internal error"},
    {"NodeDown", {}, false, 5, "vesk dial: "},
    {"NodeSendsNoStatus", {"--silent"}, true, 4, "read status: ", 25s},
};

INSTANTIATE_TEST_SUITE_P(Node, CoreDialFailureTest, ::testing::ValuesIn(kDialFailCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- half-close and byte counts ----------------------------------------------------------------

// The test node and a core that uses it, all-tunnel or split.
class CoreRelayTest : public ::testing::Test {
 protected:
  // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this function, not
  // the test, so callers check core_ before using it.
  void startPath(bool allTunnel) {
    node_ = startNode();
    ASSERT_TRUE(node_);
    std::vector<std::string> args;
    if (allTunnel) args.push_back("--all-tunnel");
    auto core = CoreProcess::start("127.0.0.1:" + std::to_string(node_->port()), args);
    ASSERT_TRUE(core) << core.error().message();
    core_ = std::move(*core);
  }
  // Members are destroyed in reverse order, so the core stops before the node it dials.
  std::unique_ptr<NodeProcess> node_;
  std::unique_ptr<CoreProcess> core_;
};

class CoreHalfCloseTest : public CoreRelayTest, public ::testing::WithParamInterface<bool> {};

// The echo server stays silent until it sees the end of the stream, so a path that swallowed the
// client's half-close would end in a timeout here, and one that closed both directions would lose
// the reply.
TEST_P(CoreHalfCloseTest, RepliesFlowAfterClientHalfClose) {
  const bool tunnel = GetParam();
  EofEchoServer server;
  startPath(tunnel);
  ASSERT_TRUE(core_);
  auto conn = socks5Connect(core_->port(), "127.0.0.1", server.port());
  ASSERT_TRUE(conn) << conn.error().message();
  ASSERT_EQ(conn->reply, 0);

  const Bytes data = randomBytes(1u << 20, 7);
  ASSERT_FALSE(conn->socket.sendAll(data));
  ASSERT_FALSE(conn->socket.shutdownWrite());
  // The server answers only once it has seen the end of the stream.
  auto reply = conn->socket.recvUntilEof(10s);
  ASSERT_TRUE(reply) << reply.error().message() << "\ncore:\n" << core_->log();
  EXPECT_EQ(reply->size(), data.size());
  EXPECT_TRUE(*reply == data);

  const std::string verdict = tunnel ? "[tunnel]" : "[direct]";
  EXPECT_TRUE(core_->waitForLog(
      clientText(conn->socket) + " " + kArrow + " 127.0.0.1:" + std::to_string(server.port()) + " " + verdict, 3s));
  // The tunnel row waits for the record; the direct row passes 0 s, which only scans the lines
  // already received and must find none.
  EXPECT_EQ(node_->waitForLine("tcp record", tunnel ? 3s : 0s).has_value(), tunnel);
}

// A client that does not wait for the replies: greeting, request and payload in one write, more
// payload than the front end reads with its handshake. All of it arrives, in order, and counts as
// payload in the close line.
TEST_P(CoreHalfCloseTest, PayloadSentWithTheRequestArrivesInOrder) {
  const bool tunnel = GetParam();
  EofEchoServer server;
  startPath(tunnel);
  ASSERT_TRUE(core_);
  auto socket = TestSocket::connectTcp("127.0.0.1", core_->port());
  ASSERT_TRUE(socket) << socket.error().message();
  const Bytes data = randomBytes(5000, 11);
  // socks5ConnectRequest already starts with the greeting, so the single write holds 3 + 10 + 5000
  // = 5013 bytes.
  Bytes all = socks5ConnectRequest("127.0.0.1", server.port());
  all.insert(all.end(), data.begin(), data.end());
  ASSERT_FALSE(socket->sendAll(all));
  ASSERT_FALSE(socket->shutdownWrite());
  // The method reply takes 2 bytes and a CONNECT reply with an IPv4 address 10, so index 1 is the
  // chosen method and index 3 the reply code. Reading exactly 12 leaves the echoed payload for the
  // next call.
  auto replies = socket->recvExact(2 + 10, 5s);
  ASSERT_TRUE(replies) << replies.error().message() << "\ncore:\n" << core_->log();
  EXPECT_EQ((*replies)[1], 0);
  EXPECT_EQ((*replies)[3], 0) << "CONNECT reply code";
  auto echoed = socket->recvUntilEof(10s);
  ASSERT_TRUE(echoed) << echoed.error().message();
  EXPECT_TRUE(*echoed == data) << echoed->size() << " bytes came back";
  if (tunnel) {
    auto close = core_->waitForLog("vesk TCP close: " + clientText(*socket), 5s);
    ASSERT_TRUE(close) << core_->log();
    EXPECT_NE(close->find(" bytes_in=5000 bytes_out=5000 "), std::string::npos) << *close;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, CoreHalfCloseTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Tunnel" : "Direct"; });

// The server returns the 100 bytes 20 times, so 2000 come in and 100 go out. Unequal counts would
// reveal swapped directions, and a handshake or framing byte counted as payload would alter them.
TEST_F(CoreRelayTest, CloseLineCountsPayloadOnly) {
  EofEchoServer server(20);
  startPath(true);
  ASSERT_TRUE(core_);
  auto conn = socks5Connect(core_->port(), "127.0.0.1", server.port());
  ASSERT_TRUE(conn) << conn.error().message();
  ASSERT_EQ(conn->reply, 0);
  ASSERT_FALSE(conn->socket.sendAll(randomBytes(100, 3)));
  ASSERT_FALSE(conn->socket.shutdownWrite());
  auto reply = conn->socket.recvUntilEof(10s);
  ASSERT_TRUE(reply) << reply.error().message();
  EXPECT_EQ(reply->size(), 2000u);

  const std::string route = clientText(conn->socket) + " " + kArrow + " 127.0.0.1:" + std::to_string(server.port());
  EXPECT_TRUE(core_->waitForLog("vesk TCP connect: " + route, 3s)) << core_->log();
  auto close = core_->waitForLog("vesk TCP close: " + route, 5s);
  ASSERT_TRUE(close) << core_->log();
  const std::regex expected(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} vesk TCP close: \S+ )" + kArrow +
                            R"( \S+ bytes_in=2000 bytes_out=100 duration=\d+\.\ds$)");
  EXPECT_TRUE(std::regex_match(*close, expected)) << *close;
}

// The server given as a bracketed IPv6 address is dialed there.
TEST(CoreServerAddressTest, BracketedIPv6Server) {
  EofEchoServer server;
  auto node = startNode({"--listen", "[::1]:0"});
  ASSERT_TRUE(node);
  ASSERT_EQ(node->host(), "::1");
  const std::string serverArg = "[::1]:" + std::to_string(node->port());
  auto core = CoreProcess::start(serverArg, {"--all-tunnel"});
  ASSERT_TRUE(core) << core.error().message();
  // With a limit of 0 s the line must have been received by the time start() returned.
  EXPECT_TRUE((*core)->waitForLog(" vesk " + serverArg + " (sid=", 0s)) << (*core)->log();

  // Only the hop to the node uses IPv6; the destination stays IPv4, hence the type 1 record
  // expected at the end.
  auto conn = socks5Connect((*core)->port(), "127.0.0.1", server.port());
  ASSERT_TRUE(conn) << conn.error().message();
  ASSERT_EQ(conn->reply, 0) << (*core)->log();
  ASSERT_FALSE(conn->socket.sendAll(bytesOf("over v6")));
  ASSERT_FALSE(conn->socket.shutdownWrite());
  auto reply = conn->socket.recvUntilEof(5s);
  ASSERT_TRUE(reply) << reply.error().message();
  EXPECT_EQ(*reply, bytesOf("over v6"));
  EXPECT_TRUE(node->waitForLine("tcp record type=1 host=127.0.0.1 port=" + std::to_string(server.port()), 3s));
}

}  // namespace
}  // namespace vesk::testing
