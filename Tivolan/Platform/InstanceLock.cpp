#include "Platform/InstanceLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

InstanceLock::~InstanceLock() {
  if (m_fd >= 0) ::close(m_fd);
}

InstanceLock::Result InstanceLock::tryLock() {
  if (m_fd >= 0) return Result::acquired;
  // Close-on-exec: a child (the core) must not inherit the lock and keep it after we are gone.
  const QByteArray path = QFile::encodeName(m_path);
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Result::failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? Result::heldByAnother : Result::failed;
  }
  m_fd = fd;
  const QByteArray owner = QByteArray::number(static_cast<qint64>(::getpid())) + '\n' +
                           QCoreApplication::applicationName().toUtf8() + '\n' + QSysInfo::machineHostName().toUtf8() +
                           '\n';
  // Only a name for messages: a short or failed write leaves the lock just as held.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const auto written = ::pwrite(fd, owner.constData(), static_cast<size_t>(owner.size()), 0);
  }
  return Result::acquired;
}

std::optional<qint64> InstanceLock::ownerPid() const {
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  bool ok = false;
  const qint64 pid = file.readLine(32).trimmed().toLongLong(&ok);
  return ok && pid > 0 ? std::optional(pid) : std::nullopt;
}
