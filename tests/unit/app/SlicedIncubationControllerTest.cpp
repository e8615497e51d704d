#include "App/SlicedIncubationController.h"

#include "Platform/DisplayBacklog.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubator>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace {

// Enough objects that building them takes many slices of a millisecond (some twenty milliseconds in
// all), so that a slice ends with work left.
constexpr auto kManyItems = "import QtQuick\nItem { Repeater { model: 2000; Item { width: index } } }";

struct Building {
  // The clock a stretched slice is timed on: it moves only when the test moves it, so a thread
  // paused by a busy core ends no slice early.
  qint64 nowMs = 0;
  QQmlEngine engine;
  SlicedIncubationController controller{1, [this] { return nowMs; }};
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
    // Not QTest::qWaitFor: it sleeps 10 ms after each pass of the event loop, which here builds one
    // slice.
    ASSERT_TRUE(waitUntil([&] { return !incubator.isLoading(); }));
    ASSERT_TRUE(incubator.isReady());
    delete incubator.object();
  }
};

// A display still taking in a frame for the first `behindAnswers` questions, caught up after them.
// Counting the questions shows how long a slice built on without timing it. Each question moves
// `clock` on by `msPerQuestion`: the time the slice spends building between two questions.
class FakeDisplayBacklog final : public DisplayBacklog {
 public:
  void frameSent() override { ++framesSent; }
  bool behind() override {
    if (clock) *clock += msPerQuestion;
    return asked++ < behindAnswers;
  }
  int behindAnswers = 0;
  qint64* clock = nullptr;
  qint64 msPerQuestion = 0;
  int asked = 0;
  int framesSent = 0;
};

// Building held until a window's first frame, the display's backlog watched after each frame.
struct WatchedBuilding : Building {
  QQuickWindow window;
  FakeDisplayBacklog backlog;

  explicit WatchedBuilding(int behindAnswers, qint64 msPerQuestion = 0) {
    backlog.behindAnswers = behindAnswers;
    backlog.clock = &nowMs;
    backlog.msPerQuestion = msPerQuestion;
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
  // Everything the event loop has to do now, the zero timer of a ticking controller among it.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(building.incubator.isLoading());
  EXPECT_FALSE(building.controller.isRunning());
  EXPECT_EQ(building.controller.incubatingObjectCount(), 1);

  building.controller.release();
  EXPECT_TRUE(building.controller.isRunning());
  building.finish();
}

// A slice lasts its length while the display keeps up; while the display is still taking in a
// frame, the same slice builds on, asking again after each bit, and ends once the display has caught
// up or the slice has lasted 100 ms (with work left: the display or the time, not the work, ended it).
TEST(SlicedIncubationController, SliceBuildsOnWhileTheDisplayIsBehind) {
  struct Row {
    const char* name;
    int behindAnswers;
    qint64 msPerQuestion;
    int asked;
  };
  const Row rows[] = {
      {"display keeping up", 0, 0, 1},
      {"display behind for three questions", 3, 0, 4},
      {"display behind for three questions, 60 ms between them", 3, 60, 2},
      {"display behind all along, 30 ms between questions", 1000, 30, 4},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    WatchedBuilding building(row.behindAnswers, row.msPerQuestion);
    building.start();
    building.controller.release();
    building.runPostedSlice();
    EXPECT_EQ(building.backlog.asked, row.asked);
    EXPECT_TRUE(building.incubator.isLoading());
    building.finish();
  }
}

// Released while other events wait (work queued at the first frame, a frame asked for earlier), the
// first slice runs before them, built on for as long as the display was still taking in the first
// frame. Frames drawn while held are the ones the display may still be taking in.
TEST(SlicedIncubationController, FirstSliceComesAheadOfWaitingEvents) {
  WatchedBuilding building(2);
  emit building.window.frameSwapped();
  EXPECT_EQ(building.backlog.framesSent, 1);
  building.start();

  int askedBeforeTheWaitingEvent = -1;
  QObject other;
  QMetaObject::invokeMethod(
      &other, [&] { askedBeforeTheWaitingEvent = building.backlog.asked; }, Qt::QueuedConnection);
  building.controller.release();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(askedBeforeTheWaitingEvent, 3) << "the whole first slice, built on while the display was behind";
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
