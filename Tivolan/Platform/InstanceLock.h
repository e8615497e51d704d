#pragma once

#include <QString>

#include <optional>

// A lock held for the whole life of one process (or for one step of it, released when the object
// goes or on release()): an flock() on a file, which the kernel drops when the process ends, however
// it ends. A dead owner therefore never blocks the next start, and a pid
// that a later process got never passes for a live owner (as it can with a lock that is only a
// file naming a pid). The file is never removed by us: a process removing it while another waits
// to lock it would let two processes each hold a lock on a file of the same name. It names the
// owner in the layout of QLockFile (pid, application, host), which older versions of the app used
// for the same file and still read.
//
// A lock on a file that the path no longer names hides the owner from the next launch, and
// desktops clean runtime folders: the lock counts only on the file the path names (checked after
// taking it), and the owner checks it again while it runs (stillNamed, retake). The path is never
// followed through a link: a link there could make us truncate a file elsewhere.
class InstanceLock {
 public:
  enum class Result { acquired, heldByAnother, failed };

  explicit InstanceLock(QString path) : m_path(std::move(path)) {}
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Never waits. On `failed`, error() says why.
  Result tryLock();
  bool isLocked() const { return m_fd >= 0; }
  // Lets go of the lock (the file stays).
  void release();
  // Whether the path still names the file we hold the lock on.
  bool stillNamed() const;
  // For the owner whose file was removed or replaced: takes the lock on whatever the path names
  // now (creating the file when it is missing) and lets go of the old one. `heldByAnother` when
  // another process has taken the new file meanwhile; the old lock is kept then.
  Result retake();
  // Why the last tryLock or retake failed, in the system's words.
  const QString& error() const { return m_error; }
  // The pid the file names, for messages; the lock itself never trusts it.
  std::optional<qint64> ownerPid() const;
  const QString& path() const { return m_path; }

 private:
  // One attempt: opens the path (creating it), locks it and checks that the path still names it.
  // Sets `fd` only on `acquired`; nullopt when the path changed between the open and the check.
  std::optional<Result> attempt(int& fd);

  QString m_path;
  QString m_error;
  int m_fd = -1;
};
