/*
 * Decides whether a destination takes the tunnel (true) or goes direct (false). A name is tried
 * against the CN suffixes, then the INTL ones, and is resolved only if neither decides; a bare
 * address is checked against the range list at once. cacheMu_ guards the current lists, the host
 * verdicts and the table of running judgements, while ipMu_ guards the address verdicts; the two
 * are not held together, nor across a DNS query. Simultaneous questions about one host share a
 * single resolution.
 */
#include "Splitter.h"

#include <cstring>

#include "protocol/DnsMessage.h"

namespace vesk {

bool Match(std::string_view host, std::string_view suffix) {
  if (host == suffix) return true;
  return host.size() > suffix.size() && host.ends_with(suffix) && host[host.size() - suffix.size() - 1] == '.';
}

bool MatchIP(const protocol::IPAddress& address, const std::vector<rules::IPNet>& networks) {
  for (const auto& net : networks) {
    if (net.contains(address.bytes())) return true;
  }
  return false;
}

std::size_t Splitter::V6Hash::operator()(const std::array<std::uint8_t, 16>& a) const noexcept {
  std::uint64_t hi, lo;
  std::memcpy(&hi, a.data(), 8);
  std::memcpy(&lo, a.data() + 8, 8);
  // Multiplying one half first keeps addresses with two equal halves apart; a plain XOR would turn
  // each of them into 0.
  return std::hash<std::uint64_t>{}(hi * 0x9E3779B97F4A7C15ULL ^ lo);
}

Splitter::Splitter(bool allTunnel, DnsQueryFn dnsQuery, DnsFallbackFn fallback)
    : allTunnel_(allTunnel), dnsQuery_(std::move(dnsQuery)), fallback_(std::move(fallback)) {
  auto built = std::make_shared<Lists>();
  built->sets = rules::Load();
  built->cnNets = rules::ParseCNIPs(rules::defaultCNIPs());
  built->ranges = rules::IPRangeSet(built->cnNets);
  lists_ = std::move(built);
}

// No lock is taken, so this must not run while another thread may be in resolveAndJudge, which
// reads both functions.
void Splitter::setDnsQuery(DnsQueryFn dnsQuery, DnsFallbackFn fallback) {
  dnsQuery_ = std::move(dnsQuery);
  fallback_ = std::move(fallback);
}

// The lock covers only the pointer copy; the caller's snapshot then stays alive even if replace()
// installs new lists.
std::shared_ptr<const Splitter::Lists> Splitter::lists() const {
  std::lock_guard lock(cacheMu_);
  return lists_;
}

std::size_t Splitter::cnNetCount() const { return lists()->cnNets.size(); }
std::vector<rules::IPNet> Splitter::cnNets() const { return lists()->cnNets; }

std::size_t Splitter::ip4CacheSize() const {
  std::shared_lock lock(ipMu_);
  return ip4_.size();
}

std::size_t Splitter::hostCacheSize() const {
  std::lock_guard lock(cacheMu_);
  return cache_.size();
}

awaitable<bool> Splitter::shouldTunnel(const Destination& destination) {
  if (allTunnel_) co_return true;
  if (destination.name.empty()) co_return ipDecision(destination.ip);
  std::string host = rules::NormalizeName(destination.name);
  auto snapshot = lists();
  // CN is checked first, so a host that matches both lists is tunnelled.
  for (const auto& suffix : snapshot->sets.CN) {
    if (Match(host, suffix)) co_return true;
  }
  for (const auto& suffix : snapshot->sets.INTL) {
    if (Match(host, suffix)) co_return false;
  }
  co_return co_await dnsDecide(host);
}

bool Splitter::ipDecision(const protocol::IPAddress& address) {
  if (address.empty()) return false;
  const bool v4 = address.isV4();
  std::array<std::uint8_t, 16> key6{};
  if (!v4) std::memcpy(key6.data(), address.bytes().data(), 16);
  {
    // Hits need only the shared lock, so concurrent readers do not hold each other up.
    std::shared_lock lock(ipMu_);
    if (v4) {
      if (auto it = ip4_.find(address.v4Value()); it != ip4_.end()) return it->second;
    } else if (auto it = ip6_.find(key6); it != ip6_.end()) {
      return it->second;
    }
  }
  bool tunnel = lists()->ranges.contains(address.bytes());
  std::unique_lock lock(ipMu_);
  // Dropping half at once makes trimming rare: a full map of 8192 falls to 4096 before the new
  // entry goes in. Victims follow the map's iteration order, not their age.
  auto trimHalf = [](auto& map) {
    std::size_t drop = map.size() / 2;
    for (auto it = map.begin(); drop > 0 && it != map.end(); --drop) it = map.erase(it);
  };
  if (v4) {
    if (ip4_.size() >= ip4Max_) trimHalf(ip4_);
    ip4_[address.v4Value()] = tunnel;
  } else {
    if (ip6_.size() >= ip6Max_) trimHalf(ip6_);
    ip6_[key6] = tunnel;
  }
  return tunnel;
}

awaitable<bool> Splitter::dnsDecide(const std::string& host) {
  std::shared_ptr<AsyncEvent> waitFor;
  std::shared_ptr<AsyncEvent> mine;
  {
    std::lock_guard lock(cacheMu_);
    if (auto it = cache_.find(host); it != cache_.end() && now_() < it->second.expiresAt) {
      co_return it->second.tunnel;
    }
    // This check and the insert below happen under the same lock as the cache lookup, so only one
    // caller becomes the resolver for a host.
    if (auto it = inflight_.find(host); it != inflight_.end()) {
      waitFor = it->second;
    } else {
      mine = std::make_shared<AsyncEvent>(co_await asio::this_coro::executor);
      inflight_[host] = mine;
    }
  }
  if (waitFor) {
    co_await waitFor->wait();
    std::lock_guard lock(cacheMu_);
    auto it = cache_.find(host);
    // Expiry is not checked here: the waiter takes the verdict just stored, and a missing entry
    // means direct.
    co_return it != cache_.end() && it->second.tunnel;
  }
  // However this judgement ends (a verdict, an exception, the task torn down), the host leaves
  // the in-flight table and its waiters wake; without a verdict they take direct.
  struct Release {
    Splitter& self;
    const std::string& host;
    std::shared_ptr<AsyncEvent> event;
    ~Release() {
      {
        std::lock_guard lock(self.cacheMu_);
        // Comparing events ensures that a judgement removes only its own entry.
        if (auto it = self.inflight_.find(host); it != self.inflight_.end() && it->second == event) {
          self.inflight_.erase(it);
        }
      }
      // Set after cacheMu_ is released, because woken waiters take that lock next.
      event->set();
    }
  } release{*this, host, mine};
  Judgement j = co_await resolveAndJudge(host);
  {
    // The verdict must be stored before release is destroyed, or waiters would wake to an empty
    // cache. The inner scope matters too: the destructor locks cacheMu_ again, which would
    // deadlock if it were still held.
    std::lock_guard lock(cacheMu_);
    // An unresolved name is kept for 10 seconds instead of 600, so a short DNS outage does not fix
    // it to direct for ten minutes.
    cache_[host] = CacheEntry{j.tunnel, now_() + (j.unresolved ? splitCacheFailTTL : splitCacheTTL)};
  }
  co_return j.tunnel;
}

awaitable<Splitter::Judgement> Splitter::resolveAndJudge(const std::string& host) {
  if (!dnsQuery_) co_return Judgement{false, true};
  std::vector<protocol::IPAddress> addresses;
  for (std::uint16_t qtype : {protocol::DNSTypeA, protocol::DNSTypeAAAA}) {
    auto nanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    auto query = protocol::BuildDNSQuery(host, static_cast<std::uint16_t>(nanos & 0xffff), qtype);
    if (!query) continue;
    auto answer = co_await dnsQuery_(*query);
    std::optional<Bytes> message;
    if (answer) {
      message = std::move(*answer);
    } else if (qtype == protocol::DNSTypeA && fallback_) {
      message = co_await fallback_(*query);
    }
    if (!message) continue;
    if (auto ips = protocol::ParseDNSAnswers(*message)) {
      addresses.insert(addresses.end(), ips->begin(), ips->end());
    }
  }
  if (addresses.empty()) co_return Judgement{false, true};
  // The lists are fetched after the queries, so a replace() made during the wait is taken into
  // account.
  auto ranges = lists();
  for (const auto& ip : addresses) {
    // One address in the ranges is enough, even if the host's other addresses lie outside.
    if (ranges->ranges.contains(ip.bytes())) co_return Judgement{true, false};
  }
  co_return Judgement{false, false};
}

void Splitter::replace(std::vector<std::string> cn, std::vector<std::string> intl, std::vector<rules::IPNet> cnNets) {
  auto built = std::make_shared<Lists>();
  built->sets.CN = std::move(cn);
  built->sets.INTL = std::move(intl);
  // The ranges must be built before the next line moves cnNets away. All building is done before
  // locking, so decisions wait only for the swap.
  built->ranges = rules::IPRangeSet(cnNets);
  built->cnNets = std::move(cnNets);
  {
    std::lock_guard lock(cacheMu_);
    lists_ = std::move(built);
    cache_.clear();
  }
  std::unique_lock lock(ipMu_);
  ip4_.clear();
  ip6_.clear();
}

}  // namespace vesk
