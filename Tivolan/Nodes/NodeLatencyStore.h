#pragma once

#include "Nodes/LatencyEntry.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <map>

class AppSettings;

// The last latency outcome of every node and the nodes picked most recently, kept in the user
// defaults ("node.latency.cache", "node.recent") across launches. Keys are hostPort texts.
// Not thread-safe: used from the UI thread only.
class NodeLatencyStore {
 public:
  static constexpr double freshForSeconds = 300;
  static constexpr int recentLimit = 10;

  // Loads both lists; an unreadable cache starts empty and stays stored until the next save.
  explicit NodeLatencyStore(AppSettings& defaults);
  NodeLatencyStore(const NodeLatencyStore&) = delete;
  NodeLatencyStore& operator=(const NodeLatencyStore&) = delete;

  // Measured less than 300 s before `now`. An entry dated after `now` (the clock was set back)
  // is not fresh, so it cannot stay fresh until the clock catches up.
  bool isFresh(const QString& key, ReferenceDate now) const;
  // Replaces the key's entry and saves the whole map.
  void record(const LatencyOutcome& outcome, const QString& key, ReferenceDate at);
  // Moves the key to the front of the recent list (at most 10) and stores the list.
  void noteSelected(const QString& key);
  // Keeps only the given keys; writes only what changed.
  void prune(const QSet<QString>& validKeys);
  void clearAll();

  const std::map<QString, LatencyEntry>& entries() const { return m_entries; }
  const QStringList& recent() const { return m_recent; }

 private:
  void saveEntries();
  void saveRecent();

  AppSettings& m_defaults;
  std::map<QString, LatencyEntry> m_entries;
  QStringList m_recent;
};
