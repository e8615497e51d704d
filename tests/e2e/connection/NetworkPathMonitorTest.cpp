// The Linux network path monitors against real sources: the kernel's routing table in a network
// namespace this test creates (its only link has no peer up, so nothing is sent anywhere), and a
// stand-in NetworkManager on a private bus.
#include <QtGlobal>
#ifdef Q_OS_LINUX
#include "Platform/linux/LinuxNetworkPathMonitor.h"
#include "Platform/linux/NetlinkNetworkPathMonitor.h"
#include "Platform/linux/NetworkManagerPathMonitor.h"

#include "support/PrivateBus.h"
#include "support/WaitUntil.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>

#include <sched.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <vector>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

void PrintTo(const NetworkPath& path, std::ostream* os) {
  *os << "{satisfied=" << path.satisfied << " wifi=" << path.usesWifi << " cellular=" << path.usesCellular << "}";
}

namespace {

using namespace std::chrono_literals;

const NetworkPath offline{.satisfied = false};
const NetworkPath online{.satisfied = true};

struct Readings {
  NetworkPathMonitor::Handler handler() {
    return [this](const NetworkPath& path) { seen.push_back(path); };
  }
  bool waitFor(const NetworkPath& expected) {
    return waitUntil([&] { return !seen.empty() && seen.back() == expected; }, 10s);
  }
  std::vector<NetworkPath> seen;
};

bool ip(const QStringList& arguments) { return QProcess::execute(QStringLiteral("ip"), arguments) == 0; }

class RouteTableTest : public testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty()) GTEST_SKIP() << "iproute2 is not installed";
    // This process (and the ip commands it runs) moves into a namespace of its own, which starts
    // with no routes at all.
    if (::unshare(CLONE_NEWNET) != 0) GTEST_SKIP() << "no network namespace allowed here: " << std::strerror(errno);
    // A dummy link where the kernel has the module, else one end of a veth pair whose other end
    // stays down: either way nothing can leave it.
    if (!ip({"link", "add", "tivolan0", "type", "dummy"})) {
      ASSERT_TRUE(ip({"link", "add", "tivolan0", "type", "veth", "peer", "name", "tivolan1"}));
    }
    ASSERT_TRUE(ip({"link", "set", "tivolan0", "up"}));
    ASSERT_TRUE(ip({"address", "add", "192.0.2.1/24", "dev", "tivolan0"}));
    ASSERT_TRUE(ip({"-6", "address", "add", "2001:db8::1/64", "dev", "tivolan0", "nodad"}));
  }
};

TEST_F(RouteTableTest, SatisfiedExactlyWhileADefaultRouteOfTheMainTableExists) {
  // With no system bus to ask, the Linux monitor reads the routes.
  LinuxNetworkPathMonitor monitor([] {
    return QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
  });
  Readings readings;
  monitor.start(readings.handler());
  ASSERT_TRUE(readings.waitFor(offline));

  // None of these is a way out.
  ASSERT_TRUE(ip({"route", "add", "unreachable", "default", "metric", "50"}));
  ASSERT_TRUE(ip({"route", "add", "default", "via", "192.0.2.254", "table", "100"}));
  ASSERT_TRUE(ip({"route", "add", "198.51.100.0/24", "via", "192.0.2.254"}));

  ASSERT_TRUE(ip({"route", "add", "default", "via", "192.0.2.254"}));
  ASSERT_TRUE(readings.waitFor(online));
  ASSERT_TRUE(ip({"route", "del", "default", "via", "192.0.2.254"}));
  ASSERT_TRUE(readings.waitFor(offline));

  ASSERT_TRUE(ip({"-6", "route", "add", "default", "via", "2001:db8::ff", "dev", "tivolan0"}));
  ASSERT_TRUE(readings.waitFor(online));
  // Two default routes: losing one leaves the other.
  ASSERT_TRUE(ip({"route", "add", "default", "via", "192.0.2.254", "metric", "10"}));
  ASSERT_TRUE(ip({"-6", "route", "del", "default", "via", "2001:db8::ff", "dev", "tivolan0"}));
  ASSERT_TRUE(ip({"route", "replace", "default", "via", "192.0.2.253", "metric", "10"}));
  ASSERT_TRUE(ip({"route", "del", "default", "via", "192.0.2.253", "metric", "10"}));
  ASSERT_TRUE(readings.waitFor(offline));

  // Only changes are reported.
  EXPECT_EQ(readings.seen, (std::vector{offline, online, offline, online, offline}));
}

TEST_F(RouteTableTest, CancelledMonitorReportsNothingMore) {
  NetlinkNetworkPathMonitor cancelled;
  NetlinkNetworkPathMonitor witness;
  Readings cancelledReadings;
  Readings witnessReadings;
  cancelled.start(cancelledReadings.handler());
  witness.start(witnessReadings.handler());
  ASSERT_TRUE(cancelledReadings.waitFor(offline));
  ASSERT_TRUE(witnessReadings.waitFor(offline));

  cancelled.cancel();
  ASSERT_TRUE(ip({"route", "add", "default", "via", "192.0.2.254"}));
  // The witness hears of the change through the same kernel notifications.
  ASSERT_TRUE(witnessReadings.waitFor(online));
  EXPECT_EQ(cancelledReadings.seen, std::vector{offline});
}

