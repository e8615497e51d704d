// The proxy step and its restore over the macOS tool (fake runner), the file back end and the
// journal that survives a killed app.
#include "Connection/ProxyJournal.h"
#include "Connection/SystemProxySnapshot.h"
#include "Connection/VeskProcessError.h"
#include "Platform/fake/FakeCommandRunner.h"
#include "Platform/file/FileSystemProxy.h"
#include "Platform/macos/NetworkSetupProxy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "support/JournalWriter.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The listing opens with this line, which is no service. Used alone as the whole answer it stands
// for a machine without services, so the parser has to skip it.
const QString kHeader = QStringLiteral("An asterisk (*) denotes that a network service is disabled.\n");

// networksetup as a fake: services with their SOCKS settings, answering get and set like the tool.
class FakeNetworkSetup {
 public:
  struct Service {
    bool enabled = false;
    QString server;
    QString port;
    QString setError;  // printed by -setsocksfirewallproxy when not empty
  };

  // The fallback captures this, so the fake must outlive every use of runner and must not be
  // copied or moved: the lambda would go on answering from the first object's services.
  explicit FakeNetworkSetup(QList<QPair<QString, Service>> services) : m_services(std::move(services)) {
    runner.fallback([this](const QString&, const QStringList& a) { return answer(a); });
  }

  // Hands out a reference into m_services, so a test can read what the tool stored and can also
  // change a setting behind the snapshot's back. An unknown name throws, which also stops a
  // command sent for a service that the test did not set up.
  Service& service(const QString& name) {
    for (auto& [n, s] : m_services)
      if (n == name) return s;
    throw std::out_of_range("no service");
  }

  FakeCommandRunner runner;

 private:
  // The arguments arrive here without the program name, so the option is at index 0. In
  // runner.calls() the program comes first and the option is at index 1. QStringList::value gives
  // an empty string past the end, so a command with fewer arguments does not crash the fake.
  QString answer(const QStringList& a) {
    if (a.value(0) == "-listallnetworkservices") {
      QString out = kHeader;
      for (const auto& [n, s] : m_services) out += n + "\n";
      return out;
    }
    Service& s = service(a.value(1));
    if (a.value(0) == "-getsocksfirewallproxy") {
      return QString("Enabled: %1\nServer: %2\nPort: %3\nAuthenticated Proxy Enabled: 0\n")
          .arg(s.enabled ? "Yes" : "No", s.server, s.port);
    }
    if (a.value(0) == "-setsocksfirewallproxy") {
      // A refusal is plain output, not an exception, and leaves the stored setting as it was. Both
      // set commands answer with the same text, so one refused service yields the text twice.
      if (!s.setError.isEmpty()) return s.setError;
      s.server = a.value(2);
      // When the caller leaves the port off, this stores an empty one.
      s.port = a.value(3);
      return {};
    }
    if (a.value(0) == "-setsocksfirewallproxystate") {
      if (!s.setError.isEmpty()) return s.setError;
      s.enabled = a.value(2) == "on";
      return {};
    }
    return "unknown command";
  }

  QList<QPair<QString, Service>> m_services;
};

// Gives each test its own temporary folder, removed with the fixture. The journal lies in a
// "state" subfolder that is not created here, so saving it has to make the folder first. The
// logger captures the fixture and appends to logLines, which lets a test check the exact wording
// and order of what the user is told.
class SystemProxySnapshotTest : public testing::Test {
 protected:
  QString journalPath() const { return m_dir.filePath("state/proxy-journal.json"); }
  SystemProxySnapshot::Log logger() {
    return [this](const QString& line) { logLines << line; };
  }
  QTemporaryDir m_dir;
  QStringList logLines;
};

