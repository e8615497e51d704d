/*
 * Carries UDP datagrams straight to their destinations and brings the answers back, with one
 * connected socket per client and destination. forwardDirect finds or opens a flow and then sends
 * on that flow's executor, while a relay task per flow receives answers until an error or the idle
 * timer ends it. The flow table is shared between loops under mu_, but a flow's socket, timer and
 * ended flag are used only on its own executor once it is in the table. Ending a flow takes it out
 * of the table and then closes its socket.
 */
#include "DirectRouter.h"

#include "ErrorText.h"
#include "HostPort.h"
#include "Log.h"
#include "SystemResolver.h"
#include "UdpEndpoint.h"
#include "UdpFlowTable.h"

namespace vesk {

// A plain integer, so that lastUsed can be an atomic written by sends and receives without taking
// mu_.
std::int64_t steadyNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The constructor is private, so each router is owned by a shared_ptr, which shared_from_this
// needs; make_shared could not reach that constructor.
std::shared_ptr<DirectRouter> DirectRouter::create(std::size_t max, Clock::duration idle) {
  return std::shared_ptr<DirectRouter>(new DirectRouter(max, idle));
}

std::size_t DirectRouter::size() const {
  std::lock_guard lock(mu_);
  return flows_.size();
}

// The caller must hold mu_. A full table refuses the new flow and evicts nothing: with max_ at
// 8192 and 8192 flows open, a new pair is turned away while the existing flows carry on.
bool DirectRouter::noteFullLocked(const udp::endpoint& client, const socks5::Address& destination) {
  if (flows_.size() < max_) return false;
  fullLog_.note(flows_.size(), client, destination);
  return true;
}

// A null result means the datagram is dropped. The lock is released during name resolution, so the
// table is searched again before the insert.
awaitable<std::shared_ptr<DirectFlow>> DirectRouter::getOrCreate(const std::shared_ptr<udp::socket>& socket,
                                                                 const udp::endpoint& client,
                                                                 const socks5::Address& destination) {
  const std::string k = udpFlowKey(client, destination);
  {
    std::lock_guard lock(mu_);
    if (auto it = flows_.find(k); it != flows_.end()) {
      it->second->lastUsed = steadyNanos();
      co_return it->second;
    }
    // Checked before resolving so that a full table costs no lookup, and again before the insert
    // because other tasks may have filled it in between.
    if (noteFullLocked(client, destination)) co_return nullptr;
  }
  const std::string destText = printableHost(destination.toString());
  protocol::IPAddress ip = destination.ip;
  if (destination.atyp == socks5::kAtypDomain) {
    auto addresses = co_await systemLookup(destination.name);
    if (!addresses) {
      coreLog().print("udp direct resolve " + destText + ": " + addresses.error().message());
      co_return nullptr;
    }
    // A name is resolved only when its flow opens; later datagrams under the same key keep using
    // this address.
    ip = preferIPv4(*addresses);
  }
  auto flow = std::make_shared<DirectFlow>(co_await asio::this_coro::executor);
  udp::endpoint target(addressOf(ip), destination.port);
  std::error_code ec;
  flow->target.open(target.protocol(), ec);
  // Connecting a UDP socket sends nothing. It fixes the peer, so the system delivers only that
  // peer's datagrams and can report its ICMP errors on this socket.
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
    // Must be set before relay starts, because armIdle counts the deadline from it; the initial 0
    // would place the deadline near the clock's epoch.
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
  // Another association's loop may share this flow (same client address and destination).
  asio::dispatch(flow->target.get_executor(),
                 [self = shared_from_this(), flow, data = std::move(data)] { self->send(flow, data); });
}

// Runs on the flow's executor, so ended needs no lock. The flag is set and the table entry removed
// without a suspension in between, so the repeated lookup below cannot find this same flow. A
// failed write is logged and leaves lastUsed alone, so it does not prolong the flow.
void DirectRouter::send(const std::shared_ptr<DirectFlow>& flow, const Bytes& data) {
  if (flow->ended) {
    // The flow ran out between the lookup and this send: its answer would find no relay, so the
    // datagram opens a new flow instead.
    asio::co_spawn(flow->target.get_executor(), forwardDirect(flow->clientConn, flow->clientAddr, flow->dstAddr, data),
                   asio::detached);
    return;
  }
  std::error_code ec;
  flow->target.send(asio::buffer(data), 0, ec);
  if (ec) {
    coreLog().print("udp direct write " + printableHost(flow->dstAddr.toString()) + ": " + errText(ec));
    return;
  }
  flow->lastUsed = steadyNanos();
}

// Traffic only moves lastUsed and never touches the timer. With a 30 s idle time, a flow last used
// at 0 s has its timer set for 30 s; if a datagram passes at 20 s, the timer finds only 10 s idle
// and is set again for 50 s.
void DirectRouter::armIdle(const std::shared_ptr<DirectFlow>& flow) {
  const Clock::time_point last{
      std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(flow->lastUsed.load()))};
  flow->idleTimer.expires_at(last + idle_);
  flow->idleTimer.async_wait([self = shared_from_this(), flow](const std::error_code& ec) {
    // An error means that relay cancelled the timer; ended covers a handler that was already
    // queued when the cancel came.
    if (ec || flow->ended) return;
    const auto lastNanos = flow->lastUsed.load();
    const auto idleNanos = std::chrono::duration_cast<std::chrono::nanoseconds>(self->idle_).count();
    if (steadyNanos() - lastNanos < idleNanos) {
      self->armIdle(flow);  // used since the timer was set: wait for the moved deadline
      return;
    }
    // Out of the table at once, so the next datagram opens a new flow rather than one whose
    // relay is ending; then the relay's receive ends.
    flow->ended = true;
    self->forget(flow);
    std::error_code ignored;
    // Only cancels: relay's pending receive then fails, and relay itself closes the socket on its
    // way out.
    flow->target.cancel(ignored);
  });
}

awaitable<void> DirectRouter::relay(std::shared_ptr<DirectFlow> flow) {
  // Large enough for the biggest UDP payload, so no answer is cut short.
  std::vector<std::uint8_t> buffer(65535);
  armIdle(flow);
  for (;;) {
    auto [ec, n] = co_await flow->target.async_receive(asio::buffer(buffer), useTuple);
    // The idle deadline cancels the receive; an ICMP error from the destination fails it.
    if (ec) break;
    flow->lastUsed = steadyNanos();
    auto datagram = socks5::buildDatagram(flow->dstAddr, ByteView(buffer.data(), n));
    if (!datagram) continue;
    std::error_code sendEc;
    sendDatagram(*flow->clientConn, flow->clientAddr, asio::buffer(*datagram), sendEc);
    if (sendEc) coreLog().print("udp direct reply to " + endpointText(flow->clientAddr) + ": " + errText(sendEc));
  }
  flow->ended = true;
  flow->idleTimer.cancel();
  remove(flow);
}

// Compares the flow and not just the key, since a newer flow may already stand under the same key
// and must stay.
void DirectRouter::forget(const std::shared_ptr<DirectFlow>& flow) {
  std::lock_guard lock(mu_);
  auto it = flows_.find(flow->key);
  if (it != flows_.end() && it->second == flow) flows_.erase(it);
}

// After an idle end the flow has already left the table, so forget does nothing here and only the
// close remains.
void DirectRouter::remove(const std::shared_ptr<DirectFlow>& flow) {
  forget(flow);
  std::error_code ignored;
  flow->target.close(ignored);
}

}  // namespace vesk
