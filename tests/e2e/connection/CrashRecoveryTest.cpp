// The user's proxy settings come back after the app is killed (SIGKILL: replayed from the journal
// at next start) or signalled (SIGTERM/SIGINT: restored on the way out), on the file back end and
// on GNOME's settings through a private keyfile back end.
#include "Platform/ProcessCommandRunner.h"
#include "Platform/file/FileSystemProxy.h"
#include "Platform/linux/GnomeSystemProxy.h"

#include "support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

#include <csignal>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class CrashRecoveryFixture : public testing::Test {
 protected:
  // GNOME's settings, else the file back end.
  virtual bool gnome() const = 0;

  void SetUp() override {
    QFile::copy(QStringLiteral(FAKE_CORE_SCRIPT), dir.filePath("vesk-client-amd64"));
    QFile::copy(QStringLiteral(FAKE_CORE_SCRIPT), dir.filePath("vesk-client"));
    for (const char* name : {"vesk-client-amd64", "vesk-client"}) {
      QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("FAKE_CORE_MODE", "noserve");
    qunsetenv("FAKE_CORE_RECORD");
    if (gnome()) {
      if (QStandardPaths::findExecutable("gsettings").isEmpty()) GTEST_SKIP() << "gsettings not installed";
      qputenv("GSETTINGS_BACKEND", "keyfile");
      qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
      ProcessCommandRunner runner;
      if (GnomeSystemProxy(runner).listServices().isEmpty()) GTEST_SKIP() << "no GNOME proxy schema";
      runner.run("gsettings", {"set", "org.gnome.system.proxy.socks", "host", "'user.socks'"});
      runner.run("gsettings", {"set", "org.gnome.system.proxy.socks", "port", "1085"});
    } else {
      QFile file(proxyTarget());
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(FileSystemProxy::render(
          {{.service = "Wi-Fi", .enabled = true, .server = "corp", .port = "8080"}, {.service = "Ethernet"}}));
    }
    before = snapshot();
  }

  QString proxyTarget() const { return gnome() ? QStringLiteral("gnome") : dir.filePath("proxy.json"); }
  QString journal() const { return dir.filePath("state/proxy-journal.json"); }

  // What the user's settings are now: the file's bytes, or GNOME's mode, SOCKS host and port (a
  // restore may store a default value explicitly, so the keyfile's bytes can differ).
  QByteArray snapshot() const {
    if (gnome()) {
      ProcessCommandRunner runner;
      const auto s = GnomeSystemProxy(runner).read("GNOME");
      return (s.mode + "|" + s.server + "|" + s.port).toUtf8();
    }
    QFile file(proxyTarget());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Starts the driver in run mode and waits for its ready line; returns the core's pid.
  qint64 runConnected(QProcess& driver) {
    driver.start(QStringLiteral(CONNECTION_APP_DRIVER), {"run", proxyTarget(), journal(), dir.path()});
    EXPECT_TRUE(waitUntil([&] { return driver.canReadLine() || driver.state() == QProcess::NotRunning; }));
    const QList<QByteArray> ready = driver.readLine().trimmed().split(' ');
    EXPECT_EQ(ready.value(0), "READY") << driver.readAllStandardError().toStdString();
    return ready.value(2).toLongLong();
  }

  QTemporaryDir dir;
  QByteArray before;
};

class CrashRecoveryTest : public CrashRecoveryFixture, public testing::WithParamInterface<const char*> {
 protected:
  bool gnome() const override { return QString(GetParam()) == "gnome"; }
};

TEST_P(CrashRecoveryTest, KilledAppIsRepairedAtNextStart) {
  QProcess driver;
  const qint64 corePid = runConnected(driver);
  EXPECT_NE(snapshot(), before) << "the proxy points at the core while connected";
  EXPECT_TRUE(QFile::exists(journal()));

  ::kill(static_cast<pid_t>(driver.processId()), SIGKILL);
  ASSERT_TRUE(driver.waitForFinished(5000));
  EXPECT_NE(snapshot(), before);
  // The orphaned core is told to go with its parent.
  EXPECT_TRUE(waitUntil([&] { return !QDir(QString("/proc/%1").arg(corePid)).exists(); }, std::chrono::seconds(5)));

  QProcess next;
  next.start(QStringLiteral(CONNECTION_APP_DRIVER), {"replay", proxyTarget(), journal(), dir.path()});
  ASSERT_TRUE(next.waitForFinished(10000));
  EXPECT_EQ(next.exitCode(), 0);
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(QFile::exists(journal()));
}

TEST_P(CrashRecoveryTest, TerminationSignalsRestoreOnTheWayOut) {
  for (int signal : {SIGTERM, SIGINT}) {
    QProcess driver;
    runConnected(driver);
    ASSERT_NE(snapshot(), before);
    ::kill(static_cast<pid_t>(driver.processId()), signal);
    ASSERT_TRUE(driver.waitForFinished(10000));
    EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit) << "signal " << signal;
    EXPECT_EQ(snapshot(), before) << "signal " << signal;
    EXPECT_FALSE(QFile::exists(journal()));
  }
}

