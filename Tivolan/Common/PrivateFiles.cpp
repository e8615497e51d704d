#include "Common/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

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
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

// The temporaries of writes under way in this process, by full name: the sweep below leaves them
// alone, so two threads writing one file do not remove each other's.
std::mutex temporariesMutex;
std::set<QByteArray>& temporariesInUse() {
  static std::set<QByteArray> names;
  return names;
}

// "<name>.XXXXXX" as mkostemp fills it in: six letters or digits.
bool isTemporaryOf(const char* entry, const QByteArray& name) {
  const std::size_t length = std::strlen(entry);
  const auto nameLength = static_cast<std::size_t>(name.size());
  if (length != nameLength + 7 || std::memcmp(entry, name.constData(), nameLength) != 0 || entry[nameLength] != '.')
    return false;
  return std::all_of(entry + nameLength + 1, entry + length,
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// Removes what a write of `folder`/`name` that never finished left behind: regular files of this
// user named like its temporaries. Links and anything else of such a name stay; nothing is followed.
// Called with temporariesMutex held.
void sweepTemporaries(const QByteArray& folder, const QByteArray& name) {
  DIR* listing = ::opendir(folder.constData());
  if (!listing) return;
  const int fd = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    if (!isTemporaryOf(entry->d_name, name)) continue;
    if (temporariesInUse().count(folder + '/' + entry->d_name)) continue;
    struct stat info {};
    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) ::unlinkat(fd, entry->d_name, 0);
  }
  ::closedir(listing);
}

// A temporary file beside `target` (made 0600 by mkostemp, which never opens an existing name nor
// a link), known as in use until it goes out of scope.
class Temporary {
 public:
  Temporary(const QByteArray& folder, const QByteArray& name) : m_name(folder + '/' + name + ".XXXXXX") {
    const std::lock_guard lock(temporariesMutex);
    if (!name.isEmpty()) sweepTemporaries(folder, name);
    fd = ::mkostemp(m_name.data(), O_CLOEXEC);
    if (fd < 0) {
      error = errno;
      return;
    }
    temporariesInUse().insert(m_name);
  }
  ~Temporary() {
    const std::lock_guard lock(temporariesMutex);
    temporariesInUse().erase(m_name);
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  const char* name() const { return m_name.constData(); }
  int fd = -1;
  int error = 0;  // why it could not be made

 private:
  QByteArray m_name;
};

}  // namespace

bool makeFolder(const QString& directory) {
  const QString path = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
  const QString parent = QFileInfo(path).absolutePath();
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(native.constData(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      // Someone's own arrangement: used as it is when it leads to a folder, never changed.
      if (::stat(native.constData(), &info) != 0) return false;
    } else if (S_ISDIR(info.st_mode)) {
      return ::chmod(native.constData(), 0700) == 0;
    }
    if (S_ISDIR(info.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  if (errno != ENOENT) return false;
  if (parent != path && ::access(QFile::encodeName(parent).constData(), F_OK) != 0 && !makeFolder(parent)) return false;
  // Exactly 0700, whatever the umask.
  if (::mkdir(native.constData(), 0700) == 0) return ::chmod(native.constData(), 0700) == 0;
  // Made meanwhile by someone else: usable all the same.
  const int error = errno;
  if (error == EEXIST && ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode)) return true;
  errno = error;
  return false;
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
  const auto fail = [failure](int error, const QString& step = {}) {
    if (failure) {
      *failure = {error, QString::fromLocal8Bit(std::strerror(error))};
      if (!step.isEmpty()) failure->text += QStringLiteral(" (") + step + u')';
    }
    return false;
  };
  const QFileInfo info(filePath);
  const QString folder = info.absolutePath();
  if (!makeFolder(folder)) {
    const int error = errno;
    return fail(error, QStringLiteral("cannot make the folder private: ") + folder);
  }

  const QByteArray nativeFolder = QFile::encodeName(folder);
  const QByteArray target = nativeFolder + '/' + QFile::encodeName(info.fileName());
  Temporary temporary(nativeFolder, QFile::encodeName(info.fileName()));
  const int fd = temporary.fd;
  if (fd < 0) return fail(temporary.error);
  const auto abandon = [&](int error) {
    ::close(fd);
    ::unlink(temporary.name());
    return fail(error);
  };
  if (::fchmod(fd, 0600) != 0 || !writeAll(fd, data) || ::fsync(fd) != 0) return abandon(errno);
  if (::close(fd) != 0 || ::rename(temporary.name(), target.constData()) != 0) {
    const int error = errno;
    ::unlink(temporary.name());
    return fail(error);
  }
  if (!syncFolder(nativeFolder)) {
    const int error = errno;
    fail(error, QStringLiteral("the new content is in place, but not yet durable"));
    if (failure) failure->inPlace = true;
    return false;
  }
  return true;
}

}  // namespace PrivateFiles