// The two services differ in what must come back: one was on with a server and port, the other was
// off with an empty server. Both must end as they began, including the off state.
TEST_F(SystemProxySnapshotTest, PointsEveryServiceAndRestoresExactly) {
  FakeNetworkSetup tool({{"Wi-Fi", {.enabled = true, .server = "corp.proxy", .port = "1081"}},
                         {"Bob's Wi-Fi", {.enabled = false, .server = "", .port = "0"}}});
  NetworkSetupProxy proxy(tool.runner);
  SystemProxySnapshot snapshot(proxy, journalPath(), logger());

  snapshot.pointAt(1082);

  EXPECT_EQ(tool.service("Wi-Fi").server, "localhost");
  EXPECT_EQ(tool.service("Bob's Wi-Fi").port, "1082");
  EXPECT_TRUE(tool.service("Bob's Wi-Fi").enabled);
  // An apostrophe in a name reaches the tool as one argument, never through a shell.
  EXPECT_TRUE(tool.runner.calls().contains(
      QStringList{"networksetup", "-setsocksfirewallproxy", "Bob's Wi-Fi", "localhost", "1082"}));
  // The order is the contract: the old settings are recorded and listed before the line that
  // announces the change. A service with no server is shown with "-" in place of server:port.
  EXPECT_EQ(logLines, (QStringList{
                          "✓ 已记录 2 个网络服务的 SOCKS 代理:",
                          "  · Wi-Fi：Enabled=Yes，原代理=corp.proxy:1081",
                          "  · Bob's Wi-Fi：Enabled=No，原代理=-",
                          "→ 对全部 2 个网络服务设置 SOCKS 代理 → localhost:1082 ...",
                          "✓ 已设置 2/2 个网络服务 (Wi-Fi、Bob's Wi-Fi)",
                      }));
  // The journal stays on disk for as long as the proxy points at the app, so that a later start
  // can undo the change.
  EXPECT_TRUE(QFile::exists(journalPath()));

  logLines.clear();
  tool.runner.clearCalls();
  snapshot.restore();

  EXPECT_EQ(tool.service("Wi-Fi").server, "corp.proxy");
  EXPECT_EQ(tool.service("Wi-Fi").port, "1081");
  EXPECT_TRUE(tool.service("Wi-Fi").enabled);
  EXPECT_EQ(tool.service("Bob's Wi-Fi").server, "");
  EXPECT_FALSE(tool.service("Bob's Wi-Fi").enabled);
  // The blank server is passed as an empty argument of its own. Dropping it would shift "0" into
  // the server position.
  EXPECT_TRUE(
      tool.runner.calls().contains(QStringList{"networksetup", "-setsocksfirewallproxy", "Bob's Wi-Fi", "", "0"}));
  // Setting the server does not switch a service off, so the off state needs its own command.
  EXPECT_TRUE(
      tool.runner.calls().contains(QStringList{"networksetup", "-setsocksfirewallproxystate", "Bob's Wi-Fi", "off"}));
  EXPECT_EQ(logLines.last(), "✓ 已按快照还原 2 个网络服务的 SOCKS 代理");
  EXPECT_TRUE(snapshot.savedProxies().isEmpty());
  // A restore that worked ends the journal's life; a journal left here would be replayed at a
  // later start over whatever the user has chosen by then.
  EXPECT_FALSE(QFile::exists(journalPath()));

  // A second restore has no snapshot to work from. It must say so and change nothing instead of
  // clearing the services.
  logLines.clear();
  snapshot.restore();
  EXPECT_EQ(logLines, QStringList{"⚠ 无代理快照, 跳过还原 (不改动任何网络服务)"});
}

TEST_F(SystemProxySnapshotTest, NoServiceThrowsBeforeAnyChange) {
  FakeCommandRunner runner;
  runner.answer("networksetup -listallnetworkservices", kHeader);
  NetworkSetupProxy proxy(runner);
  SystemProxySnapshot snapshot(proxy, journalPath(), logger());
  try {
    snapshot.pointAt(1080);
    FAIL() << "expected noNetworkService";
  } catch (const VeskProcessError& e) {
    EXPECT_EQ(e.kind(), VeskProcessError::Kind::noNetworkService);
    EXPECT_EQ(e.localizedDescription(), "未找到可用的网络服务");
  }
  // The listing is the one command that ran: the throw comes before any service is read or set,
  // and before a journal is written.
  EXPECT_EQ(runner.calls().size(), 1);
  EXPECT_FALSE(QFile::exists(journalPath()));
}

