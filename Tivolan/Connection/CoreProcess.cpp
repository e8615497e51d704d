#include "Connection/CoreProcess.h"

#include "Common/StrictUtf8.h"

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <csignal>
#endif

CoreProcess::CoreProcess(QObject* parent) : QObject(parent) {
  m_process.setProcessChannelMode(QProcess::MergedChannels);
  connect(&m_process, &QProcess::readyReadStandardOutput, this, [this] {
    const QByteArray bytes = m_process.readAllStandardOutput();
    if (bytes.isEmpty()) return;
    if (const std::optional<QString> text = strictUtf8(bytes)) emit output(*text);
  });
  connect(&m_process, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus) {
    m_running = false;
    // For a core ended by a signal Qt reports the signal number here, as the system's
    // termination status does.
    emit finished(exitCode);
  });
#ifdef Q_OS_LINUX
  // A core outliving a killed app would hold its port and serve a proxy nobody restores.
  m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
}

CoreProcess::~CoreProcess() {
  if (m_process.state() != QProcess::NotRunning) {
    m_process.terminate();
    if (!m_process.waitForFinished(2000)) m_process.kill();
    m_process.waitForFinished(1000);
  }
}

bool CoreProcess::launch(const QString& program, const QStringList& arguments, QString* error) {
  m_process.start(program, arguments, QIODevice::ReadWrite);
  if (!m_process.waitForStarted(5000)) {
    if (error) *error = m_process.errorString();
    return false;
  }
  m_pid = m_process.processId();
  m_running = m_process.state() == QProcess::Running;
  return true;
}

void CoreProcess::writeLine(const QString& text) {
  m_process.write(text.toUtf8() + '\n');
  m_process.closeWriteChannel();
}

void CoreProcess::terminate() {
  if (m_running) m_process.terminate();
}
