/*
 * Plays a frame animation by elapsed time, so a late tick skips ahead instead of slowing it down.
 * The time is m_offset plus, while running, what m_clock has counted since the last start, resume
 * or jump. Stopping or reaching the end sets it back to 0; pausing keeps it.
 */
#include "Animation/FramePlayer.h"

#include <algorithm>

FramePlayer::FramePlayer(QObject* parent) : QObject(parent) {
  m_timer.setTimerType(Qt::PreciseTimer);
  m_timer.setInterval(33);
  connect(&m_timer, &QTimer::timeout, this, &FramePlayer::tick);
}

void FramePlayer::setDuration(int milliseconds) { m_duration = std::max(1, milliseconds); }

void FramePlayer::setFrameInterval(int milliseconds) { m_timer.setInterval(std::max(1, milliseconds)); }

void FramePlayer::setLoopCount(int loops) { m_loopCount = loops; }

qint64 FramePlayer::currentTime() const {
  if (m_state == State::running) return m_offset + m_clock.elapsed();
  return m_offset;
}

int FramePlayer::currentLoop() const {
  const auto loop = static_cast<int>(currentTime() / m_duration);
  // At the very end of 3 loops of 1000 ms the division gives 3, which is capped to the last index,
  // 2.
  return m_loopCount > 0 ? std::min(loop, m_loopCount - 1) : loop;
}

void FramePlayer::setCurrentTime(qint64 milliseconds) {
  m_offset = std::max<qint64>(0, milliseconds);
  // Restarted so that time already counted is not added to the new place.
  m_clock.start();
}

void FramePlayer::start() {
  m_offset = 0;
  m_clock.start();
  m_timer.start();
  setState(State::running);
  emit progressed(0);
}

void FramePlayer::stop() {
  m_timer.stop();
  m_offset = 0;
  setState(State::stopped);
}

void FramePlayer::pause() {
  if (m_state != State::running) return;
  // Must come before the state changes, as currentTime adds the clock only while running.
  m_offset = currentTime();
  m_timer.stop();
  setState(State::paused);
}

void FramePlayer::resume() {
  if (m_state != State::paused) return;
  m_clock.start();
  m_timer.start();
  setState(State::running);
}

void FramePlayer::tick() {
  const qint64 now = currentTime();
  if (m_loopCount > 0 && now >= static_cast<qint64>(m_loopCount) * m_duration) {
    m_timer.stop();
    m_offset = 0;
    // The reset is complete before finished is emitted, so a handler may call start again.
    setState(State::stopped);
    emit finished();
    return;
  }
  emit progressed(static_cast<qreal>(now % m_duration) / m_duration);
}

void FramePlayer::setState(State state) {
  if (state == m_state) return;
  m_state = state;
  emit stateChanged();
}
