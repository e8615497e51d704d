#pragma once

#include "Connection/ProxyJournal.h"
#include "Platform/SystemProxy.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>

class InstanceLock;

// The proxy step of the core process manager: records the SOCKS setting of every service, journals
// it, points every service at the core, and puts the record back on restore. A restore is judged by
// reading the settings back: while a service still points at us, the record stays (here and in the
// journal) and the next restore, stop, quit or start tries again. One thread at a time.
class SystemProxySnapshot {
 public:
  using Log = std::function<void(const QString&)>;

  SystemProxySnapshot(SystemProxy& proxy, QString journalPath, Log log);

  // At start: puts back what a run that ended without restoring (crash, kill) left in its journal.
  // Does nothing without a journal; leaves a journal of another proxy back end for that back end and
  // one whose writer still runs (another instance, connected) untouched; removes a damaged one.
  // Returns whether there was a leftover journal to replay; what it could not put back stays pending.
  bool recover();
  // Throws VeskProcessError::noNetworkService (nothing changed), proxySetupFailed when the journal
  // cannot be written or another Tivolan holds the proxy (nothing changed) or when no service took
  // the setting (everything put back). A restore still pending (of an earlier connect, or a journal
  // whose writer has ended) is tried first; the recorded settings of what it could not put back are
  // kept as the record, never replaced by the proxy as it is now.
  void pointAt(int port);
  // Puts the snapshot back. True when every service is back, or there was nothing to put back; false
  // when a service still points at us or could not be read: the snapshot and its journal stay.
  bool restore();
  // restore(), when something is left to put back; otherwise true at once, without a log line.
  bool retryPending();
  bool hasPending() const { return !m_saved.isEmpty(); }

  const QList<ProxyServiceState>& savedProxies() const { return m_saved; }

 private:
  // Takes the journal lock. Empty when another process holds it; a lock file that cannot be used
  // at all gives an unlocked step (the journal's own write then says what is wrong).
  std::optional<std::unique_ptr<InstanceLock>> lockJournal(const char* step);
  // The restore itself, with the journal lock held (or unusable).
  bool putBack();
  // Takes over the records of a journal left pending by an earlier run (or an earlier restore of
  // ours), so a later point keeps them.
  void adopt(const ProxyJournal::Entry& entry);

  SystemProxy& m_proxy;
  ProxyJournal m_journal;
  Log m_log;
  QList<ProxyServiceState> m_saved;
  int m_port = 0;
  QList<int> m_formerPorts;
};

// recover() on a snapshot of its own: at start, where no manager is at hand (the demo, tests).
bool replayProxyJournal(SystemProxy& proxy, const QString& journalPath,
                        const std::function<void(const QString&)>& log = {});
