// The whole road of one connection: the real state machine and process manager start the real
// vesk-client from the build tree against the test node, with a file-backed system proxy and
// IP-echo services on loopback; traffic through the core is counted; disconnecting gives the
// proxy file back byte for byte.
#include "Connection/VPNManager.h"
#include "Connection/VeskProcessManager.h"
#include "Platform/Clock.h"
#include "Platform/PlatformFactory.h"
#include "Platform/ProcessCommandRunner.h"
#include "Platform/file/FileSystemProxy.h"

#include "support/ConnectionFakes.h"
#include "support/EndToEndHelpers.h"
#include "support/LoopbackServer.h"
#include "support/WaitUntil.h"

#include "NodeProcess.h"

#include <QFile>
#include <QSignalSpy>
#include <QSysInfo>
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
  {
    QFile file(proxyPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(FileSystemProxy::render({{.service = "Wi-Fi", .enabled = true, .server = "corp", .port = "3128"},
                                        {.service = "Ethernet"}}));
  }
  const QByteArray before = readAll(proxyPath);

  // Echo services: the foreign one (and the baseline) answers the caller's address; the mainland
  // one answers an address of its own, as a mainland service reached through the tunnel would.
  LoopbackServer foreign(LoopbackServer::httpReply(""));
  LoopbackServer mainland(LoopbackServer::httpReply("var returnCitySN = {\"cip\": \"198.51.100.20\"};"));
  LoopbackServer trace(LoopbackServer::httpReply("ip=198.51.100.20\ncolo=TST\n"));
  // Sends 100 kB and holds the connection until the client closes it, so the transfer is still
  // there when the once-a-second sample looks.
  LoopbackServer bulk([](int fd, const std::string&) {
    LoopbackServer::sendAll(fd, std::string(100 * 1000, 'z'));
    LoopbackServer::readExactly(fd, 1);
  });

  VeskProcessManager::Dependencies deps;
  deps.runner = std::make_unique<ProcessCommandRunner>();
  deps.ports = PlatformFactory::makePortListenerCheck(*deps.runner);
  deps.proxy = std::make_unique<FileSystemProxy>(proxyPath);
  deps.counters = PlatformFactory::makeTrafficCounters(*deps.runner);
  deps.egressTargets = {.mainland = {{"cn", "127.0.0.1", "/cityjson", mainland.port()}},
                        .foreign = {{"f", "127.0.0.1", "/", foreign.port()}},
                        .literal = {"", "127.0.0.1", "/cdn-cgi/trace", trace.port()}};
  deps.journalPath = dir.filePath("state/proxy-journal.json");
  deps.programDirectory = QStringLiteral(VESK_CLIENT_DIR);
  deps.machine = QSysInfo::currentCpuArchitecture();
  VeskProcessManager vesk(std::move(deps));
  QStringList log;
  vesk.setOnLog([&](const QString& line) { log << line; });

  FakeKeychain keychain;
  keychain.sessionID = 0x1234abcd;
  keychain.sessionKey = QStringLiteral("a0a1a2a3a4a5a6a7a8a9aaabacadaeafb0b1b2b3b4b5b6b7b8b9babbbcbdbebf");
  FakeAnalytics analytics;
  FakeConflictDetector detector;
  SystemClock clock;
  VPNManager manager(keychain, vesk, 30, 0.3, analytics, detector, clock);
  QList<ConnectionSessionStats> sessions;
  manager.onSessionEnded = [&](const ConnectionSessionStats& s) { sessions << s; };

  Server server;
  server.id = QUuid::createUuid();
  server.name = "TST 1";
  server.ip = QString::fromStdString(node.value()->host());
  server.port = node.value()->port();
  manager.connect(server);
  ASSERT_TRUE(waitUntil([&] { return manager.status() != VPNStatus::connecting; }, 25s)) << log.join('\n').toStdString();
  ASSERT_EQ(manager.status(), VPNStatus::connected) << manager.lastErrorText().toStdString() << "\n"
                                                    << log.join('\n').toStdString();
  const int port = vesk.currentPort().value_or(0);
  // The probe reached the echo services through the real core and judged the exit.
  const QStringList probeLines = log.filter("[probe] ");
  ASSERT_EQ(probeLines.size(), 1) << log.join('\n').toStdString();
  EXPECT_TRUE(probeLines[0].contains(" baseline=127.0.0.1 cn=OK(198.51.100.20,")) << probeLines[0].toStdString();
  EXPECT_TRUE(probeLines[0].endsWith(" result=PASS")) << probeLines[0].toStdString();
  EXPECT_EQ(FileSystemProxy(proxyPath).read("Wi-Fi"),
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
  EXPECT_EQ(manager.status(), VPNStatus::disconnected);
  EXPECT_EQ(readAll(proxyPath), before);
  ASSERT_EQ(sessions.size(), 1);
  EXPECT_GT(sessions[0].totalUpBytes + sessions[0].totalDownBytes, 0u);
  EXPECT_TRUE(waitUntil([&] { return vesk.exitStatus().has_value(); }));
}

}  // namespace
