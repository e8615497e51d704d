#include <QtGlobal>
#ifdef Q_OS_LINUX
#include "Platform/linux/LinuxMemoryRelease.h"

#include "Platform/linux/ReleasableMappings.h"

#include <QFile>
#include <QLoggingCategory>

#include <malloc.h>
#include <sys/mman.h>

#include <cerrno>

namespace {

Q_LOGGING_CATEGORY(lcMemory, "tivolan.platform.memory")

// A proc file has no size: read to the end, not by size.
QByteArray readProcFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

LinuxMemoryRelease::LinuxMemoryRelease(QString procSelf) : m_procSelf(std::move(procSelf)) {}

QSet<QString> LinuxMemoryRelease::mappedFiles() {
  return ReleasableMappings::filesIn(readProcFile(m_procSelf + QStringLiteral("/maps")));
}

qint64 LinuxMemoryRelease::releaseFilePages(const std::function<bool(const QString& path)>& chosen) {
  const QByteArray smaps = readProcFile(m_procSelf + QStringLiteral("/smaps"));
  qint64 released = 0;
  for (const ReleasableMappings::Range& range : ReleasableMappings::fromSmaps(smaps, chosen)) {
    // A mapping that went away since the read is refused (ENOMEM) and skipped. Only ranges that
    // cannot be written and held no copied page are here, so the pages dropped are the file's own.
    if (::madvise(reinterpret_cast<void*>(range.start), range.end - range.start, MADV_DONTNEED) == 0) {
      released += static_cast<qint64>(range.end - range.start);
    } else if (errno != ENOMEM) {
      qCDebug(lcMemory) << "madvise refused a mapping:" << errno;
    }
  }
  return released;
}

void LinuxMemoryRelease::trimFreedHeap() {
#ifdef __GLIBC__
  ::malloc_trim(0);
#endif
}

#endif
