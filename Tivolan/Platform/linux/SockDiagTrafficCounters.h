#pragma once

#include "Platform/TrafficCounters.h"

#include <QHash>
#include <QString>

// Linux: the TCP byte counts (tcpi_bytes_acked up, tcpi_bytes_received down) of the sockets that
// the process holds, read from NETLINK_SOCK_DIAG and matched by inode against /proc/<pid>/fd.
// Sockets come and go, so the counts of a socket seen earlier and gone now are kept: the result
// only grows while the process lives. A poll costs a few milliseconds. UDP is not counted.
class SockDiagTrafficCounters final : public TrafficCounters {
 public:
  explicit SockDiagTrafficCounters(QString procDir = QStringLiteral("/proc")) : m_procDir(std::move(procDir)) {}
  std::optional<TrafficSample> query(std::int64_t pid, const QString& processNamePrefix) override;

 private:
  QString m_procDir;
  std::int64_t m_pid = -1;
  QHash<quint64, TrafficSample> m_live;  // by socket inode
  TrafficSample m_retired;
};
