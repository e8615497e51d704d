/*
 * Runs a tool while the calling thread waits, and reports failures as text in the result. After
 * the start it waits in short steps until the tool ends, the time is up or the runner is
 * abandoned; in the last two cases it kills the tool and puts the reason after what was printed.
 */
#include "Platform/ProcessCommandRunner.h"

#include "Common/StrictUtf8.h"

#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>

ProcessCommandRunner::ProcessCommandRunner(std::chrono::milliseconds timeLimit) : m_timeLimit(timeLimit) {}

QString ProcessCommandRunner::run(const QString& program, const QStringList& arguments, Output output) {
  const QString abandoned = QStringLiteral("shell error: abandoned");
  if (m_abandoned.load()) return abandoned;
  QProcess process;
  if (output == Output::combined) {
    process.setProcessChannelMode(QProcess::MergedChannels);
  } else {
    process.setStandardErrorFile(QProcess::nullDevice());
  }
  process.setInputChannelMode(QProcess::ManagedInputChannel);
  process.start(program, arguments, QIODevice::ReadOnly);
  if (!process.waitForStarted(static_cast<int>(m_timeLimit.count()))) {
    return QStringLiteral("shell error: ") + process.errorString();
  }
  const auto printed = [&process] { return strictUtf8(process.readAll()).value_or(QString()); };
  // Waited for in short steps: a quit that abandons the runner must not wait for the time limit.
  QString cutShort = QStringLiteral("shell error: timed out");
  QElapsedTimer elapsed;
  elapsed.start();
  // The time left is measured afresh, so late wake-ups do not add up: with a limit of 10000 ms and
  // 9980 gone, the last wait is 20 ms, not 50.
  for (qint64 left = m_timeLimit.count(); left > 0; left = m_timeLimit.count() - elapsed.elapsed()) {
    const int step = static_cast<int>(std::min<qint64>(left, abandonCheckInterval.count()));
    // waitForFinished also returns false for a process that has already ended, hence the look at
    // the state.
    if (process.waitForFinished(step) || process.state() == QProcess::NotRunning) return printed();
    if (m_abandoned.load()) {
      cutShort = abandoned;
      break;
    }
  }
  process.kill();
  process.waitForFinished(1000);
  return printed() + cutShort;
}
