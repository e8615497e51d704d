// The split router: suffix matching, address verdicts and their cache, and judging names by
// their resolved addresses through a fake DNS query function.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Splitter.h"
#include "protocol/DnsMessage.h"
#include "support/RowName.h"

namespace vesk {
namespace {

using testrows::PrintTo;

using protocol::IPAddress;

// Checks how a Splitter decides whether a destination is tunnelled: a name is looked up in two
// suffix lists, then judged by its resolved addresses, while a bare address is matched against
// network ranges. FakeDns stands in for the query function and its fallback and logs each
// question, so a test can tell a verdict from a list or cache by a log that did not grow. Most
// judgements run through runSync on a loop of their own; the tests of joined judgements share one
// loop and hold the queries at a gate. ip dereferences the parse result, so its text must be
// valid.
IPAddress ip(std::string_view text) { return *IPAddress::parse(text); }

// In the built-in mainland lists: 1.0.1.0/24 and 2001:250::/31.
const IPAddress kMainland4 = ip("1.0.1.1");
// Globals in one file are initialised from top to bottom, so this must stay above the case tables
// that copy it.
const IPAddress kMainland6 = ip("2001:250::1");

// The text must be a valid CIDR, as the parse result is dereferenced.
rules::IPNet net(std::string_view cidr) { return *rules::IPNet::parse(cidr); }

// Runs one coroutine to completion on a fresh single-threaded loop.
template <class T>
T runSync(awaitable<T> task) {
  // With a new loop for each call, only the Splitter and the FakeDns carry state from one
  // judgement to the next.
  asio::io_context io;
  std::optional<T> out;
  asio::co_spawn(io, std::move(task), [&](std::exception_ptr e, T value) {
    // Thrown inside the completion handler, the exception leaves through io.run() and reaches the
    // test.
    if (e) std::rethrow_exception(e);
    out = value;
  });
  io.run();
  // run() returns once no work is left, by which time the handler has stored the value; a task
  // that threw never gets here.
  return *out;
}

// The name is taken by value because the coroutine starts only after the call that made it has
// returned. The Splitter is a reference and must outlive the run. The address stays empty, so the
// name alone is judged.
awaitable<bool> judgeName(Splitter& s, std::string name) {
  Destination d{std::move(name), {}, 443};
  co_return co_await s.shouldTunnel(d);
}

bool judge(Splitter& s, std::string name) { return runSync(judgeName(s, std::move(name))); }

// Answers A and AAAA queries from a table (no entry: the query fails) and records what was asked.
// A gate, when set, holds every query until it opens.
class FakeDns {
 public:
  // Keyed by query type, the same for all names. An entry with an empty list is a good reply
  // without addresses; a missing entry is a failed query.
  std::map<std::uint16_t, std::vector<IPAddress>> answers;
  std::optional<std::vector<IPAddress>> fallbackAnswer;  // none: the system lookup fails too
  // An event belongs to a loop, so a test must drop it here before that loop ends.
  std::shared_ptr<AsyncEvent> gate;

  std::vector<std::uint16_t> asked;  // query types, in order
  // Grows in step with asked: the same index in both means the same query.
  std::vector<std::string> askedNames;
  std::vector<std::uint16_t> fallbackAsked;

  // Both functions keep a pointer to this object, so it must outlive the last query the splitter
  // makes. Installing again replaces the functions set earlier.
  void install(Splitter& s) {
    s.setDnsQuery([this](Bytes q) { return query(std::move(q)); }, [this](Bytes q) { return fallback(std::move(q)); });
  }

 private:
  awaitable<Result<Bytes>> query(Bytes q) {
    auto question = protocol::ParseDNSQuestion(q);
    if (!question) co_return Error("fake dns: bad query");
    asked.push_back(question->qtype);
    askedNames.push_back(question->name);
    // The question is logged before this wait, so a test can count queries that are still held at
    // the gate.
    if (gate) co_await gate->wait();
    // Looked up after the gate, so answers changed while a query was held still count for it.
    auto it = answers.find(question->qtype);
    if (it == answers.end()) co_return Error("dns: i/o timeout");
    auto reply = protocol::buildDNSReply(q, protocol::DNSRcodeNoError, it->second);
    if (!reply) co_return Error("fake dns: no question");
    co_return *reply;
  }

