#pragma once

#include "Platform/MemoryRelease.h"

// Linux: madvise(MADV_DONTNEED) over the file mappings that cannot be written and hold no private
// (copied) pages, read from /proc/self/smaps, and glibc's malloc_trim. For such a mapping every
// resident page is the file's own page from the page cache, so dropping it from the process loses
// nothing: the pages stay in the system's file cache, reclaimable like any other cached file, and
// the next use maps them again from there. (MADV_PAGEOUT would evict them from the cache too, but
// the kernel allows that only for files the process could open for writing, which the system's
// libraries are not for a normal user.)
class LinuxMemoryRelease final : public MemoryRelease {
 public:
  explicit LinuxMemoryRelease(QString procSelf = QStringLiteral("/proc/self"));
  QSet<QString> mappedFiles() override;
  qint64 releaseFilePages(const std::function<bool(const QString& path)>& chosen) override;
  void trimFreedHeap() override;

 private:
  QString m_procSelf;
};
