// The core process manager with a fake core (a script that records its arguments and key line and
// serves SOCKS5 on loopback) and a file-backed system proxy.
#include "Connection/VeskProcessError.h"
#include "Connection/VeskProcessManager.h"

#include "Platform/linux/GnomeSystemProxy.h"

#include "support/AwaitTask.h"
#include "support/FakeGSettings.h"
#include "support/JournalWriter.h"
#include "support/LoopbackServer.h"
#include "support/ManagerFixture.h"
#include "support/Pending.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QProcess>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <csignal>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The manager is built in SetUp from the ManagerFixture base and stopped, with the stop awaited,
// in TearDown. The log callback appends to logLines, which is destroyed before manager because
// members go in reverse order of declaration, so the stop has to finish while both still exist.
class VeskProcessManagerTest : public testing::Test, public ManagerFixture {
 protected:
  void SetUp() override {
    manager = std::make_unique<VeskProcessManager>(dependencies());
    manager->setOnLog([this](const QString& line) { logLines << line; });
  }
  void TearDown() override { await(manager->stop()); }

  // Reads the args array that the fake core wrote to its record. Before the core has written, the
  // array is missing and the result is an empty list, so tests wait for the record first.
  QStringList recordedArgs() const {
    QStringList args;
    for (const auto& a : record().value("args").toArray()) args << a.toString();
    return args;
  }

  std::unique_ptr<VeskProcessManager> manager;
  QStringList logLines;
  const QString key = QString(64, 'a');
};

// One row of the port table: busy holds the ports the fake check reports as taken, and portLine is
// the exact log line the choice must produce.
struct PortCase {
  const char* name;
  QSet<int> busy;
  int expected;
  QString portLine;
};

class PortChoiceTest : public testing::TestWithParam<PortCase> {};

// The parameter class has no ManagerFixture base, so the test makes its own, and stops the manager
// itself because no TearDown does it here.
TEST_P(PortChoiceTest, PicksFirstFreePort) {
  ManagerFixture f;
  f.busyPorts = GetParam().busy;
  VeskProcessManager manager(f.dependencies());
  QStringList lines;
  manager.setOnLog([&](const QString& l) { lines << l; });
  EXPECT_EQ(await(manager.start("0000000a", QString(64, 'b'), "127.0.0.1:9", false, true)), GetParam().expected);
  EXPECT_TRUE(lines.contains(GetParam().portLine)) << lines.join('\n').toStdString();
  await(manager.stop());
}

INSTANTIATE_TEST_SUITE_P(
    Manager, PortChoiceTest,
    testing::Values(PortCase{"1080_free", {}, 1080, "→ 使用端口 1080"},
                    PortCase{"1080_and_1081_busy", {1080, 1081}, 1082, "→ 端口 1080 被占用, 改用: 1082"},
                    PortCase{"only_1179_free",
                             [] {
                               // Fills 1080 to 1178, which is 99 ports, so only the last port of
                               // the range is left. A scan that ended one port early would fail
                               // this case.
                               QSet<int> s;
                               for (int p = 1080; p < 1179; ++p) s.insert(p);
                               return s;
                             }(),
                             1179, "→ 端口 1080 被占用, 改用: 1179"}),
    [](const auto& info) { return std::string(info.param.name); });

