#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

class Clock;

// The invite posters fetched from the service, on disk: "<key>.bin" holds a poster as received and
// "metadata.json" the time each key was fetched. An entry is served for seven days; older ones stay
// as the fallback of a failed request. All cache objects on one directory share its files; every
// method is safe from any thread and never fails (file errors make a miss or a lost store).
class PosterCache {
 public:
  static constexpr double freshSeconds = 604800;

  // The user's cache folder + "InvitePoster" when no directory is given. `clock` must outlive the
  // cache.
  PosterCache(const Clock& clock, std::optional<QString> directory = std::nullopt);

  const QString& directory() const { return m_directory; }

  // "<variant>-<lang>-<code or none>-<preview|full>", or nothing when the poster must not be
  // cached. A code of at most 64 letters and digits is used as it is; any other code is replaced
  // by its hash, so a key is short and can never name a file outside the directory.
  static std::optional<QString> key(const QString& variant, const QString& lang, const QString& code, bool preview);

  // The bytes under `key` when fetched less than seven days ago (a future time counts as fresh)
  // and not empty.
  std::optional<QByteArray> cachedData(const QString& key) const;
  // The bytes under `key` whatever their age; nothing when missing or empty.
  std::optional<QByteArray> anyData(const QString& key) const;
  // Empty data is never stored. The file is replaced whole, so a torn write is never served.
  void store(const QByteArray& data, const QString& key) const;
  // Drops the entry and its file, so the next fetch asks the service again.
  void remove(const QString& key) const;

 private:
  QString binPath(const QString& key) const;

  const Clock& m_clock;
  QString m_directory;
};
