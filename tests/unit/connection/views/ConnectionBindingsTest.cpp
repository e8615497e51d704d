// What QML binds to on the connection state machine: the status compared by name, the connected
// node, the session figures and the session node as typed values that follow every change.
#include "Connection/VPNManager.h"
#include "Platform/fake/FakeClock.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include "support/VPNManagerRig.h"

namespace {

using namespace std::chrono_literals;

// A small QML object is bound to the rig's manager, and the test drives that manager from C++
// through connect, verification, traffic samples and disconnect, reading the QML properties after
// each step. The bindings re-evaluate only when the manager signals a change, so a value altered
// silently would show up here as a stale reading. Time moves only when the test advances the
// clock, and the connection counts as made only once the pending verification is resolved.
const QByteArray kProbe = R"(
import QtQuick
import Tivolan.Connection
QtObject {
    property QtObject manager
    readonly property bool connecting: manager.status === VPNStatus.Connecting
    readonly property bool connected: manager.status === VPNStatus.Connected
    readonly property string serverName: manager.connectedServer ? manager.connectedServer.name : ""
    readonly property var serverLatency: manager.connectedServer ? manager.connectedServer.latencyMinMs : "none"
    readonly property real downBytes: manager.sessionStats.totalDownBytes
    readonly property bool sessionRunning: !isNaN(manager.sessionStats.startedAt.getTime())
    readonly property string nodeName: manager.sessionNode ? manager.sessionNode.name : ""
    readonly property var nodeLatency: manager.sessionNode ? manager.sessionNode.latencyMs : "none"
}
)";

class ConnectionBindingsTest : public testing::Test, public VPNManagerRig {};

TEST_F(ConnectionBindingsTest, QmlFollowsStatusNodeAndSessionFigures) {
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(kProbe, QUrl("qrc:/test/Probe.qml"));
  ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
  // The manager goes in as an initial property so that it is set before the bindings are first
  // evaluated; otherwise they would read the status of null.
  std::unique_ptr<QObject> probe(
      component.createWithInitialProperties({{"manager", QVariant::fromValue<QObject*>(&manager)}}));
  ASSERT_TRUE(probe);
  // An unknown property name gives an invalid QVariant, which reads as false or "", so a misspelt
  // name would still satisfy the negative checks.
  const auto read = [&](const char* name) { return probe->property(name); };

  EXPECT_FALSE(read("connecting").toBool());
  EXPECT_EQ(read("serverName").toString(), "");
  // With no session the start time is an invalid date whose getTime() is NaN, which the probe
  // turns into false.
  EXPECT_FALSE(read("sessionRunning").toBool());

  Server target;
  target.id = QUuid::createUuid();
  target.name = "HKG 1";
  target.country = "香港";
  target.ip = "10.0.0.1";
  target.port = 443;
  target.latencyMinMs = 38;
  manager.connect(target);
  EXPECT_TRUE(read("connecting").toBool());
  EXPECT_EQ(read("serverName").toString(), "HKG 1");
  EXPECT_EQ(read("serverLatency").toInt(), 38);

  clock.advance(3s);
  // The request has to be pending before it can be resolved, so the loop runs until the call has
  // been made.
  ASSERT_TRUE(waitUntil([&] { return vesk.verificationCalls() == 1; }));
  vesk.resolveVerification(1);
  ASSERT_TRUE(waitUntil([&] { return read("connected").toBool(); }));
  EXPECT_FALSE(read("connecting").toBool());
  EXPECT_TRUE(read("sessionRunning").toBool());
  EXPECT_FALSE(read("nodeName").toString().isEmpty());
  EXPECT_EQ(read("nodeLatency").toInt(), 38);

  // The first sample only sets the base: 9000 - 5000 gives the 4000 expected below, not 9000.
  manager.applyTrafficSample(100, 5000);
  clock.advance(1s);
  manager.applyTrafficSample(200, 9000);
  EXPECT_EQ(read("downBytes").toDouble(), 4000) << "grown since the first sample";

  manager.disconnect("user");
  EXPECT_FALSE(read("connected").toBool());
  EXPECT_EQ(read("serverName").toString(), "");
  EXPECT_EQ(read("serverLatency").toString(), "none");
}

}  // namespace
