#pragma once

#include "Connection/ProxyJournal.h"
#include "Platform/ProcessIdentity.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

// A process that has run and ended (reaped): nothing has its pid and start time any more.
inline ProcessIdentity endedProcess() {
  QProcess process;
  process.start(QStringLiteral("cat"), QStringList{});
  EXPECT_TRUE(process.waitForStarted(5000));
  const ProcessIdentity identity{process.processId(), ProcessIdentity::startTimeOf(process.processId()).value_or(0)};
  EXPECT_NE(identity.startTime, 0u);
  EXPECT_TRUE(identity.isRunning());
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(5000));
  return identity;
}

// Another process of ours that runs until it is destroyed: a live writer that is not the test.
class RunningProcess {
 public:
  RunningProcess() {
    m_process.start(QStringLiteral("cat"), QStringList{});
    EXPECT_TRUE(m_process.waitForStarted(5000));
  }
  ~RunningProcess() { end(); }
  RunningProcess(const RunningProcess&) = delete;
  RunningProcess& operator=(const RunningProcess&) = delete;

  ProcessIdentity identity() const {
    return {m_process.processId(), ProcessIdentity::startTimeOf(m_process.processId()).value_or(0)};
  }
  void end() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.closeWriteChannel();
    EXPECT_TRUE(m_process.waitForFinished(5000));
  }

 private:
  QProcess m_process;
};

// Makes the journal look as if its writer was `writer` (none: written by an older version). A test
// that plays a killed run in its own process needs it: the journal names the test, which still runs.
inline void rewriteWriter(const QString& path, std::optional<ProcessIdentity> writer) {
  const ProxyJournal journal(path);
  auto entry = journal.load();
  ASSERT_TRUE(entry);
  entry->writer = writer;
  ASSERT_TRUE(journal.save(*entry));
}
