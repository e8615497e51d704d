#pragma once

#include "Platform/PortListenerCheck.h"

#include <QString>

// Reads the kernel's TCP tables (/proc/net/tcp and tcp6): a socket in LISTEN state on the port,
// on any address and of any user, makes it in use. No tool runs, so a check costs microseconds.
class ProcNetPortListenerCheck final : public PortListenerCheck {
 public:
  explicit ProcNetPortListenerCheck(QString procNetDir = QStringLiteral("/proc/net"));
  bool isPortInUse(int port) override;

  // True when one row of a /proc/net/tcp-style table listens on `port`.
  static bool tableHasListener(const QByteArray& table, int port);

 private:
  QString m_procNetDir;
};
