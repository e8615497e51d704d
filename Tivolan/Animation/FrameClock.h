#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The play clock of an animation file: it looks at the time once per frame of the file, not once per
// screen refresh, so a window that shows a 30-frame animation draws 30 frames a second and rests
// between them. Positions are in the current play-through, 0 to 1.
class FrameClock : public QObject {
  Q_OBJECT

 public:
  enum class State { stopped, running, paused };

  explicit FrameClock(QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(FrameClock)

  // Length of one play-through, at least 1 ms.
  void setDuration(int ms);
  int duration() const { return m_durationMs; }
  // Play-throughs before it ends on the last position; -1 for without end.
  void setLoopCount(int loops) { m_loopCount = loops; }
  int loopCount() const { return m_loopCount; }
  // How often the time is looked at while running: one frame of the file.
  void setFrameInterval(int ms);

  State state() const { return m_state; }
  qreal progress() const;

  // From the start of the first play-through.
  void start();
  void stop();
  // Keeps the place; resume goes on from it.
  void pause();
  void resume();
  // A place in the current play-through; a running clock goes on from there.
  void seek(qreal progress);

 signals:
  void progressChanged(qreal progress);
  void stateChanged();
  // The last play-through of a finite count ended.
  void finished();

 private:
  qint64 elapsedMs() const;
  void tick();
  void setState(State state);

  QTimer m_timer;
  QElapsedTimer m_sinceRun;
  qint64 m_offsetMs = 0;  // time played before the running stretch began
  int m_durationMs = 1;
  int m_loopCount = 1;
  State m_state = State::stopped;
};
