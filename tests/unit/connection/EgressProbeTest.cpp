// The egress probe: address extraction, the verdict table, the SOCKS5 client's errors, and whole
// runs against echo services and a SOCKS5 relay on loopback.
#include "Connection/EgressProbe.h"
#include "Connection/Socks5TestError.h"

#include "support/LoopbackServer.h"
#include "support/Socks5Relay.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using K = Socks5TestError::Kind;

struct IPv4Case {
  const char* name;
  QString text;
  std::optional<QString> expected;
};

class FirstIPv4Test : public testing::TestWithParam<IPv4Case> {};

TEST_P(FirstIPv4Test, FindsFirstValidAddress) {
  EXPECT_EQ(EgressProbe::firstIPv4(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Probe, FirstIPv4Test,
                         testing::Values(IPv4Case{"invalid_octet_skipped", "999.1.1.1 then 10.0.0.1",
                                                  QString("10.0.0.1")},
                                         IPv4Case{"plain", "203.0.113.9\n", QString("203.0.113.9")},
                                         IPv4Case{"inside_json", "var x = {\"cip\": \"1.2.3.4\"};", QString("1.2.3.4")},
                                         IPv4Case{"none", "no address", std::nullopt},
                                         IPv4Case{"word_boundary_at_a_dot", "1.2.3.4.5", QString("1.2.3.4")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TraceField, TakesFirstKeyLineTrimmed) {
  // The first ip line has spaces before the key and a tab after the value, both to be trimmed; the
  // second ip line must lose to it.
  const QString body = "fl=1\n  ip=198.51.100.2\t\ncolo=HKG\nip=9.9.9.9\n";
  EXPECT_EQ(EgressProbe::traceField("ip", body), QString("198.51.100.2"));
  EXPECT_EQ(EgressProbe::traceField("colo", body), QString("HKG"));
  EXPECT_EQ(EgressProbe::traceField("loc", body), std::nullopt);
}

TEST(ShortDescription, NamesTheCaseAndCutsAt48) {
  // The quoted detail or the bare number follows the kind's name. A detail that speaks of a
  // time-out shrinks to the one word 超时, and the last case is cut from more than 60 characters to
  // 48.
  EXPECT_EQ(EgressProbe::shortDescription(Socks5TestError(K::handshakeFailed, 0, "05ff")), "handshakeFailed(\"05ff\")");
  EXPECT_EQ(EgressProbe::shortDescription(Socks5TestError(K::connectRejected, 5)), "connectRejected(5)");
  EXPECT_EQ(EgressProbe::shortDescription(Socks5TestError(K::noExitIP, 0, "连接超时了")), "超时");
  EXPECT_EQ(EgressProbe::shortDescription(Socks5TestError(K::noExitIP, 0, QString(60, 'x'))).size(), 48);
}

struct VerdictCase {
  const char* name;
  bool allTunnel;
  std::optional<QString> baseline;
  std::optional<QString> mainland;
  std::optional<QString> foreign;
  EgressVerdict expected;
  // Copied to the flag of all three probe results; last and defaulted, so rows may leave it out.
  bool portUnreachable = false;
};

class VerdictTest : public testing::TestWithParam<VerdictCase> {};

TEST_P(VerdictTest, FirstMatchingRuleWins) {
  const auto& c = GetParam();
  const ProbeResult mainland{.ip = c.mainland, .text = "x", .localPortUnreachable = c.portUnreachable};
  const ProbeResult foreign{.ip = c.foreign, .text = "x", .localPortUnreachable = c.portUnreachable};
  // The literal result has no address in these rows, yet some pass: a missing literal exit does
  // not stop a PASS.
  const ProbeResult literal{.text = "x", .localPortUnreachable = c.portUnreachable};
  EXPECT_EQ(EgressProbe::decide(c.baseline, mainland, foreign, literal, c.allTunnel), c.expected);
}

const QString B = "1.1.1.1";
const QString T = "2.2.2.2";

INSTANTIATE_TEST_SUITE_P(
    Probe, VerdictTest,
    testing::Values(
        VerdictCase{"split_pass", false, B, T, B, EgressVerdict::pass()},
        VerdictCase{"split_mainland_equals_baseline", false, B, B, B, EgressVerdict::fail("大陆出口=基线")},
        VerdictCase{"split_foreign_differs", false, B, std::nullopt, T, EgressVerdict::fail("外网出口≠基线")},
        VerdictCase{"split_no_mainland", false, B, std::nullopt, B, EgressVerdict::undetermined("大陆列无出口")},
        VerdictCase{"no_baseline", false, std::nullopt, T, B, EgressVerdict::undetermined("无直连基线")},
        VerdictCase{"empty_baseline", true, QString(""), T, T, EgressVerdict::undetermined("无直连基线")},
        VerdictCase{"no_foreign", false, B, T, std::nullopt, EgressVerdict::undetermined("外网列无出口")},
        VerdictCase{"all_tunnel_pass", true, B, std::nullopt, T, EgressVerdict::pass()},
        VerdictCase{"all_tunnel_foreign_equals_baseline", true, B, T, B, EgressVerdict::fail("外网出口=基线")},
        VerdictCase{"core_port_unreachable_fails", false, B, std::nullopt, std::nullopt,
                    EgressVerdict::fail("本地 SOCKS5 端口无法连接"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VerdictLabel, Texts) {
  EXPECT_EQ(EgressVerdict::pass().label(), "PASS");
  EXPECT_EQ(EgressVerdict::fail("r").label(), "FAIL(r)");
  EXPECT_EQ(EgressVerdict::undetermined("r").label(), "UNDETERMINED(r)");
}

// A SOCKS5 peer that answers with fixed bytes.
LoopbackServer::Handler scripted(std::string methodReply, std::string connectReply = {}) {
  // The strings are captured by copy because the handler runs after scripted has returned. The
  // first three bytes are the SOCKS5 greeting: version, method count and one method.
  return [=](int fd, const std::string&) {
    LoopbackServer::readExactly(fd, 3);
    LoopbackServer::sendAll(fd, methodReply);
    if (connectReply.empty()) return;
    // Sixteen bytes: four of header, one for the name's length, nine for the name and two for the
    // port. A host of another length needs another count.
    LoopbackServer::readExactly(fd, 4 + 1 + 9 + 2);  // CONNECT to "127.0.0.1" as a name
    LoopbackServer::sendAll(fd, connectReply);
  };
}

struct SocksErrorCase {
  const char* name;
  std::string methodReply;
  std::string connectReply;
  Socks5TestError expected;
};

class SocksClientErrorTest : public testing::TestWithParam<SocksErrorCase> {};

TEST_P(SocksClientErrorTest, RaisesTheCase) {
  LoopbackServer peer(scripted(GetParam().methodReply, GetParam().connectReply));
  ProbeHTTPClient client(std::chrono::milliseconds(500));
  try {
    client.socksHTTPGet(peer.port(), "127.0.0.1", "/", false);
    FAIL() << "expected an error";
  } catch (const Socks5TestError& e) {
    EXPECT_EQ(e, GetParam().expected) << e.description().toStdString();
  }
}

// Lengths are given because some replies hold zero bytes, at which a plain C string would end. In
// the four-byte replies the second byte is the result code and the fourth the address type. No
// bound address follows, so the client has to raise the error from these four bytes alone. The
// last row sends one byte of the two-byte method reply and stops.
INSTANTIATE_TEST_SUITE_P(
    Socks5, SocksClientErrorTest,
    testing::Values(SocksErrorCase{"method_refused", std::string("\x05\xff", 2), "",
                                   Socks5TestError(K::handshakeFailed, 0, "05ff")},
                    SocksErrorCase{"reply_code_5", std::string("\x05\x00", 2), std::string("\x05\x05\x00\x01", 4),
                                   Socks5TestError(K::connectRejected, 5)},
                    SocksErrorCase{"bad_version", std::string("\x05\x00", 2), std::string("\x04\x00\x00\x01", 4),
                                   Socks5TestError(K::badResponse)},
                    SocksErrorCase{"unknown_address_type", std::string("\x05\x00", 2),
                                   std::string("\x05\x00\x00\x07", 4), Socks5TestError(K::unknownAddressType, 7)},
                    SocksErrorCase{"closed_mid_reply", std::string("\x05", 1), "",
                                   Socks5TestError(K::connectionClosed)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SocksClient, SilentPeerTimesOut) {
  // The greeting is far shorter than 1000 bytes, so the peer goes on waiting and never answers;
  // the client's 200 ms limit ends the exchange.
  LoopbackServer peer([](int fd, const std::string&) { LoopbackServer::readExactly(fd, 1000); });
  ProbeHTTPClient client(std::chrono::milliseconds(200));
  try {
    client.socksHTTPGet(peer.port(), "127.0.0.1", "/", false);
    FAIL();
  } catch (const Socks5TestError& e) {
    EXPECT_EQ(e.kind(), K::readTimeout);
  }
}

TEST(SocksClient, NothingListeningIsConnectLocalFailed) {
  int port;
  {
    // The server lives only for this block, which leaves a port number with no listener behind it.
    LoopbackServer gone([](int, const std::string&) {});
    port = gone.port();
  }
  ProbeHTTPClient client;
  try {
    client.socksHTTPGet(port, "127.0.0.1", "/", false);
    FAIL();
  } catch (const Socks5TestError& e) {
    EXPECT_EQ(e, Socks5TestError(K::connectLocalFailed, ECONNREFUSED));
  }
}

TEST(SocksClient, InvalidLiteralIsNoExitIP) {
  LoopbackServer relay(socks5RelayHandler());
  try {
    ProbeHTTPClient().socksHTTPGet(relay.port(), "1.2.3", "/", true);
    FAIL();
  } catch (const Socks5TestError& e) {
    EXPECT_EQ(e, Socks5TestError(K::noExitIP, 0, "IP 字面量非法：1.2.3"));
  }
}

TEST(HttpClient, ResponseIsCutAfterFortyReads) {
  // The peer offers 60 chunks of 4096 bytes, 245760 in all. Forty reads of up to 4096 give at most
  // 163840, so a client that read everything would go over the upper bound.
  LoopbackServer big([](int fd, const std::string&) {
    LoopbackServer::readRequestHead(fd);
    for (int i = 0; i < 60; ++i) {
      LoopbackServer::sendAll(fd, std::string(4096, 'a'));
      ::usleep(2000);  // one chunk per read, so the read count is what limits
    }
  });
  const auto response = ProbeHTTPClient().directHTTPGet("127.0.0.1", "/", big.port());
  EXPECT_LE(response.text.size(), 163840);
  EXPECT_GE(response.text.size(), 4096);
}

TEST(HttpClient, EmptyResponseIsAnError) {
  // The request is read before closing, since closing with unread input can reset the connection
  // and give another error than an empty response.
  LoopbackServer empty([](int fd, const std::string&) { LoopbackServer::readRequestHead(fd); });
  try {
    ProbeHTTPClient().directHTTPGet("127.0.0.1", "/", empty.port());
    FAIL();
  } catch (const Socks5TestError& e) {
    EXPECT_EQ(e.kind(), K::emptyHTTPResponse);
  }
}

TEST(HttpClient, SendsTheFixedRequest) {
  // Both are declared before the server so that they outlive it: its handler uses them from
  // another thread.
  std::string seen;
  std::mutex lock;
  LoopbackServer echo([&](int fd, const std::string&) {
    const std::string head = LoopbackServer::readRequestHead(fd);
    {
      std::lock_guard g(lock);
      seen = head;
    }
    LoopbackServer::sendAll(fd, "HTTP/1.1 200 OK\r\n\r\n1.2.3.4");
  });
  const auto response = ProbeHTTPClient().directHTTPGet("127.0.0.1", "/ip", echo.port());
  EXPECT_EQ(ProbeHTTPClient::body(response.text), "1.2.3.4");
  std::lock_guard g(lock);
  EXPECT_EQ(seen, "GET /ip HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: curl/8.0\r\nConnection: close\r\n\r\n");
}

// Whole runs: echo services on loopback, reached directly and through a SOCKS5 relay.
class EgressRunTest : public testing::Test {
 protected:
  // cn1 points at a port with no listener, so the mainland column has to fall through to cn2,
  // whose port the caller chooses.
  EgressTargets targets(int mainlandPort, int foreignPort, int tracePort) const {
    return {.mainland = {{"cn1", "127.0.0.1", "/dead", deadPort}, {"cn2", "127.0.0.1", "/cityjson", mainlandPort}},
            .foreign = {{"f1", "127.0.0.1", "/", foreignPort}},
            .literal = {"", "127.0.0.1", "/cdn-cgi/trace", tracePort}};
  }
  // The lambda's server is gone once it returns its port, so connections to it are refused.
  int deadPort = [] {
    LoopbackServer gone([](int, const std::string&) {});
    return gone.port();
  }();
  LoopbackServer relay{socks5RelayHandler()};
  LoopbackServer foreign{LoopbackServer::httpReply("")};  // answers 127.0.0.1, the baseline too
  LoopbackServer trace{LoopbackServer::httpReply("fl=1\nip=127.0.0.1\ncolo=HKG\n")};
};

TEST_F(EgressRunTest, SplitModePassesWhenMainlandLeavesElsewhere) {
  LoopbackServer mainland(
      LoopbackServer::httpReply("var returnCitySN = {\"cip\": \"203.0.113.7\", \"cname\": \"x\"};"));
  const EgressProbe probe(targets(mainland.port(), foreign.port(), trace.port()));
  const auto outcome = probe.egressProbe(relay.port(), false);
  EXPECT_EQ(outcome.verdict, EgressVerdict::pass());
  EXPECT_TRUE(outcome.line.contains(" allTunnel=0 baseline=127.0.0.1 cn=OK(203.0.113.7,"))
      << outcome.line.toStdString();
  EXPECT_TRUE(outcome.line.contains("ms,cn2) foreign=OK(127.0.0.1,"));
  EXPECT_TRUE(outcome.line.contains(" ipLiteral=OK(127.0.0.1,colo=HKG,"));
  EXPECT_TRUE(outcome.line.endsWith(" result=PASS"));
}

TEST_F(EgressRunTest, MainlandWithoutAddressKeepsLastFailureText) {
  LoopbackServer mainland(LoopbackServer::httpReply("no address here"));
  const auto outcome =
      EgressProbe(targets(mainland.port(), foreign.port(), trace.port())).egressProbe(relay.port(), false);
  EXPECT_EQ(outcome.verdict, EgressVerdict::undetermined("大陆列无出口"));
  // cn1 fails first on its dead port; the column shows just the text of cn2, the last one tried.
  EXPECT_TRUE(outcome.line.contains(" cn=FAIL(cn2 无 cip) ")) << outcome.line.toStdString();
}

TEST_F(EgressRunTest, TraceWithoutIpLine) {
  LoopbackServer noIp(LoopbackServer::httpReply("fl=1\ncolo=HKG\n"));
  // The mainland and foreign ports are only fillers; probeLiteral is called on its own and finds a
  // colo but no ip.
  const EgressProbe probe(targets(foreign.port(), foreign.port(), noIp.port()));
  EXPECT_EQ(probe.probeLiteral(relay.port()).text, "FAIL(无 ip 字段)");
}

TEST_F(EgressRunTest, CoreNotListeningFails) {
  LoopbackServer mainland(LoopbackServer::httpReply("{\"cip\": \"203.0.113.7\"}"));
  // The echo services are up and can be reached directly; only the SOCKS5 port is dead.
  const auto outcome = EgressProbe(targets(mainland.port(), foreign.port(), trace.port())).egressProbe(deadPort, false);
  EXPECT_EQ(outcome.verdict, EgressVerdict::fail("本地 SOCKS5 端口无法连接"));
  // 111 is ECONNREFUSED on Linux.
  EXPECT_TRUE(outcome.line.contains("foreign=FAIL(f1 connectLocalFailed(111))")) << outcome.line.toStdString();
}

TEST_F(EgressRunTest, CoreNotListeningFailsAlsoWithAnEmptyTargetList) {
  for (const bool emptyMainland : {true, false}) {
    SCOPED_TRACE(emptyMainland ? "no mainland targets" : "no foreign targets");
    EgressTargets list = targets(foreign.port(), foreign.port(), trace.port());
    if (emptyMainland) {
      list.mainland.clear();
    } else {
      list.foreign.clear();
    }
    // An empty list leaves its column as not run, with no probe to notice the closed port. The
    // remaining probes must still raise the port failure.
    const auto outcome = EgressProbe(list).egressProbe(deadPort, false);
    EXPECT_EQ(outcome.verdict, EgressVerdict::fail("本地 SOCKS5 端口无法连接")) << outcome.line.toStdString();
    EXPECT_TRUE(outcome.line.contains(emptyMainland ? " cn=FAIL(未执行) " : " foreign=FAIL(未执行) "));
  }
}

TEST_F(EgressRunTest, ProbesStillRunningAtTheLimitCountAsNotRun) {
  LoopbackServer slow([](int fd, const std::string&) {
    LoopbackServer::readExactly(fd, 100000);  // never answers; the client's time-out ends it
  });
  // The group limit of 200 ms is well under the 1500 ms socket time-out; the other way round, the
  // probes would end with their own time-out before the limit could mark them as not run.
  const EgressProbe probe(
      targets(slow.port(), slow.port(), slow.port()),
      {.socketTimeout = std::chrono::milliseconds(1500), .groupLimit = std::chrono::milliseconds(200)});
  const auto outcome = probe.egressProbe(slow.port(), false);
  EXPECT_TRUE(outcome.line.contains("baseline=UNKNOWN cn=FAIL(未执行) foreign=FAIL(未执行) ipLiteral=FAIL(未执行)"))
      << outcome.line.toStdString();
  // The slow server accepts connections, so this is no port failure; without a baseline the
  // verdict stays undetermined.
  EXPECT_EQ(outcome.verdict, EgressVerdict::undetermined("无直连基线"));
}

}  // namespace
