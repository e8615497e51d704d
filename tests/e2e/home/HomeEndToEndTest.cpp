// The connection and node list view models on the app's own road: the node list from the fake
// service, the real latency probe, VPNManager and vesk-client from the build tree against the test
// node, a file-backed system proxy and IP-echo services on loopback. It connects to the automatic route,
// shows the speeds while a transfer runs through the core and gives the proxy file back.
#include "API/APIClient.h"
#include "API/AppSettings.h"
#include "API/AuthService.h"
#include "API/BundleConfiguration.h"
#include "API/DeviceIdentity.h"
#include "API/KeychainManager.h"
#include "API/NodeService.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "Connection/VPNManager.h"
#include "Connection/VeskProcessManager.h"
#include "Home/VPNViewModel.h"
#include "Nodes/NodeListViewModel.h"
#include "Nodes/TCPPingService.h"
#include "Platform/Clock.h"

#include "NodeProcess.h"
#include "support/AwaitTask.h"
#include "support/ConnectionFakes.h"
#include "support/EndToEndHelpers.h"
#include "support/FakeService.h"
#include "support/LoopbackServer.h"
#include "support/WaitUntil.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace std::chrono_literals;

QString hex(const std::array<std::uint8_t, 32>& bytes) {
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes.data()), bytes.size()).toHex());
}

TEST(HomeEndToEnd, ConnectsToTheListedNodeShowsSpeedsAndRestoresTheProxy) {
  auto node = vesk::testing::NodeProcess::start({"--exit-address", "127.0.0.2"});
  ASSERT_TRUE(node) << "test node did not start";
  const QString endpoint =
      QStringLiteral("%1:%2").arg(QString::fromStdString(node.value()->host())).arg(node.value()->port());
  FakeService service({QStringLiteral("--node-endpoint"), endpoint, QStringLiteral("--session-id"),
                       QStringLiteral("1234abcd"), QStringLiteral("--session-key"), hex(vesk::testing::testKey())});

  // Sign in at the fake service as the app does, for the token and the session credentials.
  const AppConfig config{BundleConfiguration(QString()),
                         APIEnvironmentOverride{QStringLiteral("e2e"), service.baseURL(), service.secret()}};
  QNetworkAccessManager network;
  auto client = std::make_shared<APIClient>(config, network, std::chrono::seconds(10));
  auto store = std::make_shared<KeychainManager>(QString::fromLatin1(KeychainManager::defaultService),
                                                 std::make_shared<InMemoryKeychainBackend>());
  auto device = std::make_shared<DeviceIdentity>(store, [] { return QStringLiteral("e2e"); });
  AuthService auth(client, device);
  const TokenResponse session = await(auth.login(QStringLiteral("user@example.com"), QStringLiteral("correct horse")));

  QTemporaryDir dir;
  const QString proxyPath = dir.filePath("proxy.json");
  ASSERT_TRUE(writeStartingProxyFile(proxyPath));
  const QByteArray before = readAll(proxyPath);
  LoopbackEchoServices echo;
  // Streams until the client closes, so every once-a-second sample sees bytes coming down.
  std::atomic<bool> streaming{true};
  LoopbackServer bulk([&](int fd, const std::string&) {
    const std::string chunk(64 * 1000, 'z');
    while (streaming) {
      if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) <= 0) return;
      std::this_thread::sleep_for(50ms);
    }
  });

  VeskProcessManager vesk(loopbackVeskDependencies(QStringLiteral(VESK_CLIENT_DIR), proxyPath, dir.path(), echo));

  InMemoryKeychain keychain;
  keychain.storeSession(session.sessionID, QString::fromStdString(session.sessionKey));
  RecordingAnalytics analytics;
  FakeConflictDetector detector;
  SystemClock clock;
  // The app's readiness delay: the one probe has to find the core listening on a loaded machine too.
  VPNManager manager(keychain, vesk, 30, 3, analytics, detector, clock);
  AppSettings settings(dir.filePath("settings.ini"));
  NodeListViewModel nodes(
      NodeListViewModel::Dependencies{.nodeService = std::make_shared<NodeService>(client),
                                      .pingService = std::make_shared<TCPPingService>(),
                                      .latencyMeasurer = nullptr,
                                      .latencyStore = nullptr,
                                      .defaults = settings,
                                      .clock = clock,
                                      .language = [] { return AppLanguage(AppLanguage::english); }});
  VPNViewModel vm(VPNViewModel::Dependencies{
      .manager = manager, .nodes = nodes, .defaults = settings, .clock = clock, .language = [] {
        return AppLanguage(AppLanguage::english);
      }});

  // The list, then the full test of a load: the node gets a measured latency.
  await(nodes.loadNodes(QString::fromStdString(session.token), false));
  ASSERT_FALSE(nodes.nodeLoadFailed());
  ASSERT_EQ(nodes.servers().size(), 1u);
  ASSERT_TRUE(waitUntil([&] { return nodes.servers()[0].pingStatus.isResult(); }, 15s));
  ASSERT_TRUE(nodes.autoRouteServer().has_value());

  vm.toggleConnection();
  ASSERT_TRUE(waitUntil([&] { return vm.isConnected() || vm.hasConnectionError(); }, 25s));
  ASSERT_TRUE(vm.isConnected()) << manager.lastErrorText().toStdString();
  EXPECT_EQ(vm.buttonText(), qtTrId("vpn.disconnect"));
  const int port = vesk.currentPort().value_or(0);

  const int app = socks5Connect(port, bulk.port());
  ASSERT_GE(app, 0);
  std::atomic<bool> reading{true};
  std::thread reader([&] {
    char buffer[64 * 1024];
    while (reading && ::recv(app, buffer, sizeof buffer, 0) > 0) {
    }
  });
  EXPECT_TRUE(waitUntil([&] { return vm.downloadSpeed() != QStringLiteral("0 KB/s"); }, 10s))
      << "speeds stayed at " << vm.downloadSpeed().toStdString();
  EXPECT_TRUE(waitUntil([&] { return vm.formattedTime() != QStringLiteral("00:00:00"); }, 5s));
  streaming = false;
  reading = false;
  ::shutdown(app, SHUT_RDWR);
  reader.join();
  ::close(app);

  vm.toggleConnection();
  ASSERT_TRUE(waitUntil([&] { return vm.status() == VPNStatus::disconnected; }, 10s));
  EXPECT_EQ(readAll(proxyPath), before);
  EXPECT_TRUE(waitUntil([&] { return vesk.exitStatus().has_value(); }));
}

}  // namespace
