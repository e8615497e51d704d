#pragma once

#include <QEvent>
#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

#include <atomic>
#include <functional>
#include <vector>

class DisplayBacklog;
class QQuickWindow;

// Builds the QML objects created asynchronously (the root view behind the splash) in slices of a
// few milliseconds whenever the event loop is free, instead of a window's default of a third of a
// frame once per frame: the root view is done several times sooner while the splash keeps drawing.
class SlicedIncubationController final : public QObject, public QQmlIncubationController {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SlicedIncubationController)

 public:
  // A slice that the display's backlog stretches (see watchDisplay) ends after this long at most.
  static constexpr int longestSliceMs = 100;

  // Milliseconds on a clock that only moves forward; the stretched slice is timed on it.
  using MonotonicClock = std::function<qint64()>;

  explicit SlicedIncubationController(int sliceMs = 8, QObject* parent = nullptr);
  // Times the stretched slice on `clock` instead of the system's monotonic clock.
  SlicedIncubationController(int sliceMs, MonotonicClock clock, QObject* parent = nullptr);

  bool isRunning() const { return m_tick.isActive(); }

  // Builds nothing until released: objects created meanwhile wait (before a window's first frame,
  // building would only put it off). Once released, or when something comes to be built, the first
  // slice runs ahead of the events already waiting, the next frame among them.
  void hold();
  void release();

  // After each frame of `window` drawn while something is being built or building is held, a slice
  // goes on building for as long as `backlog` says the display is still taking the frame in: a
  // frame drawn then would only wait for the display. Both outlive the controller's use of them.
  void watchDisplay(QQuickWindow& window, DisplayBacklog& backlog);

  // Ends the slice under way once the object being built is done, and builds nothing more until
  // `window` has drawn the frame it is asked for here, at once: what was just finished goes on screen
  // before the rest is built. A minimised window holds the rest back until it draws again; a window
  // hidden or gone lets it go on at once.
  void yieldToFrame(QQuickWindow& window);

 protected:
  void incubatingObjectCountChanged(int count) override;
  bool event(QEvent* event) override;

 private:
  void slice();
  void resume();
  void startTicking();
  static QEvent::Type sliceEvent();
  bool held() const { return m_holding || m_awaitingFrame; }

  int m_sliceMs;
  MonotonicClock m_clock;
  QTimer m_tick;
  std::atomic<bool> m_slicing = false;
  bool m_holding = false;
  bool m_awaitingFrame = false;
  std::vector<QMetaObject::Connection> m_frameWait;
  DisplayBacklog* m_backlog = nullptr;
};
