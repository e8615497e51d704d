#pragma once

#include "Platform/ProcessIdentity.h"
#include "Platform/SystemProxy.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The proxy snapshot on disk. It is written before any proxy setting is changed and removed once
// the settings are back, so a journal found at start means the last run ended (crash, kill) with
// the system proxy still pointed at a core that no longer exists, unless its writer still runs.
class ProxyJournal {
 public:
  struct Entry {
    QString backend;  // SystemProxy::backendName() of the writer
    int port = 0;     // the local port the services were pointed at
    QList<ProxyServiceState> services;
    // The process that wrote it; none in a journal of an older version, whose writer counts as gone.
    std::optional<ProcessIdentity> writer;
    bool operator==(const Entry&) const = default;

    // The process that owns the proxy setting is still running: the journal is not a leftover.
    bool writerIsRunning() const { return writer && writer->isRunning(); }
  };

  explicit ProxyJournal(QString path) : m_path(std::move(path)) {}

  const QString& path() const { return m_path; }
  // Written and flushed to disk before it returns; false when it could not be written.
  bool save(const Entry& entry) const;
  std::optional<Entry> load() const;
  void remove() const;

  // <app data dir>/proxy-journal.json
  static QString defaultPath();

 private:
  QString m_path;
};

// Puts every recorded service back whose live setting is still the one we set (server "localhost"
// and our port); a service changed meanwhile by someone else is left alone. Logs one line per
// service left alone.
void restoreOwnedProxies(SystemProxy& proxy, const QList<ProxyServiceState>& services, int port,
                         const std::function<void(const QString&)>& log);

// At application start: restores the settings recorded by a run that did not get to restore them,
// then removes the journal. Does nothing without a journal, leaves a journal of another proxy back
// end for that back end, and leaves a journal whose writer still runs (another instance that is
// connected) untouched. Returns whether a journal was replayed.
bool replayProxyJournal(SystemProxy& proxy, const QString& journalPath,
                        const std::function<void(const QString&)>& log = {});
