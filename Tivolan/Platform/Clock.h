#pragma once

#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>

// A scheduled call; destroying the handle cancels it.
class ClockTimer {
 public:
  virtual ~ClockTimer() = default;
};

// Wall time and main-thread timers, so time-outs and once-a-second ticks can run on a fake clock
// in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual QDateTime now() const = 0;
  // Calls `fire` on the caller's (main) thread after `interval`, once or every interval.
  virtual std::unique_ptr<ClockTimer> schedule(std::chrono::milliseconds interval, bool repeating,
                                               std::function<void()> fire) = 0;
};

// Real time, QTimer on the calling thread's event loop.
class SystemClock final : public Clock {
 public:
  QDateTime now() const override;
  std::unique_ptr<ClockTimer> schedule(std::chrono::milliseconds interval, bool repeating,
                                       std::function<void()> fire) override;
};
