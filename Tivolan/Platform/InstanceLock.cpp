#include "Platform/InstanceLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

// Tries before giving up on a path that is replaced again and again between open and check.
constexpr int kAttempts = 5;

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

InstanceLock::~InstanceLock() { release(); }

void InstanceLock::release() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

std::optional<InstanceLock::Result> InstanceLock::attempt(int& fd) {
  const QByteArray path = QFile::encodeName(m_path);
  // Close-on-exec: a child (the core) must not inherit the lock and keep it after we are gone.
  // Non-blocking: a FIFO put at the path must not hold the launch.
  const int opened = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (opened < 0) {
    m_error = errno == ELOOP ? QStringLiteral("it is a symbolic link") : systemError(errno);
    return Result::failed;
  }
  struct stat held {};
  if (::fstat(opened, &held) != 0 || !S_ISREG(held.st_mode)) {
    m_error = QStringLiteral("it is not a regular file");
    ::close(opened);
    return Result::failed;
  }
  if (::flock(opened, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(opened);
    if (error == EWOULDBLOCK) return Result::heldByAnother;
    m_error = systemError(error);
    return Result::failed;
  }
  struct stat named {};
  if (::lstat(path.constData(), &named) != 0 || !sameFile(held, named)) {
    // Removed or replaced between our open and our lock: this lock hides nobody from nobody.
    ::close(opened);
    return std::nullopt;
  }
  fd = opened;
  return Result::acquired;
}

InstanceLock::Result InstanceLock::tryLock() {
  if (m_fd >= 0) return Result::acquired;
  for (int i = 0; i < kAttempts; ++i) {
    int fd = -1;
    const auto result = attempt(fd);
    if (!result) continue;
    if (*result != Result::acquired) return *result;
    m_fd = fd;
    const QByteArray owner = QByteArray::number(static_cast<qint64>(::getpid())) + '\n' +
                             QCoreApplication::applicationName().toUtf8() + '\n' +
                             QSysInfo::machineHostName().toUtf8() + '\n';
    // Only a name for messages: a short or failed write leaves the lock just as held.
    if (::ftruncate(fd, 0) == 0) {
      [[maybe_unused]] const auto written = ::pwrite(fd, owner.constData(), static_cast<size_t>(owner.size()), 0);
    }
    return Result::acquired;
  }
  m_error = QStringLiteral("it was replaced each time it was locked");
  return Result::failed;
}

bool InstanceLock::stillNamed() const {
  if (m_fd < 0) return false;
  struct stat held {};
  struct stat named {};
  return ::fstat(m_fd, &held) == 0 && ::lstat(QFile::encodeName(m_path).constData(), &named) == 0 &&
         sameFile(held, named);
}

InstanceLock::Result InstanceLock::retake() {
  if (stillNamed()) return Result::acquired;
  const int old = m_fd;
  m_fd = -1;
  const Result result = tryLock();
  if (result == Result::acquired) {
    if (old >= 0) ::close(old);
  } else {
    m_fd = old;
  }
  return result;
}

std::optional<qint64> InstanceLock::ownerPid() const {
  const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  char buffer[32] = {};
  const ssize_t got = ::read(fd, buffer, sizeof buffer - 1);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  bool ok = false;
  const qint64 pid = QByteArray(buffer, got).split('\n').value(0).trimmed().toLongLong(&ok);
  return ok && pid > 0 ? std::optional(pid) : std::nullopt;
}
