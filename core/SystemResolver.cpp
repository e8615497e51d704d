/*
 * Runs blocking getaddrinfo calls on worker threads and passes each answer to the waiting
 * coroutine through a one-slot channel. lookup() queues a job, submit() starts another worker if
 * too few are idle, and work() resolves the name with mu_ released. mu_ guards the queue, the idle
 * count and both thread tables. A flag shared by job and caller marks lookups nobody waits for,
 * and a worker that ends on its own leaves its handle for a later submit() or the destructor to
 * join.
 */
#include "SystemResolver.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <system_error>

#include "HostPort.h"

namespace vesk {
namespace {

Result<AddressList> blockingLookup(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    std::string why = (rc == EAI_NONAME || rc == EAI_NODATA) ? "no such host" : gai_strerror(rc);
    // Lookup failures share the host_unreachable code; only the text tells them apart.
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

}  // namespace

LookupPool& LookupPool::shared() {
  static LookupPool* pool = new LookupPool(blockingLookup, Limits{});
  return *pool;
}

LookupPool::LookupPool(BlockingLookup lookup, Limits limits) : lookup_(std::move(lookup)), limits_(limits) {}

LookupPool::~LookupPool() {
  std::unordered_map<std::thread::id, std::thread> workers;
  std::vector<std::thread> retired;
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
    // The handles are taken out so that joining happens without mu_, which workers need in order
    // to wake and see stopping_. They test that flag before searching workers_, so none looks for
    // itself in the emptied table.
    workers.swap(workers_);
    retired.swap(retired_);
  }
  wake_.notify_all();
  for (auto& [id, t] : workers) t.join();
  for (auto& t : retired) t.join();
}

std::size_t LookupPool::threads() const {
  std::lock_guard lock(mu_);
  return workers_.size();
}

void LookupPool::submit(Job job) {
  std::vector<std::thread> finished;
  {
    std::lock_guard lock(mu_);
    // Callers that gave up while everything was busy leave nothing behind to run.
    std::erase_if(jobs_, [](const Job& j) { return j.abandoned->load(); });
    jobs_.push_back(std::move(job));
    finished.swap(retired_);
    // Idle workers are weighed against the whole queue: 2 idle with 3 jobs queued starts a thread,
    // 3 idle with 3 does not.
    if (idle_ < jobs_.size() && workers_.size() < limits_.maxThreads) {
      try {
        std::thread t([this] { work(); });
        // The new thread blocks on mu_ at the start of work(), so its entry is in the table before
        // it can look for it.
        workers_.emplace(t.get_id(), std::move(t));
      } catch (const std::system_error&) {
        // Out of threads for now: the lookup waits for one of the workers there are.
      }
    }
  }
  wake_.notify_one();
  // These threads gave up mu_ after retiring and have only to return, so the joins are short.
  for (auto& t : finished) t.join();
}

void LookupPool::work() {
  std::unique_lock lock(mu_);
  for (;;) {
    ++idle_;
    const bool woken = wake_.wait_for(lock, limits_.idleExit, [this] { return stopping_ || !jobs_.empty(); });
    --idle_;
    if (stopping_) return;
    // Not woken means the idle time ran out with the queue still empty. With the default limits a
    // third worker leaves after 30 seconds, while the last two go back to waiting.
    if (!woken) {
      if (workers_.size() <= limits_.warmThreads) continue;
      auto self = workers_.find(std::this_thread::get_id());
      // A thread cannot join itself, and destroying a joinable std::thread ends the process, so
      // the handle is moved out before its entry is erased.
      retired_.push_back(std::move(self->second));
      workers_.erase(self);
      return;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    // Checked again because the caller may have left after submit() last swept the queue.
    if (job.abandoned->load()) continue;
    lock.unlock();
    auto result = std::make_shared<Result<AddressList>>(lookup_(job.host));
    // The channel has one slot and each job sends once, so the result fits even if the caller is
    // not receiving yet.
    job.reply->try_send(std::error_code{}, std::move(result));
    lock.lock();
  }
}

awaitable<Result<AddressList>> LookupPool::lookup(std::string host, std::optional<Clock::duration> timeout) {
  if (auto literal = protocol::IPAddress::parse(host)) co_return AddressList{*literal};
  const auto ex = co_await asio::this_coro::executor;
  auto reply = std::make_shared<Channel>(ex, 1);
  // However this wait ends (an answer, the deadline, the task torn down), a lookup still queued
  // is not run any more.
  struct Leave {
    std::shared_ptr<std::atomic<bool>> abandoned = std::make_shared<std::atomic<bool>>(false);
    ~Leave() { abandoned->store(true); }
  } leave;
  submit(Job{host, reply, leave.abandoned});
  if (!timeout) {
    auto [ec, result] = co_await reply->async_receive(useTuple);
    if (ec || !result) co_return Error("lookup " + printableHost(host) + ": " + ec.message(), ec);
    co_return std::move(*result);
  }
  asio::steady_timer timer(ex, *timeout);
  auto [order, ec, result, timerEc] =
      co_await asio::experimental::make_parallel_group(reply->async_receive(deferredOp), timer.async_wait(deferredOp))
          .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
  (void)timerEc;
  // order[0] is the operation that finished first: 0 for the reply, 1 for the timer. A lookup
  // already running is not interrupted by the deadline; its late result is simply never read.
  if (order[0] == 1 || ec || !result) {
    co_return Error("lookup " + printableHost(host) + ": i/o timeout", asio::error::timed_out);
  }
  co_return std::move(*result);
}

awaitable<Result<AddressList>> systemLookup(std::string host, std::optional<Clock::duration> timeout) {
  return LookupPool::shared().lookup(std::move(host), timeout);
}

// The list must not be empty, since front() would then be undefined; a successful blockingLookup
// ensures this. The reference points into addresses, so the list must outlive its use.
const protocol::IPAddress& preferIPv4(const AddressList& addresses) {
  for (const auto& a : addresses) {
    if (a.isV4()) return a;
  }
  return addresses.front();
}

}  // namespace vesk
