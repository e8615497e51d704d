/*
 * Reads the time in UTC and wraps each scheduled call in an object that owns its QTimer, so the
 * timer stops when that object goes.
 */
#include "Platform/Clock.h"

#include <QTimer>

namespace {

class QtClockTimer final : public ClockTimer {
 public:
  QtClockTimer(std::chrono::milliseconds interval, bool repeating, std::function<void()> fire) {
    m_timer.setSingleShot(!repeating);
    m_timer.setTimerType(Qt::PreciseTimer);
    // With the timer as context object, the callback runs on the timer's thread and the connection
    // ends with it.
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fire));
    m_timer.start(interval);
  }

 private:
  QTimer m_timer;
};

}  // namespace

QDateTime SystemClock::now() const { return QDateTime::currentDateTimeUtc(); }

std::unique_ptr<ClockTimer> SystemClock::schedule(std::chrono::milliseconds interval, bool repeating,
                                                  std::function<void()> fire) {
  return std::make_unique<QtClockTimer>(interval, repeating, std::move(fire));
}