// Quitting (or disconnecting) during a verification must not wait for the probe's time limits:
// stop() ends the probes' sockets and the verification returns at once.
TEST(VeskProcessManagerStop, EndsAVerificationInProgressAtOnce) {
  std::atomic<int> accepted = 0;
  LoopbackServer silent([&](int fd, const std::string&) {
    ++accepted;
    // Asks for far more bytes than a probe sends, so the handler stays in the read and the
    // connection stays open without a reply.
    LoopbackServer::readExactly(fd, 100000);  // never answers
  });
  ManagerFixture f;
  auto deps = f.dependencies();
  // Every target, and the port given to verifyConnection below, is the same silent server, so a
  // probe hangs there whichever way it is routed.
  deps.egressTargets = {.mainland = {{"cn", "127.0.0.1", "/", silent.port()}},
                        .foreign = {{"f", "127.0.0.1", "/", silent.port()}},
                        .literal = {"", "127.0.0.1", "/cdn-cgi/trace", silent.port()}};
  VeskProcessManager manager(std::move(deps));
  // verifyConnection blocks, so it runs on a pool thread while the test calls stop(). Its error is
  // swallowed because only the time it takes to return matters, and one that escaped would be
  // rethrown by waitForFinished.
  QFuture<void> verification = QtConcurrent::run([&] {
    try {
      manager.verifyConnection(silent.port(), false);
    } catch (const VeskProcessError&) {
    }
  });
  // Four open connections show that the probes are already blocked. Stopping sooner could pass
  // merely because nothing had begun.
  ASSERT_TRUE(waitUntil([&] { return accepted >= 4; })) << "every probe is waiting on the silent port";
  QElapsedTimer clock;
  clock.start();
  // The task that stop() returns is not awaited: the clock measures how soon the verification
  // returns after the call.
  manager.stop();
  verification.waitForFinished();
  // 1500 ms lies well below the 5 s socket limit, so a pass means the sockets were ended rather
  // than timed out.
  EXPECT_LT(clock.elapsed(), 1500) << "the 5 s socket and 12 s group limits were waited out";
}

TEST_F(VeskProcessManagerTest, LaunchesWithSixArgumentsAndTheKeyOnlyOnStandardInput) {
  const int port = await(manager->start("000000ff", key, "[::1]:8443", false, true)).value();
  EXPECT_EQ(port, 1080);
  // start() can return before the core has written its record, so the test waits for the key entry
  // before comparing anything in it.
  ASSERT_TRUE(waitUntil([&] { return record().contains("key"); }));
  // Three option and value pairs make the six arguments. The list is compared whole, so a key
  // passed on the command line, where other processes could read it, would fail here.
  EXPECT_EQ(recordedArgs(), (QStringList{"--sid", "000000ff", "--server", "[::1]:8443", "--socks5", ":1080"}));
  EXPECT_EQ(record().value("key").toString(), key);
  for (const QString& line : logLines) EXPECT_FALSE(line.contains(key)) << "key in a log line";
  ASSERT_NE(manager->clientProcess(), nullptr);
  EXPECT_TRUE(logLines.contains(
      QString("✓ vesk-client 已启动 (PID: %1, 端口 1080)").arg(manager->clientProcess()->processId())));
  EXPECT_FALSE(manager->exitStatus().has_value());
  // The last argument of start() was true, so the file-backed proxy of this service must now point
  // at the local core.
  EXPECT_EQ(FileSystemProxy(proxyPath()).read("Wi-Fi").server, "localhost");
  // The core's own output is drained into the log.
  EXPECT_TRUE(waitUntil([&] { return logLines.join('\n').contains("fake core started"); }));
}

TEST_F(VeskProcessManagerTest, AllTunnelAddsTheFlag) {
  // The fourth argument asks for the all-tunnel flag, and the fifth, false here, leaves the system
  // proxy alone.
  await(manager->start("00000001", key, "10.0.0.1:443", true, false));
  ASSERT_TRUE(waitUntil([&] { return record().contains("args"); }));
  EXPECT_EQ(recordedArgs().last(), "--all-tunnel");
  EXPECT_EQ(proxyNow(), proxyBefore) << "no proxy change without setupSystemProxy";
}

TEST_F(VeskProcessManagerTest, SecondStartReturnsTheFirstPortAndLaunchesNothing) {
  const int port = await(manager->start("00000001", key, "10.0.0.1:443", false, true)).value();
  const auto pid = manager->clientProcess()->processId();
  // A listening core would make its own port busy. With 1080 marked so, a second start that
  // scanned again would return 1081, so getting the same port back shows that the scan was
  // skipped.
  busyPorts.insert(port);
  EXPECT_EQ(await(manager->start("00000001", key, "10.0.0.1:443", false, true)), port);
  EXPECT_EQ(manager->clientProcess()->processId(), pid);
}

