#include "Common/AsyncSemaphore.h"
#include "LoopbackListener.h"
#include "Nodes/BackgroundLatencyMeasurement.h"
#include "Nodes/NodeLatencyMeasurer.h"
#include "Nodes/NodeLatencyProbe.h"
#include "Nodes/TCPPingService.h"
#include "support/AwaitTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Mode = LoopbackListener::Mode;

// ---- probe over a scripted ping service ----

class ScriptedPingService final : public NodePingService {
 public:
  // The samples are handed out in order, one per call, and nullopt stands for a connect that gave
  // no time.
  explicit ScriptedPingService(std::deque<std::optional<std::int64_t>> samples) : m_samples(std::move(samples)) {}
  // Probes of one measurement run on several pool threads at once.
  std::optional<std::int64_t> measure(const QString&, std::int64_t, double timeout) override {
    // Guards the script and both counters. The tests read the counters without the lock, which
    // holds only because they do so after the measurement has ended.
    std::lock_guard lock(m_mutex);
    ++calls;
    lastTimeout = timeout;
    // Once the script has run out, further calls get nullopt, but they are still counted, so a
    // probe that asks too often shows up in `calls`.
    auto next = m_samples.empty() ? std::nullopt : m_samples.front();
    if (!m_samples.empty()) m_samples.pop_front();
    return next;
  }
  int calls = 0;
  double lastTimeout = 0;

 private:
  std::mutex m_mutex;
  std::deque<std::optional<std::int64_t>> m_samples;
};

// `port` is 64 bits wide so that a row can hold values outside the valid range, such as 65536.
// `expectedCalls` is 0 where the target must be turned down before any connect.
struct ProbeRow {
  const char* name;
  const char* host;
  std::int64_t port;
  std::deque<std::optional<std::int64_t>> samples;
  LatencyOutcome expected;
  int expectedCalls;
};

class ProbeTest : public ::testing::TestWithParam<ProbeRow> {};

TEST_P(ProbeTest, CombinesTwoSamples) {
  auto ping = std::make_shared<ScriptedPingService>(GetParam().samples);
  // No gap between the two samples keeps the rows fast. The 5.0 is the timeout that must reach the
  // ping service unchanged.
  NodeLatencyProbe probe(ping, 0.0, 5.0);
  EXPECT_EQ(probe.probe(QString::fromLatin1(GetParam().host), GetParam().port), GetParam().expected);
  EXPECT_EQ(ping->calls, GetParam().expectedCalls);
  // Rows that are turned down never reach the service, so no timeout was recorded for them.
  if (ping->calls > 0) {
    EXPECT_EQ(ping->lastTimeout, 5.0);
  }
}

