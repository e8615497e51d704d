#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// One process, named so that a later reader can tell it from another that got the same pid: its
// pid and its start time (the kernel's own value, only ever compared for equality).
struct ProcessIdentity {
  qint64 pid = 0;
  quint64 startTime = 0;

  bool operator==(const ProcessIdentity&) const = default;

  static ProcessIdentity current();
  // The start time of the process that has `pid` now; nothing when there is none (or, for another
  // user's process, when it cannot be read: such a process is never one of ours).
  static std::optional<quint64> startTimeOf(qint64 pid);
  // This very process is still running: the pid exists and was started at the recorded time.
  bool isRunning() const;

  // Field 22 (starttime) of a /proc/<pid>/stat line, nothing for a process that has ended (zombie).
  // The command name in field 2 may hold spaces and parentheses, so fields are counted from its
  // last closing parenthesis.
  static std::optional<quint64> startTimeFromProcStat(const QByteArray& stat);
};
