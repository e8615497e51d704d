#pragma once

#include "Nodes/LatencyEntry.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>

class AppSettings;

// The last latency outcome of every node and the nodes picked most recently, kept in the user
// defaults ("node.latency.cache", "node.recent") across launches. Keys are hostPort texts.
// Not thread-safe: used from the UI thread only.
//
// The map is saved once per batch of results rather than once per result: a round over the
// largest node list delivers thousands of results within a pass of the event loop, and saving
// the whole map for each of them cost work that grew with the square of the list. What is waiting
// is saved when the event loop next runs, and at the latest when the store goes away (at quit).
class NodeLatencyStore {
 public:
  static constexpr double freshForSeconds = 300;
  static constexpr int recentLimit = 10;

  // Loads both lists; an unreadable cache starts empty and stays stored until the next save.
  explicit NodeLatencyStore(AppSettings& defaults);
  // Saves a map that is still waiting.
  ~NodeLatencyStore();
  NodeLatencyStore(const NodeLatencyStore&) = delete;
  NodeLatencyStore& operator=(const NodeLatencyStore&) = delete;

  // Measured less than 300 s before `now`. An entry dated after `now` (the clock was set back)
  // is not fresh, so it cannot stay fresh until the clock catches up.
  bool isFresh(const QString& key, ReferenceDate now) const;
  // Replaces the key's entry; the whole map is saved once the results that arrive with it are in.
  void record(const LatencyOutcome& outcome, const QString& key, ReferenceDate at);
  // Moves the key to the front of the recent list (at most 10) and stores the list.
  void noteSelected(const QString& key);
  // Keeps only the given keys; writes only what changed (the map with the next save).
  void prune(const QSet<QString>& validKeys);
  void clearAll();

  const std::map<QString, LatencyEntry>& entries() const { return m_entries; }
  const QStringList& recent() const { return m_recent; }

 private:
  // Saves the map when the event loop next runs, once however often it is asked.
  void saveEntriesSoon();
  // Saves the map now if a save is waiting.
  void flush();
  void saveEntries();
  void saveRecent();

  AppSettings& m_defaults;
  // The waiting save is posted to this object, so it never runs after the store has gone.
  QObject m_saveContext;
  bool m_savePending = false;
  std::map<QString, LatencyEntry> m_entries;
  QStringList m_recent;
};