  // Takes neither the gate nor the answers table into account, and logs apart from query(), so a
  // test sees which of the two was asked.
  awaitable<std::optional<Bytes>> fallback(Bytes q) {
    auto question = protocol::ParseDNSQuestion(q);
    if (question) fallbackAsked.push_back(question->qtype);
    if (!fallbackAnswer) co_return std::nullopt;
    co_return protocol::buildDNSReply(q, protocol::DNSRcodeNoError, *fallbackAnswer);
  }
};

// ---- Match ---------------------------------------------------------------------------------

struct MatchCase {
  const char* name;
  const char* host;
  const char* suffix;
  bool match;
};

class MatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchTest, LabelBoundaries) { EXPECT_EQ(Match(GetParam().host, GetParam().suffix), GetParam().match); }

// A suffix matches the whole host or must follow a dot. "badexample.com" ends in "example.com",
// but the byte before it is a "d", so it does not match; "hostcn" fails for "cn" in the same way.
const MatchCase kMatchCases[] = {
    {"Equal", "example.com", "example.com", true},
    {"Subdomain", "www.example.com", "example.com", true},
    {"DeepSubdomain", "a.b.c.example.com", "example.com", true},
    {"LettersBeforeSuffix", "badexample.com", "example.com", false},
    {"HostShorterThanSuffix", "example.com", "www.example.com", false},
    {"ParentOfSuffix", "com", "example.com", false},
    {"SuffixInMiddle", "example.com.evil.net", "example.com", false},
    {"SingleLabelSuffix", "host.cn", "cn", true},
    {"SingleLabelLetters", "hostcn", "cn", false},
};

INSTANTIATE_TEST_SUITE_P(Suffixes, MatchTest, ::testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MatchIPTest, IPv4NetworkContainsMappedForm) {
  std::vector<rules::IPNet> nets = {net("10.0.0.0/8"), net("2001:db8::/32")};
  EXPECT_TRUE(MatchIP(ip("10.1.2.3"), nets));
  EXPECT_TRUE(MatchIP(ip("::ffff:10.1.2.3"), nets));
  EXPECT_TRUE(MatchIP(ip("2001:db8::5"), nets));
  EXPECT_FALSE(MatchIP(ip("11.0.0.1"), nets));
  EXPECT_FALSE(MatchIP(IPAddress(), nets));
}

// ---- names: lists before DNS ---------------------------------------------------------------

// A splitter on small lists of the test's own, with a fake DNS that counts every query.
class SplitterNames : public ::testing::Test {
 protected:
  void SetUp() override {
    dns.install(splitter);
    // both.test is on both lists on purpose: its verdict shows which list is asked first.
    splitter.replace({"both.test", "cn.test"}, {"both.test", "intl.test"}, {net("1.0.1.0/24"), net("2001:250::/31")});
  }
  // false means that destinations are judged; true would tunnel everything.
  Splitter splitter{false};
  FakeDns dns;
};

struct NameCase {
  const char* name;
  const char* host;
  bool tunnel;
};

// The fixture already derives from ::testing::Test, and TestWithParam would bring in a second one,
// so the parameter comes through WithParamInterface.
class SplitterNameTest : public SplitterNames, public ::testing::WithParamInterface<NameCase> {};

TEST_P(SplitterNameTest, DecidedByListsWithoutDns) {
  EXPECT_EQ(judge(splitter, GetParam().host), GetParam().tunnel);
  // Needed beside the verdict: FakeDns has no answers here, so a name that missed the lists would
  // fail to resolve and also come out as false.
  EXPECT_TRUE(dns.asked.empty());
}

const NameCase kNameCases[] = {
    {"CnSuffix", "www.cn.test", true},
    {"IntlSuffix", "www.intl.test", false},
    {"CnBeforeIntl", "both.test", true},
    {"CnBeforeIntlSubdomain", "x.both.test", true},
    {"UpperCase", "WWW.CN.Test", true},
    {"BlanksAndTrailingDot", "  www.cn.test.\t", true},
    {"UpperCaseIntlWithDot", "Intl.Test.", false},
};

INSTANTIATE_TEST_SUITE_P(Lists, SplitterNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SplitterNames, NormalisedNamesShareOneVerdict) {
  dns.answers[protocol::DNSTypeA] = {kMainland4};
  dns.answers[protocol::DNSTypeAAAA] = {};
  EXPECT_TRUE(judge(splitter, " Unlisted.Test. "));
  EXPECT_TRUE(judge(splitter, "unlisted.test"));
  // One A and one AAAA query from the first call; the second spelling finds the stored verdict.
  // Without a common form there would be four.
  EXPECT_EQ(dns.asked.size(), 2u);
  EXPECT_EQ(dns.askedNames, (std::vector<std::string>{"unlisted.test", "unlisted.test"}));
}

// No replace() here: the built-in lists are in force from construction.
TEST(SplitterBuiltinTest, BuiltinListsDecideWellKnownNames) {
  Splitter splitter(false);
  FakeDns dns;
  dns.install(splitter);
  EXPECT_TRUE(judge(splitter, "www.baidu.com"));
  EXPECT_FALSE(judge(splitter, "mail.google.com"));
  EXPECT_TRUE(dns.asked.empty());
  // A loose lower bound, so that a change in the built-in ranges does not break the test.
  EXPECT_GT(splitter.cnNetCount(), 1000u);
}

// Both names and the loopback address would be direct or unresolved if judged. The empty query log
// and caches show that the switch is tested before any of that work.
TEST(SplitterAllTunnelTest, EverythingTunnelledWithoutJudging) {
  Splitter splitter(true);
  FakeDns dns;
  dns.install(splitter);
  EXPECT_TRUE(judge(splitter, "mail.google.com"));
  EXPECT_TRUE(judge(splitter, "unlisted.test"));
  Destination loopback{"", ip("127.0.0.1"), 80};
  EXPECT_TRUE(runSync(splitter.shouldTunnel(loopback)));
  EXPECT_TRUE(dns.asked.empty());
  EXPECT_EQ(splitter.ip4CacheSize(), 0u);
  EXPECT_EQ(splitter.hostCacheSize(), 0u);
}

// ---- addresses -----------------------------------------------------------------------------

struct IPCase {
  const char* name;
  IPAddress address;
  bool tunnel;
  std::size_t ip4Entries;  // what the IPv4 cache holds afterwards
};

class IPDecisionTest : public ::testing::TestWithParam<IPCase> {};

// Asks twice for the same address: the verdict must not change, and the second call must not add
// an entry.
TEST_P(IPDecisionTest, VerdictAndCache) {
  const IPCase& c = GetParam();
  Splitter splitter(false);
  EXPECT_EQ(splitter.ipDecision(c.address), c.tunnel);
  EXPECT_EQ(splitter.ipDecision(c.address), c.tunnel);  // from the cache this time
  EXPECT_EQ(splitter.ip4CacheSize(), c.ip4Entries);
}

// A mapped address is stored in the IPv4 cache, while real IPv6 addresses leave that cache at 0.
// An empty address is direct and stores nothing there.
const IPCase kIPCases[] = {
    {"MainlandIPv4", kMainland4, true, 1},
    {"Loopback", ip("127.0.0.1"), false, 1},
    {"MappedMainlandUsesIPv4Cache", ip("::ffff:1.0.1.1"), true, 1},
    {"MainlandIPv6", kMainland6, true, 0},
    {"LoopbackIPv6", ip("::1"), false, 0},
    {"NoAddress", IPAddress(), false, 0},
};

INSTANTIATE_TEST_SUITE_P(Addresses, IPDecisionTest, ::testing::ValuesIn(kIPCases),
                         [](const auto& info) { return std::string(info.param.name); });

// No DNS function is installed and the name is empty, so the verdict can only come from the
// address.
TEST(IPDecisionTest, DestinationWithoutNameJudgedByAddress) {
  Splitter splitter(false);
  Destination mainland{"", kMainland4, 443};
  Destination loopback{"", ip("127.0.0.1"), 443};
  EXPECT_TRUE(runSync(splitter.shouldTunnel(mainland)));
  EXPECT_FALSE(runSync(splitter.shouldTunnel(loopback)));
}

IPAddress nthAddress(std::uint32_t n) {
  std::uint32_t v = (10u << 24) + n;  // 10.0.0.0/8: never mainland
  return IPAddress(
      std::array<std::uint8_t, 4>{std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
}

// The cache may fill up to its limit; only storing a new address in a full cache trims it.
TEST(IPDecisionTest, FullCacheDropsHalfBeforeStoring) {
  Splitter splitter(false);
  for (std::uint32_t n = 0; n < splitIPCacheMax; ++n) splitter.ipDecision(nthAddress(n));
  EXPECT_EQ(splitter.ip4CacheSize(), 8192u);
  // A hit stores nothing, so it trims nothing.
  splitter.ipDecision(nthAddress(17));
  EXPECT_EQ(splitter.ip4CacheSize(), 8192u);
  splitter.ipDecision(nthAddress(splitIPCacheMax));
  // Of 8192 entries 4096 are dropped, then the new one is stored: 4096 + 1.
  EXPECT_EQ(splitter.ip4CacheSize(), 4097u);
  // Verdicts stay right after the trim, whether they come from the cache or the list.
  EXPECT_FALSE(splitter.ipDecision(nthAddress(3)));
  EXPECT_TRUE(splitter.ipDecision(kMainland4));
}

// ---- replace -------------------------------------------------------------------------------

TEST(SplitterReplaceTest, SwapsListsAndEmptiesCaches) {
  // Fills the caches under the built-in lists, then swaps in lists that turn each of those
  // verdicts round, so an entry that survived replace() would show as a wrong answer.
  Splitter splitter(false);
  FakeDns dns;
  dns.install(splitter);
  dns.answers[protocol::DNSTypeA] = {ip("127.0.0.1")};
  dns.answers[protocol::DNSTypeAAAA] = {};

  EXPECT_FALSE(splitter.ipDecision(ip("127.0.0.1")));
  EXPECT_TRUE(splitter.ipDecision(kMainland6));
  EXPECT_FALSE(judge(splitter, "local.test"));
  EXPECT_TRUE(judge(splitter, "www.baidu.com"));
  // Only local.test went through DNS. The name decided by a list takes no place in the host cache.
  EXPECT_EQ(splitter.hostCacheSize(), 1u);
  EXPECT_EQ(dns.asked.size(), 2u);

  splitter.replace({"local.test"}, {"baidu.com"}, {net("127.0.0.0/8")});
  EXPECT_EQ(splitter.ip4CacheSize(), 0u);
  EXPECT_EQ(splitter.hostCacheSize(), 0u);
  EXPECT_EQ(splitter.cnNetCount(), 1u);

  // Stale verdicts would say the opposite of each of these.
  EXPECT_TRUE(splitter.ipDecision(ip("127.0.0.1")));
  EXPECT_FALSE(splitter.ipDecision(kMainland6));
  EXPECT_TRUE(judge(splitter, "local.test"));
  EXPECT_FALSE(judge(splitter, "www.baidu.com"));
  // A name no list decides is judged again against the new ranges.
  EXPECT_TRUE(judge(splitter, "other.test"));
  EXPECT_EQ(dns.asked.size(), 4u);
}

// ---- judging by DNS ------------------------------------------------------------------------

struct JudgeCase {
  const char* name;
  std::optional<std::vector<IPAddress>> a;     // none: the A query fails
  std::optional<std::vector<IPAddress>> aaaa;  // none: the AAAA query fails
  std::optional<std::vector<IPAddress>> fallback;
  bool tunnel;
  bool unresolved;
  // Holds at most an A entry, as the fallback is used for a failed A query only.
  std::vector<std::uint16_t> fallbackAsked;
};

class ResolveAndJudgeTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(ResolveAndJudgeTest, Verdict) {
  const JudgeCase& c = GetParam();
  Splitter splitter(false);
  FakeDns dns;
  dns.install(splitter);
  // A failed query is made by leaving the entry out; storing an empty list would be a successful
  // reply.
  if (c.a) dns.answers[protocol::DNSTypeA] = *c.a;
  if (c.aaaa) dns.answers[protocol::DNSTypeAAAA] = *c.aaaa;
  dns.fallbackAnswer = c.fallback;

  Splitter::Judgement j = runSync(splitter.resolveAndJudge("some.host.test"));
  EXPECT_EQ(j.tunnel, c.tunnel);
  // Tested apart from tunnel, which is false both for a name with only other addresses and for one
  // with none at all.
  EXPECT_EQ(j.unresolved, c.unresolved);
  // Both queries, always, A first.
  EXPECT_EQ(dns.asked, (std::vector<std::uint16_t>{protocol::DNSTypeA, protocol::DNSTypeAAAA}));
  EXPECT_EQ(dns.fallbackAsked, c.fallbackAsked);
  // Addresses judged on behalf of a name must not fill the cache for bare addresses.
  EXPECT_EQ(splitter.ip4CacheSize(), 0u);
}

using Ips = std::vector<IPAddress>;
const std::vector<std::uint16_t> kAskedA = {protocol::DNSTypeA};

// One mainland address in either reply is enough for the tunnel, wherever it stands. NoAddresses
// and AllFail are both unresolved, but only a failed A query asks the fallback. In
// AAAAFailsNoFallback the fallback would give a mainland address, so the direct verdict proves it
// was not used.
const JudgeCase kJudgeCases[] = {
    {"MainlandA", Ips{kMainland4}, Ips{}, std::nullopt, true, false, {}},
    {"LoopbackA", Ips{ip("127.0.0.1")}, Ips{}, std::nullopt, false, false, {}},
    {"MainlandAfterOtherA", Ips{ip("127.0.0.1"), kMainland4}, Ips{}, std::nullopt, true, false, {}},
    {"MainlandAAAA", Ips{ip("127.0.0.1")}, Ips{kMainland6}, std::nullopt, true, false, {}},
    {"NoAddresses", Ips{}, Ips{}, std::nullopt, false, true, {}},
    {"AFailsFallbackAnswers", std::nullopt, Ips{}, Ips{kMainland4}, true, false, kAskedA},
    {"AFailsFallbackEmptyAAAAAnswers", std::nullopt, Ips{ip("::1")}, std::nullopt, false, false, kAskedA},
    {"AllFail", std::nullopt, std::nullopt, std::nullopt, false, true, kAskedA},
    // A failed AAAA query has no fallback.
    {"AAAAFailsNoFallback", Ips{ip("127.0.0.1")}, std::nullopt, Ips{kMainland4}, false, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Answers, ResolveAndJudgeTest, ::testing::ValuesIn(kJudgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With no query function set, the result is an ordinary unresolved verdict rather than a failure.
TEST(ResolveAndJudgeTest, WithoutQueryFunctionUnresolved) {
  Splitter splitter(false);
  Splitter::Judgement j = runSync(splitter.resolveAndJudge("some.host.test"));
  EXPECT_FALSE(j.tunnel);
  EXPECT_TRUE(j.unresolved);
}

class DnsDecideTest : public ::testing::Test {
 protected:
  void SetUp() override { dns.install(splitter); }
  // Counts A and AAAA queries; fallback lookups are logged separately and not included.
  std::size_t queries() const { return dns.asked.size(); }
  Splitter splitter{false};
  FakeDns dns;
};

TEST_F(DnsDecideTest, VerdictCachedForItsLifetime) {
  dns.answers[protocol::DNSTypeA] = {kMainland4};
  dns.answers[protocol::DNSTypeAAAA] = {};
  const std::string host = "cached.test";
  EXPECT_TRUE(runSync(splitter.dnsDecide(host)));
  EXPECT_EQ(dns.asked, (std::vector<std::uint16_t>{protocol::DNSTypeA, protocol::DNSTypeAAAA}));
  // The answer changes, but the verdict comes from the cache without asking again.
  dns.answers[protocol::DNSTypeA] = {ip("127.0.0.1")};
  EXPECT_TRUE(runSync(splitter.dnsDecide(host)));
  EXPECT_EQ(queries(), 2u);
  EXPECT_EQ(splitter.hostCacheSize(), 1u);
}

TEST_F(DnsDecideTest, UnresolvedHostIsDirectForTenSecondsThenJudgedAgain) {
  Clock::time_point now = Clock::now();
  // The splitter reads the time through this reference, so moving now forward ages the verdict
  // without sleeping. now must outlive the splitter's last use of the clock in this test.
  splitter.setClock([&now] { return now; });
  const std::string host = "nowhere.test";
  EXPECT_FALSE(runSync(splitter.dnsDecide(host)));
  EXPECT_EQ(queries(), 2u);
  EXPECT_EQ(dns.fallbackAsked.size(), 1u);
  // Within the short lifetime of a failed verdict nothing is asked again, even once the name
  // would resolve.
  dns.answers[protocol::DNSTypeA] = {kMainland4};
  dns.answers[protocol::DNSTypeAAAA] = {};
  // 9.9 s after the verdict, just inside its ten seconds; the next step makes it 10.1 s, just past
  // them.
  now += std::chrono::milliseconds(9900);
  EXPECT_FALSE(runSync(splitter.dnsDecide(host)));
  EXPECT_EQ(queries(), 2u);
  now += std::chrono::milliseconds(200);
  EXPECT_TRUE(runSync(splitter.dnsDecide(host)));
  EXPECT_EQ(queries(), 4u);
}

TEST_F(DnsDecideTest, ResolvedVerdictLastsTenMinutes) {
  Clock::time_point now = Clock::now();
  splitter.setClock([&now] { return now; });
  dns.answers[protocol::DNSTypeA] = {kMainland4};
  dns.answers[protocol::DNSTypeAAAA] = {};
  EXPECT_TRUE(runSync(splitter.dnsDecide("ten.test")));
  // The new address would turn the verdict round, so true at 599 s means cached and false at 601 s
  // means judged afresh.
  dns.answers[protocol::DNSTypeA] = {ip("127.0.0.1")};
  now += std::chrono::seconds(599);
  EXPECT_TRUE(runSync(splitter.dnsDecide("ten.test")));
  EXPECT_EQ(queries(), 2u);
  now += std::chrono::seconds(2);
  EXPECT_FALSE(runSync(splitter.dnsDecide("ten.test")));
  EXPECT_EQ(queries(), 4u);
}

TEST_F(DnsDecideTest, ConcurrentJudgementsOfOneHostJoin) {
  asio::io_context io;
  // Lives on the loop the judgements run on. While it is shut, each judgement stays in its first
  // query, which gives the later callers for the same host something to join.
  dns.gate = std::make_shared<AsyncEvent>(io.get_executor());
  dns.answers[protocol::DNSTypeA] = {kMainland4};
  dns.answers[protocol::DNSTypeAAAA] = {};
  const std::string host = "joined.test";
  const std::string other = "other.test";
  std::vector<bool> verdicts;
  // The coroutine keeps only references to the name and to this lambda's captures, so the lambda
  // and both strings must live until io.run() returns. All tasks share one thread, so the vector
  // needs no lock.
  auto decide = [&](const std::string& h) -> awaitable<void> { verdicts.push_back(co_await splitter.dnsDecide(h)); };
  for (int i = 0; i < 3; ++i) asio::co_spawn(io, decide(host), asio::detached);
  asio::co_spawn(io, decide(other), asio::detached);
  // Runs after the four judgements have reached their first wait: one A query each for the
  // two hosts, nobody else asking.
  asio::co_spawn(
      io,
      [&]() -> awaitable<void> {
        EXPECT_EQ(queries(), 2u);
        // The AAAA queries reach the same gate later, so it has to stay open once set.
        dns.gate->set();
        co_return;
      },
      asio::detached);
  io.run();
  EXPECT_EQ(verdicts, (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(queries(), 4u);  // one A/AAAA pair per host
  // Three callers, yet a single A and a single AAAA query for this host.
  EXPECT_EQ(std::count(dns.askedNames.begin(), dns.askedNames.end(), host), 2);
  EXPECT_EQ(splitter.hostCacheSize(), 2u);
  dns.gate.reset();  // its channel lives on io, which ends with this body
}

TEST_F(DnsDecideTest, JudgementThatThrowsFreesTheHostAndWakesItsJoiners) {
  asio::io_context io;
  dns.gate = std::make_shared<AsyncEvent>(io.get_executor());
  const std::string host = "throws.test";
  bool ownerThrew = false;
  std::optional<bool> joined;
  // Declared after io, so it is destroyed first.
  Splitter throwing(false);
  // Waits at the gate before throwing, so the second caller has joined by the time the judgement
  // breaks. This function does not log to FakeDns.
  throwing.setDnsQuery(
      [gate = dns.gate](Bytes) -> awaitable<Result<Bytes>> {
        co_await gate->wait();
        throw std::runtime_error("query broke");
      },
      {});
  // Spawned first, so this call owns the judgement and the next one joins it. The handler notes
  // the exception instead of rethrowing it, which would end the run before the joiner is woken.
  asio::co_spawn(io, throwing.dnsDecide(host), [&](std::exception_ptr e, bool) { ownerThrew = e != nullptr; });
  asio::co_spawn(
      io, [&]() -> awaitable<void> { joined = co_await throwing.dnsDecide(host); }, asio::detached);
  asio::co_spawn(
      io,
      [&]() -> awaitable<void> {
        dns.gate->set();
        co_return;
      },
      asio::detached);
  // A joiner left waiting would keep the loop busy: bound the run instead of hanging.
  io.run_for(std::chrono::seconds(2));
  EXPECT_TRUE(ownerThrew);
  ASSERT_TRUE(joined) << "the joined judgement was never woken";
  EXPECT_FALSE(*joined) << "no verdict was stored: direct";

  // The host is free again: the next judgement asks anew and gets its verdict.
  dns.answers[protocol::DNSTypeA] = {kMainland4};
  dns.answers[protocol::DNSTypeAAAA] = {};
  // Without this the new queries would also go through the old gate; install() then replaces the
  // function that throws.
  dns.gate.reset();
  dns.install(throwing);
  std::optional<bool> later;
  // The loop stopped when it ran out of work and would not run again without this.
  io.restart();
  asio::co_spawn(
      io, [&]() -> awaitable<void> { later = co_await throwing.dnsDecide(host); }, asio::detached);
  io.run_for(std::chrono::seconds(2));
  ASSERT_TRUE(later);
  EXPECT_TRUE(*later);
  // Both belong to the later judgement, as the query that threw was never logged: the host was
  // asked anew instead of answered from a stored failure.
  EXPECT_EQ(queries(), 2u);
}

}  // namespace
}  // namespace vesk