// An outcome holds the rounded mean and the smaller sample: 41 and 44 give 42.5, so 43 and 41. If
// one sample is missing, the other serves as both, as with 57. Only two missing samples make the
// node unavailable. Host names and ports outside 1 to 65535 are never tried, even though the
// script has samples ready.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProbeTest,
    ::testing::Values(
        ProbeRow{"mean_rounds_half_up", "10.0.0.1", 443, {41, 44}, LatencyOutcome::valued(43, 41), 2},
        ProbeRow{"mean_exact", "10.0.0.1", 443, {40, 44}, LatencyOutcome::valued(42, 40), 2},
        ProbeRow{"refused_then_accepted", "10.0.0.1", 443, {std::nullopt, 57}, LatencyOutcome::valued(57, 57), 2},
        ProbeRow{"accepted_then_timed_out", "10.0.0.1", 443, {33, std::nullopt}, LatencyOutcome::valued(33, 33), 2},
        ProbeRow{"no_sample", "10.0.0.1", 443, {std::nullopt, std::nullopt}, LatencyOutcome::unavailable(), 2},
        ProbeRow{"host_name_never_probed", "node.example", 443, {10, 10}, LatencyOutcome::unavailable(), 0},
        ProbeRow{"port_zero", "10.0.0.1", 0, {10, 10}, LatencyOutcome::unavailable(), 0},
        ProbeRow{"port_65536", "10.0.0.1", 65536, {10, 10}, LatencyOutcome::unavailable(), 0},
        ProbeRow{"port_65535", "10.0.0.1", 65535, {10, 12}, LatencyOutcome::valued(11, 10), 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Probe, StopRequestCutsTheGapShort) {
  auto ping = std::make_shared<ScriptedPingService>(std::deque<std::optional<std::int64_t>>{5, 5});
  // A 30 s gap would break the 5 s bound below, so passing means the stop request ended the wait.
  // The probe still returns a value and does not turn into unavailable.
  NodeLatencyProbe probe(ping, 30.0, 5.0);
  std::stop_source stop;
  stop.request_stop();
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(probe.probe(QStringLiteral("10.0.0.1"), 443, stop.get_token()), LatencyOutcome::valued(5, 5));
  EXPECT_LT(clock.elapsed(), 5000);
}

// ---- TCPPingService against loopback listeners ----

TEST(TCPPingService, AcceptingListenerGivesASample) {
  LoopbackListener listener(Mode::accepting);
  TCPPingService ping;
  const auto ms = ping.measure(QStringLiteral("127.0.0.1"), listener.port(), 2.0);
  ASSERT_TRUE(ms.has_value());
  // A loopback connect can take less than a millisecond, so 0 is a valid sample and must not be
  // read as a failure.
  EXPECT_GE(*ms, 0);
  EXPECT_LT(*ms, 2000);
}

TEST(TCPPingService, RefusingListenerGivesNoSampleAtOnce) {
  LoopbackListener listener(Mode::refusing);
  TCPPingService ping;
  QElapsedTimer clock;
  clock.start();
  // A refusal is an answer, so the call must return well before its 5 s timeout.
  EXPECT_EQ(ping.measure(QStringLiteral("127.0.0.1"), listener.port(), 5.0), std::nullopt);
  EXPECT_LT(clock.elapsed(), 1000);
}

TEST(TCPPingService, SilentListenerTimesOut) {
  LoopbackListener listener(Mode::silent);
  TCPPingService ping;
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(ping.measure(QStringLiteral("127.0.0.1"), listener.port(), 0.3), std::nullopt);
  // The call has to use up its 300 ms timeout. The bound is 10 ms lower to allow for timer
  // rounding.
  EXPECT_GE(clock.elapsed(), 290);
  EXPECT_LT(clock.elapsed(), 2000);
}

TEST(TCPPingService, BracketedIPv6LoopbackIsReachedWithoutBrackets) {
  const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  // The zeroed port lets the system choose a free one, which getsockname reads back below.
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  // A machine without an IPv6 loopback cannot run this test, so it is skipped and not failed.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    GTEST_SKIP() << "no IPv6 loopback on this machine";
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  // Nothing calls accept: the kernel completes connects to a listening socket by itself, and a
  // backlog of 8 has room for both.
  ASSERT_EQ(::listen(fd, 8), 0);
  TCPPingService ping;
  // Both spellings must reach the same listener. The brackets belong to the written "host:port"
  // form and are not part of the address.
  EXPECT_TRUE(ping.measure(QStringLiteral("[::1]"), ntohs(address.sin6_port), 2.0).has_value());
  EXPECT_TRUE(ping.measure(QStringLiteral("::1"), ntohs(address.sin6_port), 2.0).has_value());
  ::close(fd);
}

TEST(TCPPingService, NeverResolvesNames) {
  TCPPingService ping;
  EXPECT_EQ(ping.measure(QStringLiteral("localhost"), 9, 0.5), std::nullopt);
}

// ---- measurer ----

// Runs the event loop (where the measurement's continuations run) until `condition` holds.
bool spinUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s) {
  QElapsedTimer clock;
  clock.start();
  // The condition is tested before the time, so one that already holds returns true without
  // running any events. At the timeout the result is false, and the caller has to assert on it.
  while (!condition()) {
    if (clock.elapsed() > timeout.count()) return false;
    // Runs the continuations and queued calls the measurement depends on. The short sleep after it
    // leaves the processor to the pool threads.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A measurement started as the UI thread starts one: it runs on while the test goes on.
class Measuring {
 public:
  // The coroutine starts running inside this constructor and keeps using the object and the
  // measurer, so both must stay in place until finish() returns true.
  Measuring(NodeLatencyMeasuring& measurer, std::vector<LatencyTarget> targets,
            NodeLatencyMeasuring::ResultCallback onResult = {})
      : m_task(run(measurer, std::move(targets), std::move(onResult))) {}
  bool finish() {
    return spinUntil([&] { return done; });
  }

  std::map<QString, LatencyOutcome> results;
  bool done = false;

 private:
  QCoro::Task<> run(NodeLatencyMeasuring& measurer, std::vector<LatencyTarget> targets,
                    NodeLatencyMeasuring::ResultCallback onResult) {
    // The results are stored before `done` is set, so whoever sees `done` finds them complete.
    results = co_await measurer.measure(std::move(targets), std::move(onResult));
    done = true;
  }
  // Declared after `results` and `done`, because members are initialised in this order and the
  // task may write to both as soon as it starts. Placed before them, their initialisers would wipe
  // what it wrote.
  QCoro::Task<> m_task;
};

// A probe that blocks until the test lets it go, and records the order of starts.
class GatedProbe final : public NodeLatencyProbing {
 public:
  LatencyOutcome probe(const QString& host, std::int64_t port, std::stop_token) override {
    std::unique_lock lock(mutex);
    started.push_back(hostPort(host, port));
    ++running;
    maxRunning = std::max(maxRunning, running);
    changed.notify_all();
    // Waiting gives up the mutex, so other probes can start meanwhile. A target released before
    // its probe starts passes straight through, which the tests use.
    changed.wait(lock, [&] { return released.contains(hostPort(host, port)); });
    --running;
    // The port doubles as the latency, so a result can be traced to its target: port 1004 gives
    // valued(1004, 1004).
    return LatencyOutcome::valued(port, port);
  }
  void release(const QString& key) {
    std::lock_guard lock(mutex);
    released.insert(key);
    // Every blocked probe waits on the same condition variable for its own key, so all are woken
    // and those not released go back to waiting.
    changed.notify_all();
  }
  std::size_t startCount() {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(started.size());
  }
  // Probes are handed to the pool from the event loop, so it runs meanwhile.
  bool waitForStarts(std::size_t count) {
    return spinUntil([&] { return startCount() >= count; });
  }

  std::mutex mutex;
  std::condition_variable changed;
  QStringList started;
  QSet<QString> released;
  int running = 0;
  // The highest number of probes seen at the same time, which is compared with the measurer's
  // limit.
  int maxRunning = 0;
};

std::vector<LatencyTarget> portTargets(int count, std::int64_t firstPort = 1000) {
  std::vector<LatencyTarget> targets;
  for (int i = 0; i < count; ++i) targets.push_back({QStringLiteral("10.0.0.1"), firstPort + i});
  return targets;
}

TEST(Measurer, DuplicatesAreProbedOnce) {
  auto ping = std::make_shared<ScriptedPingService>(std::deque<std::optional<std::int64_t>>{10, 10, 20, 20});
  NodeLatencyMeasurer measurer(std::make_shared<NodeLatencyProbe>(ping, 0.0, 1.0));
  std::vector<QString> callbacks;
  // Three targets but two different keys. The repeated one is probed once, called back once and
  // held once in the result.
  const auto results =
      await(measurer.measure({{"10.0.0.1", 443}, {"10.0.0.1", 443}, {"10.0.0.1", 8443}},
                             [&](const QString& key, const LatencyOutcome&) { callbacks.push_back(key); }));
  EXPECT_EQ(ping->calls, 4) << "two probes of two samples";
  EXPECT_EQ(callbacks.size(), 2u);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_TRUE(results.contains(QStringLiteral("10.0.0.1:443")));
  EXPECT_TRUE(results.contains(QStringLiteral("10.0.0.1:8443")));
}

TEST(Measurer, EmptyListReturnsAtOnceWithoutCallbacks) {
  auto probe = std::make_shared<GatedProbe>();
  NodeLatencyMeasurer measurer(probe);
  bool called = false;
  // The gated probe is never released, so a measurement that started one would hang. Being ready
  // before anyone awaits it shows that nothing was started.
  auto task = measurer.measure({}, [&](const QString&, const LatencyOutcome&) { called = true; });
  ASSERT_TRUE(task.isReady()) << "no waiting without targets";
  EXPECT_TRUE(await(std::move(task)).empty());
  EXPECT_FALSE(called);
}

bool noMoreStartsWithin(GatedProbe& probe, std::size_t count, std::chrono::milliseconds window) {
  // Absence can only be shown over some time, with the event loop running.
  return !spinUntil([&] { return probe.startCount() > count; }, window);
}

TEST(Measurer, NinthProbeWaitsForAPermit) {
  auto probe = std::make_shared<GatedProbe>();
  NodeLatencyMeasurer measurer(probe, 8);
  // Nine targets for eight permits, and no probe ends until it is released, so the ninth has to
  // wait.
  Measuring run(measurer, portTargets(9));

  ASSERT_TRUE(probe->waitForStarts(8));
  EXPECT_FALSE(run.done) << "the caller is not blocked; the measurement runs on";
  EXPECT_TRUE(noMoreStartsWithin(*probe, 8, 200ms)) << "a ninth probe ran beside eight";
  EXPECT_FALSE(probe->started.contains(QStringLiteral("10.0.0.1:1008"))) << "the ninth target comes last";
  // Ending any one probe frees its permit, and the target left over starts on it.
  probe->release(QStringLiteral("10.0.0.1:1003"));
  ASSERT_TRUE(probe->waitForStarts(9));
  EXPECT_EQ(probe->started.back(), QStringLiteral("10.0.0.1:1008"));
  // The fourth target is released a second time here, which changes nothing because the keys form
  // a set.
  for (int i = 0; i < 9; ++i) probe->release(QStringLiteral("10.0.0.1:%1").arg(1000 + i));
  ASSERT_TRUE(run.finish());

  // Exactly eight: more would break the limit, fewer would mean that permits lie unused.
  EXPECT_EQ(probe->maxRunning, 8);
  ASSERT_EQ(run.results.size(), 9u);
  EXPECT_EQ(run.results.at(QStringLiteral("10.0.0.1:1004")), LatencyOutcome::valued(1004, 1004));
}

TEST(Measurer, FinishedOutcomesWaitUntilTheLastProbeHasStarted) {
  auto probe = std::make_shared<GatedProbe>();
  const QString a = QStringLiteral("10.0.0.1:1000"), b = QStringLiteral("10.0.0.1:1001"),
                c = QStringLiteral("10.0.0.1:1002"), d = QStringLiteral("10.0.0.1:1003");
  probe->release(a);  // finishes at once and hands its permit to c
  // Two permits for four targets: a ends at once and c takes its permit, so b and c now hold both
  // and d cannot start.
  NodeLatencyMeasurer measurer(probe, 2);
  int callbacks = 0;
  std::vector<QString> delivered;
  Measuring run(measurer, portTargets(4), [&](const QString& key, const LatencyOutcome&) {
    delivered.push_back(key);
    ++callbacks;
  });

  ASSERT_TRUE(probe->waitForStarts(3));
  // a and b are handed to two pool threads at once, so which of b and c records its start first is
  // the scheduler's choice; what matters is that c, not d, took a's permit.
  EXPECT_TRUE(probe->started.mid(0, 3).contains(c));
  EXPECT_FALSE(probe->started.contains(d));
  // a is done, but d still waits for a permit: nothing may be delivered yet.
  EXPECT_TRUE(noMoreStartsWithin(*probe, 3, 200ms));
  // One outcome is finished by now, yet the callback stays silent until d has started too.
  EXPECT_EQ(callbacks, 0);
  // Frees a permit for d, the last target, and with its start the delivery can begin.
  probe->release(b);
  ASSERT_TRUE(probe->waitForStarts(4));
  EXPECT_EQ(probe->started[3], d);
  probe->release(c);
  probe->release(d);
  ASSERT_TRUE(run.finish());
  ASSERT_EQ(delivered.size(), 4u);
  // Only the first two places are checked: c and d are released together, so either may finish
  // first.
  EXPECT_EQ(delivered[0], a) << "delivered in the order the probes finished";
  EXPECT_EQ(delivered[1], b);
}

// Counts probes in flight around a real probe.
class CountingProbe final : public NodeLatencyProbing {
 public:
  explicit CountingProbe(std::shared_ptr<NodeLatencyProbing> inner) : m_inner(std::move(inner)) {}
  LatencyOutcome probe(const QString& host, std::int64_t port, std::stop_token stop) override {
    const int now = ++m_running;
    // Raises the maximum to `now` unless another thread has stored a higher one. A failed exchange
    // reloads `seen`: with `now` 5 and a stored 3 that turns into 6 meanwhile, the loop ends and 6
    // stays.
    for (int seen = maxRunning.load(); now > seen && !maxRunning.compare_exchange_weak(seen, now);) {
    }
    const LatencyOutcome outcome = m_inner->probe(host, port, stop);
    --m_running;
    return outcome;
  }
  std::atomic<int> maxRunning = 0;

 private:
  std::shared_ptr<NodeLatencyProbing> m_inner;
  std::atomic<int> m_running = 0;
};

TEST(Measurer, LoopbackListenersAtMostEightProbesAtATime) {
  // Silent listeners make each probe last its full time, so the permits stay taken long enough for
  // the limit to show.
  std::vector<std::unique_ptr<LoopbackListener>> silent;
  for (int i = 0; i < 12; ++i) silent.push_back(std::make_unique<LoopbackListener>(Mode::silent));
  LoopbackListener refusing(Mode::refusing);
  LoopbackListener accepting(Mode::accepting);

  std::vector<LatencyTarget> targets;
  for (const auto& listener : silent) targets.push_back({QStringLiteral("127.0.0.1"), listener->port()});
  targets.push_back({QStringLiteral("127.0.0.1"), refusing.port()});
  targets.push_back({QStringLiteral("127.0.0.1"), accepting.port()});

  // In seconds. A silent probe takes two timeouts and one gap, 2 * 0.3 + 0.05 = 0.65 s. Twelve of
  // them need two waves, about 1.3 s, and the check below allows 50 ms less.
  constexpr double timeout = 0.3;
  constexpr double gap = 0.05;
  auto counting = std::make_shared<CountingProbe>(
      std::make_shared<NodeLatencyProbe>(std::make_shared<TCPPingService>(), gap, timeout));
  NodeLatencyMeasurer measurer(counting, 8);
  QElapsedTimer clock;
  clock.start();
  // An empty callback is allowed: the results then come only through the returned map.
  const auto results = await(measurer.measure(targets, {}));
  const qint64 elapsedMs = clock.elapsed();

  EXPECT_EQ(counting->maxRunning.load(), 8);
  // Twelve silent probes of ~0.65 s each cannot all fit in one wave of eight.
  EXPECT_GE(elapsedMs, static_cast<qint64>(2 * (2 * timeout + gap) * 1000) - 50);
  ASSERT_EQ(results.size(), targets.size());
  for (const auto& listener : silent)
    EXPECT_EQ(results.at(hostPort(QStringLiteral("127.0.0.1"), listener->port())), LatencyOutcome::unavailable());
  EXPECT_EQ(results.at(hostPort(QStringLiteral("127.0.0.1"), refusing.port())), LatencyOutcome::unavailable());
  const LatencyOutcome reached = results.at(hostPort(QStringLiteral("127.0.0.1"), accepting.port()));
  EXPECT_TRUE(reached.isValued());
  // The displayed value is the mean of the samples, so the smallest one cannot be above it.
  EXPECT_LE(reached.minMs(), reached.displayMs());
}

// ---- semaphore ----

TEST(AsyncSemaphore, WaitersAreServedInArrivalOrder) {
  AsyncSemaphore semaphore(1);
  // Takes the only permit, so every later acquire has to wait.
  await(semaphore.acquire());
  EXPECT_EQ(semaphore.available(), 0);
  std::vector<int> order;
  // `i` is a parameter, so each coroutine keeps its own copy. The captured references live in the
  // lambda object, which therefore has to outlast the coroutines it started.
  const auto waiter = [&](int i) -> QCoro::Task<> {
    co_await semaphore.acquire();
    order.push_back(i);
    semaphore.release();
  };
  std::vector<QCoro::Task<>> waiters;
  // Each call runs up to its acquire and is suspended there, which fixes the order of arrival as
  // 0, 1, 2.
  for (int i = 0; i < 3; ++i) waiters.push_back(waiter(i));
  EXPECT_EQ(semaphore.waiting(), 3) << "none got a permit, none blocked the thread";
  // One release is enough for all three, as each waiter passes the permit on when it is done.
  semaphore.release();
  ASSERT_TRUE(spinUntil([&] { return order.size() == 3; }));
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(semaphore.available(), 1) << "never above the limit";
  // A release without a matching acquire must not raise the count, or the limit would grow with
  // each one.
  semaphore.release();
  EXPECT_EQ(semaphore.available(), 1);
}

// ---- background run ----

TEST(BackgroundLatencyMeasurement, PostsResultsToTheContextThread) {
  LoopbackListener accepting(Mode::accepting);
  LoopbackListener refusing(Mode::refusing);
  auto measurer = std::make_shared<NodeLatencyMeasurer>(
      std::make_shared<NodeLatencyProbe>(std::make_shared<TCPPingService>(), 0.01, 1.0));
  QObject context;
  QEventLoop loop;
  // Ends the loop after 10 s if the finish callback never comes. The size check on `finished` then
  // fails and the test does not hang.
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  std::vector<QString> keys;
  bool allOnMainThread = true;
  std::map<QString, LatencyOutcome> finished;
  BackgroundLatencyMeasurement::start(
      measurer, {{"127.0.0.1", accepting.port()}, {"127.0.0.1", refusing.port()}}, &context,
      [&](const QString& key, const LatencyOutcome&) {
        // Once false the flag stays false, so a single call on another thread is enough to fail
        // the test.
        allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
        keys.push_back(key);
      },
      [&](const std::map<QString, LatencyOutcome>& outcomes) {
        allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
        finished = outcomes;
        loop.quit();
      });
  // The callbacks are delivered through this thread's event loop, so nothing arrives until it
  // runs.
  loop.exec();
  EXPECT_TRUE(allOnMainThread);
  // The refused target is reported through the callback as well, so a caller hears of failures
  // too.
  EXPECT_EQ(keys.size(), 2u);
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_TRUE(finished.at(hostPort(QStringLiteral("127.0.0.1"), accepting.port())).isValued());
}

}  // namespace
