#pragma once
// Direct UDP flows: datagrams the splitter keeps out of the tunnel leave through a socket of
// the core connected to their destination, one per client address and destination, with a
// relay task that returns answers to the client. Flows end after an idle period.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Async.h"
#include "Socks5Wire.h"
#include "UdpFlowTable.h"

namespace vesk {

inline constexpr std::size_t directUDPMaxFlows = 8192;
inline constexpr auto directUDPIdleTimeout = std::chrono::seconds(30);

// A flow's socket and timer belong to the loop that opened the flow; work for them from any
// other loop is posted there.
struct DirectFlow {
  std::string key;
  std::shared_ptr<udp::socket> clientConn;
  udp::endpoint clientAddr;
  socks5::Address dstAddr;
  udp::socket target;
  // The one idle deadline: it fires at lastUsed + idle, and a flow used meanwhile re-arms it.
  asio::steady_timer idleTimer;
  bool ended = false;                     // idle or failed: no more sends; touched on the flow's loop only
  std::atomic<std::int64_t> lastUsed{0};  // steady-clock nanoseconds, moved by every send and receive
  explicit DirectFlow(const asio::any_io_executor& ex) : target(ex), idleTimer(ex) {}
};

class DirectRouter : public std::enable_shared_from_this<DirectRouter> {
 public:
  static std::shared_ptr<DirectRouter> create(std::size_t max = directUDPMaxFlows,
                                              Clock::duration idle = directUDPIdleTimeout);

  // Sends one parsed client datagram to its destination.
  awaitable<void> forwardDirect(std::shared_ptr<udp::socket> socket, udp::endpoint client, socks5::Address destination,
                                Bytes data);
  std::size_t size() const;

 private:
  DirectRouter(std::size_t max, Clock::duration idle) : max_(max), idle_(idle) {}
  awaitable<std::shared_ptr<DirectFlow>> getOrCreate(const std::shared_ptr<udp::socket>& socket,
                                                     const udp::endpoint& client, const socks5::Address& destination);
  awaitable<void> relay(std::shared_ptr<DirectFlow> flow);
  void armIdle(const std::shared_ptr<DirectFlow>& flow);
  void send(const std::shared_ptr<DirectFlow>& flow, const Bytes& data);
  // Takes the flow out of the table (while it is still the one under its key).
  void forget(const std::shared_ptr<DirectFlow>& flow);
  void remove(const std::shared_ptr<DirectFlow>& flow);
  bool noteFullLocked(const udp::endpoint& client, const socks5::Address& destination);

  const std::size_t max_;
  const Clock::duration idle_;
  mutable std::mutex mu_;
  std::unordered_map<std::string, std::shared_ptr<DirectFlow>> flows_;
  TableFullLog fullLog_{"udp direct flow table"};
};

std::int64_t steadyNanos();

}  // namespace vesk
