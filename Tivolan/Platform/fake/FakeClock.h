/*
 * Keeps a simulated time and a table of timers keyed by id, which the clock shares with the
 * handles that schedule() returns. Callbacks run inside advance(), on the caller's thread.
 * Destroying a handle removes its timer, and a handle may outlive the clock because it holds the
 * table weakly.
 */
#pragma once

#include "Platform/Clock.h"

#include <map>
#include <memory>

// Time moves only when a test calls advance(); due timers fire in time order during it.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC))
      : m_now(std::move(start)), m_state(std::make_shared<State>()) {}

  QDateTime now() const override { return m_now; }

  std::unique_ptr<ClockTimer> schedule(std::chrono::milliseconds interval, bool repeating,
                                       std::function<void()> fire) override {
    const int id = ++m_state->nextId;
    m_state->timers[id] = Entry{m_now.addMSecs(interval.count()), interval, repeating, std::move(fire)};
    return std::make_unique<Handle>(m_state, id);
  }

  void advance(std::chrono::milliseconds by) {
    const QDateTime end = m_now.addMSecs(by.count());
    // The table is searched afresh after each callback, so a timer scheduled by one still fires in
    // this call if due by `end`. A repeating 10 ms timer advanced by 25 ms fires at 10 and 20,
    // then stays due at 30. Repeating intervals must be positive, or the loop never gets past
    // `end`.
    for (;;) {
      auto next = m_state->timers.end();
      for (auto it = m_state->timers.begin(); it != m_state->timers.end(); ++it) {
        // Equal due times go to the lower id, the one scheduled first.
        if (it->second.due <= end && (next == m_state->timers.end() || it->second.due < next->second.due)) next = it;
      }
      if (next == m_state->timers.end()) break;
      m_now = next->second.due;
      auto fire = next->second.fire;  // the call may cancel or reschedule this very timer
      if (next->second.repeating) {
        next->second.due = m_now.addMSecs(next->second.interval.count());
      } else {
        m_state->timers.erase(next);
      }
      fire();
    }
    m_now = end;
  }

  int pendingTimers() const { return static_cast<int>(m_state->timers.size()); }

 private:
  struct Entry {
    QDateTime due;
    std::chrono::milliseconds interval;
    bool repeating;
    std::function<void()> fire;
  };
  struct State {
    int nextId = 0;
    std::map<int, Entry> timers;
  };
  class Handle final : public ClockTimer {
   public:
    Handle(std::weak_ptr<State> state, int id) : m_state(std::move(state)), m_id(id) {}
    ~Handle() override {
      if (auto state = m_state.lock()) state->timers.erase(m_id);
    }

   private:
    std::weak_ptr<State> m_state;
    int m_id;
  };

  QDateTime m_now;
  std::shared_ptr<State> m_state;
};
