// DNS queries that applications send through an association to port 53: answered through the
// node's signed DNS plane, from the shared cache, or from the system resolver when the tunnel
// path fails.

#include <gtest/gtest.h>

#include "DnsCache.h"
#include "UdpTestSupport.h"
#include "protocol/DnsMessage.h"
#include "support/CoreLogCapture.h"
#include "support/NodeTestSupport.h"

namespace vesk::testing {
namespace {

using protocol::DNSTypeA;
using protocol::IPAddress;
constexpr std::uint16_t kTypeTXT = 16;
const std::string kArrowText = "\u2192";

class DnsCaptureTest : public ::testing::Test {
 protected:
  // The answer cache lives as long as the process; each test starts from an empty one.
  void SetUp() override { DnsCache::shared().clear(); }

  void start(std::vector<std::string> nodeArgs) {
    node_ = startNode(nodeArgs);
    ASSERT_TRUE(node_);
    CoreSettings settings;
    settings.nodePort = node_->port();
    core_ = CoreUnderTest::start(settings);
    ASSERT_TRUE(core_);
    auto client = Socks5UdpClient::associate(core_->port());
    ASSERT_TRUE(client) << client.error().message();
    client_ = std::make_unique<Socks5UdpClient>(std::move(*client));
  }

  // Queries go to 127.0.0.1:53; a captured query never reaches that address.
  void ask(const Bytes& query) { ASSERT_FALSE(client_->send(ipAddress("127.0.0.1", 53), query)); }

  Bytes answer() {
    auto reply = client_->receive(kWait);
    EXPECT_TRUE(reply) << reply.error().message();
    if (!reply) return {};
    EXPECT_EQ(reply->from.toString(), "127.0.0.1:53") << "answers come from where the query went";
    return reply->data;
  }

  std::size_t nodeQueries(const std::string& name, std::uint16_t qtype) const {
    return countLines(node_->lines(), "dns query name=" + name + " qtype=" + std::to_string(qtype));
  }

  // The node's log lags behind its answers; once it shows a query sent after the ones being
  // counted, it shows those too.
  void syncNodeLog(const std::string& marker) {
    ask(dnsQuery(marker, 0x7777, DNSTypeA));
    answer();
    ASSERT_TRUE(node_->waitForLine("dns query name=" + marker, kWait));
  }

  std::vector<IPAddress> addressesOf(const Bytes& message) {
    auto ips = protocol::ParseDNSAnswers(message);
    EXPECT_TRUE(ips) << ips.error().message();
    return ips ? *ips : std::vector<IPAddress>{};
  }

  Bytes questionOf(const Bytes& message) {
    auto q = protocol::QuestionSection(message);
    EXPECT_TRUE(q);
    return q ? Bytes(message.begin() + static_cast<std::ptrdiff_t>(q->start),
                     message.begin() + static_cast<std::ptrdiff_t>(q->end))
             : Bytes{};
  }

