#include "App/SlicedIncubationController.h"

#include "Platform/DisplayBacklog.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// Enough objects that building them takes several slices of a millisecond, and few enough that one
// slice stretched by the display's backlog builds them all.
constexpr auto kManyItems = "import QtQuick\nItem { Repeater { model: 500; Item { width: index } } }";

struct Building {
  QQmlEngine engine;
  SlicedIncubationController controller{1};
  QQmlComponent component{&engine};
  QQmlIncubator incubator{QQmlIncubator::Asynchronous};

  Building() { engine.setIncubationController(&controller); }

  void start() {
    component.setData(kManyItems, QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    component.create(incubator);
  }
  // Runs the slice the controller posted, and nothing else.
  void runPostedSlice() { QCoreApplication::sendPostedEvents(&controller, 0); }
  void finish() {
    ASSERT_TRUE(QTest::qWaitFor([&] { return !incubator.isLoading(); }, 10000));
    ASSERT_TRUE(incubator.isReady());
    delete incubator.object();
  }
};

class FakeDisplayBacklog final : public DisplayBacklog {
 public:
  void frameSent() override { ++framesSent; }
  bool behind() override { return isBehind; }
  bool isBehind = false;
  int framesSent = 0;
};

// Building held until a window's first frame, the display's backlog watched after each frame.
struct WatchedBuilding : Building {
  QQuickWindow window;
  FakeDisplayBacklog backlog;

  explicit WatchedBuilding(bool displayBehind) {
    backlog.isBehind = displayBehind;
    controller.watchDisplay(window, backlog);
    controller.hold();
  }
};

// Counts the frames asked of a window.
class FrameRequests final : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) ++count;
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

// Objects created asynchronously are built by the controller alone (no window drives it), a bit at
// a time, and it stops ticking once nothing is left to build.
TEST(SlicedIncubationController, BuildsAsynchronousObjectsWithoutAWindowAndThenRests) {
  Building building;
  building.start();
  EXPECT_TRUE(building.incubator.isLoading()) << "nothing is built before the event loop runs";
  EXPECT_TRUE(building.controller.isRunning());
  building.finish();
  EXPECT_FALSE(building.controller.isRunning());
}

// Held, it builds nothing however long the event loop runs; released, it starts with a slice that
// comes ahead of the events already waiting, and goes on to the end.
TEST(SlicedIncubationController, BuildsNothingWhileHeldAndStartsAtOnceWhenReleased) {
  Building building;
  building.controller.hold();
  building.start();
  QTest::qWait(50);
  EXPECT_TRUE(building.incubator.isLoading());
  EXPECT_FALSE(building.controller.isRunning());
  EXPECT_EQ(building.controller.incubatingObjectCount(), 1);

  building.controller.release();
  EXPECT_TRUE(building.controller.isRunning());
  building.finish();
}

// A slice lasts its length while the display keeps up; while the display is still taking in a
// frame, the same slice builds on (here to the end, well within the longest slice).
TEST(SlicedIncubationController, SliceBuildsOnWhileTheDisplayIsBehind) {
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "display behind" : "display keeping up");
    WatchedBuilding building(behind);
    building.start();
    building.controller.release();
    building.runPostedSlice();
    EXPECT_EQ(building.incubator.isLoading(), !behind);
    building.finish();
  }
}

// Released while other events wait (work queued at the first frame, a frame asked for earlier), the
// first slice runs before them; with the display still taking in the first frame, that slice builds
// everything. Frames drawn while held are the ones the display may still be taking in.
TEST(SlicedIncubationController, FirstSliceComesAheadOfWaitingEvents) {
  WatchedBuilding building(true);
  emit building.window.frameSwapped();
  EXPECT_EQ(building.backlog.framesSent, 1);
  building.start();

  bool builtBeforeTheWaitingEvent = false;
  QObject other;
  QMetaObject::invokeMethod(
      &other, [&] { builtBeforeTheWaitingEvent = building.incubator.isReady(); }, Qt::QueuedConnection);
  building.controller.release();
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(builtBeforeTheWaitingEvent);
  building.finish();
}

// Once what was being built is done, the frame that shows it is asked for at once, not after the
// platform's idle timer; building stays paused until that frame is drawn.
TEST(SlicedIncubationController, YieldingAsksTheShownWindowForAFrameAtOnce) {
  Building building;
  QQuickWindow window;
  window.resize(50, 50);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QCoreApplication::processEvents();
  FrameRequests frames;
  window.installEventFilter(&frames);
  building.start();

  building.controller.yieldToFrame(window);
  EXPECT_FALSE(building.controller.isRunning());
  QCoreApplication::sendPostedEvents(&window, QEvent::UpdateRequest);
  EXPECT_EQ(frames.count, 1);
  building.finish();
}