// Starts and stops come while earlier ones are still out: one core at a time, and the proxy work
// in the order it was asked for.
TEST_F(VeskProcessManagerTest, AStartDuringAStartSharesItsCore) {
  // Started holds a task that is under way without waiting for it, so both starts are outstanding
  // together.
  Started<std::optional<int>> first(manager->start("00000001", key, "10.0.0.1:443", false, true));
  Started<std::optional<int>> second(manager->start("00000001", key, "10.0.0.1:443", false, true));
  ASSERT_TRUE(waitUntil([&] { return first.done() && second.done(); }));
  EXPECT_EQ(first.result(), 1080);
  EXPECT_EQ(second.result(), 1080);
  // Both callers get port 1080, but only one launch line may appear, which shows that the second
  // start joined the first.
  EXPECT_EQ(logLines.filter("✓ vesk-client 已启动").size(), 1);
}

TEST_F(VeskProcessManagerTest, AStopDuringAStartEndsItWithTheProxyBack) {
  Started<std::optional<int>> start(manager->start("00000001", key, "10.0.0.1:443", false, true));
  Started<bool> stop(manager->stop());
  ASSERT_TRUE(waitUntil([&] { return start.done() && stop.done(); }));
  // A start ended by a stop yields no port and throws nothing. That sets it apart from a failure,
  // which arrives as a VeskProcessError.
  EXPECT_EQ(start.result(), std::nullopt);
  EXPECT_FALSE(manager->isRunning());
  EXPECT_EQ(manager->clientProcess(), nullptr);
  EXPECT_EQ(proxyNow(), proxyBefore);
  EXPECT_FALSE(QFile::exists(journalPath()));
  EXPECT_TRUE(record().isEmpty()) << "a core was launched for a stopped start";
  // The next start is a start of its own.
  EXPECT_EQ(await(manager->start("00000001", key, "10.0.0.1:443", false, true)), 1080);
  EXPECT_TRUE(manager->isRunning());
}

