/*
 * Tells processes apart by pid and start time together, so a later process that got the same pid
 * does not pass for the first. current() records the pair, and isRunning() reads the pid's start
 * time again and compares. The value's unit depends on the OS, so it serves only for comparing on
 * the same machine.
 */
#include "Platform/ProcessIdentity.h"

#include <QFile>

#include <unistd.h>

#if defined(Q_OS_MACOS)
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

ProcessIdentity ProcessIdentity::current() {
  const qint64 pid = ::getpid();
  return {pid, startTimeOf(pid).value_or(0)};
}

bool ProcessIdentity::isRunning() const {
  if (pid <= 0) return false;
  const auto now = startTimeOf(pid);
  return now && *now == startTime;
}

std::optional<quint64> ProcessIdentity::startTimeFromProcStat(const QByteArray& stat) {
  // The name may itself hold spaces and parentheses, so the last one ends it: in "7 (a) b) S 1"
  // the fields begin at S.
  const qsizetype close = stat.lastIndexOf(')');
  if (close < 0) return std::nullopt;
  // After the name: field 3 (state) onward, so field 22 is the 20th.
  const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
  constexpr qsizetype startTimeIndex = 22 - 3;
  if (fields.size() <= startTimeIndex) return std::nullopt;
  // A zombie has ended; only its exit status is left for its parent.
  if (fields[0] == "Z" || fields[0] == "X") return std::nullopt;
  bool ok = false;
  const quint64 value = fields[startTimeIndex].toULongLong(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

std::optional<quint64> ProcessIdentity::startTimeOf(qint64 pid) {
  if (pid <= 0) return std::nullopt;
#if defined(Q_OS_LINUX)
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return startTimeFromProcStat(file.readAll());
#elif defined(Q_OS_MACOS)
  int name[] = {CTL_KERN, KERN_PROC, KERN_PROC_PID, static_cast<int>(pid)};
  kinfo_proc info{};
  size_t size = sizeof info;
  // For a pid that does not exist sysctl can succeed and return no data, so the size is checked
  // too.
  if (::sysctl(name, 4, &info, &size, nullptr, 0) != 0 || size == 0) return std::nullopt;
  const timeval started = info.kp_proc.p_starttime;
  return static_cast<quint64>(started.tv_sec) * 1000000u + static_cast<quint64>(started.tv_usec);
#else
  return std::nullopt;
#endif
}