// The journal must be on disk before the first service changes. If the write fails the whole step
// is refused, as a crash after the change would otherwise leave no record of the user's settings.
TEST_F(SystemProxySnapshotTest, UnwritableJournalLeavesEveryServiceUntouched) {
  FakeNetworkSetup tool({{"Wi-Fi", {.enabled = true, .server = "corp.proxy", .port = "1081"}}});
  NetworkSetupProxy proxy(tool.runner);
  // The journal's folder cannot be made: a file stands where it would be.
  QFile blocker(m_dir.filePath("blocker"));
  // A regular file in the place of the parent folder makes creating that folder fail even for
  // root, which a read-only folder would not.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SystemProxySnapshot snapshot(proxy, m_dir.filePath("blocker/proxy-journal.json"), logger());
  try {
    snapshot.pointAt(1080);
    FAIL() << "expected proxySetupFailed";
  } catch (const VeskProcessError& e) {
    EXPECT_EQ(e.kind(), VeskProcessError::Kind::proxySetupFailed);
    EXPECT_TRUE(e.localizedDescription().startsWith("系统代理设置失败: 代理快照写入失败"))
        << e.localizedDescription().toStdString();
  }
  // Reading the services is allowed before the failure; the two commands that change something are
  // not. Index 1 is the option, as index 0 holds the program name.
  for (const QStringList& call : tool.runner.calls()) {
    EXPECT_NE(call.value(1), "-setsocksfirewallproxy") << call.join(' ').toStdString();
    EXPECT_NE(call.value(1), "-setsocksfirewallproxystate") << call.join(' ').toStdString();
  }
  EXPECT_EQ(tool.service("Wi-Fi").server, "corp.proxy");
  // The failed step must also drop what it had read, or the restore below would write settings
  // that were never replaced.
  EXPECT_TRUE(snapshot.savedProxies().isEmpty());
  logLines.clear();
  snapshot.restore();
  EXPECT_EQ(logLines, QStringList{"⚠ 无代理快照, 跳过还原 (不改动任何网络服务)"}) << "nothing to put back";
}

// A refusal by one service does not stop the others: the step succeeds as long as at least one
// service took the setting.
TEST_F(SystemProxySnapshotTest, OneServiceTakingTheSettingIsEnough) {
  FakeNetworkSetup tool({{"Wi-Fi", {.setError = "You must be an admin"}}, {"USB LAN", {}}});
  NetworkSetupProxy proxy(tool.runner);
  SystemProxySnapshot snapshot(proxy, journalPath(), logger());

  snapshot.pointAt(1080);

  EXPECT_TRUE(logLines.contains("✓ 已设置 1/2 个网络服务 (USB LAN)"));
  // The answers of the two set commands, server and state, are joined with " / ", hence the same
  // text twice.
  EXPECT_TRUE(logLines.contains("  ✗ Wi-Fi：You must be an admin / You must be an admin"));
  // The refused service stays in the snapshot too, so the snapshot covers every service that was
  // read, not just those that were changed.
  EXPECT_EQ(snapshot.savedProxies().size(), 2);
}

