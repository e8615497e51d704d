/*
 * Keeps DNS answers for a limited time and lets identical queries that overlap share one exchange.
 * A caller derives an id from its query, tries dnsCacheLookup, and on a miss goes through
 * dnsCacheFetch. That method stores nothing itself, so the fetch function it is given has to call
 * dnsCacheStore. Stored and joined answers both pass through dnsResponseFor, which fits them to
 * the asker. The answers and the queries in flight have separate mutexes.
 */
#include "DnsCache.h"

#include "protocol/DnsMessage.h"

namespace vesk {

std::optional<dnsCacheID> dnsCacheIDOf(ByteView query) {
  auto q = protocol::QuestionSection(query);
  if (!q) return std::nullopt;
  // A question ends with two bytes of type and two of class, so the name is what lies between its
  // start and this offset.
  std::size_t qtypeAt = q->end - 4;
  std::uint16_t qclass = static_cast<std::uint16_t>(query[qtypeAt + 2] << 8 | query[qtypeAt + 3]);
  if (qclass != protocol::DNSClassIN) return std::nullopt;
  dnsCacheID id;
  id.name.assign(reinterpret_cast<const char*>(query.data() + q->start), qtypeAt - q->start);
  // Label lengths in the wire form are at most 63, below 'A' (65), so lowering the raw bytes
  // cannot alter them.
  for (char& c : id.name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  id.qtype = static_cast<std::uint16_t>(query[qtypeAt] << 8 | query[qtypeAt + 1]);
  return id;
}

// The question is overwritten in place, which needs equal lengths; everything after it, and any
// compression pointer in the answer, then keeps its offset. An asker that spelled the name
// "ExAmple.com" gets that spelling back.
std::optional<Bytes> dnsResponseFor(ByteView query, ByteView stored) {
  if (query.size() < 2 || stored.size() < 12) return std::nullopt;
  Bytes copy(stored.begin(), stored.end());
  copy[0] = query[0];
  copy[1] = query[1];
  auto qq = protocol::QuestionSection(query);
  auto sq = protocol::QuestionSection(copy);
  if (!qq || !sq || qq->end - qq->start != sq->end - sq->start) return std::nullopt;
  std::copy(query.begin() + static_cast<std::ptrdiff_t>(qq->start),
            query.begin() + static_cast<std::ptrdiff_t>(qq->end),
            copy.begin() + static_cast<std::ptrdiff_t>(sq->start));
  return copy;
}

DnsCache& DnsCache::shared() {
  static DnsCache cache;
  return cache;
}

std::optional<Bytes> DnsCache::dnsCacheLookup(const dnsCacheID& id, ByteView query) {
  Bytes stored;
  {
    std::lock_guard lock(mu_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return std::nullopt;
    // Expired entries go when they are looked up, or when a store finds the table full; no timer
    // removes them.
    if (now_() > it->second.expire) {
      entries_.erase(it);
      return std::nullopt;
    }
    stored = it->second.resp;
  }
  return dnsResponseFor(query, stored);
}

void DnsCache::dnsCacheStore(ByteView query, ByteView answer) {
  if (maxEntries_ == 0 || answer.size() < 12) return;
  const std::uint16_t flags = static_cast<std::uint16_t>(answer[2] << 8 | answer[3]);
  const int rcode = flags & 0x0F;
  // Refuses truncated answers (the TC bit, 0x0200) and response codes other than 0 (no error) and
  // 3 (no such name), so a passing server failure is not remembered.
  if ((flags & 0x0200) != 0 || (rcode != 0 && rcode != 3)) return;
  const std::uint16_t ancount = static_cast<std::uint16_t>(answer[6] << 8 | answer[7]);
  // The lifetime ignores the TTLs in the answer: 300 s with answer records, 60 s for code 3 or an
  // empty answer section.
  auto lifetime = (rcode == 3 || ancount == 0) ? Clock::duration(dnsCacheNegativeTTL) : Clock::duration(dnsCacheTTL);
  auto id = dnsCacheIDOf(query);
  if (!id) return;
  Bytes copy(answer.begin(), answer.end());
  copy[0] = copy[1] = 0;
  auto now = now_();
  std::lock_guard lock(mu_);
  // Drops expired entries first, and everything if that frees no room. With 1024 live entries the
  // next store leaves just one.
  if (entries_.size() >= maxEntries_) {
    std::erase_if(entries_, [now](const auto& kv) { return now > kv.second.expire; });
    if (entries_.size() >= maxEntries_) entries_.clear();
  }
  entries_[*id] = Entry{std::move(copy), now + lifetime};
}

// The caller must keep id alive until this task ends, because the clean-up uses the reference
// again. Joined askers get shared set to true, whether they receive an answer or an error.
awaitable<DnsCache::Fetched> DnsCache::dnsCacheFetch(const dnsCacheID& id, Bytes query, FetchFn fetch) {
  std::shared_ptr<Call> call;
  bool mine = false;
  {
    std::lock_guard lock(inflightMu_);
    if (auto it = inflight_.find(id); it != inflight_.end()) {
      call = it->second;
    } else {
      // Awaiting this_coro::executor does not suspend, so the lock is not held across a
      // suspension.
      call = std::make_shared<Call>(co_await asio::this_coro::executor);
      inflight_[id] = call;
      mine = true;
    }
  }
  if (!mine) {
    co_await call->done.wait();
    // The result is still empty if the first asker's fetch threw or was torn down; waiters then
    // get an error instead of hanging.
    if (!call->result) co_return Fetched{Error("dns: joined query abandoned"), true};
    const Result<Bytes>& r = *call->result;
    if (!r) co_return Fetched{r.error(), true};
    auto adapted = dnsResponseFor(query, *r);
    if (!adapted) co_return Fetched{Error("dns: coalesced response unusable"), true};
    co_return Fetched{std::move(*adapted), true};
  }
  // However the fetch ends (a result, an exception, the task torn down), the query leaves the
  // in-flight table and its waiters wake.
  struct Release {
    DnsCache& self;
    const dnsCacheID& id;
    std::shared_ptr<Call> call;
    // Erases before waking, so a query arriving afterwards starts a fresh fetch; waiters still
    // reach the result through their own pointer to the call.
    ~Release() {
      {
        std::lock_guard lock(self.inflightMu_);
        if (auto it = self.inflight_.find(id); it != self.inflight_.end() && it->second == call) {
          self.inflight_.erase(it);
        }
      }
      call->done.set();
    }
  } release{*this, id, call};
  call->result = co_await fetch();
  co_return Fetched{*call->result, false};
}

std::size_t DnsCache::size() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

void DnsCache::clear() {
  std::lock_guard lock(mu_);
  entries_.clear();
}

}  // namespace vesk
