// TCP plane of vesk-test-node, driven through a minimal tunnel client.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "LoopbackEcho.h"
#include "TunnelTcpClient.h"
#include "protocol/Wire.h"
#include "support/NodeTestSupport.h"

namespace vesk::testing {
namespace {

// Follows one session through its whole life: status, bulk data, our half-close, the echo's close,
// and then the node's log lines for the same session.
TEST(TestNodeTcp, RelaysBothWaysAndHalfClosesTowardsTheDestination) {
  LoopbackEcho echo;
  auto node = startNode();
  ASSERT_TRUE(node);
  auto client = TunnelTcpClient::open(node->host(), node->port(), loopbackRecord(echo.tcpPort()));
  ASSERT_TRUE(client) << client.error().message();
  auto status = client->readStatus(kWait);
  ASSERT_TRUE(status) << status.error().message();
  EXPECT_EQ(*status, protocol::StatusOK);

  // Several relay buffers' worth, so the streams must stay in step across reads.
  Bytes payload(300 * 1024);
  // i * 7 alone repeats every 256 bytes; i / 251 shifts the pattern so that a lost or doubled
  // block shows. Byte 0 is 0, while byte 256 is 1792 + 1, which is 1 after the cast.
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
  // send() gives back an error that tests true on failure, hence ASSERT_FALSE on the calls that
  // must succeed.
  ASSERT_FALSE(client->send(payload));
  auto first = client->recvExact(payload.size(), kWait);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(*first, payload);

  // After our FIN the echo still answers, then closes its side: both directions end cleanly.
  ASSERT_FALSE(client->send(bytesOf("last words")));
  // Closes only our sending direction. The read below still needs the other one, so a full close
  // would lose the answer.
  ASSERT_FALSE(client->socket().shutdownWrite());
  auto rest = client->recvUntilEof(kWait);
  ASSERT_TRUE(rest) << rest.error().message();
  EXPECT_EQ(*rest, bytesOf("last words"));
  // Shows that the node passed our FIN on as a half-close, and did not just drop both directions
  // once the client stopped sending.
  EXPECT_EQ(echo.halfClosedConnections(), 1);

  // "last words" is 10 bytes, so the total is 307200 + 10 = 307210. The echo returns what it gets,
  // which makes the count the same both ways.
  std::string total = std::to_string(payload.size() + 10);
  EXPECT_TRUE(node->waitForLine("tcp record type=1 host=127.0.0.1 port=" + std::to_string(echo.tcpPort()), kWait));
  EXPECT_TRUE(node->waitForLine("tcp status=0", kWait));
  EXPECT_TRUE(node->waitForLine("tcp close bytes_up=" + total + " bytes_down=" + total, kWait));
}

// Sessions open at once beyond what the accepting loop keeps go to the other loops: each still
// relays its own bytes and ends.
TEST(TestNodeTcp, ManySessionsAtOnceEachRelayTheirOwnBytes) {
  constexpr int kSessions = 12;
  LoopbackEcho echo;
  auto node = startNode();
  ASSERT_TRUE(node);
  // Holds every client until the test ends, so the earlier sessions stay open while later ones are
  // being set up.
  std::vector<TunnelTcpClient> clients;
  for (int i = 0; i < kSessions; ++i) {
    auto client = TunnelTcpClient::open(node->host(), node->port(), loopbackRecord(echo.tcpPort()));
    ASSERT_TRUE(client) << client.error().message();
    auto status = client->readStatus(kWait);
    ASSERT_TRUE(status) << status.error().message();
    ASSERT_EQ(*status, protocol::StatusOK);
    clients.push_back(std::move(*client));
  }
  // All sends go out before the first read, so the sessions carry data at the same time and a
  // mix-up would show as another session's number.
  for (int i = 0; i < kSessions; ++i) ASSERT_FALSE(clients[i].send(bytesOf("session " + std::to_string(i))));
  for (int i = 0; i < kSessions; ++i) {
    const Bytes want = bytesOf("session " + std::to_string(i));
    auto got = clients[i].recvExact(want.size(), kWait);
    ASSERT_TRUE(got) << got.error().message();
    EXPECT_EQ(*got, want);
    ASSERT_FALSE(clients[i].socket().shutdownWrite());
    auto rest = clients[i].recvUntilEof(kWait);
    ASSERT_TRUE(rest) << rest.error().message();
    // Needed besides the comparison above: "session 1" is also the start of "session 10", so
    // reading 9 bytes from the wrong session would match, and the left-over "0" is caught only
    // here.
    EXPECT_TRUE(rest->empty());
  }
  // One half-close per session must have reached the echo server, which rules out sessions that
  // shared or lost a connection on the far side.
  EXPECT_EQ(echo.halfClosedConnections(), kSessions);
}

// One node configuration, one destination and the status the client must read. The echo port is
// known only at run time, while these rows are built beforehand, so port 0 marks the place to fill
// in.
struct StatusCase {
  const char* name;
  std::vector<std::string> nodeArgs;
  protocol::Addr record;  // port 0 stands for the echo server's port
  std::uint8_t status;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class TestNodeTcpStatus : public ::testing::TestWithParam<StatusCase> {};

// The status is checked twice, as the client decodes it and as the node logs it, so a disagreement
// between the two sides fails the test.
TEST_P(TestNodeTcpStatus, AnswersTheExpectedStatus) {
  const StatusCase& c = GetParam();
  LoopbackEcho echo;
  auto node = startNode(c.nodeArgs);
  ASSERT_TRUE(node);
  protocol::Addr record = c.record;
  // Works on a copy because the parameter is const. A row cannot ask for a real port 0.
  if (record.Port == 0) record.Port = echo.tcpPort();
  auto client = TunnelTcpClient::open(node->host(), node->port(), record);
  ASSERT_TRUE(client) << client.error().message();
  auto status = client->readStatus(kWait);
  ASSERT_TRUE(status) << status.error().message();
  // Widened to int because a std::uint8_t would be printed as a character in a failure message.
  EXPECT_EQ(int{*status}, int{c.status});
  EXPECT_TRUE(node->waitForLine("tcp status=" + std::to_string(c.status), kWait));
}

// The forced rows aim at the live echo server, where a real connection would succeed, so their
// status can only come from the switch. The rows outside loopback keep fixed ports, since no echo
// server is meant to be reached there.
INSTANTIATE_TEST_SUITE_P(
    Cases, TestNodeTcpStatus,
    ::testing::Values(
        StatusCase{"table_name_any_case",
                   {"--name", "echo.test=127.0.0.1"},
                   {0, protocol::AddrTypeDomain, "ECHO.Test", 0},
                   protocol::StatusOK},
        StatusCase{"localhost_without_table", {}, {0, protocol::AddrTypeDomain, "localhost", 0}, protocol::StatusOK},
        StatusCase{"unknown_name", {}, {0, protocol::AddrTypeDomain, "nowhere.test", 0}, protocol::StatusUnreachable},
        StatusCase{"table_name_outside_loopback",
                   {"--name=far.test=10.0.0.1"},
                   {0, protocol::AddrTypeDomain, "far.test", 443},
                   protocol::StatusUnreachable},
        StatusCase{
            "ipv4_outside_loopback", {}, {0, protocol::AddrTypeIPv4, "192.0.2.1", 80}, protocol::StatusUnreachable},
        StatusCase{
            "ipv6_outside_loopback", {}, {0, protocol::AddrTypeIPv6, "2001:db8::1", 80}, protocol::StatusUnreachable},
        StatusCase{
            "forced_refused", {"--status", "3"}, {0, protocol::AddrTypeIPv4, "127.0.0.1", 0}, protocol::StatusRefused},
        StatusCase{"forced_unknown_value", {"--status=1"}, {0, protocol::AddrTypeIPv4, "127.0.0.1", 0}, 1},
        StatusCase{
            "stall_says_connected", {"--stall"}, {0, protocol::AddrTypeIPv4, "127.0.0.1", 0}, protocol::StatusOK}),
    [](const ::testing::TestParamInfo<StatusCase>& info) { return std::string(info.param.name); });

TEST(TestNodeTcp, RefusedDestinationGivesStatusRefused) {
  // A UDP port number is free for TCP on loopback almost always; the node must map ECONNREFUSED.
  auto probe = TestSocket::openUdp();
  ASSERT_TRUE(probe);
  // The probe stays open as a UDP socket, but TCP has its own port space, so holding it puts no
  // TCP listener on this number.
  std::uint16_t port = probe->localPort();
  auto node = startNode();
  ASSERT_TRUE(node);
  auto client = TunnelTcpClient::open(node->host(), node->port(), loopbackRecord(port));
  ASSERT_TRUE(client) << client.error().message();
  auto status = client->readStatus(kWait);
  ASSERT_TRUE(status) << status.error().message();
  EXPECT_EQ(*status, protocol::StatusRefused);
}

TEST(TestNodeTcp, ExitAddressIsTheSourceOfOutgoingConnections) {
  // The destination sees the node's exit address, not the address the client came from.
  asio::io_context ioc;
  // The acceptor listens from here on, so the node can connect before accept() is called. Port 0
  // lets the kernel choose, and local_endpoint() below gives the result.
  asio::ip::tcp::acceptor acceptor(ioc, {asio::ip::make_address("127.0.0.1"), 0});
  auto node = startNode({"--exit-address", "127.0.0.2"});
  ASSERT_TRUE(node);
  auto client = TunnelTcpClient::open(node->host(), node->port(), loopbackRecord(acceptor.local_endpoint().port()));
  ASSERT_TRUE(client) << client.error().message();
  auto status = client->readStatus(kWait);
  ASSERT_TRUE(status) << status.error().message();
  // Has to stop the test on any other status: with no connection waiting, the accept below would
  // block without a time limit.
  ASSERT_EQ(*status, protocol::StatusOK);
  // Connected means the connection waits in the backlog, so this accept does not block.
  asio::ip::tcp::socket accepted = acceptor.accept();
  EXPECT_EQ(accepted.remote_endpoint().address().to_string(), "127.0.0.2");
}

TEST(TestNodeTcp, WrongSessionIdIsClosedWithoutStatus) {
  auto node = startNode();
  ASSERT_TRUE(node);
  // Differs from the id that open() uses when none is passed, as the other tests here do.
  protocol::Quad otherSid{0xde, 0xad, 0xbe, 0xef};
  auto client = TunnelTcpClient::open(node->host(), node->port(), loopbackRecord(9), otherSid);
  ASSERT_TRUE(client) << client.error().message();
  // The record we sent is still unread when the node closes, so the kernel may answer RST, not FIN.
  auto got = client->socket().recvUntilEof(kWait);
  // Both endings are accepted, but a clean one must have brought no bytes at all.
  if (got)
    EXPECT_TRUE(got->empty());
  else
    EXPECT_NE(got.error().message().find("reset"), std::string::npos) << got.error().message();
  EXPECT_TRUE(node->waitForLine("bad header tcp", kWait));
}

TEST(TestNodeTcp, SilentNodeNeverSendsTheStatus) {
  auto node = startNode({"--silent"});
  ASSERT_TRUE(node);
  auto client = TunnelTcpClient::open(node->host(), node->port(), loopbackRecord(9));
  ASSERT_TRUE(client) << client.error().message();
  // Waiting for the record first proves that the node has read the request. The silence after it
  // is then the node's choice and not a slow start.
  ASSERT_TRUE(node->waitForLine("tcp record", kWait));
  auto status = client->readStatus(kQuiet);
  EXPECT_FALSE(status);
}

TEST(TestNodeTcp, GarbageFollowsStatusZeroUnasked) {
  // No echo server runs in this test and the client sends no payload after the record, so whatever
  // arrives after the status was made up by the node.
  auto node = startNode({"--garbage"});
  ASSERT_TRUE(node);
  auto client = TunnelTcpClient::open(node->host(), node->port(), loopbackRecord(9));
  ASSERT_TRUE(client) << client.error().message();
  auto status = client->readStatus(kWait);
  ASSERT_TRUE(status) << status.error().message();
  ASSERT_EQ(*status, protocol::StatusOK);
  auto noise = client->recvExact(4096, kWait);
  ASSERT_TRUE(noise) << noise.error().message();
  // The content cannot be predicted, so the test only asks that it is not all zeros.
  EXPECT_NE(*noise, Bytes(4096, 0));
}

TEST(TestNodeTcp, ResetAfterRelaysExactlyThatManyBytesThenResets) {
  LoopbackEcho echo;
  auto node = startNode({"--reset-after", "10"});
  ASSERT_TRUE(node);
  auto client = TunnelTcpClient::open(node->host(), node->port(), loopbackRecord(echo.tcpPort()));
  ASSERT_TRUE(client) << client.error().message();
  auto status = client->readStatus(kWait);
  ASSERT_TRUE(status) << status.error().message();
  ASSERT_EQ(*status, protocol::StatusOK);
  // Twenty bytes against a limit of ten, so the cut falls inside a single send and not on its
  // edge.
  ASSERT_FALSE(client->send(bytesOf("0123456789abcdefghij")));
  auto first = client->recvExact(10, kWait);
  ASSERT_TRUE(first) << first.error().message();
  EXPECT_EQ(*first, bytesOf("0123456789"));
  // A FIN would end this read with a value and a reset ends it with an error, which is how the two
  // are told apart. The message may use after->size() because it is built only when a value is
  // there.
  auto after = client->recvUntilEof(kWait);
  ASSERT_FALSE(after) << "expected a reset, got " << after->size() << " more bytes and a FIN";
  EXPECT_NE(after.error().message().find("reset"), std::string::npos) << after.error().message();
}

}  // namespace
}  // namespace vesk::testing
