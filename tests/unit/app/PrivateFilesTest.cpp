// Files the app writes about its user are 0600 in 0700 folders whatever the umask, including
// files that an older build left readable to everyone.
#include "API/AppSettings.h"
#include "API/CrashReporter.h"
#include "API/LocalAnalyticsBackend.h"
#include "Connection/ProxyJournal.h"
#include "Platform/fake/FakeClock.h"
#include "Sharing/PosterCache.h"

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

}  // namespace
