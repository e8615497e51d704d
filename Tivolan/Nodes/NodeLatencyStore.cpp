/*
 * Keeps two persisted collections in memory and writes them back on different schedules. A change
 * to the latency map raises a pending flag and queues one flush on the event loop, which the
 * destructor also runs, whereas the recent list is written at once. Loading happens in the
 * constructor, before any change can be recorded.
 */
#include "Nodes/NodeLatencyStore.h"

#include "API/AppSettings.h"
#include "API/JsonFields.h"

namespace {

using Key = AppSettings::Key;

std::map<QString, LatencyEntry> decodeEntries(const QByteArray& bytes) {
  std::map<QString, LatencyEntry> entries;
  const nlohmann::json map = JsonFields::parse(bytes);
  JsonFields::requireObject(map, "latency cache");
  for (const auto& [key, entry] : map.items())
    entries.emplace(QString::fromStdString(key), LatencyEntry::fromJson(entry));
  return entries;
}

}  // namespace

NodeLatencyStore::NodeLatencyStore(AppSettings& defaults) : m_defaults(defaults) {
  if (const auto bytes = m_defaults.data(Key::nodeLatencyCache); bytes && !bytes->isEmpty()) {
    try {
      // Assigned only after the whole map has been decoded, so a single entry that throws discards
      // them all.
      m_entries = decodeEntries(*bytes);
    } catch (const std::exception&) {
      m_entries.clear();  // unreadable: start empty, leave the stored bytes to the next save
    }
  }
  m_recent = m_defaults.textList(Key::nodeRecent);
}

NodeLatencyStore::~NodeLatencyStore() { flush(); }

bool NodeLatencyStore::isFresh(const QString& key, ReferenceDate now) const {
  const auto it = m_entries.find(key);
  if (it == m_entries.end()) return false;
  const double age = now.secondsSince(it->second.measuredAt);
  // An age of 299.9 s is fresh, while 300 s and -1 s are not.
  return age >= 0 && age < freshForSeconds;
}

void NodeLatencyStore::record(const LatencyOutcome& outcome, const QString& key, ReferenceDate at) {
  m_entries.insert_or_assign(key, LatencyEntry::from(outcome, at));
  saveEntriesSoon();
}

void NodeLatencyStore::flush() {
  if (m_savePending) saveEntries();
}

void NodeLatencyStore::noteSelected(const QString& key) {
  // Removing first keeps a key from appearing twice: picking B in [A, B, C] gives [B, A, C].
  m_recent.removeAll(key);
  m_recent.prepend(key);
  if (m_recent.size() > recentLimit) m_recent.resize(recentLimit);
  saveRecent();
}

void NodeLatencyStore::prune(const QSet<QString>& validKeys) {
  const auto removedEntries =
      std::erase_if(m_entries, [&](const auto& item) { return !validKeys.contains(item.first); });
  if (removedEntries > 0) saveEntriesSoon();
  const auto removedRecent = m_recent.removeIf([&](const QString& key) { return !validKeys.contains(key); });
  if (removedRecent > 0) saveRecent();
}

void NodeLatencyStore::clearAll() {
  // A flush already queued still runs, finds the flag down and writes nothing.
  m_savePending = false;  // nothing of the cleared map may come back
  m_entries.clear();
  m_recent.clear();
  m_defaults.remove(Key::nodeLatencyCache);
  m_defaults.remove(Key::nodeRecent);
}

void NodeLatencyStore::saveEntriesSoon() {
  // The queued flush writes the map as it stands when it runs, so it covers every change made
  // before then.
  if (m_savePending) return;
  m_savePending = true;
  QMetaObject::invokeMethod(
      &m_saveContext, [this] { flush(); }, Qt::QueuedConnection);
}

void NodeLatencyStore::saveEntries() {
  // Lowered first, so the next change queues a new flush even if this write fails.
  m_savePending = false;
  nlohmann::json map = nlohmann::json::object();
  for (const auto& [key, entry] : m_entries) map[key.toStdString()] = entry.toJson();
  try {
    m_defaults.setData(Key::nodeLatencyCache, QByteArray::fromStdString(map.dump()));
  } catch (const nlohmann::json::exception&) {
    // Not encodable: the stored value stays as it was.
  }
}

void NodeLatencyStore::saveRecent() { m_defaults.setTextList(Key::nodeRecent, m_recent); }
