#include "Common/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace PrivateFiles {

namespace {

bool writeAll(int fd, const QByteArray& data) {
  const char* next = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    next += written;
    left -= written;
  }
  return true;
}

// Makes a finished rename survive a power cut; a file system that cannot sync folders has nothing
// more to do.
bool syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return synced;
}

}  // namespace

bool makeFolder(const QString& directory) {
  const QString path = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
  const QFileInfo info(path);
  if (info.exists()) {
    if (!info.isDir()) return false;
    return info.isSymLink() || QFile::setPermissions(path, folderMode);
  }
  const QString parent = info.absolutePath();
  if (parent != path && !QFileInfo::exists(parent) && !makeFolder(parent)) return false;
  return QDir().mkdir(path, folderMode) || QFileInfo(path).isDir();
}

bool prepareFile(const QString& filePath) {
  if (!makeFolder(QFileInfo(filePath).absolutePath())) return false;
  QFile file(filePath);
  if (!file.exists() && !file.open(QIODevice::WriteOnly, fileMode)) return false;
  return file.setPermissions(fileMode);
}

// Not QSaveFile: in Qt 6.4 it commits an empty file after a write that failed for lack of space,
// and it writes through a link to wherever the link points.
bool writeWhole(const QString& filePath, const QByteArray& data, WriteFailure* failure) {
  const auto fail = [failure](int error) {
    if (failure) *failure = {error, QString::fromLocal8Bit(std::strerror(error))};
    return false;
  };
  const QString folder = QFileInfo(filePath).absolutePath();
  if (!makeFolder(folder)) {
    if (failure) *failure = {0, QStringLiteral("cannot make the folder private: ") + folder};
    return false;
  }

  const QByteArray target = QFile::encodeName(filePath);
  // mkstemp makes the file 0600 and never opens an existing name (nor a link).
  QByteArray temporary = target + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail(errno);
  const auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temporary.constData());
    return fail(error);
  };
  if (::fchmod(fd, 0600) != 0 || !writeAll(fd, data) || ::fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0 || ::rename(temporary.constData(), target.constData()) != 0) {
    const int error = errno;
    ::unlink(temporary.constData());
    return fail(error);
  }
  if (!syncFolder(QFile::encodeName(folder))) return fail(errno);
  return true;
}

}  // namespace PrivateFiles