  CoreLogCapture log_;
  std::unique_ptr<NodeProcess> node_;
  std::unique_ptr<CoreUnderTest> core_;
  std::unique_ptr<Socks5UdpClient> client_;
};

TEST_F(DnsCaptureTest, AnsweredByTheNodeThenFromTheCacheInTheAskersCase) {
  start({"--name", "cap.example.test=127.0.0.9", "--name", "cap.example.test=::9", "--name", "mark.test=127.0.0.1"});
  const Bytes first = dnsQuery("cap.example.test", 0x1111, DNSTypeA);
  ask(first);
  Bytes a = answer();
  EXPECT_EQ(dnsId(a), 0x1111);
  EXPECT_EQ(addressesOf(a), std::vector<IPAddress>{*IPAddress::parse("127.0.0.9")});
  const std::string from = "127.0.0.1:" + std::to_string(client_->localPort());
  EXPECT_TRUE(log_.waitFor("vesk UDP DNS capture: " + from + " " + kArrowText + " 127.0.0.1:53"));
  EXPECT_TRUE(log_.waitFor("vesk DNS query ok: cap.example.test"));

  const Bytes shouted = dnsQuery("CAP.Example.TEST", 0x2222, DNSTypeA);
  ask(shouted);
  Bytes b = answer();
  EXPECT_EQ(dnsId(b), 0x2222);
  EXPECT_EQ(questionOf(b), questionOf(shouted));
  EXPECT_EQ(addressesOf(b), addressesOf(a));

  // Another type is another key: it needs its own exchange.
  ask(dnsQuery("cap.example.test", 0x3333, protocol::DNSTypeAAAA));
  EXPECT_EQ(addressesOf(answer()), std::vector<IPAddress>{*IPAddress::parse("::9")});

  syncNodeLog("mark.test");
  EXPECT_EQ(nodeQueries("cap.example.test", DNSTypeA), 1u);
  EXPECT_EQ(nodeQueries("CAP.Example.TEST", DNSTypeA), 0u);
  EXPECT_EQ(nodeQueries("cap.example.test", protocol::DNSTypeAAAA), 1u);
  EXPECT_EQ(log_.count("vesk DNS query ok: "), 3u) << "answers from the cache are not logged";
}

TEST_F(DnsCaptureTest, IdenticalQueriesAtOnceCauseOneExchange) {
  start({"--name", "twice.example.test=127.0.0.10", "--name", "mark.test=127.0.0.1"});
  const Bytes lower = dnsQuery("twice.example.test", 0x0A0A, DNSTypeA);
  const Bytes upper = dnsQuery("TWICE.example.test", 0x0B0B, DNSTypeA);
  // Sent back to back: the second either joins the first one's exchange or finds its answer in
  // the cache; the node sees one query either way (the joining itself is checked in-process).
  ask(lower);
  ask(upper);
  std::map<std::uint16_t, Bytes> byId;
  for (int i = 0; i < 2; ++i) {
    Bytes a = answer();
    byId[dnsId(a)] = a;
  }
  ASSERT_EQ(byId.size(), 2u) << "each asker gets its own ID back";
  EXPECT_EQ(questionOf(byId[0x0A0A]), questionOf(lower));
  EXPECT_EQ(questionOf(byId[0x0B0B]), questionOf(upper));
  EXPECT_EQ(addressesOf(byId[0x0B0B]), std::vector<IPAddress>{*IPAddress::parse("127.0.0.10")});
  syncNodeLog("mark.test");
  EXPECT_EQ(nodeQueries("twice.example.test", DNSTypeA) + nodeQueries("TWICE.example.test", DNSTypeA), 1u);
}

TEST_F(DnsCaptureTest, NegativeAnswersArePassedOnAndCached) {
  start({"--name", "mark.test=127.0.0.1"});
  for (std::uint16_t id : {0x0101, 0x0202}) {
    ask(dnsQuery("nowhere.example.test", id, DNSTypeA));
    Bytes a = answer();
    ASSERT_GE(a.size(), 12u);
    EXPECT_EQ(dnsId(a), id);
    EXPECT_EQ(a[3] & 0x0F, 3) << "NXDOMAIN";
  }
  syncNodeLog("mark.test");
  EXPECT_EQ(nodeQueries("nowhere.example.test", DNSTypeA), 1u);
}

TEST_F(DnsCaptureTest, BadSignatureFallsBackToTheSystemResolverForAddressesOnly) {
  start({"--dns-bad-signature"});
  ask(dnsQuery("localhost", 0x5151, DNSTypeA));
  Bytes a = answer();
  EXPECT_EQ(dnsId(a), 0x5151);
  auto ips = addressesOf(a);
  EXPECT_NE(std::find(ips.begin(), ips.end(), *IPAddress::parse("127.0.0.1")), ips.end());
  EXPECT_TRUE(
      log_.waitFor("vesk DNS query fail (\u2192 local fallback): localhost: dns: signature verification failed"));

  ask(dnsQuery("txt.example.test", 0x5252, kTypeTXT));
  EXPECT_TRUE(log_.waitFor(
      "vesk DNS query fail (\u2192 local fallback): txt.example.test: dns: signature verification failed"));
  EXPECT_TRUE(log_.waitFor("vesk DNS: local fallback also failed, dropping"));
  EXPECT_FALSE(client_->receive(kQuiet)) << "a TXT query that failed through the tunnel gets no answer";
  EXPECT_EQ(log_.count("vesk DNS query ok"), 0u);

  // Failures are not cached: the same query goes to the node again.
  ask(dnsQuery("localhost", 0x5353, DNSTypeA));
  EXPECT_EQ(dnsId(answer()), 0x5353);
  EXPECT_TRUE(node_->waitForLine("dns query name=txt.example.test", kWait));
  EXPECT_EQ(log_.count("vesk DNS query fail (\u2192 local fallback): localhost:"), 2u);
}

TEST_F(DnsCaptureTest, DatagramToPort53ThatIsNoQueryTravelsDirectly) {
  start({"--name", "mark.test=127.0.0.1"});
  Bytes notAQuery = dnsQuery("direct.example.test", 0x0C0C, DNSTypeA);
  notAQuery[2] |= 0x80;  // QR set: an answer, not a query
  ask(notAQuery);
  const std::string from = "127.0.0.1:" + std::to_string(client_->localPort());
  EXPECT_TRUE(log_.waitFor("vesk UDP DNS capture: " + from + " " + kArrowText + " 127.0.0.1:53"));
  syncNodeLog("mark.test");
  EXPECT_EQ(countLines(node_->lines(), "dns query name=direct.example.test"), 0u);
  EXPECT_EQ(countLines(node_->lines(), "udp datagram"), 0u);
  EXPECT_EQ(log_.count("vesk DNS query"), 1u) << "only the marker query went through the DNS plane";
}

}  // namespace
}  // namespace vesk::testing
