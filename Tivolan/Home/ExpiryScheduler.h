#pragma once

#include "API/EntitlementDeadline.h"

#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class ClockTimer;

// Watches one entitlement deadline and reports it exactly once after it has passed. The owner arms
// it while a connection is being set up or is up. Main thread only.
//
// States: idle (no deadline, no timer), watching (deadline and timer), reported (neither, `fired`
// set until the next start or cancel).
class ExpiryScheduler final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ExpiryScheduler)

 public:
  ExpiryScheduler(std::chrono::milliseconds interval, Clock& clock, QObject* parent = nullptr);
  ~ExpiryScheduler() override;

  // Replaces whatever was watched. A deadline that has already passed is reported before this
  // returns and leaves no timer.
  void start(const EntitlementDeadline& deadline);
  // Checks the clock once; true only when this call reported the deadline.
  bool tick();
  // Back to idle; harmless when idle.
  void cancel();

  const std::optional<EntitlementDeadline>& deadline() const { return m_deadline; }
  bool fired() const { return m_fired; }
  bool isWatching() const { return m_timer != nullptr; }

 signals:
  // The deadline that passed. Emitted after the scheduler's own state is cleared, so a receiver
  // may call cancel() or start().
  void expire(const EntitlementDeadline& deadline);

 private:
  std::chrono::milliseconds m_interval;
  Clock& m_clock;
  std::unique_ptr<ClockTimer> m_timer;
  bool m_fired = false;
  std::optional<EntitlementDeadline> m_deadline;
};
