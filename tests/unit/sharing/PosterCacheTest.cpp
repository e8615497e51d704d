/*
 * Checks a disk cache for poster bytes, in which an entry is a .bin file named by its key and the
 * fetch times of all entries share one metadata.json. key() makes the name, store() writes file
 * and time, cachedData() gives the bytes only while the time is fresh, and anyData() gives them at
 * any age. The tests look into the directory as well as at the returned values and age entries
 * with a fake clock. Trouble with files or metadata shows as an empty result, not as an exception.
 */
#include "Platform/fake/FakeClock.h"
#include "Sharing/PosterCache.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Everything is public because the row lambdas in MissesAndRefusals reach the members through a
// PosterCacheTest reference, which protected access would not allow from the derived test class.
class PosterCacheTest : public ::testing::Test {
 public:
  // A file that cannot be opened reads as empty, so a missing file and an empty one look the same
  // here.
  QByteArray file(const QString& name) {
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void writeFile(const QString& name, const QByteArray& data) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }

  QTemporaryDir dir;
  FakeClock clock{QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC)};
  PosterCache cache{clock, dir.path()};
};

// A key reads variant-language-code-preview or -full, with "none" for an empty code. A code unfit
// for a file name is replaced by its hash and stays cacheable, while an unfit variant or language
// gives no key at all.
TEST_F(PosterCacheTest, Keys) {
  struct Row {
    const char* name;
    QString variant, lang, code;
    bool preview;
    std::optional<QString> key;
  };
  // "h" and the 64 hex digits of a SHA-256 make 65 characters, however long the code is.
  const auto hash = [](const QString& code) {
    return QStringLiteral("h") +
           QString::fromLatin1(QCryptographicHash::hash(code.toUtf8(), QCryptographicHash::Sha256).toHex());
  };
  const QString hashed = hash("../x");
  const QString longest(64, u'a');
  const Row rows[] = {
      {"a code ending in a line break is hashed", "blue", "en", "AB12\n", true,
       "blue-en-" + hash("AB12\n") + "-preview"},
      {"a line break inside a code is hashed", "blue", "en", "AB\n12", true, "blue-en-" + hash("AB\n12") + "-preview"},
      {"a variant ending in a line break is not cached", "blue\n", "en", "", true, std::nullopt},
      {"64 letters are used as they are", "blue", "en", longest, false, "blue-en-" + longest + "-full"},
      {"400 letters are hashed", "blue", "en", QString(400, u'a'), false,
       "blue-en-" + hash(QString(400, u'a')) + "-full"},
      {"5,000 letters are hashed", "blue", "en", QString(5000, u'b'), false,
       "blue-en-" + hash(QString(5000, u'b')) + "-full"},
      {"no code", "blue", "en", "", true, "blue-en-none-preview"},
      {"letters and digits unchanged", "marlow", "zh-CN", "Ab12", false, "marlow-zh-CN-Ab12-full"},
      {"a path in the code is hashed", "green", "zh-TW", "../x", true, "green-zh-TW-" + hashed + "-preview"},
      {"a slash never reaches the name", "green", "en", "a/b", false,
       "green-en-h" + QString::fromLatin1(QCryptographicHash::hash("a/b", QCryptographicHash::Sha256).toHex()) +
           "-full"},
      {"a variant with a path is not cached", "../blue", "en", "", true, std::nullopt},
      {"an empty language is not cached", "blue", "", "", true, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PosterCache::key(row.variant, row.lang, row.code, row.preview), row.key);
  }
}

// The limit is 7 * 24 * 3600 = 604800 s, and an entry is fresh only below it.
TEST_F(PosterCacheTest, FreshForSevenDaysAFutureTimeCountsAsFresh) {
  cache.store("PNG1", "blue-en-none-preview");
  EXPECT_EQ(file("blue-en-none-preview.bin"), "PNG1");
  // Times count in seconds from 2001-01-01 UTC.
  const QJsonObject meta = QJsonDocument::fromJson(file("metadata.json")).object();
  // For the clock's 2024-05-01 08:00 UTC this is 736243200: 8521 days and 8 hours.
  EXPECT_DOUBLE_EQ(meta.value("fetchedAt").toObject().value("blue-en-none-preview").toDouble(),
                   QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(clock.now()));

  clock.advance(std::chrono::seconds(604799));
  EXPECT_EQ(cache.cachedData("blue-en-none-preview"), QByteArray("PNG1")) << "604799 s old is fresh";
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(cache.cachedData("blue-en-none-preview"), std::nullopt) << "604800 s old is stale";
  EXPECT_EQ(cache.anyData("blue-en-none-preview"), QByteArray("PNG1")) << "stale data stays as the fallback";

  // A time after now (the clock was set back) counts as fresh.
  FakeClock earlier{QDateTime(QDate(2023, 1, 1), QTime(0, 0), Qt::UTC)};
  // This cache object stored nothing itself, so it takes the time from metadata.json. Stored in
  // 2024 and read in 2023, the entry has a negative age.
  EXPECT_EQ(PosterCache(earlier, dir.path()).cachedData("blue-en-none-preview"), QByteArray("PNG1"));
}

