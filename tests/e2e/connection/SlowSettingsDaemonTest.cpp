// Connect and disconnect on a desktop whose settings daemon takes 2 s per answer: the real state
// machine, conflict detector and process manager (with the fake core) over GNOME's proxy back end,
// whose gsettings runs wait until this thread lets each one go after 2 s. The thread's own 50 ms
// timer keeps firing all along, no tool runs on it, and the tools run in the order they always
// did; a disconnect that comes while a connect's tool runs are out ends with the user's settings
// back, no journal and no core.
#include "Connection/ProxyConflictDetector.h"
#include "Connection/ProxyJournal.h"
#include "Connection/VPNManager.h"
#include "Connection/VeskProcessManager.h"
#include "Platform/QtNetworkInterfaceList.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeCommandRunner.h"
#include "Platform/linux/GnomeProxySettingsReader.h"
#include "Platform/linux/GnomeSystemProxy.h"

#include "support/ConnectionFakes.h"
#include "support/DrainMainQueue.h"
#include "support/ManagerFixture.h"
#include "support/WaitUntil.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <map>
#include <mutex>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

constexpr auto kToolTime = 2s;

// gsettings over org.gnome.system.proxy, kept in memory: "get" prints a key's value as gsettings
// does, "set" stores it.
class MemorySettings {
 public:
  MemorySettings() {
    m_values = {{"org.gnome.system.proxy mode", "'none'"},
                {"org.gnome.system.proxy.socks host", "'user.socks'"},
                {"org.gnome.system.proxy.socks port", "1085"},
                {"org.gnome.system.proxy.http host", "''"},
                {"org.gnome.system.proxy.https host", "''"}};
  }
  QString run(const QStringList& arguments) {
    std::lock_guard guard(m_lock);
    if (arguments.size() < 3) return QStringLiteral("usage");
    const QString key = arguments[1] + QLatin1Char(' ') + arguments[2];
    if (arguments[0] == u"get") return m_values[key] + QLatin1Char('\n');
    if (arguments[0] == u"set" && arguments.size() == 4) m_values[key] = arguments[3];
    return {};
  }
  std::map<QString, QString> values() const {
    std::lock_guard guard(m_lock);
    return m_values;
  }

 private:
  mutable std::mutex m_lock;
  std::map<QString, QString> m_values;
};

// Counts the gaps between ticks of a 50 ms timer on this thread; each tick also lets go the tool
// runs that have waited kToolTime, so a run lasts 2 s only while this thread is free to end it.
class TickWatch {
 public:
  explicit TickWatch(FakeCommandRunner& runner) {
    m_timer.setInterval(50);
    QObject::connect(&m_timer, &QTimer::timeout, [this, &runner] {
      m_longestGap = std::max(m_longestGap, m_sinceTick.restart());
      ++m_ticks;
      runner.releaseWaiting(kToolTime);
    });
  }
  // Starts a new phase.
  void start() {
    m_longestGap = 0;
    m_ticks = 0;
    m_sinceTick.start();
    m_timer.start();
  }
  qint64 longestGap() const { return std::max(m_longestGap, m_sinceTick.elapsed()); }
  int ticks() const { return m_ticks; }

 private:
  QTimer m_timer;
  QElapsedTimer m_sinceTick;
  qint64 m_longestGap = 0;
  int m_ticks = 0;
};

class SlowSettingsDaemon : public testing::Test {
 protected:
  SlowSettingsDaemon() {
    runner.fallback([this](const QString&, const QStringList& arguments) { return settings.run(arguments); });
    runner.hold();
    keychain.storeSession(255, QString(64, 'k'));
  }
  ~SlowSettingsDaemon() override {
    runner.releaseAll();
    // The conflict check's readings run in the global pool and use the runner.
    QThreadPool::globalInstance()->waitForDone();
  }

  VeskProcessManager::Dependencies dependencies() {
    auto deps = fixture.dependencies();
    deps.proxy = std::make_unique<GnomeSystemProxy>(runner);
    return deps;
  }
  static Server node() {
    Server s;
    s.id = QUuid::createUuid();
    s.ip = QStringLiteral("10.0.0.1");
    s.port = 443;
    return s;
  }
  bool ranOnThisThread() const { return runner.threads().contains(QThread::currentThreadId()); }

  MemorySettings settings;
  FakeCommandRunner runner;
  ManagerFixture fixture;
  VeskProcessManager vesk{dependencies()};
  ProxyConflictDetector detector{std::make_shared<GnomeProxySettingsReader>(runner),
                                 std::make_shared<QtNetworkInterfaceList>()};
  InMemoryKeychain keychain;
  RecordingAnalytics analytics;
  // No readiness delay or time-out ends within the test: it is about the tool runs.
  FakeClock clock;
  VPNManager manager{keychain, vesk, 60, 3, analytics, detector, clock};
};

