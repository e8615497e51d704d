#pragma once

#include "Platform/MemoryRelease.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <utility>
#include <vector>

// Reports `files` as mapped (until a test maps more) and records each release as the paths of
// `candidates` it chose; releases run on pool threads, read from the test's.
class FakeMemoryRelease final : public MemoryRelease {
 public:
  FakeMemoryRelease(QSet<QString> files, QStringList candidates)
      : m_files(std::move(files)), m_candidates(std::move(candidates)) {}

  QSet<QString> mappedFiles() override {
    QMutexLocker lock(&m_mutex);
    return m_files;
  }
  void map(const QString& path) {
    QMutexLocker lock(&m_mutex);
    m_files.insert(path);
  }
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
  QSet<QString> m_files;
  const QStringList m_candidates;
  mutable QMutex m_mutex;
  std::vector<QStringList> m_releases;
  int m_trims = 0;
};
