#include "Platform/ProcessCommandRunner.h"

#include "Common/StrictUtf8.h"

#include <QProcess>

ProcessCommandRunner::ProcessCommandRunner(std::chrono::milliseconds timeLimit) : m_timeLimit(timeLimit) {}

QString ProcessCommandRunner::run(const QString& program, const QStringList& arguments, Output output) {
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
  if (!process.waitForFinished(static_cast<int>(m_timeLimit.count()))) {
    process.kill();
    process.waitForFinished(1000);
    return strictUtf8(process.readAll()).value_or(QString()) + QStringLiteral("shell error: timed out");
  }
  return strictUtf8(process.readAll()).value_or(QString());
}
