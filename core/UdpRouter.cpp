/*
 * Gives each client and destination pair a 16-bit id for tunnelled UDP and finds the route again
 * from that id. byKey_ serves outgoing datagrams and entries_ serves replies; both change together
 * under mu_. Use through either path refreshes a route, which is removed when its socket is
 * unregistered or it has been idle too long.
 */
#include "UdpRouter.h"

#include "ErrorText.h"
#include "HostPort.h"
#include "Log.h"
#include "UdpEndpoint.h"
#include "UdpFlowTable.h"

namespace vesk {

std::shared_ptr<UdpRouter> UdpRouter::create(const asio::any_io_executor& ex, Timing timing, std::size_t maxEntries) {
  std::shared_ptr<UdpRouter> router(new UdpRouter(timing, maxEntries));
  // The loop takes a weak pointer, so the sweep does not keep the router alive.
  asio::co_spawn(ex, cleanupLoop(router, ex, timing.sweep), asio::detached);
  return router;
}

std::optional<std::uint16_t> UdpRouter::getOrAssign(const std::shared_ptr<udp::socket>& socket,
                                                    const udp::endpoint& client, const socks5::Address& destination) {
  const std::string key = udpFlowKey(client, destination);
  std::lock_guard lock(mu_);
  if (auto it = byKey_.find(key); it != byKey_.end()) {
    entries_[it->second]->lastUsed = Clock::now();
    return it->second;
  }
  auto now = Clock::now();
  if (entries_.size() >= maxEntries_) {
    fullLog_.note(entries_.size(), client, destination);
    return std::nullopt;
  }
  // The counter wraps from 65535 to 0, and ids in use are skipped. With 65535 and 0 taken and the
  // counter at 65535, the new id is 1 and the counter ends at 2.
  std::uint16_t id = nextID_++;
  while (entries_.count(id)) id = nextID_++;
  auto route = std::make_shared<UdpRoute>();
  route->srcId = id;
  route->conn = socket;
  route->srcAddr = normalizeEndpoint(client);
  route->dstAddr = destination;
  route->key = key;
  route->lastUsed = route->createdAt = now;
  entries_[id] = route;
  byKey_[key] = id;
  coreLog().print("vesk UDP flow: " + endpointText(client) + " " + kArrow + " " +
                  printableHost(destination.toString()));
  return id;
}

std::shared_ptr<UdpRoute> UdpRouter::lookup(std::uint16_t srcId) {
  std::lock_guard lock(mu_);
  auto it = entries_.find(srcId);
  if (it == entries_.end()) return nullptr;
  // lastUsed is guarded by mu_; the packet and byte counters are atomic because callers change
  // them after the lock is released.
  it->second->lastUsed = Clock::now();
  return it->second;
}

void UdpRouter::logClose(const UdpRoute& r) {
  double seconds = std::chrono::duration<double>(Clock::now() - r.createdAt).count();
  coreLog().print("vesk UDP flow close: " + endpointText(r.srcAddr) + " " + kArrow + " " +
                  printableHost(r.dstAddr.toString()) + " pkts_in=" + std::to_string(r.pktsIn.load()) +
                  " pkts_out=" + std::to_string(r.pktsOut.load()) + " bytes_in=" + std::to_string(r.bytesIn.load()) +
                  " bytes_out=" + std::to_string(r.bytesOut.load()) + " duration=" + oneDecimal(seconds) + "s");
}

void UdpRouter::unregisterConn(const udp::socket* socket) {
  std::lock_guard lock(mu_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second->conn.get() == socket) {
      logClose(*it->second);
      // The key string lives in the route, so byKey_ is cleared before erasing the entry may free
      // it.
      byKey_.erase(it->second->key);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void UdpRouter::sweepOnce() {
  auto now = Clock::now();
  std::lock_guard lock(mu_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    // With the default 30 s idle limit and 15 s sweep, a route goes roughly 30 to 45 s after its
    // last use.
    if (now - it->second->lastUsed > timing_.idle) {
      logClose(*it->second);
      byKey_.erase(it->second->key);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

std::size_t UdpRouter::size() const {
  std::lock_guard lock(mu_);
  return entries_.size();
}

awaitable<void> UdpRouter::cleanupLoop(std::weak_ptr<UdpRouter> weak, asio::any_io_executor ex,
                                       Clock::duration interval) {
  asio::steady_timer timer(ex);
  for (;;) {
    timer.expires_after(interval);
    auto [ec] = co_await timer.async_wait(useTuple);
    if (ec == asio::error::operation_aborted) co_return;
    // The strong reference lasts for one pass and is dropped before the next wait.
    auto router = weak.lock();
    if (!router) co_return;
    router->sweepOnce();
    if (router->stopping_ && router->size() == 0) co_return;
  }
}

}  // namespace vesk
