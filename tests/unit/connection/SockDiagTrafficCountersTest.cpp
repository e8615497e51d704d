// The Linux counter source against this test process's own loopback sockets.
#include <QtGlobal>
#ifdef Q_OS_LINUX
#include "Platform/linux/SockDiagTrafficCounters.h"

#include "support/LoopbackServer.h"

#include <QFile>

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

TEST(SockDiagTrafficCounters, CountsOwnSocketsAndKeepsClosedOnes) {
  LoopbackServer sink([](int fd, const std::string&) { LoopbackServer::readExactly(fd, 300000); });
  SockDiagTrafficCounters counters;
  const auto before = counters.query(::getpid(), ownName());
  ASSERT_TRUE(before) << "sock_diag unavailable";

  const int fd = connectTo(sink.port());
  LoopbackServer::sendAll(fd, std::string(100000, 'x'));
  // Wait (bounded) until the kernel has the bytes acknowledged.
  std::optional<TrafficSample> during;
  for (int i = 0; i < 200; ++i) {
    during = counters.query(::getpid(), ownName());
    if (during && during->up - before->up >= 100000) break;
    ::usleep(5000);
  }
  ASSERT_TRUE(during);
  // Both ends of the connection are ours, so the sink's reads count down.
  EXPECT_GE(during->up - before->up, 100000u);
  EXPECT_GE(during->down - before->down, 100000u);

  ::close(fd);
  const auto after = counters.query(::getpid(), ownName());
  ASSERT_TRUE(after);
  EXPECT_GE(after->up, during->up) << "a closed socket's bytes stay counted";
}

TEST(SockDiagTrafficCounters, OtherProcessNameGivesNothing) {
  SockDiagTrafficCounters counters;
  EXPECT_EQ(counters.query(::getpid(), "vesk-client"), std::nullopt);
}

}  // namespace
#endif
