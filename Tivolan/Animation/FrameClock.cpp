/*
 * Derives an animation's position from elapsed time; the timer only decides how often it is
 * reported. The time played is m_offsetMs plus, while running, the time since m_sinceRun started,
 * so pausing or stopping must save that sum before the state changes.
 */
#include "Animation/FrameClock.h"

#include <algorithm>
#include <cmath>

FrameClock::FrameClock(QObject* parent) : QObject(parent) {
  m_timer.setTimerType(Qt::PreciseTimer);
  m_timer.setInterval(33);
  connect(&m_timer, &QTimer::timeout, this, &FrameClock::tick);
}

// At least 1, because progress and seek divide by it.
void FrameClock::setDuration(int ms) { m_durationMs = std::max(1, ms); }

void FrameClock::setFrameInterval(int ms) { m_timer.setInterval(std::max(1, ms)); }

qint64 FrameClock::elapsedMs() const {
  return m_offsetMs + (m_state == State::running ? m_sinceRun.elapsed() : 0);
}

qreal FrameClock::progress() const {
  const qint64 elapsed = elapsedMs();
  // With two loops of 1000 ms, 2000 ms gives 1.0 here; the remainder below would give 0.0.
  if (m_loopCount > 0 && elapsed >= qint64(m_durationMs) * m_loopCount) return 1.0;
  return qreal(elapsed % m_durationMs) / m_durationMs;
}

void FrameClock::start() {
  m_offsetMs = 0;
  m_sinceRun.start();
  m_timer.start();
  setState(State::running);
  emit progressChanged(0.0);
}

void FrameClock::stop() {
  m_offsetMs = elapsedMs();
  m_timer.stop();
  setState(State::stopped);
}

void FrameClock::pause() {
  if (m_state != State::running) return;
  m_offsetMs = elapsedMs();
  m_timer.stop();
  setState(State::paused);
}

void FrameClock::resume() {
  if (m_state != State::paused) return;
  m_sinceRun.start();
  m_timer.start();
  setState(State::running);
}

void FrameClock::seek(qreal progress) {
  const qint64 loop = elapsedMs() / m_durationMs;
  // Stays in the current loop: at 2300 ms with a duration of 1000, seeking to 0.5 gives 2500.
  m_offsetMs = loop * m_durationMs + std::llround(std::clamp(progress, 0.0, 1.0) * m_durationMs);
  m_sinceRun.start();
}

void FrameClock::tick() {
  if (m_loopCount > 0 && elapsedMs() >= qint64(m_durationMs) * m_loopCount) {
    // A late tick may overshoot, so the time is pinned to the exact end.
    m_offsetMs = qint64(m_durationMs) * m_loopCount;
    m_timer.stop();
    setState(State::stopped);
    emit progressChanged(1.0);
    emit finished();
    return;
  }
  emit progressChanged(progress());
}

void FrameClock::setState(State state) {
  if (state == m_state) return;
  m_state = state;
  emit stateChanged();
}