// When no service takes the setting, the step undoes itself before it throws: the snapshot is
// emptied and the journal removed. The error carries the first failure, Wi-Fi, and not that of USB
// LAN.
TEST_F(SystemProxySnapshotTest, NoServiceTakingTheSettingRestoresAndThrowsFirstFailure) {
  FakeNetworkSetup tool({{"Wi-Fi", {.setError = "denied"}}, {"USB LAN", {.setError = "denied too"}}});
  NetworkSetupProxy proxy(tool.runner);
  SystemProxySnapshot snapshot(proxy, journalPath(), logger());
  try {
    snapshot.pointAt(1080);
    FAIL() << "expected proxySetupFailed";
  } catch (const VeskProcessError& e) {
    EXPECT_EQ(e.kind(), VeskProcessError::Kind::proxySetupFailed);
    EXPECT_EQ(e.localizedDescription(), "系统代理设置失败: Wi-Fi：denied / denied");
  }
  EXPECT_TRUE(logLines.contains("✗ 没有任何网络服务设置成功 (networksetup 通常需要管理员权限) — 已中止并还原"));
  EXPECT_TRUE(snapshot.savedProxies().isEmpty());
  EXPECT_FALSE(QFile::exists(journalPath()));
}

TEST_F(SystemProxySnapshotTest, RestoreLeavesServicesChangedMeanwhileByOthers) {
  FakeNetworkSetup tool({{"Wi-Fi", {.enabled = false, .server = "", .port = ""}},
                         {"USB LAN", {.enabled = true, .server = "old", .port = "3128"}}});
  NetworkSetupProxy proxy(tool.runner);
  SystemProxySnapshot snapshot(proxy, journalPath(), logger());
  snapshot.pointAt(1080);
  // Stands for a person or another program changing the proxy while connected. The service no
  // longer holds localhost:1080, so the setting is not ours to undo; USB LAN still does and gets
  // "old" back.
  tool.service("Wi-Fi") = {.enabled = true, .server = "user.choice", .port = "9050"};

  snapshot.restore();

  EXPECT_EQ(tool.service("Wi-Fi").server, "user.choice");
  EXPECT_EQ(tool.service("USB LAN").server, "old");
  EXPECT_TRUE(logLines.contains("  ⚠ Wi-Fi：代理已被他处修改, 保留当前设置"));
}

// The port is text taken from the tool's output. One that is not a number is not passed back: the
// server is restored by a command that ends after "a", with no port argument.
TEST_F(SystemProxySnapshotTest, UnreadablePortIsLeftOffTheRestore) {
  FakeNetworkSetup tool({{"Wi-Fi", {.enabled = true, .server = "a", .port = "80;reboot"}}});
  NetworkSetupProxy proxy(tool.runner);
  SystemProxySnapshot snapshot(proxy, journalPath(), logger());
  snapshot.pointAt(1080);
  // Clears the calls made by pointAt, so the check below sees those of the restore.
  tool.runner.clearCalls();
  snapshot.restore();
  EXPECT_TRUE(tool.runner.calls().contains(QStringList{"networksetup", "-setsocksfirewallproxy", "Wi-Fi", "a"}));
}

// Adds a proxy kept in a JSON file to the fixture. It inherits the folder, journal path and
// logger; the tests of the base fixture do not run again for it.
class FileProxyTest : public SystemProxySnapshotTest {
 protected:
  QString proxyPath() const { return m_dir.filePath("proxy.json"); }
  // Writes the start state through the back end's own renderer, so the file already has the layout
  // the back end writes. Without that, a correct restore could still differ in spacing or key
  // order and fail the byte comparison. Returns the bytes as the reference for that comparison,
  // and must run before a proxy is read from the file.
  QByteArray writeInitial() {
    const QByteArray bytes =
        FileSystemProxy::render({{.service = "Wi-Fi", .enabled = true, .server = "corp", .port = "1081"},
                                 {.service = "Ethernet", .enabled = false, .server = "", .port = ""}});
    QFile file(proxyPath());
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return bytes;
  }
  QByteArray readFile() {
    QFile file(proxyPath());
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
  }
};

