#pragma once

#include "Connection/ProxyJournal.h"
#include "Platform/SystemProxy.h"

#include <QList>

#include <functional>

// The proxy step of the core process manager: records the SOCKS setting of every service, journals
// it, points every service at the core, and puts the record back on restore.
class SystemProxySnapshot {
 public:
  using Log = std::function<void(const QString&)>;

  SystemProxySnapshot(SystemProxy& proxy, QString journalPath, Log log);

  // Throws VeskProcessError::noNetworkService (nothing changed), proxySetupFailed when the journal
  // cannot be written (nothing changed) or when no service took the setting (everything restored).
  void pointAt(int port);
  // Puts the snapshot back and empties it; never fails.
  void restore();

  const QList<ProxyServiceState>& savedProxies() const { return m_saved; }

 private:
  SystemProxy& m_proxy;
  ProxyJournal m_journal;
  Log m_log;
  QList<ProxyServiceState> m_saved;
  int m_port = 0;
};
