#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <functional>

// Hands memory the process no longer needs back to the OS without losing anything: resident pages
// of mapped files that are unmodified copies of the file (dropped from the process, as the system
// would drop them under memory pressure; the next use maps them again from the file), and the
// allocator's freed memory.
// May run on any thread.
class MemoryRelease {
 public:
  virtual ~MemoryRelease() = default;
  // The paths of the files mapped into the process now (empty where the OS does not say).
  virtual QSet<QString> mappedFiles() = 0;
  // The mappings of the files `chosen` picks by path. Returns the bytes of the mappings offered
  // back (0 where the OS has no such call or refuses it).
  virtual qint64 releaseFilePages(const std::function<bool(const QString& path)>& chosen) = 0;
  // Memory the allocator holds although nothing uses it any more.
  virtual void trimFreedHeap() = 0;
};

// Where the OS has no such calls.
class NoMemoryRelease final : public MemoryRelease {
 public:
  QSet<QString> mappedFiles() override { return {}; }
  qint64 releaseFilePages(const std::function<bool(const QString&)>&) override { return 0; }
  void trimFreedHeap() override {}
};