TEST_F(FileProxyTest, SetAndRestoreGiveTheFileBackByteForByte) {
  const QByteArray before = writeInitial();
  FileSystemProxy proxy(proxyPath());
  SystemProxySnapshot snapshot(proxy, journalPath(), logger());

  snapshot.pointAt(1090);
  // A service that was off and blank is switched on as well, so the restore has more to undo than
  // a server name.
  EXPECT_EQ(proxy.read("Ethernet"),
            (ProxyServiceState{.service = "Ethernet", .enabled = true, .server = "localhost", .port = "1090"}));
  snapshot.restore();

  EXPECT_EQ(readFile(), before);
}

// Plays a crash and the next start within one process. Destroying the snapshot does not restore
// anything, which the ASSERT_NE after the block confirms, so leaving the block is as good as being
// killed.
TEST_F(FileProxyTest, JournalOfAKilledRunIsReplayedOnceAtNextStart) {
  const QByteArray before = writeInitial();
  {
    FileSystemProxy proxy(proxyPath());
    SystemProxySnapshot snapshot(proxy, journalPath(), logger());
    snapshot.pointAt(1080);
    // The app dies here: no restore.
  }
  ASSERT_NE(readFile(), before);
  // The journal names the process that wrote it, here this test, which is still alive. It has to
  // be rewritten to an ended process, or the replay would leave it alone.
  ASSERT_EQ(ProxyJournal(journalPath()).load()->writer, ProcessIdentity::current());
  rewriteWriter(journalPath(), endedProcess());

  FileSystemProxy proxy(proxyPath());
  EXPECT_TRUE(replayProxyJournal(proxy, journalPath()));
  EXPECT_EQ(readFile(), before);
  EXPECT_FALSE(QFile::exists(journalPath()));
  // The first replay removed the journal, so a second one finds nothing and reports false.
  EXPECT_FALSE(replayProxyJournal(proxy, journalPath()));
}

// The journal records which back end its settings came from. A file proxy must not replay settings
// read by networksetup, and must not delete them either, as the other back end still needs them.
TEST_F(FileProxyTest, JournalOfAnotherBackEndIsKeptForIt) {
  writeInitial();
  ProxyJournal journal(journalPath());
  ASSERT_TRUE(journal.save({.backend = "networksetup", .port = 1080, .services = {{.service = "Wi-Fi"}}}));
  FileSystemProxy proxy(proxyPath());
  EXPECT_FALSE(replayProxyJournal(proxy, journalPath()));
  EXPECT_TRUE(QFile::exists(journalPath()));
}

struct WriterRow {
  const char* name;
  // A function and not a value, so the identity is taken while the test runs and not when the
  // parameter table is built. An empty result means a journal that names no writer.
  std::function<std::optional<ProcessIdentity>()> writer;
  bool replayed;
};
// Lets the test framework print a row by its name; it finds this overload through the namespace of
// the type.
void PrintTo(const WriterRow& row, std::ostream* os) { *os << row.name; }

// FileProxyTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second testing::Test base.
class JournalWriterTest : public FileProxyTest, public testing::WithParamInterface<WriterRow> {};

