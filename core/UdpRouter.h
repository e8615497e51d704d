#pragma once
// The tunnelled UDP route table shared by every association of one dialer. A route id (SrcId)
// names one client address and destination; the node echoes it so replies find their way back
// by the id alone.

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Async.h"
#include "Socks5Wire.h"
#include "UdpFlowTable.h"

namespace vesk {

inline constexpr std::size_t udpRouterMaxEntries = 60000;
inline constexpr auto udpSrcIdleTimeout = std::chrono::seconds(30);
inline constexpr auto udpSweepInterval = std::chrono::seconds(15);

struct UdpRoute {
  std::uint16_t srcId = 0;
  std::shared_ptr<udp::socket> conn;  // the association's socket; replies leave through it
  udp::endpoint srcAddr;              // normalised client address
  socks5::Address dstAddr;            // exactly as the client addressed it
  std::string key;
  Clock::time_point lastUsed;
  Clock::time_point createdAt;
  std::atomic<std::int64_t> pktsIn{0}, pktsOut{0}, bytesIn{0}, bytesOut{0};
};

class UdpRouter : public std::enable_shared_from_this<UdpRouter> {
 public:
  struct Timing {
    Clock::duration idle = udpSrcIdleTimeout;
    Clock::duration sweep = udpSweepInterval;
  };
  // newUDPRouter: empty tables; the sweep starts on ex.
  static std::shared_ptr<UdpRouter> create(const asio::any_io_executor& ex, Timing timing,
                                           std::size_t maxEntries = udpRouterMaxEntries);

  // Route id for this client and destination; nullopt when the table is full.
  std::optional<std::uint16_t> getOrAssign(const std::shared_ptr<udp::socket>& socket, const udp::endpoint& client,
                                           const socks5::Address& destination);
  // Marks the route used; nullptr for an unknown id.
  std::shared_ptr<UdpRoute> lookup(std::uint16_t srcId);
  void unregisterConn(const udp::socket* socket);
  // Removes idle routes once; the sweep task calls it every interval.
  void sweepOnce();
  // A stopped instance's sweep ends as soon as its table is empty.
  void stop() { stopping_ = true; }
  std::size_t size() const;

 private:
  // At most 65536 routes (every id), so a free id always exists when the table is below its limit.
  UdpRouter(Timing timing, std::size_t maxEntries)
      : timing_(timing), maxEntries_(std::min<std::size_t>(maxEntries, 65536)) {}
  static awaitable<void> cleanupLoop(std::weak_ptr<UdpRouter> weak, asio::any_io_executor ex, Clock::duration interval);
  void logClose(const UdpRoute& route);

  const Timing timing_;
  const std::size_t maxEntries_;
  mutable std::mutex mu_;
  std::uint16_t nextID_ = 0;
  std::unordered_map<std::uint16_t, std::shared_ptr<UdpRoute>> entries_;
  std::unordered_map<std::string, std::uint16_t> byKey_;
  TableFullLog fullLog_{"vesk UDP route table"};
  std::atomic<bool> stopping_{false};
};

}  // namespace vesk
