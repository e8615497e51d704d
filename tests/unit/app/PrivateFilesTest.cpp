// Files the app writes about its user are 0600 in 0700 folders whatever the umask, including
// files that an older build left readable to everyone.
#include "API/AppSettings.h"
#include "API/CrashReporter.h"
#include "API/LocalAnalyticsBackend.h"
#include "Common/PrivateFiles.h"
#include "Connection/ProxyJournal.h"
#include "Platform/fake/FakeClock.h"
#include "Sharing/PosterCache.h"

#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <functional>

namespace {

mode_t modeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// The usual umask of a desktop session: new files readable by everyone unless the writer says so.
class UsualUmask {
 public:
  UsualUmask() : m_saved(::umask(022)) {}
  ~UsualUmask() { ::umask(m_saved); }

 private:
  mode_t m_saved;
};

struct Row {
  const char* name;
  const char* file;  // inside the row's folder
  std::function<void(const QString& folder)> write;
};

TEST(PrivateFiles, EveryWriterMakesItsFileAndFolderTheUsersAlone) {
  const UsualUmask umask;
  FakeClock clock;
  const Row rows[] = {
      {"settings", "settings.ini",
       [](const QString& folder) {
         AppSettings settings(folder + "/settings.ini");
         settings.setText(AppSettings::Key::nodeSelected, "127.0.0.1:443");
         settings.sync();
       }},
      {"analytics", "analytics.jsonl",
       [](const QString& folder) {
         LocalAnalyticsBackend(folder + "/analytics.jsonl").logEvent("app_launch", std::nullopt);
       }},
      {"crash context", "crash-context.json",
       [](const QString& folder) {
         CrashReporter reporter(folder);
         reporter.start();
         reporter.setUserID("u1");
       }},
      {"proxy journal", "proxy-journal.json",
       [](const QString& folder) {
         ProxyJournal(folder + "/proxy-journal.json").save({.backend = "file", .port = 1080});
       }},
      {"poster cache", "blue-en-none-full.bin",
       [&](const QString& folder) { PosterCache(clock, folder).store("png", "blue-en-none-full"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QTemporaryDir dir;
    const QString folder = dir.filePath("not/yet/there");
    row.write(folder);
    const QString path = folder + "/" + row.file;
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(dir.filePath("not/yet")), 0700u) << "folders made on the way are private too";

    // A file and folder an older build left open to everyone are closed again by the next write.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    row.write(folder);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(folder), 0700u);
  }
}

QByteArray contentOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A write is done only when every byte reached the file: one that fails part-way says so and
// leaves the old content in place, with no temporary file behind.
TEST(PrivateFiles, AWriteThatFailsPartWayIsReportedAndChangesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("state/proxy-journal.json");
  ASSERT_TRUE(PrivateFiles::writeWhole(path, "the complete old content\n"));

  PrivateFiles::WriteFailure failure;
  bool written = true;
  {
    const FileSizeLimit limit(4096);
    written = PrivateFiles::writeWhole(path, QByteArray(64 * 1024, 'x'), &failure);
  }
  EXPECT_FALSE(written);
  EXPECT_EQ(failure.systemError, EFBIG);
  EXPECT_FALSE(failure.text.isEmpty());
  EXPECT_FALSE(failure.diskFull());
  EXPECT_EQ(contentOf(path), "the complete old content\n");
  EXPECT_EQ(QDir(dir.filePath("state")).entryList(QDir::Files | QDir::Hidden), QStringList{"proxy-journal.json"});
}

// A link at the path is replaced by the file, never written through.
TEST(PrivateFiles, AWriteReplacesALinkAndLeavesItsTarget) {
  QTemporaryDir dir;
  const QString target = dir.filePath("elsewhere.txt");
  {
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
  }
  ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0644), 0);
  ASSERT_TRUE(QFile::link(target, dir.filePath("cache.bin")));

  ASSERT_TRUE(PrivateFiles::writeWhole(dir.filePath("cache.bin"), "new"));
  EXPECT_FALSE(QFileInfo(dir.filePath("cache.bin")).isSymLink());
  EXPECT_EQ(contentOf(dir.filePath("cache.bin")), "new");
  EXPECT_EQ(modeOf(dir.filePath("cache.bin")), 0600u);
  EXPECT_EQ(contentOf(target), "kept");
  EXPECT_EQ(modeOf(target), 0644u);
}

}  // namespace
