#pragma once
// Name lookups through the system resolver (getaddrinfo) on a worker pool, so a slow lookup never
// blocks the network threads and a caller can stop waiting at a deadline.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Async.h"
#include "protocol/IPAddress.h"
#include "protocol/Result.h"

namespace vesk {

using AddressList = std::vector<protocol::IPAddress>;

// All addresses of host, any family, in the resolver's order (duplicates removed). An IP
// literal comes back as itself. With a timeout the wait ends with "lookup HOST: i/o timeout".
awaitable<Result<AddressList>> systemLookup(std::string host, std::optional<Clock::duration> timeout = std::nullopt);

// The address the SOCKS5 front end dials for a name: the first IPv4 one, else the first.
const protocol::IPAddress& preferIPv4(const AddressList& addresses);

// Runs blocking lookups on threads of its own. A slow name holds one thread, not the pool: the
// pool grows while lookups wait (up to maxThreads) and shrinks again once threads sit idle. A
// queued lookup whose caller stopped waiting is dropped before it takes a thread.
class LookupPool {
 public:
  using BlockingLookup = std::function<Result<AddressList>(const std::string& host)>;
  struct Limits {
    std::size_t maxThreads = 64;
    std::size_t warmThreads = 2;  // kept when idle
    Clock::duration idleExit = std::chrono::seconds(30);
  };

  // The pool behind systemLookup: getaddrinfo, never destroyed (workers may still be blocked in
  // the resolver when the process ends).
  static LookupPool& shared();

  LookupPool(BlockingLookup lookup, Limits limits);
  // Waits for running lookups to return.
  ~LookupPool();
  LookupPool(const LookupPool&) = delete;
  LookupPool& operator=(const LookupPool&) = delete;

  awaitable<Result<AddressList>> lookup(std::string host, std::optional<Clock::duration> timeout);
  std::size_t threads() const;

 private:
  using Channel = asio::experimental::concurrent_channel<void(std::error_code, std::shared_ptr<Result<AddressList>>)>;
  struct Job {
    std::string host;
    std::shared_ptr<Channel> reply;
    std::shared_ptr<std::atomic<bool>> abandoned;  // set once the caller stops waiting
  };
  void submit(Job job);
  void work();

  const BlockingLookup lookup_;
  const Limits limits_;
  mutable std::mutex mu_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  std::unordered_map<std::thread::id, std::thread> workers_;
  std::vector<std::thread> retired_;  // ended on their own; joined when the pool next changes
};

}  // namespace vesk