TEST_F(VeskProcessManagerTest, StopRestoresProxyAndTwiceLogsNothing) {
  await(manager->start("00000001", key, "10.0.0.1:443", false, true));
  // Read before the stop, since clientProcess() is null afterwards.
  const auto pid = manager->clientProcess()->processId();
  logLines.clear();
  await(manager->stop());
  EXPECT_EQ(proxyNow(), proxyBefore);
  // The order of the log is checked too: the announcement comes first and the proxy line last,
  // with the end of the core in between.
  EXPECT_EQ(logLines.first(), "═══ 正在断开连接 ═══");
  EXPECT_TRUE(logLines.contains(QString("✓ vesk-client 进程已终止 (PID: %1)").arg(pid)));
  EXPECT_EQ(logLines.last(), "✓ 系统代理已恢复");
  EXPECT_FALSE(manager->isRunning());
  EXPECT_EQ(manager->clientProcess(), nullptr);
  // The terminated core's status arrives after stop has returned, and stays.
  EXPECT_TRUE(waitUntil([&] { return manager->exitStatus().has_value(); }));
  // For a core ended by a signal the status is the signal's number. The plain exit code 1 in a
  // later test comes through the same accessor.
  EXPECT_EQ(manager->exitStatus(), SIGTERM);

  logLines.clear();
  await(manager->stop());
  EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(VeskProcessManagerTest, AllPortsBusyThrowsBeforeTouchingTheProxy) {
  // 1080 to 1179 inclusive is 100 ports, which is why exactly 100 checks are expected below: each
  // port is tried once, with no second round.
  for (int p = 1080; p <= 1179; ++p) busyPorts.insert(p);
  try {
    await(manager->start("00000001", key, "10.0.0.1:443", false, true));
    FAIL();
  } catch (const VeskProcessError& e) {
    EXPECT_EQ(e.localizedDescription(), "找不到可用端口 (1080-1179)");
  }
  EXPECT_EQ(portCheck->checks, 100);
  // The port is chosen before any proxy work, so a failed scan leaves neither a changed setting
  // nor a journal.
  EXPECT_EQ(proxyNow(), proxyBefore);
  EXPECT_FALSE(QFile::exists(journalPath()));
}

TEST_F(VeskProcessManagerTest, MissingBinaryRestoresProxy) {
  // With the fixture's core removed, the lookup finds no candidate. The failed start must leave
  // the proxy as it was and the manager not running, or a later start would be taken for a second
  // one.
  QFile::remove(coreDir() + "/vesk-client-amd64");
  try {
    await(manager->start("00000001", key, "10.0.0.1:443", false, true));
    FAIL();
  } catch (const VeskProcessError& e) {
    EXPECT_EQ(e.localizedDescription(), "找不到 vesk-client 二进制文件");
  }
  EXPECT_EQ(proxyNow(), proxyBefore);
  EXPECT_FALSE(manager->isRunning());
}

TEST_F(VeskProcessManagerTest, CoreEndingByItselfIsReportedAtOnceWithItsStatus) {
  // The core inherits the environment when it is launched, so the mode has to be set before
  // start().
  qputenv("FAKE_CORE_MODE", "exit1");
  // The exit callback refers to this local, which is gone by the time TearDown runs, so the test
  // waits for the report before it ends.
  std::optional<int> reported;
  manager->setOnCoreExited([&](int status) { reported = status; });
  await(manager->start("00000001", key, "10.0.0.1:443", false, true));
  ASSERT_TRUE(waitUntil([&] { return reported.has_value(); }));
  EXPECT_EQ(*reported, 1);
  EXPECT_EQ(manager->exitStatus(), 1);
  // isRunning() on the manager speaks of the connection, which lasts until stop(), while the
  // process object tells whether the core is alive. The proxy is still switched at this point, and
  // the stop below puts it back.
  EXPECT_TRUE(manager->isRunning()) << "stays running until stop";
  EXPECT_FALSE(manager->clientProcess()->isRunning());
  await(manager->stop());
  EXPECT_EQ(proxyNow(), proxyBefore);
}

TEST_F(VeskProcessManagerTest, CoreGoneBeforeTheKeyLineIsNoProblem) {
  qputenv("FAKE_CORE_MODE", "exitnow");
  std::optional<int> reported;
  manager->setOnCoreExited([&](int status) { reported = status; });
  // The key line then has no reader; that must not end the app (no broken-pipe signal).
  EXPECT_EQ(await(manager->start("00000001", key, "10.0.0.1:443", false, true)), 1080);
  ASSERT_TRUE(waitUntil([&] { return reported.has_value(); }));
  // The start itself succeeds, since the launch worked. The early end is told only through the
  // callback, with the core's own status, 3.
  EXPECT_EQ(*reported, 3);
}

TEST_F(VeskProcessManagerTest, KilledCoreReportsTheSignal) {
  std::optional<int> reported;
  manager->setOnCoreExited([&](int status) { reported = status; });
  await(manager->start("00000001", key, "10.0.0.1:443", false, true));
  ::kill(static_cast<pid_t>(manager->clientProcess()->processId()), SIGKILL);
  ASSERT_TRUE(waitUntil([&] { return reported.has_value(); }));
  // The signal comes from outside the manager, so this counts as the core ending by itself. The
  // status is the bare signal number, 9, not the 137 a shell would show.
  EXPECT_EQ(*reported, SIGKILL);
}

TEST_F(VeskProcessManagerTest, TrafficOnlyWhileRunning) {
  // The sample is ready before the first query, so the empty result shows that the manager gives
  // no figures while stopped, not that there were none.
  nextSample = TrafficSample{5, 6};
  EXPECT_EQ(await(manager->queryTraffic()), std::nullopt);
  const int port = await(manager->start("00000001", key, "10.0.0.1:443", false, true)).value();
  EXPECT_EQ(await(manager->queryTraffic()), (TrafficSample{5, 6}));
  // The counters are told which process to measure by name prefix, listening port and process id,
  // all belonging to the core just launched.
  EXPECT_EQ(trafficCounters->lastTarget.processNamePrefix, "vesk-client");
  EXPECT_EQ(trafficCounters->lastTarget.listenPort, port);
  EXPECT_EQ(trafficCounters->lastTarget.pid, manager->clientProcess()->processId());
}

// A port check that waits until the test lets it go (a tool run on some systems); every port is busy.
class GatedPortCheck final : public PortListenerCheck {
 public:
  // Counts the call and wakes waiters before blocking, so the test can tell that a check is under
  // way. The wait releases the lock, which lets calls() and open() in meanwhile. After open() the
  // gate stays open and later checks return at once.
  bool isPortInUse(int) override {
    std::unique_lock guard(m_lock);
    ++m_calls;
    m_changed.notify_all();
    m_changed.wait(guard, [&] { return m_open; });
    return true;
  }
  int calls() {
    std::lock_guard guard(m_lock);
    return m_calls;
  }
  void open() {
    std::lock_guard guard(m_lock);
    m_open = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_calls = 0;
  bool m_open = false;
};

// A stop that comes while the ports are tried is seen at the next port, not after all hundred.
TEST(VeskProcessManagerStop, AStopDuringThePortScanIsSeenBetweenPorts) {
  ManagerFixture f;
  auto deps = f.dependencies();
  auto gate = std::make_unique<GatedPortCheck>();
  // Ownership moves into the manager, so this plain pointer is good only while the manager lives.
  GatedPortCheck* ports = gate.get();
  deps.ports = std::move(gate);
  VeskProcessManager manager(std::move(deps));
  // If an assertion returns early, this opens the gate before the manager is destroyed, because it
  // was declared later. Otherwise the scan would stay blocked in its check.
  const auto opened = qScopeGuard([ports] { ports->open(); });
  Started<std::optional<int>> start(manager.start("00000001", QString(64, 'a'), "10.0.0.1:443", false, true));
  // Waiting for the first call places the stop inside the scan. One that came before the scan
  // would prove nothing about the gaps between ports.
  ASSERT_TRUE(waitUntil([&] { return ports->calls() == 1; }));
  Started<bool> stop(manager.stop());
  ports->open();
  ASSERT_TRUE(waitUntil([&] { return start.done() && stop.done(); }));
  EXPECT_EQ(start.result(), std::nullopt);
  EXPECT_TRUE(stop.result());
  // One call is the check that was held, and a second may begin before the stop is seen. An
  // unstopped scan would make 100 calls and then throw, as every port is busy.
  EXPECT_LE(ports->calls(), 2);
  EXPECT_EQ(f.proxyNow(), f.proxyBefore);
}

// The manager's dependencies on GNOME's proxy settings, which a stand-in gsettings keeps, run by the
// fixture's fake runner.
struct GnomeDependencies {
  // Members are initialised in declaration order, so runner is taken from deps once deps is
  // filled. Moving deps into a manager hands over ownership without relocating the runner, so the
  // pointer and gsettings stay usable while that manager lives. The cast relies on the fixture
  // supplying a FakeCommandRunner.
  explicit GnomeDependencies(ManagerFixture& f)
      : deps(f.dependencies()), runner(static_cast<FakeCommandRunner*>(deps.runner.get())), gsettings(*runner) {
    deps.proxy = std::make_unique<GnomeSystemProxy>(*runner);
  }
  VeskProcessManager::Dependencies deps;
  FakeCommandRunner* runner;
  FakeGSettings gsettings;
};

// The way out does not wait for a settings tool that hangs: the quit ends within its bound, the
// tool is stopped, and the journal keeps what was not put back, for the next start to put back.
TEST(VeskProcessManagerQuit, AQuitDoesNotWaitForASettingsToolThatHangs) {
  ManagerFixture f;
  GnomeDependencies first(f);
  FakeCommandRunner* runner = first.runner;
  FakeGSettings& gsettings = first.gsettings;
  const auto before = gsettings.values();
  {
    VeskProcessManager manager(std::move(first.deps));
    ASSERT_EQ(await(manager.start("00000001", QString(64, 'a'), "10.0.0.1:443", false, true)), 1080);
    // Confirms that the proxy really was switched. Without this, settings left unrestored after
    // the quit would mean nothing.
    ASSERT_EQ(gsettings.value(FakeGSettings::proxyMode), "'manual'");
    // Every tool run from now on hangs.
    runner->hold();
    QElapsedTimer quit;
    quit.start();
    manager.stopBeforeQuit();
    // The bound is the manager's own wait for the tool plus 1500 ms of slack for slow machines.
    EXPECT_LT(quit.elapsed(), (VeskProcessManager::quitToolWait + std::chrono::milliseconds(1500)).count());
    EXPECT_TRUE(runner->isAbandoned());
  }
  // The settings are still the switched ones, so the journal checked next is the only record of
  // what to put back.
  EXPECT_NE(gsettings.values(), before);
  ASSERT_TRUE(QFile::exists(f.journalPath()));

  // The next start, with a tool that answers: the settings come back before any connect.
  rewriteWriter(f.journalPath(), endedProcess());
  GnomeDependencies next(f);
  for (const auto& [key, value] : gsettings.values()) next.gsettings.put(key, value);
  VeskProcessManager manager(std::move(next.deps));
  // Nothing is started here. Constructing the manager queues the journal's replay and this stop
  // runs after it, so awaiting the stop is how the test knows that the replay is done.
  EXPECT_TRUE(await(manager.stop())) << "queued behind the replay";
  EXPECT_EQ(next.gsettings.values(), before);
  EXPECT_FALSE(QFile::exists(f.journalPath()));
}

// A disconnect whose restore the tool did not take says so, and the next stop puts it back.
TEST(VeskProcessManagerStop, AStopTheToolDidNotTakeSaysSoAndTheNextOnePutsItBack) {
  ManagerFixture f;
  GnomeDependencies gnome(f);
  FakeGSettings& gsettings = gnome.gsettings;
  const auto before = gsettings.values();
  VeskProcessManager manager(std::move(gnome.deps));
  QStringList lines;
  manager.setOnLog([&](const QString& l) { lines << l; });
  ASSERT_EQ(await(manager.start("00000001", QString(64, 'a'), "10.0.0.1:443", false, true)), 1080);
  // From here the tool no longer stores what it is told, so the restore cannot take effect. Set
  // after the start, so that the proxy was switched normally.
  gsettings.storeNothing(true);
  // The result is about the proxy, not the core: the manager no longer counts as running, yet
  // false is returned and the journal is kept.
  EXPECT_FALSE(await(manager.stop()));
  EXPECT_FALSE(lines.contains("✓ 系统代理已恢复"));
  EXPECT_FALSE(manager.isRunning());
  EXPECT_TRUE(QFile::exists(f.journalPath()));

  gsettings.heal();
  // A repeated stop normally has nothing to do, but here the restore is still owed, so it is tried
  // again although no core is running.
  EXPECT_TRUE(await(manager.stop()));
  EXPECT_EQ(gsettings.values(), before);
  EXPECT_FALSE(QFile::exists(f.journalPath()));
}

// One lookup row: machine sets which name is preferred, files lists what is created on disk, and
// withResources decides whether a resource directory is given to the manager.
struct LookupCase {
  const char* name;
  QString machine;
  QStringList files;  // relative to the app directory; "+x" suffix marks executables
  bool withResources;
  QString expected;  // relative, empty for none
};

class ExecutableLookupTest : public testing::TestWithParam<LookupCase> {};

TEST_P(ExecutableLookupTest, FindsFirstExecutableCandidate) {
  ManagerFixture f;
  // Removes the fixture's own core, so that the row's files are the only ones that can be found.
  QFile::remove(f.coreDir() + "/vesk-client-amd64");
  QDir(f.coreDir()).mkpath("MacOS");
  QDir(f.coreDir()).mkpath("Resources");
  // Taken by value because the suffix is chopped off below, while the parameter itself is
  // constant.
  for (QString file : GetParam().files) {
    const bool exec = file.endsWith("+x");
    if (exec) file.chop(2);
    QFile out(f.coreDir() + "/" + file);
    out.open(QIODevice::WriteOnly);
    out.write("#!/bin/sh\n");
    out.close();
    // Permissions are set last, after the content is written, because neither set includes the
    // right to write.
    out.setPermissions(exec ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
  }
  auto deps = f.dependencies();
  deps.machine = GetParam().machine;
  deps.programDirectory = f.coreDir() + "/MacOS";
  // Without this the resource directory stays unset, and Resources can be reached only by way of
  // the program directory's parent, as resources_beside_program_dir expects.
  if (GetParam().withResources) deps.resourceDirectory = f.coreDir() + "/Resources";
  VeskProcessManager manager(std::move(deps));
  const auto found = manager.findVeskClient();
  if (GetParam().expected.isEmpty()) {
    EXPECT_EQ(found, std::nullopt);
  } else {
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, QFileInfo(f.coreDir() + "/" + GetParam().expected).absoluteFilePath());
  }
}

// The rows pin both the preference and the fallback: x86_64 accepts the plain name when the amd64
// one is absent, and arm64 takes the plain name even with both present. A file without the execute
// bit gives no result.
INSTANTIATE_TEST_SUITE_P(
    Manager, ExecutableLookupTest,
    testing::Values(
        LookupCase{
            "x86_bundle_with_only_plain_name", "x86_64", {"Resources/vesk-client+x"}, true, "Resources/vesk-client"},
        LookupCase{"arm64_prefers_plain_name",
                   "arm64",
                   {"Resources/vesk-client-amd64+x", "Resources/vesk-client+x"},
                   true,
                   "Resources/vesk-client"},
        LookupCase{"next_to_program", "x86_64", {"MacOS/vesk-client-amd64+x"}, false, "MacOS/vesk-client-amd64"},
        LookupCase{"resources_beside_program_dir",
                   "x86_64",
                   {"Resources/vesk-client-amd64+x"},
                   false,
                   "MacOS/../Resources/vesk-client-amd64"},
        LookupCase{"not_executable_is_skipped", "x86_64", {"MacOS/vesk-client-amd64"}, false, ""},
        LookupCase{"directory_is_skipped", "aarch64", {}, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ExecutableName, ByMachine) {
  EXPECT_EQ(VeskProcessManager::executableName("x86_64"), "vesk-client-amd64");
  EXPECT_EQ(VeskProcessManager::executableName("arm64"), "vesk-client");
  // A machine that is not recognised gets the plain name, the same as arm64.
  EXPECT_EQ(VeskProcessManager::executableName("riscv64"), "vesk-client");
}

TEST(VeskProcessErrorText, FixedTexts) {
  EXPECT_EQ(VeskProcessError::launchFailed("x").localizedDescription(), "启动 vesk-client 失败: x");
  // Only the second argument shows up in the text; the first, "line", does not.
  EXPECT_EQ(VeskProcessError::egressCheckFailed("line", "大陆出口=基线").localizedDescription(),
            "出口判据未通过: 大陆出口=基线");
}

}  // namespace