TEST_F(SlowSettingsDaemon, TimersKeepFiringWhileConnectingAndDisconnecting) {
  const auto before = settings.values();
  TickWatch watch(runner);

  watch.start();
  manager.connect(node());
  ASSERT_TRUE(waitUntil([&] { return vesk.isRunning(); }, 60s)) << runner.callKeys().join('\n').toStdString();
  const qint64 connectGap = watch.longestGap();
  const int connectTicks = watch.ticks();
  EXPECT_EQ(manager.status(), VPNStatus::connecting);
  EXPECT_EQ(settings.values().at("org.gnome.system.proxy.socks host"), "'localhost'");
  EXPECT_TRUE(QFile::exists(fixture.journalPath()));

  watch.start();
  manager.disconnect("user");
  EXPECT_EQ(manager.status(), VPNStatus::disconnecting) << "until the settings are back";
  ASSERT_TRUE(waitUntil([&] { return manager.status() == VPNStatus::disconnected; }, 60s));
  const qint64 disconnectGap = watch.longestGap();

  // Each tool run took 2 s; a run on this thread would have held its timer as long.
  EXPECT_LT(connectGap, 1000) << connectTicks << " ticks";
  EXPECT_LT(disconnectGap, 1000);
  EXPECT_FALSE(ranOnThisThread());
  EXPECT_EQ(runner.abandonedRuns(), 0);
  EXPECT_EQ(runner.callKeys(), (QStringList{
                                   // the conflict check
                                   "gsettings get org.gnome.system.proxy mode",
                                   // the proxy step: list, record, point at the core
                                   "gsettings get org.gnome.system.proxy mode",
                                   "gsettings get org.gnome.system.proxy mode",
                                   "gsettings get org.gnome.system.proxy.socks host",
                                   "gsettings get org.gnome.system.proxy.socks port",
                                   "gsettings set org.gnome.system.proxy.socks host 'localhost'",
                                   "gsettings set org.gnome.system.proxy.socks port 1080",
                                   "gsettings set org.gnome.system.proxy mode 'manual'",
                                   // read back: it took
                                   "gsettings get org.gnome.system.proxy mode",
                                   "gsettings get org.gnome.system.proxy.socks host",
                                   "gsettings get org.gnome.system.proxy.socks port",
                                   // the restore: still ours, then put back, the mode first
                                   "gsettings get org.gnome.system.proxy mode",
                                   "gsettings get org.gnome.system.proxy.socks host",
                                   "gsettings get org.gnome.system.proxy.socks port",
                                   "gsettings set org.gnome.system.proxy mode 'none'",
                                   "gsettings set org.gnome.system.proxy.socks host 'user.socks'",
                                   "gsettings set org.gnome.system.proxy.socks port 1085",
                                   // read back: it took
                                   "gsettings get org.gnome.system.proxy mode",
                                   "gsettings get org.gnome.system.proxy.socks host",
                                   "gsettings get org.gnome.system.proxy.socks port",
                               }));
  EXPECT_EQ(settings.values(), before);
  EXPECT_FALSE(QFile::exists(fixture.journalPath()));
  EXPECT_TRUE(waitUntil([&] { return vesk.exitStatus().has_value(); })) << "the core was stopped";
}

// Where the disconnect finds the connect: the tool run held at that moment.
struct MidConnectCase {
  const char* name;
  int heldRun;  // counted from 1 in the order of the list above
};

class DisconnectMidConnect : public SlowSettingsDaemon, public testing::WithParamInterface<MidConnectCase> {};

TEST_P(DisconnectMidConnect, EndsWithTheSettingsBackNoJournalAndNoCore) {
  const auto before = settings.values();
  manager.connect(node());
  // The runs before the held one answer at once.
  ASSERT_TRUE(waitUntil([&] {
    if (runner.waitingRuns() == 1 && runner.calls().size() == GetParam().heldRun) return true;
    runner.releaseWaiting();
    return false;
  })) << runner.callKeys().join('\n').toStdString();

  manager.disconnect("user");
  runner.releaseAll();
  ASSERT_TRUE(waitUntil([&] { return manager.status() == VPNStatus::disconnected; }));
  // Whatever was still out has ended: the conflict check's readings and their answer.
  ASSERT_TRUE(waitUntil([&] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
  drainMainQueue();

  EXPECT_EQ(settings.values(), before) << runner.callKeys().join('\n').toStdString();
  EXPECT_FALSE(QFile::exists(fixture.journalPath()));
  EXPECT_FALSE(vesk.isRunning());
  EXPECT_EQ(vesk.clientProcess(), nullptr);
  EXPECT_TRUE(fixture.record().isEmpty()) << "a core was launched";
  EXPECT_FALSE(ranOnThisThread());
}

INSTANTIATE_TEST_SUITE_P(Connect, DisconnectMidConnect,
                         testing::Values(MidConnectCase{"during_the_conflict_check", 1},
                                         MidConnectCase{"while_the_settings_are_recorded", 4},
                                         MidConnectCase{"while_the_proxy_is_pointed_at_the_core", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
