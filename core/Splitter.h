#pragma once
// Tunnel-or-direct decisions. Mainland destinations go through the tunnel, the rest directly:
// names by the CN and INTL suffix lists, then by their resolved addresses; addresses by the
// mainland range list. Verdicts are cached per host and per address.

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Async.h"
#include "Destination.h"
#include "protocol/IPAddress.h"
#include "rules/IPRangeSet.h"
#include "rules/Rules.h"

namespace vesk {

inline constexpr auto splitCacheTTL = std::chrono::seconds(600);
inline constexpr auto splitCacheFailTTL = std::chrono::seconds(10);
inline constexpr std::size_t splitIPCacheMax = 8192;
inline constexpr auto splitDNSQueryTTL = std::chrono::seconds(3);

// Sends one DNS query message and returns the answer message.
using DnsQueryFn = std::function<awaitable<Result<Bytes>>(Bytes query)>;
// Answers an A/AAAA query from the system resolver, or nothing.
using DnsFallbackFn = std::function<awaitable<std::optional<Bytes>>(Bytes query)>;

bool Match(std::string_view host, std::string_view suffix);
bool MatchIP(const protocol::IPAddress& address, const std::vector<rules::IPNet>& networks);

class Splitter {
 public:
  // Built-in lists; dnsQuery may be empty (names that no list decides then go direct).
  Splitter(bool allTunnel, DnsQueryFn dnsQuery = {}, DnsFallbackFn fallback = {});

  awaitable<bool> shouldTunnel(const Destination& destination);
  bool ipDecision(const protocol::IPAddress& address);
  awaitable<bool> dnsDecide(const std::string& host);
  struct Judgement {
    bool tunnel = false;
    bool unresolved = false;
  };
  awaitable<Judgement> resolveAndJudge(const std::string& host);

  // Installs new lists as one unit and empties every cache.
  void replace(std::vector<std::string> cn, std::vector<std::string> intl, std::vector<rules::IPNet> cnNets);

  void setDnsQuery(DnsQueryFn dnsQuery, DnsFallbackFn fallback);
  // Tests move time forward through this instead of waiting out cache lifetimes.
  void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }
  bool allTunnel() const { return allTunnel_; }
  std::size_t cnNetCount() const;
  std::vector<rules::IPNet> cnNets() const;
  std::size_t ip4CacheSize() const;
  std::size_t hostCacheSize() const;

 private:
  // Immutable once built; decisions hold one snapshot so they never see a mix of old and new.
  struct Lists {
    rules::Sets sets;
    std::vector<rules::IPNet> cnNets;
    rules::IPRangeSet ranges;
  };
  struct CacheEntry {
    bool tunnel = false;
    Clock::time_point expiresAt;
  };
  struct V6Hash {
    std::size_t operator()(const std::array<std::uint8_t, 16>& a) const noexcept;
  };

  std::shared_ptr<const Lists> lists() const;

  const bool allTunnel_;
  DnsQueryFn dnsQuery_;
  DnsFallbackFn fallback_;
  std::function<Clock::time_point()> now_ = [] { return Clock::now(); };

  mutable std::mutex cacheMu_;
  std::shared_ptr<const Lists> lists_;
  std::unordered_map<std::string, CacheEntry> cache_;
  std::unordered_map<std::string, std::shared_ptr<AsyncEvent>> inflight_;

  mutable std::shared_mutex ipMu_;
  std::unordered_map<std::uint32_t, bool> ip4_;
  std::unordered_map<std::array<std::uint8_t, 16>, bool, V6Hash> ip6_;
  std::size_t ip4Max_ = splitIPCacheMax;
  std::size_t ip6Max_ = splitIPCacheMax;
};

}  // namespace vesk
