/*
 * One lock covers both flag and set, so a racing socket is either refused by add() or shut down by
 * cancel().
 */
#include "Connection/ProbeCancellation.h"

#include <sys/socket.h>

void ProbeCancellation::cancel() {
  std::lock_guard guard(m_lock);
  m_cancelled = true;
  for (const int fd : m_fds) ::shutdown(fd, SHUT_RDWR);
}

bool ProbeCancellation::add(int fd) {
  std::lock_guard guard(m_lock);
  if (m_cancelled) return false;
  m_fds.insert(fd);
  return true;
}

void ProbeCancellation::remove(int fd) {
  std::lock_guard guard(m_lock);
  m_fds.erase(fd);
}
