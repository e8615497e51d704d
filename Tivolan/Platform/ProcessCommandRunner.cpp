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
  // Waited for in short steps: a quit that abandons the runner must not wait for the time limit.
  QElapsedTimer elapsed;
  elapsed.start();
  for (;;) {
    const auto left = m_timeLimit.count() - elapsed.elapsed();
    if (left <= 0) break;
    if (process.waitForFinished(static_cast<int>(std::min<qint64>(left, abandonCheckInterval.count())))) {
      return strictUtf8(process.readAll()).value_or(QString());
    }
    if (process.state() == QProcess::NotRunning) return strictUtf8(process.readAll()).value_or(QString());
    if (m_abandoned.load()) {
      process.kill();
      process.waitForFinished(1000);
      return strictUtf8(process.readAll()).value_or(QString()) + abandoned;
    }
  }
  process.kill();
  process.waitForFinished(1000);
  return strictUtf8(process.readAll()).value_or(QString()) + QStringLiteral("shell error: timed out");
}
