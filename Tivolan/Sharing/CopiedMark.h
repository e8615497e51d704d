#pragma once

#include <chrono>
#include <functional>
#include <memory>

class Clock;
class ClockTimer;

// The "copied" mark of a share screen's link button: set by a copy and cleared again after a
// while; a copy within that time starts the wait anew. Main thread only.
class CopiedMark {
 public:
  CopiedMark();
  ~CopiedMark();
  CopiedMark(const CopiedMark&) = delete;
  CopiedMark& operator=(const CopiedMark&) = delete;

  bool isSet() const { return m_set; }
  // `changed` runs now and again when the mark clears.
  void set(Clock& clock, std::chrono::milliseconds duration, std::function<void()> changed);
  // The screen went away: the mark is left as it is and no longer cleared.
  void stopClearing();

 private:
  bool m_set = false;
  std::unique_ptr<ClockTimer> m_timer;
};
