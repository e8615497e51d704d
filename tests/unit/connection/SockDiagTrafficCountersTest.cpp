// The Linux counter source against this test process's own loopback sockets: the "core" is a
// listener here, and the connections it accepts are what gets counted.
#include <QtGlobal>
#ifdef Q_OS_LINUX
#include "Platform/linux/SockDiagTrafficCounters.h"

#include "support/LoopbackServer.h"

#include <QFile>

#include <condition_variable>
#include <mutex>

#include <unistd.h>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QString ownName() {
  QFile comm("/proc/self/comm");
  comm.open(QIODevice::ReadOnly);
  return QString::fromUtf8(comm.readAll()).trimmed();
}

int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  return fd;
}

// Polls (bounded) until `done` holds for the sample.
template <typename Done>
std::optional<TrafficSample> pollUntil(SockDiagTrafficCounters& counters, const TrafficTarget& target, Done done) {
  std::optional<TrafficSample> sample;
  for (int i = 0; i < 400; ++i) {
    sample = counters.query(target);
    if (sample && done(*sample)) break;
    ::usleep(5000);
  }
  return sample;
}

// Holds the core's side of each connection open until the test has taken its samples.
class Gate {
 public:
  void open() {
    {
      std::lock_guard guard(m_lock);
      m_open = true;
    }
    m_changed.notify_all();
  }
  void waitOpen() {
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [&] { return m_open; });
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_open = false;
};

class SockDiagTest : public testing::Test {
 protected:
  ~SockDiagTest() override { serverMayClose.open(); }

  Gate serverMayClose;  // outlives the server, whose handlers wait on it
  // The "core": takes 50000 bytes from each client, answers 20000, and keeps the connection.
  LoopbackServer core{[this](int fd, const std::string&) {
    LoopbackServer::readExactly(fd, 50000);
    LoopbackServer::sendAll(fd, std::string(20000, 'd'));
    serverMayClose.waitOpen();
  }};
  SockDiagTrafficCounters counters;
  TrafficTarget target{.pid = ::getpid(), .processNamePrefix = ownName(), .listenPort = core.port()};
};

TEST_F(SockDiagTest, CountsAcceptedConnectionsUpAndDown) {
  ASSERT_EQ(counters.query(target), (TrafficSample{0, 0})) << "no connection yet";
  const int fd = connectTo(core.port());
  LoopbackServer::sendAll(fd, std::string(50000, 'u'));
  LoopbackServer::readExactly(fd, 20000);
  const auto sample =
      pollUntil(counters, target, [](const TrafficSample& s) { return s.up >= 50000 && s.down >= 20000; });
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->up, 50000u) << "bytes the core received from the application";
  EXPECT_EQ(sample->down, 20000u) << "bytes the core delivered to it";
  ::close(fd);
}

TEST_F(SockDiagTest, ClosedConnectionsKeepTheirCounts) {
  const int fd = connectTo(core.port());
  LoopbackServer::sendAll(fd, std::string(50000, 'u'));
  LoopbackServer::readExactly(fd, 20000);
  const auto live = pollUntil(counters, target, [](const TrafficSample& s) { return s.up >= 50000; });
  ASSERT_TRUE(live);
  // The core's side closes first (as the client's FIN would otherwise add its one sequence number
  // to the core's received count); the client closes once it has seen the end.
  serverMayClose.open();
  char byte = 0;
  EXPECT_EQ(::recv(fd, &byte, 1, 0), 0) << "the core closed";
  ::close(fd);
  // Gone from the dump, its counts stay (and are never added twice) over the following polls.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(counters.query(target), live) << "poll " << i;
}

TEST_F(SockDiagTest, OtherProcessNameGivesNothing) {
  target.processNamePrefix = "vesk-client";
  EXPECT_EQ(counters.query(target), std::nullopt);
}

}  // namespace
#endif
