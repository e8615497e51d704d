#pragma once

#include "Platform/MemoryRelease.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <utility>
#include <vector>

// Reports `files` as mapped and records each release as the paths of `candidates` it chose; called
// from pool threads, read from the test's.
class FakeMemoryRelease final : public MemoryRelease {
 public:
  FakeMemoryRelease(QSet<QString> files, QStringList candidates)
      : m_files(std::move(files)), m_candidates(std::move(candidates)) {}

  QSet<QString> mappedFiles() override { return m_files; }
  qint64 releaseFilePages(const std::function<bool(const QString&)>& chosen) override {
    QStringList picked;
    for (const QString& path : m_candidates) {
      if (chosen(path)) picked << path;
    }
    QMutexLocker lock(&m_mutex);
    m_releases.push_back(picked);
    return 4096;
  }
  void trimFreedHeap() override {
    QMutexLocker lock(&m_mutex);
    ++m_trims;
  }

  std::vector<QStringList> releases() const {
    QMutexLocker lock(&m_mutex);
    return m_releases;
  }
  int trims() const {
    QMutexLocker lock(&m_mutex);
    return m_trims;
  }

 private:
  const QSet<QString> m_files;
  const QStringList m_candidates;
  mutable QMutex m_mutex;
  std::vector<QStringList> m_releases;
  int m_trims = 0;
};
