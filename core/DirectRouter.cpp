#include "DirectRouter.h"

#include "ErrorText.h"
#include "HostPort.h"
#include "Log.h"
#include "SystemResolver.h"
#include "UdpEndpoint.h"

namespace vesk {

std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::shared_ptr<DirectRouter> DirectRouter::create(std::size_t max, Clock::duration idle) {
  return std::shared_ptr<DirectRouter>(new DirectRouter(max, idle));
}

std::string DirectRouter::key(const udp::endpoint& client, const socks5::Address& destination) {
  return endpointText(client) + "->" + destination.toString();
}

std::size_t DirectRouter::size() const {
  std::lock_guard lock(mu_);
  return flows_.size();
}

bool DirectRouter::noteFullLocked(const udp::endpoint& client, const socks5::Address& destination) {
  if (flows_.size() < max_) return false;
  auto now = Clock::now();
  if (now - lastFullLog_ >= std::chrono::seconds(1)) {
    coreLog().print("udp direct flow table full (" + std::to_string(flows_.size()) + "), drop " + endpointText(client) +
                    " " + kArrow + " " + destination.toString());
    lastFullLog_ = now;
  }
  return true;
}

awaitable<std::shared_ptr<DirectFlow>> DirectRouter::getOrCreate(const std::shared_ptr<udp::socket>& socket,
                                                                 const udp::endpoint& client,
                                                                 const socks5::Address& destination) {
  const std::string k = key(client, destination);
  {
    std::lock_guard lock(mu_);
    if (auto it = flows_.find(k); it != flows_.end()) {
      it->second->lastUsed = steadyNanos();
      co_return it->second;
    }
    if (noteFullLocked(client, destination)) co_return nullptr;
  }
  const std::string destText = destination.toString();
  protocol::IPAddress ip = destination.ip;
  if (destination.atyp == socks5::kAtypDomain) {
    auto addresses = co_await systemLookup(destination.name);
    if (!addresses) {
      coreLog().print("udp direct resolve " + destText + ": " + addresses.error().message());
      co_return nullptr;
    }
    ip = preferIPv4(*addresses);
  }
  auto flow = std::make_shared<DirectFlow>(co_await asio::this_coro::executor);
  udp::endpoint target(addressOf(ip), destination.port);
  std::error_code ec;
  flow->target.open(target.protocol(), ec);
  if (!ec) flow->target.connect(target, ec);
  if (ec) {
    coreLog().print("udp direct dial " + destText + ": " + errText(ec));
    co_return nullptr;
  }
  flow->key = k;
  flow->clientConn = socket;
  flow->clientAddr = normalizeEndpoint(client);
  flow->dstAddr = destination;
  {
    std::lock_guard lock(mu_);
    if (auto it = flows_.find(k); it != flows_.end()) {
      // Another datagram created the flow meanwhile; keep that one.
      flow->target.close(ec);
      it->second->lastUsed = steadyNanos();
      co_return it->second;
    }
    if (noteFullLocked(client, destination)) {
      flow->target.close(ec);
      co_return nullptr;
    }
    flow->lastUsed = steadyNanos();
    flows_[k] = flow;
  }
  asio::co_spawn(flow->target.get_executor(), relay(flow), asio::detached);
  co_return flow;
}

awaitable<void> DirectRouter::forwardDirect(std::shared_ptr<udp::socket> socket, udp::endpoint client,
                                            socks5::Address destination, Bytes data) {
  auto flow = co_await getOrCreate(socket, client, destination);
  if (!flow) co_return;
  std::error_code ec;
  flow->target.send(asio::buffer(data), 0, ec);
  if (ec) {
    coreLog().print("udp direct write " + destination.toString() + ": " + errText(ec));
    co_return;
  }
  flow->lastUsed = steadyNanos();
}

awaitable<void> DirectRouter::relay(std::shared_ptr<DirectFlow> flow) {
  std::vector<std::uint8_t> buffer(65535);
  const auto idleNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(idle_).count();
  for (;;) {
    // Wait up to the idle time for an answer; a flow whose client keeps sending stays alive.
    asio::steady_timer timer(co_await asio::this_coro::executor, idle_);
    auto [order, recvEc, n, timerEc] =
        co_await asio::experimental::make_parallel_group(flow->target.async_receive(asio::buffer(buffer), deferredOp),
                                                         timer.async_wait(deferredOp))
            .async_wait(asio::experimental::wait_for_one(), asio::use_awaitable);
    (void)timerEc;
    if (order[0] == 1) {
      if (steadyNanos() - flow->lastUsed.load() > idleNanos) break;
      continue;
    }
    if (recvEc) break;
    flow->lastUsed = steadyNanos();
    auto datagram = socks5::buildDatagram(flow->dstAddr, ByteView(buffer.data(), n));
    if (!datagram) continue;
    std::error_code ec;
    sendDatagram(*flow->clientConn, flow->clientAddr, asio::buffer(*datagram), ec);
    if (ec) coreLog().print("udp direct reply to " + endpointText(flow->clientAddr) + ": " + errText(ec));
  }
  remove(flow);
}

void DirectRouter::remove(const std::shared_ptr<DirectFlow>& flow) {
  {
    std::lock_guard lock(mu_);
    auto it = flows_.find(flow->key);
    if (it != flows_.end() && it->second == flow) flows_.erase(it);
  }
  std::error_code ignored;
  flow->target.close(ignored);
}

}  // namespace vesk
