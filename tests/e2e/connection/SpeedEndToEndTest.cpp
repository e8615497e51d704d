// The speeds shown while connected tell the truth: a transfer paced by its sender runs through the
// real core to the test node and back on loopback, and every speed sample the real state machine
// takes while it runs is checked against the bytes the sender sent between that sample and the one
// before.
#include "Connection/VeskProcessManager.h"

#include "support/EndToEndHelpers.h"
#include "support/LoopbackServer.h"
#include "support/ManagerOnTestNode.h"
#include "support/WaitUntil.h"

#include "NodeProcess.h"

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kPace = 3'300'000;  // bytes a second, the rate of the transfer
constexpr auto kPacedFor = 5s;
constexpr auto kStep = 20ms;

// What the sender has sent by when.
class SentLog {
 public:
  void record(Clock::time_point at, std::uint64_t total) {
    std::lock_guard guard(m_lock);
    m_entries.emplace_back(at, total);
  }
  // Bytes sent by `at`: the last record at or before it.
  std::uint64_t sentBy(Clock::time_point at) const {
    std::lock_guard guard(m_lock);
    std::uint64_t total = 0;
    for (const auto& [when, sent] : m_entries) {
      if (when > at) break;
      total = sent;
    }
    return total;
  }
  Clock::time_point start() const {
    std::lock_guard guard(m_lock);
    return m_entries.empty() ? Clock::time_point::max() : m_entries.front().first;
  }
  Clock::time_point end() const {
    std::lock_guard guard(m_lock);
    return m_entries.empty() ? Clock::time_point::min() : m_entries.back().first;
  }

 private:
  mutable std::mutex m_lock;
  std::vector<std::pair<Clock::time_point, std::uint64_t>> m_entries;
};

// Sends kPace bytes a second for kPacedFor, in steps of kStep: the pace is the sender's own, so the
// receiver takes what comes as fast as it can and little waits in buffers between them.
void sendPaced(int fd, SentLog& log) {
  const std::uint64_t total = kPace * std::chrono::duration_cast<std::chrono::milliseconds>(kPacedFor).count() / 1000;
  const std::string chunk(64 * 1024, 'p');
  const auto start = Clock::now();
  log.record(start, 0);
  std::uint64_t sent = 0;
  for (auto step = start + kStep; sent < total; step += kStep) {
    std::this_thread::sleep_until(step);  // the pace itself, not a wait for something to happen
    const auto now = Clock::now();
    const auto due = std::min(total, static_cast<std::uint64_t>(std::chrono::duration<double>(now - start).count() *
                                                                static_cast<double>(kPace)));
    while (sent < due) {
      const auto n = std::min<std::uint64_t>(chunk.size(), due - sent);
      LoopbackServer::sendAll(fd, chunk.substr(0, n));
      sent += n;
    }
    log.record(Clock::now(), sent);
  }
}

// Reads as fast as it can until the sender's whole transfer has arrived or the peer is gone.
std::uint64_t drain(int fd) {
  const std::uint64_t total = kPace * std::chrono::duration_cast<std::chrono::milliseconds>(kPacedFor).count() / 1000;
  std::vector<char> buffer(256 * 1024);
  std::uint64_t received = 0;
  while (received < total) {
    const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0) break;
    received += static_cast<std::uint64_t>(n);
  }
  return received;
}

double kilobytesPerSecond(const QString& text) {
  // "%.0f KB/s"
  bool ok = false;
  const double value = text.section(u' ', 0, 0).toDouble(&ok);
  return ok ? value : -1;
}

enum class Direction { down, up };

struct SpeedCase {
  const char* name;
  Direction direction;
};

class SpeedEndToEnd : public testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedEndToEnd, EverySampleMatchesWhatWasSent) {
  const Direction direction = GetParam().direction;
  auto node = vesk::testing::NodeProcess::start({});
  ASSERT_TRUE(node) << "test node did not start";
  QTemporaryDir dir;
  const QString proxyPath = dir.filePath("proxy.json");
  ASSERT_TRUE(writeStartingProxyFile(proxyPath));
  LoopbackEchoServices echo;

  SentLog sent;
  // The far end of the transfer: sends paced (down) or takes what comes (up).
  LoopbackServer far([&](int fd, const std::string&) {
    if (direction == Direction::down) {
      sendPaced(fd, sent);
      LoopbackServer::readExactly(fd, 1);  // holds the connection until the application closes it
    } else {
      drain(fd);
    }
  });

  VeskProcessManager vesk(loopbackVeskDependencies(QStringLiteral(VESK_CLIENT_DIR), proxyPath, dir.path(), echo));
  QStringList log;
  vesk.setOnLog([&](const QString& line) { log << line; });
  ManagerOnTestNode rig(vesk);
  VPNManager& manager = rig.manager;
  manager.connect(ManagerOnTestNode::nodeServer(*node.value()));
  ASSERT_TRUE(waitUntil([&] { return manager.status() != VPNStatus::connecting; }, 25s))
      << log.join('\n').toStdString();
  ASSERT_EQ(manager.status(), VPNStatus::connected) << manager.lastErrorText().toStdString();

  // Each speed sample as it is shown, with the moment it was taken.
  std::vector<std::pair<Clock::time_point, QString>> shown;
  QObject context;
  QObject::connect(
      &manager, &VPNManager::sessionStatsChanged, &context,
      [&] {
        shown.emplace_back(Clock::now(),
                           direction == Direction::down ? manager.downloadSpeed() : manager.uploadSpeed());
      },
      Qt::QueuedConnection);  // after the sample has set the speed texts

  const int app = socks5Connect(vesk.currentPort().value_or(0), far.port());
  ASSERT_GE(app, 0);
  std::atomic<bool> done{false};
  std::thread application([&] {
    if (direction == Direction::down) {
      drain(app);
    } else {
      sendPaced(app, sent);
    }
    done = true;
  });
  const bool finished = waitUntil([&] { return done.load(); }, kPacedFor + 20s);
  ::close(app);
  application.join();
  manager.disconnect("user");
  ASSERT_TRUE(finished) << "the paced transfer did not finish";

  // The samples whose whole interval lies inside the paced transfer.
  std::ostringstream table;
  int judged = 0;
  for (size_t i = 1; i < shown.size(); ++i) {
    const auto [from, to] = std::pair(shown[i - 1].first, shown[i].first);
    if (from < sent.start() || to > sent.end()) continue;
    const double seconds = std::chrono::duration<double>(to - from).count();
    const double truth = static_cast<double>(sent.sentBy(to) - sent.sentBy(from)) / 1024.0 / seconds;
    const double figure = kilobytesPerSecond(shown[i].second);
    table << "  shown " << shown[i].second.toStdString() << ", sent " << std::lround(truth) << " KB/s\n";
    ++judged;
    EXPECT_GT(figure, 0) << "a zero while bytes flow";
    EXPECT_LE(std::abs(figure - truth), 0.25 * truth) << "sample " << i << ": " << figure << " against " << truth;
  }
  EXPECT_GE(judged, 3) << "too few samples inside the transfer";
  RecordProperty("samples", table.str());
  std::cout << table.str();
}

INSTANTIATE_TEST_SUITE_P(PacedTransfer, SpeedEndToEnd,
                         testing::Values(SpeedCase{"DownloadPacedByTheFarServer", Direction::down},
                                         SpeedCase{"UploadPacedByTheApplication", Direction::up}),
                         [](const testing::TestParamInfo<SpeedCase>& info) { return std::string(info.param.name); });

}  // namespace
