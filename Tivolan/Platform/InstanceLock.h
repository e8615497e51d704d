#pragma once

#include <QString>

#include <optional>

// A lock held for the whole life of one process: an flock() on a file, which the kernel drops when
// the process ends, however it ends. A dead owner therefore never blocks the next start, and a pid
// that a later process got never passes for a live owner (as it can with a lock that is only a
// file naming a pid). The file is never removed: a process removing it while another waits to lock
// it would let two processes each hold a lock on a file of the same name. It names the owner in
// the layout of QLockFile (pid, application, host), which older versions of the app used for the
// same file and still read.
class InstanceLock {
 public:
  enum class Result { acquired, heldByAnother, failed };

  explicit InstanceLock(QString path) : m_path(std::move(path)) {}
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Never waits.
  Result tryLock();
  bool isLocked() const { return m_fd >= 0; }
  // The pid the file names, for messages; the lock itself never trusts it.
  std::optional<qint64> ownerPid() const;
  const QString& path() const { return m_path; }

 private:
  QString m_path;
  int m_fd = -1;
};
