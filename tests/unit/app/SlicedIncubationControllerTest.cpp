#include "App/SlicedIncubationController.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QTest>

#include <memory>

// Objects created asynchronously are built by the controller alone (no window drives it), a bit at
// a time, and it stops ticking once nothing is left to build.
TEST(SlicedIncubationController, BuildsAsynchronousObjectsWithoutAWindowAndThenRests) {
  QQmlEngine engine;
  SlicedIncubationController controller(1);
  engine.setIncubationController(&controller);
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nItem { Repeater { model: 2000; Item { width: index } } }", QUrl());
  ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();

  QQmlIncubator incubator(QQmlIncubator::Asynchronous);
  component.create(incubator);
  EXPECT_TRUE(incubator.isLoading()) << "nothing is built before the event loop runs";
  EXPECT_TRUE(controller.isRunning());

  ASSERT_TRUE(QTest::qWaitFor([&] { return !incubator.isLoading(); }, 10000));
  ASSERT_TRUE(incubator.isReady());
  std::unique_ptr<QObject> root(incubator.object());
  EXPECT_FALSE(controller.isRunning());
}
