#pragma once

#include "Platform/NetworkPathMonitor.h"

#include <cstdint>
#include <memory>
#include <optional>

class QSocketNotifier;

// The network path as the kernel's routing table shows it: satisfied while at least one default
// route exists (IPv4 or IPv6, unicast, main table); it knows nothing of Wi-Fi or cellular. Each
// reading is a full dump of the routes; a notification about a default route asks for a new dump
// instead of being applied by itself, so a replaced route or notifications lost to a full socket
// buffer never leave a stale reading. Runs on the thread that starts it, without blocking it.
class NetlinkNetworkPathMonitor final : public NetworkPathMonitor {
 public:
  NetlinkNetworkPathMonitor();
  ~NetlinkNetworkPathMonitor() override;
  NetlinkNetworkPathMonitor(const NetlinkNetworkPathMonitor&) = delete;
  NetlinkNetworkPathMonitor& operator=(const NetlinkNetworkPathMonitor&) = delete;

  void start(Handler handler) override;
  void cancel() override;

 private:
  struct Socket;
  void requestDump();
  void readNotifications();
  void readDump();
  void endDump(bool complete);

  Handler m_handler;
  std::unique_ptr<Socket> m_notifications;
  std::unique_ptr<Socket> m_dump;
  std::uint32_t m_dumpSequence = 0;
  int m_defaultRoutes = 0;
  bool m_dumpAgain = false;
  int m_interruptedDumps = 0;
  std::optional<bool> m_reported;
};
