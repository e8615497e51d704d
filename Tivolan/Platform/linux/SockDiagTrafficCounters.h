#pragma once

#include "Platform/TrafficCounters.h"

#include <QHash>
#include <QSet>
#include <QString>

// Linux: the traffic between local applications and the core, read from NETLINK_SOCK_DIAG. The
// sockets counted are the TCP connections the core accepted on its SOCKS5 port (local port ==
// the port, not listening): bytes received on them are `up`, bytes acknowledged `down`. Live
// connections come from a dump each poll; connections that close between polls are caught by the
// kernel's socket-destroy notifications, so short transfers count too. The result only grows while
// the core lives. A poll costs a few milliseconds. UDP associations are not counted.
class SockDiagTrafficCounters final : public TrafficCounters {
 public:
  explicit SockDiagTrafficCounters(QString procDir = QStringLiteral("/proc"));
  ~SockDiagTrafficCounters() override;
  SockDiagTrafficCounters(const SockDiagTrafficCounters&) = delete;
  SockDiagTrafficCounters& operator=(const SockDiagTrafficCounters&) = delete;

  std::optional<TrafficSample> query(const TrafficTarget& target) override;

 private:
  struct Seen {
    TrafficSample counts;
    int missedPolls = 0;
  };
  void reset(const TrafficTarget& target);
  void drainDestroyed(int port);

  QString m_procDir;
  int m_destroyFd = -1;
  std::int64_t m_pid = -1;
  int m_port = 0;
  QHash<quint64, Seen> m_live;  // by socket cookie
  QSet<quint64> m_retired;      // counted at their last poll; a late destroy notice adds nothing
  TrafficSample m_closed;
};
