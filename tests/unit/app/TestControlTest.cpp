// The benchmark's command channel against a window shaped like the app's: its commands reach the
// window, the root view and the view models by the names the app gives them, and a wrong command
// says why instead of doing something else.
#include "App/TestControl.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

namespace {

// The names TestControl relies on: the window's showSplash, consent and reopen(); the root view
// (objectName "rootView") with its sheet flags, tab and view models.
constexpr auto kWindow = R"(
import QtQuick
Window {
    property bool showSplash: true
    property QtObject consent: QtObject { property int agreed: 0; function agree() { agreed++ } }
    property int reopened: 0
    function reopen() { reopened++ }
    width: 100; height: 100
    Item {
        objectName: "rootView"
        property int selectedTab: 1
        property bool showAuthSheet: false
        property bool showNodeSheet: true
        property QtObject auth: QtObject {
            property string loginMode; property string loginEmail; property string loginPassword
            property bool agreedToTerms: false; property bool isLoggedIn: false; property bool isEnteringHome: false
            property int logins: 0
            function loginWithEmail() { logins++ }
        }
        property QtObject vpn: QtObject {
            property bool isConnected: false; property bool isConnecting: false
            property string downloadSpeed: "12 KB/s"; property string uploadSpeed: "3 KB/s"
            property int toggles: 0
            function toggleConnection() { toggles++ }
        }
        property QtObject nodes: QtObject {
            property ListModel servers: ListModel { ListElement { name: "A" } ListElement { name: "B" } }
            property ListModel serverGroups: ListModel {
                ListElement { uuid: "G1"; isExpanded: false }
                ListElement { uuid: "G2"; isExpanded: true }
                ListElement { uuid: "G3"; isExpanded: false }
            }
            property var expanded: []
            function toggleGroupExpansion(uuid: string) { expanded = expanded.concat([uuid]) }
        }
        property QtObject membership: QtObject { property int state: 1 }
    }
})";

// Builds a fresh window and channel for each test, so property changes and call counters never
// carry over from one test to the next.
class TestControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QQmlComponent component(&engine);
    component.setData(kWindow, QUrl());
    // The cast gives null both when the component could not be created and when its root is not a
    // window. The window is owned by the fixture from here on.
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    // A fatal failure here leaves SetUp at once, before the window is dereferenced, and GoogleTest
    // then skips the test body.
    ASSERT_TRUE(window) << component.errorString().toStdString();
    control = std::make_unique<TestControl>(*window);
    root = window->findChild<QObject*>(QStringLiteral("rootView"));
    auth = root->property("auth").value<QObject*>();
    vpn = root->property("vpn").value<QObject*>();
    nodes = root->property("nodes").value<QObject*>();
  }

  // Members are destroyed in reverse order: the control goes before the window it refers to, and
  // the engine outlives the objects created with it.
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  std::unique_ptr<TestControl> control;
  // These four are borrowed from the window's object tree and are valid only as long as the window
  // is.
  QObject* root = nullptr;
  QObject* auth = nullptr;
  QObject* vpn = nullptr;
  QObject* nodes = nullptr;
};

TEST_F(TestControlTest, HomeAgreesEndsTheSplashAndShowsTheHomeTabAlone) {
  // The window starts with the splash up, tab 1 selected and the node sheet open, so each check
  // below needs a real change made by this one command.
  EXPECT_EQ(control->run("home"), "ok home");
  EXPECT_EQ(window->property("consent").value<QObject*>()->property("agreed").toInt(), 1);
  EXPECT_FALSE(window->property("showSplash").toBool());
  EXPECT_EQ(root->property("selectedTab").toInt(), 0);
  EXPECT_FALSE(root->property("showNodeSheet").toBool());

  EXPECT_EQ(control->run("sheet signin"), "ok sheet signin");
  EXPECT_TRUE(root->property("showAuthSheet").toBool());
  // Opening one sheet closes the other: the sign-in sheet opened just before must be gone without
  // a "sheet none" in between.
  EXPECT_EQ(control->run("sheet nodes"), "ok sheet nodes");
  EXPECT_FALSE(root->property("showAuthSheet").toBool());
  EXPECT_TRUE(root->property("showNodeSheet").toBool());
  EXPECT_EQ(control->run("sheet none"), "ok sheet none");
  EXPECT_FALSE(root->property("showAuthSheet").toBool());
  EXPECT_FALSE(root->property("showNodeSheet").toBool());
}

