#pragma once

#include "Connection/VeskManaging.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QProcess>

#include <atomic>
#include <optional>

// One launched core: the child process with its output pipe (standard output and standard error
// together) and its input pipe. Readable from any thread through CoreProcessHandle.
class CoreProcess final : public QObject, public CoreProcessHandle {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CoreProcess)

 public:
  explicit CoreProcess(QObject* parent = nullptr);
  ~CoreProcess() override;

  // Starts the child and ends once it runs (true) or could not be started within the time limit
  // (false, the reason in launchError()). The caller's thread runs on meanwhile.
  QCoro::Task<bool> launch(QString program, QStringList arguments);
  QString launchError() const { return m_launchError; }
  // Ends the child without waiting for it (SIGKILL when it has not finished starting) and deletes
  // this object once the child has ended.
  void discard();
  // The line goes only to this child's standard input, which is then closed. A child that has
  // already ended is not an error here: its end shows in finished().
  void writeLine(const QString& text);
  // SIGTERM; does not wait.
  void terminate();

  std::int64_t processId() const override { return m_pid; }
  bool isRunning() const override { return m_running.load(); }

 signals:
  // A chunk of output as read, when it decodes as UTF-8.
  void output(const QString& text);
  // The termination status: the exit code, or the signal number for a killed core.
  void finished(int status);
  // The child runs, or could not be started.
  void launchSettled();

 private:
  QProcess m_process;
  bool m_launching = false;
  bool m_started = false;
  std::optional<int> m_endedWhileLaunching;
  QString m_launchError;
  std::int64_t m_pid = 0;
  std::atomic<bool> m_running{false};
};
