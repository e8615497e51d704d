#pragma once

#include "Platform/MemoryRelease.h"

// Linux: madvise(MADV_PAGEOUT) over the read-only mappings that hold no private pages, read from
// /proc/self/smaps, and glibc's malloc_trim. Paged-out file pages leave the page cache as well: the
// next use reads them from disk again. The kernel pages out only pages no other process maps,
// and only of files this process could open for writing (its own, or any as root); elsewhere the
// call succeeds and changes nothing. Kernels before 5.4 refuse it, and nothing happens.
class LinuxMemoryRelease final : public MemoryRelease {
 public:
  explicit LinuxMemoryRelease(QString procSelf = QStringLiteral("/proc/self"));
  QSet<QString> mappedFiles() override;
  qint64 releaseFilePages(const std::function<bool(const QString& path)>& chosen) override;
  void trimFreedHeap() override;

 private:
  QString m_procSelf;
};