TEST_F(TestControlTest, NodesExpandOpensOnlyTheClosedGroups) {
  // G2 is already open, and toggling it would close it. The 2 in the answer counts the groups
  // toggled, G1 and G3, not the three that exist.
  EXPECT_EQ(control->run("nodes expand"), "ok nodes expand 2");
  EXPECT_EQ(nodes->property("expanded").toStringList(), (QStringList{"G1", "G3"}));
}

TEST_F(TestControlTest, SignInTakesAPasswordWithSpaces) {
  // Only the first space after the address separates; everything behind it is the password, so
  // "correct horse" arrives in one piece.
  EXPECT_EQ(control->run("sign-in user@example.com correct horse"), "ok sign-in");
  EXPECT_EQ(auth->property("loginMode").toString(), "password");
  EXPECT_EQ(auth->property("loginEmail").toString(), "user@example.com");
  EXPECT_EQ(auth->property("loginPassword").toString(), "correct horse");
  EXPECT_TRUE(auth->property("agreedToTerms").toBool());
  EXPECT_EQ(auth->property("logins").toInt(), 1);
}

TEST_F(TestControlTest, ConnectAndDisconnectOnlyToggleWhenTheyWouldChangeSomething) {
  // A command that has nothing to do still answers ok, so a script may send it without asking for
  // the state first.
  EXPECT_EQ(control->run("disconnect"), "ok disconnect");
  EXPECT_EQ(vpn->property("toggles").toInt(), 0) << "nothing to end";
  EXPECT_EQ(control->run("connect"), "ok connect");
  EXPECT_EQ(vpn->property("toggles").toInt(), 1);
  vpn->setProperty("isConnecting", true);
  EXPECT_EQ(control->run("connect"), "ok connect");
  EXPECT_EQ(vpn->property("toggles").toInt(), 1) << "already on its way";
  // An attempt still under way counts as something to end, so disconnect toggles here although
  // isConnected is still false.
  EXPECT_EQ(control->run("disconnect"), "ok disconnect");
  EXPECT_EQ(vpn->property("toggles").toInt(), 2);
}

TEST_F(TestControlTest, StateNamesWhatTheScriptsWaitFor) {
  // The speeds lose their inner space ("12 KB/s" becomes "12KB/s"), which keeps each key=value
  // pair free of spaces and lets the answer be split on them. The count nodes=2 comes from the two
  // servers, not the three groups, and nodeSheet=1 from the sheet being open at the start.
  EXPECT_EQ(control->run("state"),
            "ok state visibility=0 connected=0 download=12KB/s upload=3KB/s signedIn=0 "
            "enteringHome=0 membership=1 signInSheet=0 nodeSheet=1 nodes=2 webViewer=0");
}

TEST_F(TestControlTest, WindowCommands) {
  EXPECT_EQ(control->run("window show"), "ok window show");
  // Showing goes through the window's own reopen() function, which here only counts its calls.
  EXPECT_EQ(window->property("reopened").toInt(), 1);
  EXPECT_EQ(control->run("window hide"), "ok window hide");
  EXPECT_FALSE(window->isVisible());
}

TEST_F(TestControlTest, WrongCommandsSayWhy) {
  // A known command with a missing or wrong argument answers with what it takes, and an unknown
  // one is named back. "web close" is well formed, so its error is about the state instead: there
  // is no viewer to close.
  const std::pair<const char*, const char*> rows[] = {
      {"dance", "error unknown command: dance"},
      {"sheet picker", "error sheet takes signin, nodes or none"},
      {"nodes", "error nodes takes expand"},
      {"sign-in user@example.com", "error sign-in takes EMAIL PASSWORD"},
      {"window fullscreen", "error window takes hide, minimise or show"},
      {"web close", "error no web viewer is open"},
      {"web", "error web takes open URL or close"},
  };
  for (const auto& [command, answer] : rows) EXPECT_EQ(control->run(command), answer) << command;
  // The sign-in row without a password must be turned down before any login is started.
  EXPECT_EQ(auth->property("logins").toInt(), 0);
}

}  // namespace
