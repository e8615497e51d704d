#pragma once

#include "Common/PrivateFiles.h"
#include "Platform/ProcessIdentity.h"
#include "Platform/SystemProxy.h"

#include <QList>
#include <QString>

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
    // Ports of earlier connects whose restore did not finish and whose recorded settings this entry
    // carries on: a key still at one of them is ours too.
    QList<int> formerPorts;
    // The process that wrote it; none in a journal of an older version, whose writer counts as gone.
    std::optional<ProcessIdentity> writer;
    bool operator==(const Entry&) const = default;

    // The process that owns the proxy setting is still running: the journal is not a leftover.
    bool writerIsRunning() const { return writer && writer->isRunning(); }
    // Every port a key of ours may hold: `port` and the former ones.
    QList<int> ourPorts() const { return QList<int>{port} + formerPorts; }
  };

  // What is at the journal's path.
  struct Reading {
    enum class State {
      missing,  // nothing
      journal,  // `entry` holds it
      damaged,  // a regular file whose content is no journal (empty, cut short, garbled)
      refused,  // a link, a folder, a file too large or one that cannot be read: not opened as a journal
    };
    State state = State::missing;
    std::optional<Entry> entry;
    QString problem;  // for the log: why a damaged or refused journal is not one
  };

  explicit ProxyJournal(QString path) : m_path(std::move(path)) {}

  const QString& path() const { return m_path; }
  // On disk (written, synced and renamed into place) before it returns; false with `failure` when
  // it could not be written, in which case any earlier journal is left as it was.
  bool save(const Entry& entry, PrivateFiles::WriteFailure* failure = nullptr) const;
  // Never follows a link: only a regular file at the path is read.
  Reading read() const;
  std::optional<Entry> load() const { return read().entry; }
  // Removes the journal, unless it names another process that still runs: that one's journal is
  // the only record of how to put the user's proxy back when it ends.
  void remove() const;

  // Held across a journal's owner check, its write and the proxy change that follows (and across a
  // restore and the removal), so two processes never both take the proxy: beside the journal, an
  // flock the kernel lets go of however the holder ends.
  QString lockPath() const { return m_path + QStringLiteral(".lock"); }

  // <app data dir>/proxy-journal.json
  static QString defaultPath();

  // The journal is a few hundred bytes; anything much larger is not one.
  static constexpr qsizetype maxBytes = 1024 * 1024;

 private:
  QString m_path;
};
