#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The clock of a frame animation: plays a play-through of `duration` milliseconds `loopCount` times
// (-1 without end) and steps once per frame interval, on a timer of its own. Qt's animation
// framework ticks every animation at the display's rate (60 a second) and keeps the window's render
// loop busy while it runs; an animation drawn at 30 frames a second needs only half of those
// wake-ups, and between them nothing renders. The place comes from the elapsed time, so late ticks
// never slow the animation down.
class FramePlayer : public QObject {
  Q_OBJECT

 public:
  enum class State { stopped, paused, running };

  explicit FramePlayer(QObject* parent = nullptr);

  State state() const { return m_state; }
  int duration() const { return m_duration; }
  void setDuration(int milliseconds);
  void setFrameInterval(int milliseconds);
  int loopCount() const { return m_loopCount; }
  void setLoopCount(int loops);
  int currentLoop() const;
  // Milliseconds since the start of the first loop.
  qint64 currentTime() const;
  void setCurrentTime(qint64 milliseconds);

  void start();
  void stop();
  void pause();
  void resume();

 signals:
  // Position in the current play-through, 0 to 1.
  void progressed(qreal progress);
  void stateChanged();
  // The last loop of a finite play ended.
  void finished();

 private:
  void tick();
  void setState(State state);

  QTimer m_timer;
  QElapsedTimer m_clock;  // since the last start, resume or jump
  qint64 m_offset = 0;    // time played before that
  int m_duration = 1;
  int m_loopCount = 1;
  State m_state = State::stopped;
};
