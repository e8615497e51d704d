#include "SystemResolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "HostPort.h"

namespace vesk {
namespace {

using LookupChannel = asio::experimental::concurrent_channel<void(std::error_code, std::shared_ptr<Result<AddressList>>)>;

Result<AddressList> blockingLookup(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    std::string why = (rc == EAI_NONAME || rc == EAI_NODATA) ? "no such host" : gai_strerror(rc);
    return Error("lookup " + printableHost(host) + ": " + why, std::make_error_code(std::errc::host_unreachable));
  }
  AddressList out;
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    std::optional<protocol::IPAddress> ip;
    if (ai->ai_family == AF_INET) {
      auto* sa = reinterpret_cast<sockaddr_in*>(ai->ai_addr);
      ip = protocol::IPAddress::fromBytes(ByteView(reinterpret_cast<const std::uint8_t*>(&sa->sin_addr), 4));
    } else if (ai->ai_family == AF_INET6) {
      auto* sa = reinterpret_cast<sockaddr_in6*>(ai->ai_addr);
      ip = protocol::IPAddress::fromBytes(ByteView(reinterpret_cast<const std::uint8_t*>(&sa->sin6_addr), 16));
    }
    if (ip && std::find(out.begin(), out.end(), *ip) == out.end()) out.push_back(*ip);
  }
  ::freeaddrinfo(list);
  if (out.empty()) {
    return Error("lookup " + printableHost(host) + ": no such host", std::make_error_code(std::errc::host_unreachable));
  }
  return out;
}

// A fixed pool: lookups rarely take long, and a bound keeps a flood of names from spawning
// thousands of threads.
class LookupPool {
 public:
  static LookupPool& instance() {
    static LookupPool* pool = new LookupPool();  // never destroyed: workers may still be blocked in getaddrinfo at exit
    return *pool;
  }
  void submit(std::function<void()> job) {
    {
      std::lock_guard lock(mu_);
      jobs_.push_back(std::move(job));
    }
    cv_.notify_one();
  }

 private:
  LookupPool() {
    for (int i = 0; i < 8; ++i) std::thread([this] { run(); }).detach();
  }
  void run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mu_);
        cv_.wait(lock, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> jobs_;
};

}  // namespace

awaitable<Result<AddressList>> systemLookup(std::string host, std::optional<Clock::duration> timeout) {
  if (auto literal = protocol::IPAddress::parse(host)) co_return AddressList{*literal};
  auto channel = std::make_shared<LookupChannel>(co_await asio::this_coro::executor, 1);
  LookupPool::instance().submit([channel, host] {
    auto result = std::make_shared<Result<AddressList>>(blockingLookup(host));
    channel->try_send(std::error_code{}, std::move(result));
  });
  if (!timeout) {
    auto [ec, result] = co_await channel->async_receive(useTuple);
    if (ec || !result) co_return Error("lookup " + printableHost(host) + ": " + ec.message(), ec);
    co_return std::move(*result);
  }
  asio::steady_timer timer(co_await asio::this_coro::executor, *timeout);
  auto [order, ec, result, timerEc] =
      co_await asio::experimental::make_parallel_group(channel->async_receive(deferredOp), timer.async_wait(deferredOp))
          .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  (void)timerEc;
  if (order[0] == 1 || ec || !result) {
    co_return Error("lookup " + printableHost(host) + ": i/o timeout", asio::error::timed_out);
  }
  co_return std::move(*result);
}

const protocol::IPAddress& preferIPv4(const AddressList& addresses) {
  for (const auto& a : addresses) {
    if (a.isV4()) return a;
  }
  return addresses.front();
}

}  // namespace vesk
