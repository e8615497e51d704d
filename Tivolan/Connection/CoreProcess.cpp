#include "Connection/CoreProcess.h"

#include "Common/StrictUtf8.h"

#include <qcoro/qcorosignal.h>
#include <QPointer>

#include <chrono>
#include <utility>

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
    // A child that ends while launch() is still to return is reported after it has returned, as
    // its caller expects any end of the core to come.
    if (m_launching) {
      m_endedWhileLaunching = exitCode;
      return;
    }
    // For a core ended by a signal Qt reports the signal number here, as the system's
    // termination status does.
    emit finished(exitCode);
  });
  connect(&m_process, &QProcess::started, this, [this] {
    m_started = true;
    emit launchSettled();
  });
  connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) emit launchSettled();
  });
#ifdef Q_OS_LINUX
  // A core outliving a killed app would hold its port and serve a proxy nobody restores.
  m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
#endif
}

// Reached with a child still running only when the app quits (a stop lets the child end on its
// own): the grace period may hold the quit, never the window.
CoreProcess::~CoreProcess() {
  if (m_process.state() != QProcess::NotRunning) {
    m_process.terminate();
    if (!m_process.waitForFinished(2000)) m_process.kill();
    m_process.waitForFinished(1000);
  }
}

QCoro::Task<bool> CoreProcess::launch(QString program, QStringList arguments) {
  using namespace std::chrono_literals;
  constexpr auto limit = 5000ms;
  QPointer<CoreProcess> self(this);
  m_launching = true;
  m_process.start(program, arguments, QIODevice::ReadWrite);
  // The system reports the exec through the event loop; waitForStarted would hold this thread.
  if (m_process.state() == QProcess::Starting) co_await qCoro(this, &CoreProcess::launchSettled, limit);
  if (!self) co_return false;
  m_launching = false;
  if (!m_started) {
    m_launchError =
        m_process.state() == QProcess::Starting ? QProcess::tr("Process operation timed out") : m_process.errorString();
    co_return false;
  }
  m_pid = m_process.processId();
  m_running = m_process.state() == QProcess::Running;
  if (const auto status = std::exchange(m_endedWhileLaunching, std::nullopt)) {
    QMetaObject::invokeMethod(
        this, [this, code = *status] { emit finished(code); }, Qt::QueuedConnection);
  }
  co_return true;
}

void CoreProcess::discard() {
  if (m_process.state() == QProcess::NotRunning) {
    deleteLater();
    return;
  }
  connect(&m_process, &QProcess::finished, this, &QObject::deleteLater);
  if (m_running) {
    m_process.terminate();
  } else {
    m_process.kill();
  }
}

void CoreProcess::writeLine(const QString& text) {
  m_process.write(text.toUtf8() + '\n');
  m_process.closeWriteChannel();
}

void CoreProcess::terminate() {
  if (m_running) m_process.terminate();
}