// Only a journal whose writer is gone is a leftover: the journal of a live (connected) instance is
// neither replayed nor removed, and its proxy setting stays as it is, byte for byte.
TEST_P(JournalWriterTest, ReplaysOnlyWhenTheWriterIsGone) {
  const QByteArray before = writeInitial();
  FileSystemProxy proxy(proxyPath());
  SystemProxySnapshot snapshot(proxy, journalPath(), logger());
  snapshot.pointAt(1080);
  // Comes after pointAt, which has just recorded this process as the writer. The journal bytes are
  // read after this change, so they are the right reference for "not touched".
  rewriteWriter(journalPath(), GetParam().writer());
  QFile journalFile(journalPath());
  ASSERT_TRUE(journalFile.open(QIODevice::ReadOnly));
  const QByteArray journalBytes = journalFile.readAll();
  journalFile.close();
  const QByteArray connected = readFile();

  logLines.clear();
  EXPECT_EQ(replayProxyJournal(proxy, journalPath(), logger()), GetParam().replayed);
  if (GetParam().replayed) {
    EXPECT_EQ(readFile(), before);
    EXPECT_FALSE(QFile::exists(journalPath()));
  } else {
    EXPECT_EQ(readFile(), connected);
    ASSERT_TRUE(journalFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(journalFile.readAll(), journalBytes);
    // The expected pid is that of this test, because the one row that is not replayed has this
    // process as its writer. A new row with another live writer would need its own pid here.
    EXPECT_EQ(logLines, QStringList{QStringLiteral("⚠ 代理快照属于仍在运行的进程 (PID: %1), 不还原也不删除")
                                        .arg(QCoreApplication::applicationPid())});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Writers, JournalWriterTest,
    testing::Values(WriterRow{"alive", [] { return std::optional(ProcessIdentity::current()); }, false},
                    WriterRow{"gone", [] { return std::optional(endedProcess()); }, true},
                    // Our pid, but a process started at another time: the pid was reused.
                    WriterRow{"pid_reused",
                              [] {
                                auto other = ProcessIdentity::current();
                                // Pid and start time together identify a process, so a difference
                                // of one in the start time is enough to make the writer count as
                                // gone.
                                other.startTime += 1;
                                return std::optional(other);
                              },
                              true},
                    WriterRow{"legacy_without_writer", [] { return std::optional<ProcessIdentity>(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Another running Tivolan (one that lost its instance lock) holds the proxy: connecting here would
// overwrite the only record of the user's settings, so nothing is touched, and no restore or
// cleanup of this process removes that journal while its writer runs.
TEST_F(FileProxyTest, JournalOfAnotherLiveInstanceIsNeverOverwrittenOrRemoved) {
  writeInitial();
  FileSystemProxy proxy(proxyPath());
  // A real second process, since the check looks at the running system and an invented pid would
  // count as ended.
  RunningProcess other;
  {
    // Our own code sets the proxy and writes the journal, and the writer is then swapped for the
    // other process. That gives a genuine journal that differs only in who owns it.
    SystemProxySnapshot theirs(proxy, journalPath(), logger());
    theirs.pointAt(1085);
  }
  rewriteWriter(journalPath(), other.identity());
  QFile journalFile(journalPath());
  ASSERT_TRUE(journalFile.open(QIODevice::ReadOnly));
  const QByteArray journalBytes = journalFile.readAll();
  journalFile.close();
  const QByteArray theirProxy = readFile();

  SystemProxySnapshot ours(proxy, journalPath(), logger());
  try {
    ours.pointAt(1080);
    FAIL() << "expected proxySetupFailed";
  } catch (const VeskProcessError& e) {
    EXPECT_EQ(e.kind(), VeskProcessError::Kind::proxySetupFailed);
    EXPECT_EQ(
        e.localizedDescription(),
        QStringLiteral("系统代理设置失败: 另一个 Tivolan 进程 (PID: %1) 正在使用系统代理").arg(other.identity().pid));
    // The refusal kind lets callers tell this case from an ordinary setup failure without reading
    // the message text.
    EXPECT_EQ(e.refusal(), VeskProcessError::Refusal::proxyHeldByAnotherInstance);
  }
  // The refused pointAt saved nothing, so this restore has nothing to write. The remove that
  // follows checks the writer on its own and leaves the file, so a caller need not check first.
  ours.restore();
  ProxyJournal(journalPath()).remove();
  EXPECT_EQ(readFile(), theirProxy);
  ASSERT_TRUE(journalFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(journalFile.readAll(), journalBytes);
  journalFile.close();

  // Once its writer has ended it is a leftover like any other.
  other.end();
  // The same call as before now deletes the file; the one thing that changed is that the writer
  // has ended.
  ProxyJournal(journalPath()).remove();
  EXPECT_FALSE(QFile::exists(journalPath()));
}

// One kind of unusable object at the journal's path. make puts it there and also gets the path of
// a complete journal elsewhere, which the link row points at. problem is a part of the log line
// that has to appear.
struct UnusableJournalRow {
  const char* name;
  std::function<void(const QString& journal, const QString& outside)> make;
  const char* problem;
  bool removed;  // a damaged journal of ours goes; anything else at the path stays
};
void PrintTo(const UnusableJournalRow& row, std::ostream* os) { *os << row.name; }

class UnusableJournalTest : public FileProxyTest, public testing::WithParamInterface<UnusableJournalRow> {};

// What is at the journal's path but cannot be replayed is said in one line and replays nothing; a
// link is never followed, so a journal elsewhere is neither read nor replayed nor removed.
TEST_P(UnusableJournalTest, IsLoggedOnceAndReplaysNothing) {
  writeInitial();
  FileSystemProxy proxy(proxyPath());
  {
    SystemProxySnapshot killed(proxy, journalPath(), logger());
    killed.pointAt(1080);
  }
  const QByteArray connected = readFile();
  // A complete journal of a dead run, outside the app's folder.
  const QString outside = m_dir.filePath("elsewhere.json");
  // Moving the journal frees its path for make and leaves the proxy file pointing at the app, as
  // after a kill.
  ASSERT_TRUE(QFile::rename(journalPath(), outside));
  // With an ended writer this journal could be replayed in full. A replay that followed the link
  // would therefore change the proxy file and be caught below.
  rewriteWriter(outside, endedProcess());
  QFile outsideFile(outside);
  ASSERT_TRUE(outsideFile.open(QIODevice::ReadOnly));
  const QByteArray outsideBytes = outsideFile.readAll();
  outsideFile.close();
  GetParam().make(journalPath(), outside);

  logLines.clear();
  EXPECT_FALSE(replayProxyJournal(proxy, journalPath(), logger()));
  EXPECT_EQ(readFile(), connected);
  ASSERT_EQ(logLines.size(), 1) << logLines.join('\n').toStdString();
  EXPECT_TRUE(logLines[0].contains(journalPath())) << logLines[0].toStdString();
  EXPECT_TRUE(logLines[0].contains(GetParam().problem)) << logLines[0].toStdString();
  // QFileInfo::exists follows links and is false for a dangling one, so the link itself is asked
  // for as well.
  EXPECT_EQ(QFileInfo(journalPath()).exists() || QFileInfo(journalPath()).isSymLink(), !GetParam().removed);
  ASSERT_TRUE(outsideFile.open(QIODevice::ReadOnly));
  EXPECT_EQ(outsideFile.readAll(), outsideBytes);
}

// Returns void because ASSERT_TRUE needs that. A failure ends this helper and marks the test as
// failed, but the caller carries on.
void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// The first two rows are regular files with damaged content and are removed. The link and the
// folder are not files the app would have written, so they stay. The cut-short row ends in the
// middle of a key, like a write that was interrupted.
INSTANTIATE_TEST_SUITE_P(
    Paths, UnusableJournalTest,
    testing::Values(
        UnusableJournalRow{"empty", [](const QString& j, const QString&) { writeBytes(j, {}); }, "is empty", true},
        UnusableJournalRow{"cut_short",
                           [](const QString& j, const QString&) { writeBytes(j, R"({"backend": "file:x", "po)"); },
                           "is not a proxy journal", true},
        UnusableJournalRow{"link_to_a_journal",
                           [](const QString& j, const QString& o) { ASSERT_TRUE(QFile::link(o, j)); },
                           "is a symbolic link", false},
        UnusableJournalRow{"folder", [](const QString& j, const QString&) { ASSERT_TRUE(QDir().mkpath(j)); },
                           "is not a regular file", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Connecting over a linked journal replaces the link with a journal of its own: the link's target
// keeps its bytes and its mode.
TEST_F(FileProxyTest, ConnectReplacesALinkedJournalAndLeavesItsTarget) {
  const QByteArray before = writeInitial();
  const QString outside = m_dir.filePath("user-file.txt");
  writeBytes(outside, "the user's own file\n");
  // An unusual mode, so that a target that was rewritten or had its mode changed would most likely
  // show a different one.
  ASSERT_EQ(::chmod(QFile::encodeName(outside).constData(), 0604), 0);
  // The "state" folder does not exist yet, and the link cannot be made without it.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(journalPath()).path()));
  ASSERT_TRUE(QFile::link(outside, journalPath()));

  FileSystemProxy proxy(proxyPath());
  SystemProxySnapshot snapshot(proxy, journalPath(), logger());
  snapshot.pointAt(1080);

  const QFileInfo journal(journalPath());
  // isSymLink looks at the path itself, so this proves that the link was replaced and not written
  // through.
  EXPECT_FALSE(journal.isSymLink());
  EXPECT_EQ(ProxyJournal(journalPath()).load()->port, 1080);
  QFile target(outside);
  ASSERT_TRUE(target.open(QIODevice::ReadOnly));
  EXPECT_EQ(target.readAll(), "the user's own file\n");
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(outside).constData(), &info), 0);
  // The mask drops the file type bits of st_mode and keeps the permission bits.
  EXPECT_EQ(info.st_mode & 07777, 0604u);
  snapshot.restore();
  EXPECT_EQ(readFile(), before);
}

// In /proc/<pid>/stat the pid is field 1, the name in parentheses field 2 and the state field 3.
// The values 1 to 18 are then fields 4 to 21, and 4242 is field 22.
TEST(ProcessIdentityTest, StartTimeIsField22CountedFromTheLastParenthesis) {
  const QByteArray fields = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 4242 19 20\n";
  EXPECT_EQ(ProcessIdentity::startTimeFromProcStat("77 (Tivolan)" + fields), 4242u);
  // A process name may itself hold spaces and parentheses. Counting from the first ")" would take
  // " b (c d)" for fields and shift the result.
  EXPECT_EQ(ProcessIdentity::startTimeFromProcStat("77 (a) b (c d)" + fields), 4242u);
  // A zombie still has an entry and a start time, but it has ended, so it gives no start time. The
  // two lines after it cover a line with too few fields and one without a name.
  EXPECT_EQ(ProcessIdentity::startTimeFromProcStat("77 (z)" + QByteArray(fields).replace(" S ", " Z ")), std::nullopt);
  EXPECT_EQ(ProcessIdentity::startTimeFromProcStat("77 (short) S 1 2"), std::nullopt);
  EXPECT_EQ(ProcessIdentity::startTimeFromProcStat("no parenthesis"), std::nullopt);
}

TEST(ProxyJournalFile, RoundTripsEveryField) {
  QTemporaryDir dir;
  ProxyJournal journal(dir.filePath("j.json"));
  // The values are chosen to be easy to lose: a quote in the server, a mode that the other back
  // ends here leave unset, and a start time that does not fit in 32 bits.
  const ProxyJournal::Entry entry{
      .backend = "gnome",
      .port = 1101,
      .services = {{.service = "GNOME", .enabled = true, .server = "h'x", .port = "8", .mode = "auto"}},
      .writer = ProcessIdentity{4242, 1234567890123u}};
  ASSERT_TRUE(journal.save(entry));
  EXPECT_EQ(journal.load(), entry);
  // A journal of an older version has no writer.
  QFile legacy(dir.filePath("legacy.json"));
  ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
  legacy.write(R"({"backend": "gnome", "port": 1101, "services": []})");
  legacy.close();
  const auto old = ProxyJournal(legacy.fileName()).load();
  ASSERT_TRUE(old);
  EXPECT_EQ(old->writer, std::nullopt);
  // Without a writer the journal counts as a leftover, so it can still be replayed after an
  // upgrade.
  EXPECT_FALSE(old->writerIsRunning());
}

}  // namespace
