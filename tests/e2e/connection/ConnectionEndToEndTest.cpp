// The whole road of one connection: the real state machine and process manager start the real
// vesk-client from the build tree against the test node, with a file-backed system proxy and
// IP-echo services on loopback; traffic through the core is counted; disconnecting gives the
// proxy file back byte for byte.
#include "Connection/VPNManager.h"
#include "Connection/VeskProcessManager.h"
#include "Platform/Clock.h"
#include "Platform/file/FileSystemProxy.h"

#include "support/EndToEndHelpers.h"
#include "support/LoopbackServer.h"
#include "support/ManagerOnTestNode.h"
#include "support/WaitUntil.h"

#include "NodeProcess.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

TEST(ConnectionEndToEnd, ConnectsCountsTrafficAndRestoresTheProxy) {
  auto node = vesk::testing::NodeProcess::start({});
  ASSERT_TRUE(node) << "test node did not start";

  QTemporaryDir dir;
  const QString proxyPath = dir.filePath("proxy.json");
  ASSERT_TRUE(writeStartingProxyFile(proxyPath));
  const QByteArray before = readAll(proxyPath);

  LoopbackEchoServices echo;
  // Sends 100 kB and holds the connection until the client closes it, so the transfer is still
  // there when the once-a-second sample looks.
  LoopbackServer bulk([](int fd, const std::string&) {
    LoopbackServer::sendAll(fd, std::string(100 * 1000, 'z'));
    LoopbackServer::readExactly(fd, 1);
  });

  VeskProcessManager vesk(loopbackVeskDependencies(QStringLiteral(VESK_CLIENT_DIR), proxyPath, dir.path(), echo));
  QStringList log;
  vesk.setOnLog([&](const QString& line) { log << line; });

  ManagerOnTestNode rig(vesk);
  VPNManager& manager = rig.manager;
  QList<ConnectionSessionStats> sessions;
  QObject::connect(&manager, &VPNManager::sessionEnded, [&](const ConnectionSessionStats& s) { sessions << s; });
  manager.connect(ManagerOnTestNode::nodeServer(*node.value()));
  ASSERT_TRUE(waitUntil([&] { return manager.status() != VPNStatus::connecting; }, 25s))
      << log.join('\n').toStdString();
  ASSERT_EQ(manager.status(), VPNStatus::connected) << manager.lastErrorText().toStdString() << "\n"
                                                    << log.join('\n').toStdString();
  const int port = vesk.currentPort().value_or(0);
  // The probe reached the echo services through the real core and judged the exit.
  const QStringList probeLines = log.filter("[probe] ");
  ASSERT_EQ(probeLines.size(), 1) << log.join('\n').toStdString();
  EXPECT_TRUE(probeLines[0].contains(" baseline=127.0.0.1 cn=OK(198.51.100.20,")) << probeLines[0].toStdString();
  EXPECT_TRUE(probeLines[0].endsWith(" result=PASS")) << probeLines[0].toStdString();
  EXPECT_EQ(
      FileSystemProxy(proxyPath).read("Wi-Fi"),
      (ProxyServiceState{.service = "Wi-Fi", .enabled = true, .server = "localhost", .port = QString::number(port)}));

  // The session counts from its first counter sample on.
  QSignalSpy samples(&manager, &VPNManager::sessionStatsChanged);
  ASSERT_TRUE(waitUntil([&] { return samples.count() >= 1; }, 5s)) << "no counter sample of the core";

  // Traffic through the core's SOCKS5 port shows in the session figures.
  const int app = socks5Connect(port, bulk.port());
  ASSERT_GE(app, 0);
  EXPECT_EQ(LoopbackServer::readExactly(app, 100 * 1000).size(), 100u * 1000);
  EXPECT_TRUE(waitUntil([&] { return manager.sessionStats().totalDownBytes >= 100u * 1000; }, 5s))
      << manager.sessionStats().totalUpBytes << " up, " << manager.sessionStats().totalDownBytes << " down";
  ::close(app);

  manager.disconnect("user");
  // Disconnecting lasts until the proxy settings are back.
  ASSERT_TRUE(waitUntil([&] { return manager.status() == VPNStatus::disconnected; }));
  EXPECT_EQ(readAll(proxyPath), before);
  ASSERT_EQ(sessions.size(), 1);
  EXPECT_GT(sessions[0].totalUpBytes + sessions[0].totalDownBytes, 0u);
  EXPECT_TRUE(waitUntil([&] { return vesk.exitStatus().has_value(); }));
}

}  // namespace
