// The network monitor's published state, the conflict detector's precedence and its one-second
// bound, the command runner's time limit and the termination signal watcher.
#include "Connection/NetworkMonitor.h"
#include "Connection/ProxyConflictDetector.h"
#include "Platform/NetworkInterfaceList.h"
#include "Platform/ProcessCommandRunner.h"
#include "Platform/SystemProxySettingsReader.h"
#include "Platform/TerminationSignals.h"
#include "Platform/fake/FakeNetworkPathMonitor.h"

#include "support/AwaitTask.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// The monitor is built around a fake path source, and the tests push paths into that fake to drive
// it. `path` is a plain pointer into an object handed over to the monitor, so use it only while
// `monitor` is alive.
class NetworkMonitorTest : public testing::Test {
 protected:
  NetworkMonitorTest() {
    auto fake = std::make_unique<FakeNetworkPathMonitor>();
    // Taken before the move below, which leaves `fake` empty.
    path = fake.get();
    monitor = std::make_unique<NetworkMonitor>(std::move(fake));
  }
  void deliver(NetworkPath p) {
    path->deliver(p);
    // The monitor takes an update in through the event loop, so pending events have to run before
    // a test reads its state.
    QCoreApplication::processEvents();
  }
  FakeNetworkPathMonitor* path;
  std::unique_ptr<NetworkMonitor> monitor;
};

TEST_F(NetworkMonitorTest, PublishesChangesWithThePreviousState) {
  QSignalSpy changes(monitor.get(), &NetworkMonitor::stateChanged);
  // An unsatisfied path counts as disconnected even with its Wi-Fi flag set. The previous state
  // read below is wifi although nothing was delivered before: that is the state the monitor starts
  // in.
  deliver({.satisfied = false, .usesWifi = true});  // needs a connection set up first
  EXPECT_EQ(monitor->state(), NetworkState::disconnected);
  EXPECT_EQ(monitor->previousState(), NetworkState::wifi);
  deliver({.satisfied = true, .usesCellular = true});
  EXPECT_EQ(monitor->state(), NetworkState::cellular);
  EXPECT_EQ(monitor->previousState(), NetworkState::disconnected);
  // The same path a second time: the count stays at two, one for the change to disconnected and
  // one for the change to cellular.
  deliver({.satisfied = true, .usesCellular = true});
  EXPECT_EQ(changes.count(), 2) << "an equal type publishes nothing";
  deliver({.satisfied = true});  // Ethernet
  EXPECT_EQ(monitor->state(), NetworkState::wifi);
}

TEST_F(NetworkMonitorTest, UpdatesFromAnotherThreadArriveOnOurs) {
  // The join means the delivery is over before the wait begins; what is still awaited is its
  // handling on the test's own thread.
  std::thread([this] { path->deliver({.satisfied = false}); }).join();
  EXPECT_TRUE(waitUntil([&] { return monitor->state() == NetworkState::disconnected; }));
}

TEST(NetworkMonitorNames, AnalyticsTexts) {
  EXPECT_EQ(NetworkMonitor::analyticsName(NetworkState::wifi), "wifi");
  EXPECT_EQ(NetworkMonitor::analyticsName(NetworkState::cellular), "cellular");
  EXPECT_EQ(NetworkMonitor::analyticsName(NetworkState::disconnected), "disconnected");
}

// Answers at once with the settings given; nullopt plays a reader that has no settings to report.
class FixedSettings final : public SystemProxySettingsReader {
 public:
  explicit FixedSettings(std::optional<SystemProxySettings> s) : settings(s) {}
  std::optional<SystemProxySettings> read() override { return settings; }
  std::optional<SystemProxySettings> settings;
};

// The names, after a delay that release() cuts short (a listing that hangs until the test is done
// with it, so the pool job does not keep the program from ending).
class FixedInterfaces final : public NetworkInterfaceList {
 public:
  FixedInterfaces(QStringList names, std::chrono::milliseconds delay = 0ms)
      : m_names(std::move(names)), m_delay(delay) {}
  QStringList availableInterfaceNames() override {
    // Counted before the wait, so a listing that is still hanging shows up in `calls` too. The
    // test reads the counter from another thread, hence the atomic.
    ++calls;
    std::unique_lock lock(m_mutex);
    // With the default delay of 0 ms this returns immediately. The predicate keeps a spurious
    // wake-up from cutting the delay short, and as the flag is never reset, a listing begun after
    // release() does not wait at all.
    m_releasedChanged.wait_for(lock, m_delay, [&] { return m_released; });
    return m_names;
  }
  std::atomic<int> calls{0};

