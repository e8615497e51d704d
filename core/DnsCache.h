#pragma once
// The process-wide DNS answer cache and the table of queries in flight, shared by split
// judging and the capture of port-53 datagrams. Answers are stored with ID 0 and adapted to
// each asker (its ID, its letter case of the name).

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "Async.h"
#include "protocol/Result.h"

namespace vesk {

inline constexpr std::size_t dnsCacheMaxEntries = 1024;
inline constexpr auto dnsCacheTTL = std::chrono::seconds(300);
inline constexpr auto dnsCacheNegativeTTL = std::chrono::seconds(60);

struct dnsCacheID {
  std::string name;  // wire form, ASCII letters lowered
  std::uint16_t qtype = 0;
  bool operator==(const dnsCacheID&) const = default;
};

std::optional<dnsCacheID> dnsCacheIDOf(ByteView query);
// The stored answer with the query's ID and question bytes; nullopt when it cannot be adapted.
std::optional<Bytes> dnsResponseFor(ByteView query, ByteView stored);

class DnsCache {
 public:
  static DnsCache& shared();
  using Now = std::function<Clock::time_point()>;
  // Tests pass their own clock to step through lifetimes.
  explicit DnsCache(
      std::size_t maxEntries = dnsCacheMaxEntries, Now now = [] { return Clock::now(); })
      : maxEntries_(maxEntries), now_(std::move(now)) {}

  std::optional<Bytes> dnsCacheLookup(const dnsCacheID& id, ByteView query);
  void dnsCacheStore(ByteView query, ByteView answer);

  struct Fetched {
    Result<Bytes> answer;
    bool shared = false;
  };
  using FetchFn = std::function<awaitable<Result<Bytes>>()>;
  // Joins identical queries: the first asker runs fetch, the others wait for its result.
  awaitable<Fetched> dnsCacheFetch(const dnsCacheID& id, Bytes query, FetchFn fetch);

  std::size_t size() const;
  void clear();

 private:
  struct IDHash {
    std::size_t operator()(const dnsCacheID& id) const noexcept {
      return std::hash<std::string>{}(id.name) ^ (std::size_t{id.qtype} << 1);
    }
  };
  struct Entry {
    Bytes resp;
    Clock::time_point expire;
  };
  struct Call {
    explicit Call(const asio::any_io_executor& ex) : done(ex) {}
    AsyncEvent done;
    std::optional<Result<Bytes>> result;
  };

  const std::size_t maxEntries_;
  const Now now_;
  mutable std::mutex mu_;
  std::unordered_map<dnsCacheID, Entry, IDHash> entries_;
  std::mutex inflightMu_;
  std::unordered_map<dnsCacheID, std::shared_ptr<Call>, IDHash> inflight_;
};

}  // namespace vesk
