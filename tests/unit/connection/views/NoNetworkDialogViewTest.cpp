// The no-network dialog rendered headless on the real network notices: the backdrop swallows taps,
// the button lowers the view model's flag, and the picture is written under the build tree for review.
#include <QtQml/qqmlextensionplugin.h>
#include <QDir>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include "Connection/NetworkNoticeViewModel.h"
#include "Design/HanFont.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeNetworkPathMonitor.h"

#include "support/WaitUntil.h"

// The dialog is rendered in a real QQuickView on a real view model, whose clock and network
// monitor are fakes. The fixture raises the flag before it builds the scene, so a test starts with
// the dialog open and then works through clicks or the flag itself, finding items by object name.
// Animations run in real time, so their end states are awaited, while the flag is checked right
// after a click. The two macros link in the static QML plugins that the scene depends on.
Q_IMPORT_QML_PLUGIN(Tivolan_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Tivolan_DesignPlugin)

namespace {

// Since vm is a required property, creation fails unless it is among the initial properties.
const QByteArray kScene = R"(
import QtQuick
import Tivolan.Connection
Rectangle {
    width: 480; height: 640
    color: "#0a0701"
    required property NetworkNoticeViewModel vm
    NoNetworkDialog { objectName: "dialog"; viewModel: vm }
}
)";

// Members are destroyed in reverse order, so the view goes before the view model its scene was
// bound to; root goes earlier still, in TearDown.
class NoNetworkDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));  // not a default import path in Qt 6.4
    QQmlComponent component(view.engine());
    component.setData(kScene, QUrl("qrc:/test/Scene.qml"));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    notices.setShowNoNetworkDialog(true);
    root = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{QStringLiteral("vm"), QVariant::fromValue(&notices)}}));
    ASSERT_TRUE(root);
    root->setParentItem(view.contentItem());
    view.resize(480, 640);
    view.show();
    // Grabbing the picture and sending clicks both need a window that is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  }
  // setParentItem makes the view a visual parent only, not an owner, so the scene is deleted here.
  // If SetUp stopped early, root is still null and delete does nothing.
  void TearDown() override { delete root; }

  NetworkNoticeViewModel* vm() { return &notices; }
  // The offset is counted from the item's centre. A failed ASSERT leaves only this helper; the
  // calling test goes on without the click.
  void clickOn(const char* objectName, QPointF offset = {}) {
    auto* item = root->findChild<QQuickItem*>(objectName);
    ASSERT_TRUE(item) << objectName;
    const QPointF point = item->mapToScene(QPointF(item->width() / 2, item->height() / 2) + offset);
    QTest::mouseClick(&view, Qt::LeftButton, {}, point.toPoint());
  }

  FakeClock clock;
  NetworkNoticeViewModel notices{std::make_unique<FakeNetworkPathMonitor>(), clock};
  QQuickView view;
  QQuickItem* root = nullptr;
};

TEST_F(NoNetworkDialogTest, BackdropKeepsItOpenAndTheButtonClosesIt) {
  auto* dialog = root->findChild<QQuickItem*>("dialog");
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  auto* image = root->findChild<QQuickItem*>("noNetwork.image");
  ASSERT_TRUE(image);
  // The picture is grabbed only after the image reports itself drawn, or the saved file could lack
  // it.
  ASSERT_TRUE(waitUntil([&] { return image->property("drawn").toBool(); }, std::chrono::seconds(5)));
  const QImage picture = view.grabWindow();
  // A run per language names its own folder and translation (VIEW_PNG_DIR, VIEW_QM).
  const QString directory = qEnvironmentVariable("VIEW_PNG_DIR", QStringLiteral(VIEW_OUTPUT_DIR));
  ASSERT_TRUE(QDir().mkpath(directory));
  EXPECT_TRUE(picture.save(directory + QStringLiteral("/NoNetworkDialog.png")));

  // With a backdrop filling the 480 by 640 scene, the centre (240, 320) plus this offset gives
  // (40, 20).
  clickOn("noNetwork.backdrop", QPointF(-200, -300));  // the top-left corner, outside the card
  EXPECT_TRUE(vm()->property("showNoNetworkDialog").toBool());

  clickOn("noNetwork.retry");
  EXPECT_FALSE(vm()->property("showNoNetworkDialog").toBool());
  EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, std::chrono::seconds(3))) << "fades out";
}

// The card is made only while the dialog shows; made as it opens, it still zooms in.
TEST_F(NoNetworkDialogTest, CardIsMadeWhenItOpensAndZoomsIn) {
  auto* dialog = root->findChild<QQuickItem*>("dialog");
  ASSERT_TRUE(dialog);
  // The fixture has already opened the dialog, so it must close and fade out first for the card to
  // be made anew.
  vm()->setProperty("showNoNetworkDialog", false);
  ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }, std::chrono::seconds(3)));
  EXPECT_FALSE(root->findChild<QQuickItem*>("noNetwork.card")) << "the faded-out card is dropped";

  vm()->setProperty("showNoNetworkDialog", true);
  // No event loop runs between raising the flag and this lookup, so the card must be created
  // synchronously and be caught before its zoom ends.
  auto* card = root->findChild<QQuickItem*>("noNetwork.card");
  ASSERT_TRUE(card);
  EXPECT_LT(card->scale(), 1.0) << "the card appeared without its zoom";
  EXPECT_TRUE(waitUntil([&] { return card->scale() == 1.0 && dialog->opacity() == 1.0; }, std::chrono::seconds(3)));
}

}  // namespace

int main(int argc, char** argv) {
  // The platform is chosen while QGuiApplication is constructed, so this comes first; a value
  // already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QTranslator texts;
  const QString qm = qEnvironmentVariable("VIEW_QM", QStringLiteral(VIEW_TRANSLATION));
  // A translation that fails to load is no error: the views then show their source texts.
  if (texts.load(qm)) QCoreApplication::installTranslator(&texts);
  // The choice rests on the path text alone, so it holds even when the load failed.
  HanFont::apply(qm.contains(QStringLiteral("zh_Hant")));  // as the app's translator does
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