// The journal's folder on a full file system (a small tmpfs in a mount namespace of the driver's
// own): the journal cannot be written, so the connection fails with a message that says so before
// any proxy setting changes, and nothing but the journal's lock file is left on the full disk.
TEST_P(CrashRecoveryTest, AFullDiskRefusesToConnectAndLeavesTheProxy) {
  if (gnome()) GTEST_SKIP() << "the file back end shows it byte for byte";
  const QStringList privateMounts{"-m", "--propagation", "private"};
  if (::geteuid() != 0 || QProcess::execute("unshare", privateMounts + QStringList{"true"}) != 0) {
    GTEST_SKIP() << "no mount namespace here (needs root)";
  }
  const QString full = dir.filePath("full");
  ASSERT_TRUE(QDir().mkpath(full));
  // Fills the tmpfs, runs the driver with its journal there, then lists what the run left.
  const QString script = QStringLiteral(
      R"sh(mount -t tmpfs -o size=64k tmpfs "$1" && mkdir "$1/state" || exit 9
dd if=/dev/zero of="$1/fill" bs=4k 2>/dev/null
timeout -s KILL 10 "$2" run "$3" "$1/state/proxy-journal.json" "$4"
status=$?
echo "LEFT:$(ls -A "$1/state")"
exit $status)sh");
  QProcess driver;
  driver.start("unshare", privateMounts + QStringList{"sh", "-c", script, "sh", full, CONNECTION_APP_DRIVER,
                                                      proxyTarget(), dir.path()});
  ASSERT_TRUE(driver.waitForFinished(20000));
  const QString output = QString::fromUtf8(driver.readAllStandardOutput());
  EXPECT_EQ(driver.exitCode(), 3) << output.toStdString() << driver.readAllStandardError().toStdString();
  EXPECT_TRUE(output.startsWith(QStringLiteral("FAILED 系统代理设置失败: 代理快照写入失败 ("))) << output.toStdString();
  EXPECT_TRUE(output.contains(full + "/state/proxy-journal.json")) << output.toStdString();
  EXPECT_TRUE(output.contains(" [disk full]\n")) << "told as a full disk: " << output.toStdString();
  // The journal's lock file stays, as it always does (a few bytes at most); no journal, whole or cut.
  EXPECT_TRUE(output.contains("\nLEFT:\n") || output.contains("\nLEFT:proxy-journal.json.lock\n"))
      << "nothing but the lock written to the full disk: " << output.toStdString();
  EXPECT_EQ(snapshot(), before) << "the proxy is not touched";
}

// gsettings standing in for the desktop's, in front of the real one: while a flag file says so it
// hangs (a wedged settings daemon), or exits 0 after only a warning and stores nothing (the session
// bus gone, as at logout).
struct FaultyTool {
  const char* name;
  const char* script;
};
void PrintTo(const FaultyTool& tool, std::ostream* os) { *os << tool.name; }

class QuitWithAFaultySettingsTool : public CrashRecoveryFixture, public testing::WithParamInterface<FaultyTool> {
 protected:
  bool gnome() const override { return true; }
};

