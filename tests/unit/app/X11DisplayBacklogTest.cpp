#include "Platform/linux/X11DisplayBacklog.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

#include <xcb/xcb.h>

namespace {

// A private X server of its own (on a display number it picks), so the test can stop it.
class PrivateXServer {
 public:
  PrivateXServer() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) return;
    m_server.start(
        program, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                  QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("64x64x24")});
    if (!m_server.waitForStarted(10000)) return;
    // It writes its display number once it is ready for clients.
    if (!QTest::qWaitFor([&] { return m_server.canReadLine(); }, 20000)) return;
    m_display = QStringLiteral(":") + QString::fromLatin1(m_server.readLine()).trimmed();
  }
  ~PrivateXServer() {
    m_server.kill();
    m_server.waitForFinished(5000);
  }
  QString display() const { return m_display; }
  void pause() { ::kill(static_cast<pid_t>(m_server.processId()), SIGSTOP); }
  void resume() { ::kill(static_cast<pid_t>(m_server.processId()), SIGCONT); }

 private:
  QProcess m_server;
  QString m_display;
};

}  // namespace

// The backlog follows the server: nothing before a frame; after one, behind until the server has
// answered, which a stopped server never does; asking never waits for it.
TEST(X11DisplayBacklog, BehindUntilTheServerHasTakenInTheFrame) {
  PrivateXServer server;
  if (server.display().isEmpty()) GTEST_SKIP() << "no Xvfb to run a private X server";
  xcb_connection_t* connection = xcb_connect(server.display().toLatin1().constData(), nullptr);
  ASSERT_EQ(xcb_connection_has_error(connection), 0);
  {
    X11DisplayBacklog backlog(connection);
    EXPECT_FALSE(backlog.behind()) << "no frame sent yet";

    backlog.frameSent();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !backlog.behind(); }, 5000));

    server.pause();
    backlog.frameSent();
    QTest::qWait(100);
    EXPECT_TRUE(backlog.behind()) << "a stopped server has not answered";
    server.resume();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !backlog.behind(); }, 5000));

    // A question still open when the backlog goes is dropped, not left in the connection's queue.
    server.pause();
    backlog.frameSent();
    server.resume();
  }
  xcb_disconnect(connection);
}
