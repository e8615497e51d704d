/*
 * Turns each connection state into its text and back, with the switch in rawValue as the one table
 * that the reverse lookup and the hash both read.
 */
#include "Connection/VPNStatus.h"

#include <QHash>

const std::array<VPNStatus, 6> VPNStatus::allCases{disconnected,  connecting,       connected,
                                                   disconnecting, connectionFailed, connectionTimeout};

QString VPNStatus::rawValue() const {
  switch (m_value) {
    case disconnected: return QStringLiteral("未连接");
    case connecting: return QStringLiteral("连接中...");
    case connected: return QStringLiteral("已连接");
    case disconnecting: return QStringLiteral("断开中...");
    case connectionFailed: return QStringLiteral("连接失败");
    case connectionTimeout: return QStringLiteral("连接超时");
  }
  // Reached only by a value outside the six states.
  return {};
}

std::optional<VPNStatus> VPNStatus::fromRawValue(const QString& rawValue) {
  for (VPNStatus status : allCases) {
    // The match is exact: "连接中" without its dots gives nullopt.
    if (status.rawValue() == rawValue) return status;
  }
  return std::nullopt;
}

// Equal states give equal texts, so they hash alike, as QHash requires.
size_t qHash(VPNStatus status, size_t seed) noexcept { return qHash(status.rawValue(), seed); }
