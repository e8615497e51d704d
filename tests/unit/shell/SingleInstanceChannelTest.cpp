/*
 * Runs several SingleInstanceChannel objects in one process to play an application that is started
 * more than once. Channels built on the same folder meet at one socket: the first claim becomes
 * primary, and later ones hand their URLs over, which the primary announces through activated. The
 * message format is also tested alone through encode and decode. Delivery needs the event loop, so
 * the tests wait on a signal spy after a handover.
 */
#include "App/SingleInstanceChannel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

class SingleInstanceChannelTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
};

TEST_F(SingleInstanceChannelTest, SecondLaunchHandsItsURLsToTheRunningOne) {
  SingleInstanceChannel running(dir.path());
  ASSERT_EQ(running.claimOrHandOver({}), SingleInstanceChannel::Role::primary);
  QSignalSpy activated(&running, &SingleInstanceChannel::activated);

  const QUrl pay(QStringLiteral("zelvo://pay/result?status=success&order_no=A%201"));
  SingleInstanceChannel second(dir.path());
  EXPECT_EQ(second.claimOrHandOver({pay}), SingleInstanceChannel::Role::handedOver);
  // wait() only counts a signal emitted while it runs, so the handover above has to return before
  // the primary announces anything.
  ASSERT_TRUE(activated.wait(5000));
  // The escaped space in "A%201" must survive the trip, as the received URL is compared whole.
  EXPECT_EQ(activated.at(0).at(0).value<QList<QUrl>>(), QList<QUrl>{pay});

  // A plain second start only asks to be shown.
  SingleInstanceChannel third(dir.path());
  EXPECT_EQ(third.claimOrHandOver({}), SingleInstanceChannel::Role::handedOver);
  ASSERT_TRUE(activated.wait(5000));
  EXPECT_TRUE(activated.at(1).at(0).value<QList<QUrl>>().isEmpty());
}

TEST_F(SingleInstanceChannelTest, SocketIsPrivateAndALeftoverFileDoesNotBlockTheNextStart) {
  {
    // An ordinary file takes the socket's place. The inner block closes it before the channel
    // starts, leaving only the name behind.
    QFile leftover(dir.filePath(QStringLiteral("tivolan.sock")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  }
  SingleInstanceChannel running(dir.path());
  ASSERT_EQ(running.claimOrHandOver({}), SingleInstanceChannel::Role::primary);
  const QFileInfo socket(running.socketPath());
  EXPECT_EQ(socket.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
}

TEST_F(SingleInstanceChannelTest, GarbageFromAPeerIsNotTakenForURLs) {
  SingleInstanceChannel running(dir.path());
  ASSERT_EQ(running.claimOrHandOver({}), SingleInstanceChannel::Role::primary);
  QSignalSpy activated(&running, &SingleInstanceChannel::activated);
  QLocalSocket peer;
  peer.connectToServer(running.socketPath());
  ASSERT_TRUE(peer.waitForConnected(2000));
  // An encoded empty message followed by maxMessageBytes of filler is longer than the limit,
  // although it begins like a real one.
  peer.write(SingleInstanceChannel::encode({}) + QByteArray(SingleInstanceChannel::maxMessageBytes, 'x'));
  peer.disconnectFromServer();

  // The next launch is still heard, and it is the only one that was.
  const QUrl pay(QStringLiteral("zelvo://pay/result?status=ok"));
  SingleInstanceChannel second(dir.path());
  EXPECT_EQ(second.claimOrHandOver({pay}), SingleInstanceChannel::Role::handedOver);
  ASSERT_TRUE(activated.wait(5000));
  // Events still queued are run first, so that a late activation from the garbage would show up in
  // the count.
  QCoreApplication::processEvents();
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated.at(0).at(0).value<QList<QUrl>>(), QList<QUrl>{pay});
}

TEST(SingleInstanceMessage, DecodeKeepsOnlyURLsWithASchemeAfterTheHeader) {
  const QList<QUrl> urls{QUrl(QStringLiteral("zelvo://pay/result?status=ok")),
                         QUrl(QStringLiteral("zelvo://account/delete/result"))};
  EXPECT_EQ(SingleInstanceChannel::decode(SingleInstanceChannel::encode(urls)), urls);
  EXPECT_TRUE(SingleInstanceChannel::decode("zelvo://pay/result?status=ok\n").isEmpty());  // no header
  // After the header come a line without a scheme, an empty line and an invalid URL. Each is
  // skipped on its own, so the good URL after them is still found.
  const QByteArray mixed = SingleInstanceChannel::encode({}) + "no scheme\n\n%zz://bad\nzelvo://ok\n";
  EXPECT_EQ(SingleInstanceChannel::decode(mixed), QList<QUrl>{QUrl(QStringLiteral("zelvo://ok"))});
}

}  // namespace
