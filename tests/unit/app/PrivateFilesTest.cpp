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
#include "support/FolderSyncFault.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstring>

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
  EXPECT_FALSE(failure.inPlace);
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

// The rename done, the folder's sync fails: the new content is at the path but may not survive a
// power cut. The failure says both; a caller that takes any failure as "not written" (the proxy
// journal's save) still gets one.
TEST(PrivateFiles, AFolderSyncThatFailsAfterTheRenameSaysTheNewContentIsInPlace) {
  QTemporaryDir dir;
  const QString path = dir.filePath("state/proxy-journal.json");
  ASSERT_TRUE(PrivateFiles::writeWhole(path, "old\n"));

  const FolderSyncFault fault(EIO);
  const int refusedBefore = FolderSyncFault::refused();
  PrivateFiles::WriteFailure failure;
  EXPECT_FALSE(PrivateFiles::writeWhole(path, "new\n", &failure));
  EXPECT_EQ(FolderSyncFault::refused(), refusedBefore + 1) << "the folder's sync was the step that failed";
  EXPECT_EQ(failure.systemError, EIO);
  EXPECT_TRUE(failure.inPlace);
  EXPECT_FALSE(failure.text.isEmpty());
  EXPECT_EQ(contentOf(path), "new\n");
  EXPECT_EQ(QDir(dir.filePath("state")).entryList(QDir::Files | QDir::Hidden), QStringList{"proxy-journal.json"});

  EXPECT_FALSE(ProxyJournal(path).save({.backend = "file", .port = 1080}));
}

// A folder that cannot be made says why, in the system's words and number.
TEST(PrivateFiles, AFolderThatCannotBeMadeKeepsTheSystemsReason) {
  QTemporaryDir dir;
  {
    QFile blocker(dir.filePath("state"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  for (const QString& path : {dir.filePath("state/proxy-journal.json"), dir.filePath("state/sub/proxy-journal.json")}) {
    SCOPED_TRACE(path.toStdString());
    PrivateFiles::WriteFailure failure;
    EXPECT_FALSE(PrivateFiles::writeWhole(path, "new\n", &failure));
    EXPECT_EQ(failure.systemError, ENOTDIR);
    EXPECT_TRUE(failure.text.contains(QString::fromLocal8Bit(std::strerror(ENOTDIR)))) << failure.text.toStdString();
    EXPECT_FALSE(failure.inPlace);
  }
}

// Temporaries that a write of the same file left when the process ended half-way go with the next
// write; files of other names, and links or folders of such a name, stay.
TEST(PrivateFiles, AWriteRemovesTheTemporariesOfItsFileThatACrashLeft) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("state");
  ASSERT_TRUE(PrivateFiles::makeFolder(folder));
  const auto make = [&](const QString& name) {
    QFile file(folder + "/" + name);
    return file.open(QIODevice::WriteOnly) && file.write("half") == 4;
  };
  const QStringList left = {"proxy-journal.json.Ab12Cd", "proxy-journal.json.zzzzzz"};
  const QStringList others = {
      "proxy-journal.json.Ab12C", "proxy-journal.json.Ab12Cde", "proxy-journal.json.Ab-2Cd",    "settings.json.Ab12Cd",
      "proxy-journal.jsonAb12Cd", "xproxy-journal.json.Ab12Cd", "proxy-journal.json.Ab12Cd.bak"};
  for (const QString& name : left + others) ASSERT_TRUE(make(name)) << name.toStdString();
  const QString outside = dir.filePath("outside.txt");
  {
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kept");
  }
  ASSERT_TRUE(QFile::link(outside, folder + "/proxy-journal.json.Li9kZz"));
  ASSERT_TRUE(QDir(folder).mkdir("proxy-journal.json.Di7rQq"));

  ASSERT_TRUE(PrivateFiles::writeWhole(folder + "/proxy-journal.json", "new\n"));
  QStringList expected =
      others + QStringList{"proxy-journal.json", "proxy-journal.json.Li9kZz", "proxy-journal.json.Di7rQq"};
  expected.sort();
  QStringList found = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  found.sort();
  EXPECT_EQ(found, expected);
  EXPECT_EQ(contentOf(outside), "kept");
  EXPECT_EQ(contentOf(folder + "/proxy-journal.json"), "new\n");
}

}  // namespace
