// The process-wide DNS answer cache: keys, adaptation to each asker, what is stored and for how
// long, eviction, and the joining of identical queries in flight.

#include <gtest/gtest.h>

#include <stdexcept>

#include "DnsCache.h"
#include "protocol/DnsMessage.h"

namespace vesk {
namespace {

using protocol::IPAddress;

// Uses EXPECT because the ASSERT macros need a function returning void. On failure the test is
// marked failed and carries on with empty bytes.
Bytes query(std::string_view host, std::uint16_t id, std::uint16_t qtype = protocol::DNSTypeA) {
  auto q = protocol::BuildDNSQuery(host, id, qtype);
  EXPECT_TRUE(q) << host;
  return q ? *q : Bytes{};
}

Bytes answer(const Bytes& forQuery, std::uint8_t rcode, std::vector<IPAddress> ips) {
  auto a = protocol::buildDNSReply(forQuery, rcode, ips);
  EXPECT_TRUE(a);
  return a ? *a : Bytes{};
}

IPAddress v4(std::uint8_t last) { return IPAddress(std::array<std::uint8_t, 4>{127, 0, 0, last}); }

// The id is big-endian: bytes 0x12, 0x34 give 0x1234. The message must hold at least two bytes.
std::uint16_t idOf(const Bytes& message) { return static_cast<std::uint16_t>(message[0] << 8 | message[1]); }

// Question bytes (name, type, class) from offset 12 on.
Bytes questionOf(const Bytes& message) {
  // The section comes back as offsets into the message, with end one past the last question byte.
  // Without a question the result is empty, and the test is marked failed.
  auto q = protocol::QuestionSection(message);
  EXPECT_TRUE(q);
  if (!q) return {};
  return Bytes(message.begin() + static_cast<std::ptrdiff_t>(q->start),
               message.begin() + static_cast<std::ptrdiff_t>(q->end));
}

// Header with QDCOUNT 1 whose question name is a compression pointer to offset 12.
Bytes compressedQuestionQuery() { return {0x12, 0x34, 0x01, 0x00, 0, 1, 0, 0, 0, 0, 0, 0, 0xC0, 0x0C, 0, 1, 0, 1}; }

// Two queries that differ in id and letter case must yield one key, or repeated lookups of a host
// would miss each other's answers.
TEST(DnsCacheIDTest, KeyIsLoweredWireNameAndType) {
  auto mixed = dnsCacheIDOf(query("WwW.Example.TEST", 1));
  auto lower = dnsCacheIDOf(query("www.example.test", 2));
  ASSERT_TRUE(mixed && lower);
  EXPECT_EQ(*mixed, *lower);
  // Each label follows its length byte. The literal is split after \x07 because the e of "example"
  // is a hex digit and would be read into the escape. The closing zero byte is appended
  // separately, since building a string from a literal stops at the first zero.
  EXPECT_EQ(mixed->name, std::string("\x03www\x07"
                                     "example\x04test") +
                             std::string(1, '\0'));
  EXPECT_EQ(mixed->qtype, protocol::DNSTypeA);

  // The same name with another record type must be another key, or an IPv6 question could be given
  // IPv4 addresses.
  auto aaaa = dnsCacheIDOf(query("www.example.test", 2, protocol::DNSTypeAAAA));
  ASSERT_TRUE(aaaa);
  EXPECT_FALSE(*aaaa == *lower);
}

// Each message breaks one condition for a key. The edits rely on the layout of a plain query:
// bytes 4 and 5 hold the question count, and the class fills the last two bytes.
TEST(DnsCacheIDTest, QueriesWithoutUsableKey) {
  Bytes chaos = query("example.test", 1);
  chaos[chaos.size() - 1] = 3;  // class CH
  Bytes twoQuestions = query("example.test", 1);
  twoQuestions[5] = 2;
  Bytes cutShort = query("example.test", 1);
  // Drops the two class bytes, so the name and type are whole but the question ends early.
  cutShort.resize(cutShort.size() - 2);
  struct Case {
    const char* name;
    Bytes message;
  } cases[] = {
      {"class other than IN", chaos},   {"compressed question name", compressedQuestionQuery()},
      {"two questions", twoQuestions},  {"header only", Bytes(12, 0)},
      {"question cut short", cutShort},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(dnsCacheIDOf(c.message));
  }
}

// The asker's id and spelling replace the stored ones, because a resolver client may compare both
// with what it sent.
TEST(DnsResponseForTest, AdaptsIdAndLetterCase) {
  Bytes stored = answer(query("shop.example.test", 0), 0, {v4(7)});
  Bytes asker = query("SHOP.Example.test", 0xBEEF);
  auto adapted = dnsResponseFor(asker, stored);
  ASSERT_TRUE(adapted);
  EXPECT_EQ(idOf(*adapted), 0xBEEF);
  EXPECT_EQ(questionOf(*adapted), questionOf(asker));
  // Everything after the question is the stored answer's.
  EXPECT_EQ(Bytes(adapted->begin() + 2, adapted->begin() + 12), Bytes(stored.begin() + 2, stored.begin() + 12));
  // An A record whose name is a two-byte pointer takes 16 bytes: 2 for the name, 2 type, 2 class,
  // 4 TTL, 2 length and 4 address. This compares the tail holding the single record.
  EXPECT_EQ(Bytes(adapted->end() - 16, adapted->end()), Bytes(stored.end() - 16, stored.end()));
}

// The question is overwritten in the asker's spelling, so both questions must be readable and
// equally long. One extra letter, as in "tests" against "test", is enough to refuse, and so is a
// message too short for its id or header.
TEST(DnsResponseForTest, CasesThatCannotBeAdapted) {
  Bytes stored = answer(query("shop.example.test", 0), 0, {v4(7)});
  struct Case {
    const char* name;
    Bytes query;
    Bytes stored;
  } cases[] = {
      {"query of one byte", Bytes{0x12}, stored},
      {"stored answer shorter than a header", query("shop.example.test", 1),
       Bytes(stored.begin(), stored.begin() + 11)},
      {"question of another length", query("shop.example.tests", 1), stored},
      {"query with a compressed question", compressedQuestionQuery(), stored},
      {"stored answer without a question", query("shop.example.test", 1), Bytes(12, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(dnsResponseFor(c.query, c.stored));
  }
}

// Goes through store and lookup together: the entry is written under one spelling and id, then
// found and returned under another, with its address intact.
TEST(DnsCacheTest, StoredAnswerIsServedWithTheAskersIdAndCase) {
  DnsCache cache;
  Bytes first = query("Media.Example.TEST", 0x1111);
  cache.dnsCacheStore(first, answer(first, 0, {v4(9)}));

  Bytes second = query("media.example.test", 0x2222);
  auto id = dnsCacheIDOf(second);
  ASSERT_TRUE(id);
  auto hit = cache.dnsCacheLookup(*id, second);
  ASSERT_TRUE(hit);
  EXPECT_EQ(idOf(*hit), 0x2222);
  EXPECT_EQ(questionOf(*hit), questionOf(second));
  auto ips = protocol::ParseDNSAnswers(*hit);
  ASSERT_TRUE(ips);
  ASSERT_EQ(ips->size(), 1u);
  EXPECT_EQ((*ips)[0], v4(9));
}

TEST(DnsCacheTest, WhatIsStoredAndWhatIsNot) {
  // Works on a copy and sets bits in the two flag bytes. For 0x0200 the high byte 0x02 goes into
  // byte 2, which is the truncation bit, and byte 3 stays as it was.
  auto withFlags = [](Bytes message, std::uint16_t orFlags) {
    message[2] |= static_cast<std::uint8_t>(orFlags >> 8);
    message[3] |= static_cast<std::uint8_t>(orFlags & 0xFF);
    return message;
  };
  // Failures such as SERVFAIL may pass quickly and a truncated answer is incomplete, so neither
  // may be kept for later askers. NXDOMAIN and an empty success are real answers and are kept.
  struct Case {
    const char* name;
    std::uint8_t rcode;
    std::vector<IPAddress> ips;
    std::uint16_t extraFlags;
    bool stored;
  } cases[] = {
      {"positive answer", 0, {v4(1)}, 0, true},
      {"NXDOMAIN", 3, {}, 0, true},
      {"no error, no records", 0, {}, 0, true},
      {"SERVFAIL", 2, {}, 0, false},
      {"REFUSED", 5, {}, 0, false},
      {"truncated", 0, {v4(1)}, 0x0200, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new cache for each case, so the size can be compared with exactly 0 or 1.
    DnsCache cache;
    Bytes q = query("kinds.example.test", 7);
    cache.dnsCacheStore(q, withFlags(answer(q, c.rcode, c.ips), c.extraFlags));
    EXPECT_EQ(cache.size(), c.stored ? 1u : 0u);
    EXPECT_EQ(cache.dnsCacheLookup(*dnsCacheIDOf(q), q).has_value(), c.stored);
  }

  DnsCache cache;
  Bytes q = query("short.example.test", 7);
  // Eleven bytes is one short of a DNS header.
  cache.dnsCacheStore(q, Bytes(11, 0));
  cache.dnsCacheStore(compressedQuestionQuery(), answer(q, 0, {v4(1)}));
  EXPECT_EQ(cache.size(), 0u) << "short answers and keyless queries are not stored";

  // A limit of 0 has to mean that nothing is stored, not that there is no limit.
  DnsCache off(0);
  off.dnsCacheStore(q, answer(q, 0, {v4(1)}));
  EXPECT_EQ(off.size(), 0u) << "a cache of size 0 is off";
}

TEST(DnsCacheTest, NegativeAnswersLastAMinutePositiveOnesFiveMinutes) {
  Clock::time_point now = Clock::now();
  // The cache reads its time through this reference, so assigning to now moves its clock without
  // sleeping.
  DnsCache cache(dnsCacheMaxEntries, [&now] { return now; });
  struct Entry {
    const char* host;
    std::uint8_t rcode;
    std::vector<IPAddress> ips;
    std::chrono::seconds lifetime;
  } entries[] = {
      {"positive.example.test", 0, {v4(1)}, std::chrono::seconds(300)},
      {"nxdomain.example.test", 3, {}, std::chrono::seconds(60)},
      {"empty.example.test", 0, {}, std::chrono::seconds(60)},
  };
  // All entries are stored at this one moment, and each deadline below is counted from it rather
  // than from the current value of now.
  const Clock::time_point start = now;
  for (const auto& e : entries) {
    Bytes q = query(e.host, 1);
    cache.dnsCacheStore(q, answer(q, e.rcode, e.ips));
  }
  for (const auto& e : entries) {
    SCOPED_TRACE(e.host);
    Bytes q = query(e.host, 2);
    // The limit itself still counts as fresh: a positive answer is served at 300 s and gone at
    // 300.001 s. The clock then steps back to 60 s for the next entry, which works because each
    // entry is judged by its own lifetime.
    now = start + e.lifetime;
    EXPECT_TRUE(cache.dnsCacheLookup(*dnsCacheIDOf(q), q)) << "still fresh at its lifetime";
    now = start + e.lifetime + std::chrono::milliseconds(1);
    EXPECT_FALSE(cache.dnsCacheLookup(*dnsCacheIDOf(q), q)) << "expired just after";
  }
}

// With three live entries and a limit of three, storing the fourth drops a, b and c together and
// leaves d alone. The real clock is used, and the entries are far younger than their lifetime, so
// expiry plays no part.
TEST(DnsCacheTest, FullCacheWithNothingExpiredKeepsOnlyTheNewEntry) {
  DnsCache cache(3);
  std::vector<Bytes> queries;
  for (const char* host : {"a.full.test", "b.full.test", "c.full.test", "d.full.test"}) {
    queries.push_back(query(host, 1));
    cache.dnsCacheStore(queries.back(), answer(queries.back(), 0, {v4(1)}));
  }
  EXPECT_EQ(cache.size(), 1u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FALSE(cache.dnsCacheLookup(*dnsCacheIDOf(queries[i]), queries[i])) << i;
  }
  EXPECT_TRUE(cache.dnsCacheLookup(*dnsCacheIDOf(queries[3]), queries[3]));

  // Below the limit, storing the same key again replaces the entry instead of adding one.
  cache.dnsCacheStore(queries[3], answer(queries[3], 0, {v4(2)}));
  EXPECT_EQ(cache.size(), 1u);
  auto hit = cache.dnsCacheLookup(*dnsCacheIDOf(queries[3]), queries[3]);
  ASSERT_TRUE(hit);
  EXPECT_EQ((*protocol::ParseDNSAnswers(*hit))[0], v4(2));
}

// Runs the coroutines spawned by body on one thread until they are all done.
template <class Body>
void runOnOneThread(Body body) {
  // The body merely queues coroutines; they start in run(), after the body has returned. Locals of
  // the body must therefore be captured by value in the spawned lambdas, while variables of the
  // test itself can be captured by reference. run() returns when no work is left.
  asio::io_context io;
  body(io);
  io.run();
}

// The askers differ in id and letter case but share a key, so the second must wait for the first
// one's exchange and still get a reply in its own form.
TEST(DnsCacheFetchTest, ConcurrentFetchesOfOneKeyRunTheExchangeOnce) {
  DnsCache cache;
  const Bytes first = query("join.example.test", 0x0101);
  const Bytes second = query("JOIN.example.TEST", 0x0202);
  const Bytes upstreamAnswer = answer(first, 0, {v4(5)});
  int fetches = 0;
  std::optional<DnsCache::Fetched> a, b;

  runOnOneThread([&](asio::io_context& io) {
    auto gate = std::make_shared<AsyncEvent>(io.get_executor());
    // Counts the call, then parks on the gate so that the exchange is still in flight when the
    // second asker arrives.
    DnsCache::FetchFn fetch = [&, gate]() -> awaitable<Result<Bytes>> {
      ++fetches;
      co_await gate->wait();
      co_return upstreamAnswer;
    };
    auto id = *dnsCacheIDOf(first);
    // On one thread the first asker is inside its exchange before the second one asks.
    asio::co_spawn(
        io, [&, id, fetch]() -> awaitable<void> { a = co_await cache.dnsCacheFetch(id, first, fetch); },
        asio::detached);
    asio::co_spawn(
        io, [&, id, fetch]() -> awaitable<void> { b = co_await cache.dnsCacheFetch(id, second, fetch); },
        asio::detached);
    // Spawned last, so both askers are already waiting when the gate opens.
    asio::co_spawn(
        io,
        [gate]() -> awaitable<void> {
          gate->set();
          co_return;
        },
        asio::detached);
  });

  EXPECT_EQ(fetches, 1);
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->answer && b->answer);
  // The asker that ran the exchange reports shared as false, and the one that joined it reports
  // true.
  EXPECT_FALSE(a->shared);
  EXPECT_TRUE(b->shared);
  EXPECT_EQ(idOf(*a->answer), 0x0101);
  EXPECT_EQ(idOf(*b->answer), 0x0202);
  EXPECT_EQ(questionOf(*b->answer), questionOf(second));
}

// A joiner depends on a result it did not fetch, so it must receive an error of its own both when
// the exchange fails and when the answer cannot be fitted to its query.
TEST(DnsCacheFetchTest, JoinedAskersShareFailuresAndUnusableAnswers) {
  struct Case {
    const char* name;
    Result<Bytes> upstream;
    std::string joinerError;  // empty: the joiner gets an answer
  } cases[] = {
      {"exchange error passes unchanged", Error("read udp: i/o timeout"), "read udp: i/o timeout"},
      {"answer that cannot be adapted", Bytes{1, 2, 3}, "dns: coalesced response unusable"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    DnsCache cache;
    const Bytes q = query("fail.example.test", 9);
    std::optional<DnsCache::Fetched> a, b;
    runOnOneThread([&](asio::io_context& io) {
      auto gate = std::make_shared<AsyncEvent>(io.get_executor());
      // The case is captured by reference because it belongs to the test's loop and outlives the
      // run; the gate is a local of the body and is held by value.
      DnsCache::FetchFn fetch = [&c, gate]() -> awaitable<Result<Bytes>> {
        co_await gate->wait();
        co_return c.upstream;
      };
      auto id = *dnsCacheIDOf(q);
      asio::co_spawn(
          io, [&, id, fetch]() -> awaitable<void> { a = co_await cache.dnsCacheFetch(id, q, fetch); }, asio::detached);
      asio::co_spawn(
          io, [&, id, fetch]() -> awaitable<void> { b = co_await cache.dnsCacheFetch(id, q, fetch); }, asio::detached);
      asio::co_spawn(
          io,
          [gate]() -> awaitable<void> {
            gate->set();
            co_return;
          },
          asio::detached);
    });
    ASSERT_TRUE(a && b);
    // The owner gets the exchange's result as it is, so the three-byte answer counts as a success
    // for it. The joiner needs that answer adapted to its query, which fails.
    EXPECT_EQ(a->answer.ok(), c.upstream.ok());
    EXPECT_FALSE(a->shared);
    EXPECT_TRUE(b->shared);
    ASSERT_FALSE(b->answer);
    EXPECT_EQ(b->answer.error().message(), c.joinerError);
  }
}

// An exception must not leave the key marked as in flight: the current joiner would wait forever,
// and later askers would join an exchange that no longer exists.
TEST(DnsCacheFetchTest, ExchangeThatThrowsFreesTheKeyAndWakesItsJoiners) {
  DnsCache cache;
  const Bytes q = query("throw.example.test", 4);
  const auto id = *dnsCacheIDOf(q);
  int fetches = 0;
  bool ownerThrew = false;
  std::optional<DnsCache::Fetched> joiner, later;
  asio::io_context io;
  auto gate = std::make_shared<AsyncEvent>(io.get_executor());
  // Throws only after the gate opens, so a joiner is already attached when the exchange breaks.
  DnsCache::FetchFn throwing = [&, gate]() -> awaitable<Result<Bytes>> {
    ++fetches;
    co_await gate->wait();
    throw std::runtime_error("exchange broke");
  };
  DnsCache::FetchFn answering = [&]() -> awaitable<Result<Bytes>> {
    ++fetches;
    co_return answer(q, 0, {v4(4)});
  };
  asio::co_spawn(
      io,
      [&]() -> awaitable<void> {
        // asio::detached discards an exception that leaves the coroutine, so it is caught here to
        // show that the owner did receive it.
        try {
          co_await cache.dnsCacheFetch(id, q, throwing);
        } catch (const std::runtime_error&) {
          ownerThrew = true;
        }
      },
      asio::detached);
  asio::co_spawn(
      io, [&]() -> awaitable<void> { joiner = co_await cache.dnsCacheFetch(id, q, throwing); }, asio::detached);
  asio::co_spawn(
      io,
      [&]() -> awaitable<void> {
        gate->set();
        co_return;
      },
      asio::detached);
  // A joiner left waiting would keep the loop busy: bound the run instead of hanging.
  io.run_for(std::chrono::seconds(2));
  EXPECT_TRUE(ownerThrew);
  ASSERT_TRUE(joiner) << "the joined asker was never woken";
  ASSERT_FALSE(joiner->answer);
  EXPECT_EQ(joiner->answer.error().message(), "dns: joined query abandoned");

  // The key is free again: the next asker runs an exchange of its own.
  io.restart();
  // The restart above is needed because a context that has run out of work counts as stopped, and
  // the next run would return at once without starting this coroutine.
  asio::co_spawn(
      io, [&]() -> awaitable<void> { later = co_await cache.dnsCacheFetch(id, q, answering); }, asio::detached);
  io.run_for(std::chrono::seconds(2));
  ASSERT_TRUE(later);
  EXPECT_TRUE(later->answer);
  EXPECT_FALSE(later->shared);
  // One call by the owner that threw and one by the later asker. The joiner was given the throwing
  // function too, so a count of 3 would mean it had run an exchange itself.
  EXPECT_EQ(fetches, 2);
}

// Both calls run one after the other in a single coroutine, so the first exchange is over before
// the second begins. Nothing is put in the cache in between, hence two exchanges and no sharing.
TEST(DnsCacheFetchTest, FinishedExchangeIsNotJoinedAgain) {
  DnsCache cache;
  const Bytes q = query("again.example.test", 3);
  int fetches = 0;
  std::vector<bool> shared;
  runOnOneThread([&](asio::io_context& io) {
    DnsCache::FetchFn fetch = [&]() -> awaitable<Result<Bytes>> {
      ++fetches;
      co_return answer(q, 0, {v4(3)});
    };
    asio::co_spawn(
        io,
        [&, fetch]() -> awaitable<void> {
          for (int i = 0; i < 2; ++i)
            shared.push_back((co_await cache.dnsCacheFetch(*dnsCacheIDOf(q), q, fetch)).shared);
        },
        asio::detached);
  });
  EXPECT_EQ(fetches, 2);
  EXPECT_EQ(shared, (std::vector<bool>{false, false}));
}

}  // namespace
}  // namespace vesk
