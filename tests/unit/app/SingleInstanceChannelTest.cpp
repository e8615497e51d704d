#include "App/SingleInstanceChannel.h"
#include "Platform/InstanceLock.h"

#include "support/LogCapture.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <vector>

namespace {

class SingleInstanceChannelTest : public ::testing::Test {
 protected:
  // A later launch in this directory: claims, and hands `urls` over when another one runs.
  // Returns whether they were delivered; nothing when this launch became the running one itself.
  std::optional<bool> launch(const QList<QUrl>& urls) {
    SingleInstanceChannel later(dir.path());
    if (later.claim() != SingleInstanceChannel::Role::secondary) return std::nullopt;
    QSignalSpy finished(&later, &SingleInstanceChannel::handOverFinished);
    later.handOver(urls);
    if (!finished.wait(10000)) return std::nullopt;
    return finished.at(0).at(0).value<SingleInstanceChannel::HandOver>() == SingleInstanceChannel::HandOver::delivered;
  }

  QTemporaryDir dir;
};

TEST_F(SingleInstanceChannelTest, SecondLaunchHandsItsURLsToTheRunningOne) {
  SingleInstanceChannel running(dir.path());
  ASSERT_EQ(running.claim(), SingleInstanceChannel::Role::primary);
  QSignalSpy activated(&running, &SingleInstanceChannel::activated);

  const QUrl pay(QStringLiteral("zelvo://pay/result?status=success&order_no=A%201"));
  EXPECT_EQ(launch({pay}), true);
  ASSERT_TRUE(activated.count() > 0 || activated.wait(5000));
  EXPECT_EQ(activated.at(0).at(0).value<QList<QUrl>>(), QList<QUrl>{pay});

  // A plain second start only asks to be shown.
  EXPECT_EQ(launch({}), true);
  ASSERT_TRUE(activated.count() > 1 || activated.wait(5000));
  EXPECT_TRUE(activated.at(1).at(0).value<QList<QUrl>>().isEmpty());
}

TEST_F(SingleInstanceChannelTest, SocketIsPrivateAndALeftoverFileDoesNotBlockTheNextStart) {
  {
    QFile leftover(dir.filePath(QStringLiteral("tivolan.sock")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  }
  SingleInstanceChannel running(dir.path());
  ASSERT_EQ(running.claim(), SingleInstanceChannel::Role::primary);
  const QFileInfo socket(running.socketPath());
  EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
}

TEST_F(SingleInstanceChannelTest, GarbageFromAPeerIsNotTakenForURLs) {
  SingleInstanceChannel running(dir.path());
  ASSERT_EQ(running.claim(), SingleInstanceChannel::Role::primary);
  QSignalSpy activated(&running, &SingleInstanceChannel::activated);
  QLocalSocket peer;
  peer.connectToServer(running.socketPath());
  ASSERT_TRUE(peer.waitForConnected(2000));
  peer.write(SingleInstanceChannel::encode({}) + QByteArray(SingleInstanceChannel::maxMessageBytes, 'x'));
  peer.disconnectFromServer();

  // The next launch is still heard, and it is the only one that was.
  const QUrl pay(QStringLiteral("zelvo://pay/result?status=ok"));
  EXPECT_EQ(launch({pay}), true);
  ASSERT_TRUE(activated.count() > 0 || activated.wait(5000));
  QCoreApplication::processEvents();
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated.at(0).at(0).value<QList<QUrl>>(), QList<QUrl>{pay});
}

// The lock is the kernel's: a file left by a run that is gone, even one naming a live process of
// the same program (its pid reused; here this very test), does not keep the next start out.
TEST_F(SingleInstanceChannelTest, ALeftoverLockFileNamingALivePidIsNoOwner) {
  {
    QFile leftover(dir.filePath(QStringLiteral("tivolan.lock")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write(QByteArray::number(QCoreApplication::applicationPid()) + "\n" +
                   QCoreApplication::applicationName().toUtf8() + "\nhost\n");
  }
  SingleInstanceChannel running(dir.path());
  ASSERT_EQ(running.claim(), SingleInstanceChannel::Role::primary);
  EXPECT_EQ(running.ownerPid(), QCoreApplication::applicationPid());
  // While it runs, nobody else gets the lock.
  SingleInstanceChannel later(dir.path());
  EXPECT_EQ(later.claim(), SingleInstanceChannel::Role::secondary);
}

// QLocalServer closes itself for good when an accept fails for want of descriptors; the running
// instance notices and listens again once descriptors are free, so later launches reach it again.
TEST_F(SingleInstanceChannelTest, ServerClosedByDescriptorExhaustionListensAgain) {
  SingleInstanceChannel running(dir.path());
  ASSERT_EQ(running.claim(), SingleInstanceChannel::Role::primary);
  QSignalSpy activated(&running, &SingleInstanceChannel::activated);

  rlimit original{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
  rlimit low = original;
  low.rlim_cur = 512;
  if (original.rlim_cur < low.rlim_cur) GTEST_SKIP() << "descriptor limit already below 512";
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> fillers;
  for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) {
    fillers.push_back(fd);
  }
  // One descriptor for the peer; the server then has none left to accept it with.
  ASSERT_FALSE(fillers.empty());
  ::close(fillers.back());
  fillers.pop_back();
  LogCapture log;
  QLocalSocket peer;
  peer.connectToServer(running.socketPath());
  // The server may be listening anew before a look at it finds it closed: its log says it was.
  const bool closed =
      waitUntil([&] { return !running.isListening() || !log.linesContaining("instance socket closed").isEmpty(); },
                std::chrono::seconds(5));
  for (int fd : fillers) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);
  ASSERT_TRUE(closed) << "the server should have closed on a failed accept";

  ASSERT_TRUE(waitUntil([&] { return running.isListening(); }, std::chrono::seconds(5)));
  const QUrl pay(QStringLiteral("zelvo://pay/result?status=ok"));
  EXPECT_EQ(launch({pay}), true);
  ASSERT_TRUE(activated.count() > 0 || activated.wait(5000));
  EXPECT_EQ(activated.last().at(0).value<QList<QUrl>>(), QList<QUrl>{pay});
}

// A cleaner empties the runtime folder under the running app: it takes its lock again and makes its
// socket again, so later launches still reach it.
TEST_F(SingleInstanceChannelTest, ACleanedFolderGetsTheLockAndTheSocketBack) {
  SingleInstanceChannel running(dir.path());
  ASSERT_EQ(running.claim(), SingleInstanceChannel::Role::primary);
  QSignalSpy activated(&running, &SingleInstanceChannel::activated);
  const QString lock = dir.filePath(QStringLiteral("tivolan.lock"));
  ASSERT_TRUE(QFile::remove(lock));
  ASSERT_TRUE(QFile::remove(running.socketPath()));

  ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(running.socketPath()) && QFileInfo::exists(lock); }));
  const QUrl pay(QStringLiteral("zelvo://pay/result?status=ok"));
  EXPECT_EQ(launch({pay}), true);
  ASSERT_TRUE(activated.count() > 0 || activated.wait(5000));
  EXPECT_EQ(activated.last().at(0).value<QList<QUrl>>(), QList<QUrl>{pay});
}

