#pragma once

#include "Platform/Clock.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

// Real time that a test can move on: timers run on real timers, and skip() moves the clock ahead at
// once, firing in time order every timer that falls due within the jump (a repeating one each time it
// falls due). For a test through the whole app that would otherwise wait out a timer of seconds.
class SkippableClock final : public Clock {
 public:
  QDateTime now() const override { return m_state->now(); }

  std::unique_ptr<ClockTimer> schedule(std::chrono::milliseconds interval, bool repeating,
                                       std::function<void()> fire) override {
    const int id = ++m_state->nextId;
    Entry& entry = m_state->timers[id];
    entry.due = now().addMSecs(interval.count());
    entry.interval = interval;
    entry.repeating = repeating;
    entry.fire = std::move(fire);
    entry.timer.reset(new QTimer);
    entry.timer->setSingleShot(true);
    entry.timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(entry.timer.get(), &QTimer::timeout, [state = std::weak_ptr<State>(m_state), id] {
      if (const auto alive = state.lock()) alive->fire(id);
    });
    m_state->arm(entry);
    return std::make_unique<Handle>(m_state, id);
  }

  void skip(std::chrono::milliseconds by) {
    m_state->skipped += by.count();
    for (;;) {
      const QDateTime now = m_state->now();
      auto next = m_state->timers.end();
      for (auto it = m_state->timers.begin(); it != m_state->timers.end(); ++it) {
        if (it->second.due <= now && (next == m_state->timers.end() || it->second.due < next->second.due)) next = it;
      }
      if (next == m_state->timers.end()) break;
      m_state->fire(next->first);
    }
    for (auto& [id, entry] : m_state->timers) m_state->arm(entry);
  }

 private:
  // A timer may go while its own timeout is being delivered.
  struct DeleteLater {
    void operator()(QTimer* timer) const { timer->deleteLater(); }
  };
  struct Entry {
    QDateTime due;
    std::chrono::milliseconds interval{};
    bool repeating = false;
    std::function<void()> fire;
    std::unique_ptr<QTimer, DeleteLater> timer;
  };
  struct State {
    qint64 skipped = 0;
    int nextId = 0;
    std::map<int, Entry> timers;

    QDateTime now() const { return QDateTime::currentDateTimeUtc().addMSecs(skipped); }
    void arm(Entry& entry) const { entry.timer->start(std::max<qint64>(0, now().msecsTo(entry.due))); }
    void fire(int id) {
      const auto it = timers.find(id);
      if (it == timers.end()) return;
      auto call = it->second.fire;  // the call may cancel or reschedule this very timer
      if (it->second.repeating) {
        it->second.due = it->second.due.addMSecs(std::max<qint64>(1, it->second.interval.count()));
        arm(it->second);
      } else {
        timers.erase(it);
      }
      call();
    }
  };
  class Handle final : public ClockTimer {
   public:
    Handle(std::weak_ptr<State> state, int id) : m_state(std::move(state)), m_id(id) {}
    ~Handle() override {
      if (const auto state = m_state.lock()) state->timers.erase(m_id);
    }

   private:
    std::weak_ptr<State> m_state;
    int m_id;
  };

  std::shared_ptr<State> m_state = std::make_shared<State>();
};