  void release() {
    {
      // Set under the mutex, so a listing that has just checked the flag and is about to sleep
      // cannot miss the notification.
      const std::lock_guard lock(m_mutex);
      m_released = true;
    }
    m_releasedChanged.notify_all();
  }

 private:
  QStringList m_names;
  std::chrono::milliseconds m_delay;
  std::mutex m_mutex;
  std::condition_variable m_releasedChanged;
  bool m_released = false;
};

struct ConflictCase {
  const char* name;
  std::optional<SystemProxySettings> settings;
  QStringList interfaces;
  std::optional<QString> expected;
};

class ConflictTest : public testing::TestWithParam<ConflictCase> {};

TEST_P(ConflictTest, Detects) {
  // The pattern is passed in, so these rows do not depend on the default one of the system the
  // test runs on.
  ProxyConflictDetector detector(std::make_shared<FixedSettings>(GetParam().settings),
                                 std::make_shared<FixedInterfaces>(GetParam().interfaces), 1s,
                                 QStringLiteral("^(utun|ipsec|ppp)[0-9]+$"));
  const auto result = await(detector.detectConflict());
  EXPECT_EQ(result ? std::optional<QString>(result->conflictType) : std::nullopt, GetParam().expected);
}

// Precedence, from the rows: an HTTP or SOCKS proxy gives system_proxy, even with a PAC file and
// utun3 present; a PAC file alone gives pac_proxy; tunnels count after that. Settings that cannot
// be read do not stop the interface check: utun3, en0, ppp0 gives "utun3,ppp0", in listing order
// without en0. The look-alikes fail the anchored pattern: "utun" and "ipsec" lack digits, "utunx1"
// has a letter before its digit and "myutun0" has a prefix.
INSTANTIATE_TEST_SUITE_P(
    Conflicts, ConflictTest,
    testing::Values(
        ConflictCase{"http_and_pac_is_system_proxy",
                     SystemProxySettings{.httpEnabled = true, .autoConfigEnabled = true},
                     {"utun3"},
                     QString("system_proxy")},
        ConflictCase{"socks_only", SystemProxySettings{.socksEnabled = true}, {}, QString("system_proxy")},
        ConflictCase{"pac_only", SystemProxySettings{.autoConfigEnabled = true}, {}, QString("pac_proxy")},
        ConflictCase{"one_tunnel", SystemProxySettings{}, {"lo0", "en0", "utun3"}, QString("utun3")},
        ConflictCase{"tunnels_in_path_order", std::nullopt, {"utun3", "en0", "ppp0"}, QString("utun3,ppp0")},
        ConflictCase{"look_alike_names", SystemProxySettings{}, {"utun", "utunx1", "myutun0", "ipsec"}, std::nullopt},
        ConflictCase{"nothing", SystemProxySettings{}, {"en0"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConflictDetector, SlowInterfaceListingGivesNoResultWithinTheWait) {
  const auto interfaces = std::make_shared<FixedInterfaces>(QStringList{"utun1"}, 3s);
  ProxyConflictDetector detector(std::make_shared<FixedSettings>(SystemProxySettings{}), interfaces, 100ms);
  QElapsedTimer timer;
  timer.start();
  EXPECT_EQ(await(detector.detectThirdPartyVPN()), std::nullopt);
  // Lies between the 100 ms wait and the 3 s listing: a slow machine still passes, while a
  // detector that sat out the listing would fail.
  EXPECT_LT(timer.elapsed(), 2000);
  interfaces->release();
}

// A listing the system never answers is out once, on a thread of its own: later checks wait on the
// same one, and no thread of the pool that the exit waits for is held.
TEST(ConflictDetector, AListingThatHangsIsOutOnceAndHoldsNoPoolThread) {
  // The 60 s delay outlasts both 50 ms waits by far, so the second check finds the first listing
  // still out and must not start another.
  const auto interfaces = std::make_shared<FixedInterfaces>(QStringList{"utun1"}, 60s);
  ProxyConflictDetector detector(std::make_shared<FixedSettings>(SystemProxySettings{}), interfaces, 50ms);
  EXPECT_EQ(await(detector.detectThirdPartyVPN()), std::nullopt);
  EXPECT_EQ(await(detector.detectThirdPartyVPN()), std::nullopt);
  EXPECT_EQ(interfaces->calls.load(), 1);
  EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);

  interfaces->release();
  // Polled, because release() merely wakes the listing; its thread still has to hand the names
  // over before a check can see utun1.
  EXPECT_TRUE(waitUntil([&] { return await(detector.detectThirdPartyVPN()) == QString("utun1"); }));
}

TEST(ConflictDetector, LinuxPatternAlsoKnowsTunAndWireGuard) {
#ifdef Q_OS_LINUX
  const QRegularExpression pattern(ProxyConflictDetector::defaultVpnInterfacePattern());
  EXPECT_TRUE(pattern.match("wg0").hasMatch());
  EXPECT_TRUE(pattern.match("tun1").hasMatch());
  EXPECT_FALSE(pattern.match("eth0").hasMatch());
#else
  GTEST_SKIP();
#endif
}

TEST(CommandRunner, HungToolIsKilledAtTheTimeLimit) {
  ProcessCommandRunner runner(300ms);
  QElapsedTimer timer;
  timer.start();
  // `exec` turns the shell into the sleep, so killing the started process ends the sleep as well
  // and leaves no child holding the output pipe open. What was printed before the kill is kept,
  // with the error text after it.
  const QString out = runner.run("sh", {"-c", "echo partial; exec sleep 30"});
  EXPECT_LT(timer.elapsed(), 5000);
  EXPECT_TRUE(out.startsWith("partial\n")) << out.toStdString();
  EXPECT_TRUE(out.endsWith("shell error: timed out"));
}

// At quit: a tool that hangs is ended at once, and nothing runs through the runner after that.
TEST(CommandRunner, AbandonEndsARunInProgressAndEveryLaterOne) {
  ProcessCommandRunner runner(30s);
  QTemporaryDir dir;
  const QString started = dir.filePath("started");
  QFuture<QString> hung = QtConcurrent::run([&] {
    // The argument after the script becomes `$0`, so the path reaches the shell without being
    // pasted into the script text. The file appears once the tool is really running, which is what
    // the wait below needs before it abandons the run.
    return runner.run("sh", {"-c", "touch \"$0\"; exec sleep 30", started});
  });
  ASSERT_TRUE(waitUntil([&] { return QFile::exists(started); }));
  QElapsedTimer timer;
  timer.start();
  runner.abandon();
  hung.waitForFinished();
  EXPECT_LT(timer.elapsed(), 2000);
  EXPECT_TRUE(hung.result().endsWith("shell error: abandoned")) << hung.result().toStdString();
  // The whole output is the error text: echo did not run, and the runner stays abandoned for good.
  EXPECT_EQ(runner.run("echo", {"later"}), "shell error: abandoned");
}

TEST(CommandRunner, StandardErrorCanBeLeftOut) {
  ProcessCommandRunner runner;
  EXPECT_EQ(runner.run("sh", {"-c", "echo out; echo err >&2"}, CommandRunner::Output::standardOutputOnly), "out\n");
  // By default both streams come back in one text.
  EXPECT_EQ(runner.run("sh", {"-c", "echo out; echo err >&2"}), "out\nerr\n");
}

TEST(CommandRunner, MissingToolGivesShellErrorText) {
  EXPECT_TRUE(ProcessCommandRunner().run("/nonexistent/tool", {}).startsWith("shell error: "));
}

TEST(CommandRunner, ArgumentsAreNeverShellText) {
  // A shell would replace `$(id)` and split at the semicolon; here both reach echo as they are.
  EXPECT_EQ(ProcessCommandRunner().run("echo", {"$(id)", "a;b"}), "$(id) a;b\n");
}

TEST(TerminationSignalsWatcher, TurnsSigtermIntoAQueuedSignal) {
  // Must exist before the raise: without a handler in place, SIGTERM would end the test program.
  TerminationSignals watcher;
  QSignalSpy spy(&watcher, &TerminationSignals::terminationRequested);
  ::raise(SIGTERM);
  ASSERT_TRUE(waitUntil([&] { return spy.count() == 1; }));
  EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
}

}  // namespace
