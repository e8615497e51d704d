/*
 * Reports the mark at once, then a stored timer lowers it and reports again; storing a new timer
 * replaces the earlier one.
 */
#include "Sharing/CopiedMark.h"

#include "Platform/Clock.h"

CopiedMark::CopiedMark() = default;
CopiedMark::~CopiedMark() = default;

void CopiedMark::set(Clock& clock, std::chrono::milliseconds duration, std::function<void()> changed) {
  m_set = true;
  changed();
  m_timer = clock.schedule(duration, false, [this, changed = std::move(changed)] {
    m_set = false;
    changed();
  });
}

void CopiedMark::stopClearing() { m_timer.reset(); }