// A launch that takes a new lock file before the running app has taken it back (the lock file alone
// was removed) hands over to the app that answers on the socket: no second app, and the running
// one's socket stays.
TEST_F(SingleInstanceChannelTest, ALaunchThatTookTheLockFirstHandsOverToTheRunningOne) {
  SingleInstanceChannel running(dir.path());
  ASSERT_EQ(running.claim(), SingleInstanceChannel::Role::primary);
  QSignalSpy activated(&running, &SingleInstanceChannel::activated);
  const QString lock = dir.filePath(QStringLiteral("tivolan.lock"));
  ASSERT_TRUE(QFile::remove(lock));

  // No event of the running one runs before this launch claims: it has not noticed the removal.
  const QUrl pay(QStringLiteral("zelvo://pay/result?status=ok"));
  EXPECT_EQ(launch({pay}), true);
  ASSERT_TRUE(activated.count() > 0 || activated.wait(5000));
  EXPECT_EQ(activated.last().at(0).value<QList<QUrl>>(), QList<QUrl>{pay});
  EXPECT_TRUE(running.isListening());
  EXPECT_TRUE(QFileInfo::exists(running.socketPath()));
  // The running one holds the lock again.
  EXPECT_TRUE(waitUntil([&] { return InstanceLock(lock).tryLock() == InstanceLock::Result::heldByAnother; }));
}

// A launch while the running app quits does not hand its URLs to an app on its way out: it waits for
// the lock, and runs the app itself once the other one is gone.
TEST_F(SingleInstanceChannelTest, ALaunchDuringAQuitRunsTheAppOnceTheRunningOneIsGone) {
  auto running = std::make_unique<SingleInstanceChannel>(dir.path());
  ASSERT_EQ(running->claim(), SingleInstanceChannel::Role::primary);
  running->stopListening();
  EXPECT_FALSE(QFileInfo::exists(running->socketPath()));

  SingleInstanceChannel later(dir.path());
  ASSERT_EQ(later.claim(), SingleInstanceChannel::Role::secondary);
  QSignalSpy finished(&later, &SingleInstanceChannel::handOverFinished);
  later.handOver({QUrl(QStringLiteral("zelvo://pay/result?status=ok"))});
  running.reset();
  ASSERT_TRUE(finished.wait(5000));
  EXPECT_EQ(finished.at(0).at(0).value<SingleInstanceChannel::HandOver>(), SingleInstanceChannel::HandOver::tookOver);
  EXPECT_EQ(later.role(), SingleInstanceChannel::Role::primary);
  EXPECT_TRUE(later.isListening());
}

TEST(SingleInstanceMessage, DecodeKeepsOnlyURLsWithASchemeAfterTheHeader) {
  const QList<QUrl> urls{QUrl(QStringLiteral("zelvo://pay/result?status=ok")),
                         QUrl(QStringLiteral("zelvo://account/delete/result"))};
  EXPECT_EQ(SingleInstanceChannel::decode(SingleInstanceChannel::encode(urls)), urls);
  EXPECT_TRUE(SingleInstanceChannel::decode("zelvo://pay/result?status=ok\n").isEmpty());  // no header
  const QByteArray mixed = SingleInstanceChannel::encode({}) + "no scheme\n\n%zz://bad\nzelvo://ok\n";
  EXPECT_EQ(SingleInstanceChannel::decode(mixed), QList<QUrl>{QUrl(QStringLiteral("zelvo://ok"))});
}

}  // namespace