// A hit needs both usable bytes and a readable time. Each row spoils at least one of them and must
// end as a plain miss.
TEST_F(PosterCacheTest, MissesAndRefusals) {
  struct Row {
    const char* name;
    std::function<void(PosterCacheTest&)> prepare;
  };
  const Row rows[] = {
      {"nothing stored", [](PosterCacheTest&) {}},
      {"file missing though the time is fresh",
       [](PosterCacheTest& t) {
         // Storing first leaves a valid time behind, so only the file is at fault.
         t.cache.store("X", "k-en-none-full");
         QFile::remove(t.dir.filePath("k-en-none-full.bin"));
       }},
      {"empty file though the time is fresh",
       [](PosterCacheTest& t) {
         t.cache.store("X", "k-en-none-full");
         // An empty file counts as no data, which matches store() refusing to write one.
         t.writeFile("k-en-none-full.bin", {});
       }},
      {"metadata without fetchedAt",
       [](PosterCacheTest& t) {
         // The bytes are fine here; without a time under fetchedAt their age is unknown, and that
         // is a miss.
         t.writeFile("k-en-none-full.bin", "X");
         t.writeFile("metadata.json", R"({"other":{"k-en-none-full":700000000}})");
       }},
      {"fetchedAt of the wrong type",
       [](PosterCacheTest& t) {
         t.writeFile("k-en-none-full.bin", "X");
         t.writeFile("metadata.json", R"({"fetchedAt":[1,2]})");
       }},
      {"garbled metadata",
       [](PosterCacheTest& t) {
         t.writeFile("k-en-none-full.bin", "X");
         // Cut off in the middle of a key, so it does not parse as JSON.
         t.writeFile("metadata.json", "{\"fetchedAt\":{\"k-en-no");
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears metadata.json too, so no time survives into the next row. The same cache object
    // serves all rows, so anything it kept in memory would show up as a false hit.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) QFile::remove(dir.filePath(name));
    row.prepare(*this);
    EXPECT_EQ(cache.cachedData("k-en-none-full"), std::nullopt);
  }
}

TEST_F(PosterCacheTest, StoreKeepsOtherEntriesAndNeverStoresEmptyData) {
  cache.store("A", "a-en-none-full");
  // Empty data leaves neither a file nor a metadata entry.
  cache.store({}, "b-en-none-full");
  EXPECT_FALSE(QFile::exists(dir.filePath("b-en-none-full.bin")));
  cache.store("B", "b-en-none-preview");
  cache.store("A2", "a-en-none-full");
  EXPECT_EQ(cache.cachedData("a-en-none-full"), QByteArray("A2"));
  EXPECT_EQ(cache.cachedData("b-en-none-preview"), QByteArray("B"));
  const QJsonObject entries = QJsonDocument::fromJson(file("metadata.json")).object().value("fetchedAt").toObject();
  // QJsonObject gives its keys sorted. Storing "A2" replaced the time of its key and left the
  // other entry in place.
  EXPECT_EQ(entries.keys(), (QStringList{"a-en-none-full", "b-en-none-preview"}));
  // Written whole through a temporary file: nothing else is left in the directory.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
            (QStringList{"a-en-none-full.bin", "b-en-none-preview.bin", "metadata.json"}));
}

TEST_F(PosterCacheTest, LongCodesAreStoredUnderShortNamesAndRemovedEntriesAreFetchedAgain) {
  const auto key = PosterCache::key("blue", "en", QString(5000, u'b'), false);
  ASSERT_TRUE(key);
  // "blue-en-" has 8 characters, the hashed code 65 and "-full" 5, which makes 78. The 5000
  // letters themselves would exceed what common file systems allow for a name.
  EXPECT_LT(key->size(), 100);
  cache.store("poster", *key);
  EXPECT_EQ(cache.cachedData(*key), QByteArray("poster"));

  // A second entry, to show that remove() takes only its own key out of the shared metadata.
  cache.store("other", "a-en-none-full");
  cache.remove(*key);
  EXPECT_EQ(cache.cachedData(*key), std::nullopt);
  EXPECT_EQ(cache.anyData(*key), std::nullopt) << "not even as the fallback of a failed request";
  const QJsonObject entries = QJsonDocument::fromJson(file("metadata.json")).object().value("fetchedAt").toObject();
  EXPECT_EQ(entries.keys(), QStringList{"a-en-none-full"});
}

// A plain file stands where the parent directory should be, so the cache directory cannot be made
// whatever rights the tests run with. Storing then does nothing and reading finds nothing.
TEST_F(PosterCacheTest, UnusableDirectoryIsSilent) {
  const QString blocked = dir.filePath("plainfile");
  writeFile("plainfile", "x");
  PosterCache broken(clock, blocked + "/InvitePoster");
  broken.store("A", "a-en-none-full");
  EXPECT_EQ(broken.cachedData("a-en-none-full"), std::nullopt);
  EXPECT_EQ(broken.anyData("a-en-none-full"), std::nullopt);
}

}  // namespace