// SIGTERM, as a desktop session sends it on its way out, while the settings tool fails: the app ends
// within a few seconds all the same, the journal keeps the user's settings, and the next start puts
// them back once the tool works again.
TEST_P(QuitWithAFaultySettingsTool, EndsAtOnceAndTheNextStartPutsTheSettingsBack) {
  const QString real = QStandardPaths::findExecutable("gsettings");
  const QString bin = dir.filePath("bin");
  const QString flag = dir.filePath("faulty");
  ASSERT_TRUE(QDir().mkpath(bin));
  QFile tool(bin + "/gsettings");
  ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
  tool.write(QStringLiteral("#!/bin/sh\nif [ -e '%1' ] && [ \"$1\" = set ]; then %2; fi\nexec '%3' \"$@\"\n")
                 .arg(flag, QString::fromLatin1(GetParam().script), real)
                 .toUtf8());
  tool.close();
  ASSERT_TRUE(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", (bin + ":").toUtf8() + path);
  const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });

  QProcess driver;
  runConnected(driver);
  ASSERT_NE(snapshot(), before);
  QFile(flag).open(QIODevice::WriteOnly);
  QElapsedTimer quit;
  quit.start();
  ::kill(static_cast<pid_t>(driver.processId()), SIGTERM);
  ASSERT_TRUE(driver.waitForFinished(20000));
  EXPECT_LT(quit.elapsed(), 6000) << "the quit waited for the tool";
  EXPECT_EQ(driver.exitStatus(), QProcess::NormalExit);
  EXPECT_NE(snapshot(), before) << "the tool took nothing";
  ASSERT_TRUE(QFile::exists(journal())) << "the journal is the only record of the user's settings";

  QFile::remove(flag);
  QProcess next;
  next.start(QStringLiteral(CONNECTION_APP_DRIVER), {"replay", proxyTarget(), journal(), dir.path()});
  ASSERT_TRUE(next.waitForFinished(10000));
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(QFile::exists(journal()));
}

INSTANTIATE_TEST_SUITE_P(Gnome, QuitWithAFaultySettingsTool,
                         testing::Values(FaultyTool{"hangs", "exec sleep 3600"},
                                         FaultyTool{"stores_nothing",
                                                    "echo 'dconf-WARNING **: failed to commit changes to dconf: "
                                                    "The connection is closed' >&2; exit 0"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shipped program itself: a journal left by a killed run is replayed as soon as Tivolan
// starts, before and without any connection, with its log line; and SIGTERM ends it normally.
TEST_P(CrashRecoveryTest, TivolanProgramReplaysAtStartUpAndQuitsOnSignals) {
  if (gnome()) GTEST_SKIP() << "the file back end shows it byte for byte";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", dir.filePath("home"));
  env.insert("XDG_DATA_HOME", dir.filePath("data"));
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
  env.insert("TIVOLAN_PROXY_FILE", proxyTarget());
  QDir().mkpath(dir.filePath("run"));
  QFile::setPermissions(dir.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Where the program keeps its journal: its local data folder under XDG_DATA_HOME.
  const QString appJournal = dir.filePath("data/Tivolan/Tivolan/proxy-journal.json");

  QProcess killed;
  killed.start(QStringLiteral(CONNECTION_APP_DRIVER), {"run", proxyTarget(), appJournal, dir.path()});
  ASSERT_TRUE(waitUntil([&] { return killed.canReadLine() || killed.state() == QProcess::NotRunning; }));
  ASSERT_TRUE(killed.readLine().startsWith("READY")) << killed.readAllStandardError().toStdString();
  ::kill(static_cast<pid_t>(killed.processId()), SIGKILL);
  ASSERT_TRUE(killed.waitForFinished(5000));
  ASSERT_NE(snapshot(), before);
  ASSERT_TRUE(QFile::exists(appJournal));

  QProcess tivolan;
  tivolan.setProcessEnvironment(env);
  tivolan.setProcessChannelMode(QProcess::MergedChannels);
  tivolan.start(QStringLiteral(TIVOLAN_PROGRAM), QStringList{});
  ASSERT_TRUE(tivolan.waitForStarted(5000));
  QByteArray output;
  EXPECT_TRUE(waitUntil([&] {
    output += tivolan.readAll();
    return (snapshot() == before && !QFile::exists(appJournal)) || tivolan.state() == QProcess::NotRunning;
  }));
  EXPECT_EQ(snapshot(), before) << "the proxy file comes back byte for byte";
  EXPECT_FALSE(QFile::exists(appJournal));
  EXPECT_TRUE(waitUntil([&] {
    output += tivolan.readAll();
    return output.contains("proxy journal of an earlier run replayed");
  })) << output.toStdString();

  ::kill(static_cast<pid_t>(tivolan.processId()), SIGTERM);
  ASSERT_TRUE(tivolan.waitForFinished(10000));
  EXPECT_EQ(tivolan.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(tivolan.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, CrashRecoveryTest, testing::Values("file", "gnome"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
