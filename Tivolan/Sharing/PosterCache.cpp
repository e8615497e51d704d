/*
 * Keeps poster bytes on disk, one file per key, beside a metadata file that maps keys to fetch
 * times. A store writes the bytes and then the time; cachedData goes the other way, checking the
 * time before it reads the bytes through anyData. Each change reads and rewrites the whole
 * metadata file, so one mutex shared by all cache objects in the process guards it.
 */
#include "Sharing/PosterCache.h"

#include "API/JsonFields.h"
#include "Common/PrivateFiles.h"
#include "Platform/Clock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStandardPaths>

#include <mutex>

namespace {
Q_LOGGING_CATEGORY(lcPosterCache, "tivolan.sharing.posterCache")

// Seconds between 1970-01-01 and 2001-01-01 UTC: metadata times count from 2001.
constexpr double kReferenceOffset = 978307200;

// One lock for every cache object: their metadata read-modify-writes must not interleave.
std::mutex& metadataMutex() {
  // A local static is built on first use, and the language makes that step thread-safe.
  static std::mutex mutex;
  return mutex;
}

// Longer codes are hashed: the key names a file, and file names are short.
constexpr qsizetype maxPlainCodeLength = 64;

// \A and \z: "$" would also match before a final line break.
bool isPlainName(const QString& text) {
  static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9]+\\z"));
  return text.size() <= maxPlainCodeLength && plain.match(text).hasMatch();
}

// Hyphens may only stand between letters or digits: "zh-Hans" passes, "-zh" and "zh--Hans" do not.
// Dots and slashes fail too, so a part cannot lead out of the directory.
bool isKeyPart(const QString& text) {
  static const QRegularExpression part(QStringLiteral("\\A[A-Za-z0-9]+(-[A-Za-z0-9]+)*\\z"));
  return text.size() <= maxPlainCodeLength && part.match(text).hasMatch();
}

// Enough of a key to find it in the log, never a whole long one.
QString shortForm(const QString& key) {
  constexpr qsizetype shown = 40;
  // A key of 100 characters is logged as its first 40 followed by "…(100 chars)".
  return key.size() <= shown ? key : key.left(shown) + QStringLiteral("…(%1 chars)").arg(key.size());
}

// A file that is missing, unreadable or empty gives the same empty result; callers treat all three
// as nothing there.
QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The fetch times by key; empty when the file is missing or not the expected shape.
nlohmann::json readFetchedAt(const QString& directory) {
  const auto metadata = JsonFields::parseObject(readAll(directory + QStringLiteral("/metadata.json")));
  if (!metadata) return nlohmann::json::object();
  const auto fetchedAt = metadata->find("fetchedAt");
  return fetchedAt != metadata->end() && fetchedAt->is_object() ? *fetchedAt : nlohmann::json::object();
}

void writeFetchedAt(const QString& directory, const nlohmann::json& fetchedAt) {
  // The inner pair starts with a string, so the JSON library builds an object with one member and
  // not an array.
  const QByteArray text = JsonFields::compactText(nlohmann::json{{"fetchedAt", fetchedAt}});
  if (!PrivateFiles::writeWhole(directory + QStringLiteral("/metadata.json"), text))
    qCInfo(lcPosterCache) << "metadata not written";
}

}  // namespace

PosterCache::PosterCache(const Clock& clock, std::optional<QString> directory) : m_clock(clock) {
  if (directory) {
    m_directory = *directory;
  } else {
    QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty()) caches = QDir::tempPath();
    m_directory = caches + QStringLiteral("/InvitePoster");
  }
  // An unusable folder does not stop construction; later reads simply miss.
  if (!PrivateFiles::makeFolder(m_directory)) qCInfo(lcPosterCache) << "cache directory unusable:" << m_directory;
}

std::optional<QString> PosterCache::key(const QString& variant, const QString& lang, const QString& code,
                                        bool preview) {
  if (!isKeyPart(variant) || !isKeyPart(lang)) return std::nullopt;
  QString codePart = QStringLiteral("none");
  if (!code.isEmpty()) {
    // A hashed code is "h" plus 64 hex digits, 65 characters in all. Plain codes end at 64, so the
    // two kinds cannot collide.
    codePart =
        isPlainName(code)
            ? code
            : QStringLiteral("h") +
                  QString::fromLatin1(QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex());
  }
  // Variant "report", language "en", code "AB12" and no preview give "report-en-AB12-full".
  return QStringList{variant, lang, codePart, preview ? QStringLiteral("preview") : QStringLiteral("full")}.join(u'-');
}

QString PosterCache::binPath(const QString& key) const { return m_directory + u'/' + key + QStringLiteral(".bin"); }

std::optional<QByteArray> PosterCache::cachedData(const QString& key) const {
  nlohmann::json fetchedAt;
  {
    // Only the metadata read needs the lock; the checks below work on the local copy.
    std::lock_guard lock(metadataMutex());
    fetchedAt = readFetchedAt(m_directory);
  }
  const auto entry = fetchedAt.find(key.toStdString());
  if (entry == fetchedAt.end() || !entry->is_number()) return std::nullopt;
  // Milliseconds since 1970 become seconds since 2001: 978307260000 gives 60.
  const double now = static_cast<double>(m_clock.now().toMSecsSinceEpoch()) / 1000.0 - kReferenceOffset;
  // An age of 604799 seconds passes and one of exactly 604800 misses.
  if (!(now - entry->get<double>() < freshSeconds)) return std::nullopt;
  return anyData(key);
}

std::optional<QByteArray> PosterCache::anyData(const QString& key) const {
  QByteArray data = readAll(binPath(key));
  if (data.isEmpty()) return std::nullopt;
  return data;
}

void PosterCache::remove(const QString& key) const {
  std::lock_guard lock(metadataMutex());
  QFile::remove(binPath(key));
  nlohmann::json fetchedAt = readFetchedAt(m_directory);
  // Nothing was listed under the key, so the metadata file need not be rewritten.
  if (fetchedAt.erase(key.toStdString()) == 0) return;
  writeFetchedAt(m_directory, fetchedAt);
}

void PosterCache::store(const QByteArray& data, const QString& key) const {
  if (data.isEmpty()) return;
  // The bytes go before the time: the other way round, a reader in between could take the previous
  // poster for a fresh one.
  if (!PrivateFiles::writeWhole(binPath(key), data)) qCInfo(lcPosterCache) << "poster not written:" << shortForm(key);
  std::lock_guard lock(metadataMutex());
  // Read again under the lock, so that entries added by other cache objects survive the rewrite.
  nlohmann::json fetchedAt = readFetchedAt(m_directory);
  fetchedAt[key.toStdString()] = static_cast<double>(m_clock.now().toMSecsSinceEpoch()) / 1000.0 - kReferenceOffset;
  writeFetchedAt(m_directory, fetchedAt);
}