// Answers GetAll with its properties and sends NetworkManager's change signals when told to.
class FakeNetworkManager final : public QDBusVirtualObject {
 public:
  explicit FakeNetworkManager(QDBusConnection bus, QVariantMap properties)
      : m_bus(std::move(bus)), m_properties(std::move(properties)) {}
  bool publish() {
    return m_bus.registerVirtualObject(NetworkManagerPathMonitor::objectPath, this) &&
           m_bus.registerService(NetworkManagerPathMonitor::serviceName);
  }
  bool withdraw() { return m_bus.unregisterService(NetworkManagerPathMonitor::serviceName); }
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties") ||
        message.member() != QLatin1String("GetAll")) {
      return false;
    }
    connection.send(message.createReply(QVariant::fromValue(m_properties)));
    return true;
  }
  void propertiesChanged(const QString& interface, const QVariantMap& changed) {
    propertiesChanged(m_bus, interface, changed);
  }
  static void propertiesChanged(QDBusConnection bus, const QString& interface, const QVariantMap& changed) {
    auto signal = QDBusMessage::createSignal(NetworkManagerPathMonitor::objectPath,
                                             QStringLiteral("org.freedesktop.DBus.Properties"),
                                             QStringLiteral("PropertiesChanged"));
    signal << interface << changed << QStringList{};
    bus.send(signal);
  }
  void stateChanged(quint32 state) {
    auto signal = QDBusMessage::createSignal(NetworkManagerPathMonitor::objectPath,
                                             NetworkManagerPathMonitor::serviceName, QStringLiteral("StateChanged"));
    signal << state;
    m_bus.send(signal);
  }

 private:
  QDBusConnection m_bus;
  QVariantMap m_properties;
};

QVariantMap state(quint32 value) { return {{QStringLiteral("State"), QVariant::fromValue(value)}}; }

const QVariantMap disconnected{{QStringLiteral("State"), QVariant::fromValue(quint32{20})},
                               {QStringLiteral("PrimaryConnectionType"), QString()}};

TEST(NetworkManagerPath, FollowsStateTypeAndRestartsOfItsOwnerUntilCancelled) {
  PrivateBus bus;
  if (!bus.running()) GTEST_SKIP() << "dbus-daemon is not installed";
  FakeNetworkManager networkManager(bus.connect(QStringLiteral("service")),
                                    {{QStringLiteral("State"), QVariant::fromValue(quint32{70})},
                                     {QStringLiteral("PrimaryConnectionType"), QStringLiteral("802-11-wireless")},
                                     {QStringLiteral("Devices"), QStringList{}}});
  ASSERT_TRUE(networkManager.publish());

  // The Linux monitor finds NetworkManager on the bus: only it knows the link is Wi-Fi.
  const QDBusConnection client = bus.connect(QStringLiteral("client"));
  LinuxNetworkPathMonitor monitor([client] { return client; });
  NetworkManagerPathMonitor witness(client);
  Readings readings;
  Readings witnessReadings;
  monitor.start(readings.handler());
  witness.start(witnessReadings.handler());
  const NetworkPath wifi{.satisfied = true, .usesWifi = true};
  ASSERT_TRUE(readings.waitFor(wifi));

  networkManager.propertiesChanged(NetworkManagerPathMonitor::serviceName, disconnected);
  ASSERT_TRUE(readings.waitFor(offline));
  // Another interface's properties of the same names say nothing about the path.
  networkManager.propertiesChanged(QStringLiteral("org.freedesktop.NetworkManager.Device"), state(70));
  networkManager.propertiesChanged(
      NetworkManagerPathMonitor::serviceName,
      {{QStringLiteral("State"), QVariant::fromValue(quint32{70})}, {QStringLiteral("PrimaryConnectionType"), "gsm"}});
  const NetworkPath cellular{.satisfied = true, .usesCellular = true};
  ASSERT_TRUE(readings.waitFor(cellular));
  networkManager.stateChanged(50);
  const NetworkPath localCellular{.satisfied = false, .usesCellular = true};
  ASSERT_TRUE(readings.waitFor(localCellular));

  // Another client of the bus sends NetworkManager's signal: it is not NetworkManager.
  FakeNetworkManager::propertiesChanged(bus.connect(QStringLiteral("impostor")), NetworkManagerPathMonitor::serviceName,
                                        disconnected);
  // NetworkManager restarts under a new unique name, now on Ethernet: read afresh.
  ASSERT_TRUE(networkManager.withdraw());
  FakeNetworkManager restarted(bus.connect(QStringLiteral("restarted")),
                               {{QStringLiteral("State"), QVariant::fromValue(quint32{70})},
                                {QStringLiteral("PrimaryConnectionType"), QStringLiteral("802-3-ethernet")}});
  ASSERT_TRUE(restarted.publish());
  ASSERT_TRUE(readings.waitFor(online));
  EXPECT_EQ(readings.seen, (std::vector{wifi, offline, cellular, localCellular, online}));

  monitor.cancel();
  restarted.propertiesChanged(NetworkManagerPathMonitor::serviceName, disconnected);
  ASSERT_TRUE(witnessReadings.waitFor(offline));
  EXPECT_EQ(readings.seen.size(), 5U);
}

}  // namespace
#endif  // Q_OS_LINUX
