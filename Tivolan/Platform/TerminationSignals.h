#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a queued Qt signal on the thread that created the watcher,
// so shutdown work (stopping the core, restoring the proxy) runs in the event loop rather than in
// a signal handler. One watcher per process.
class TerminationSignals final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TerminationSignals)

 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

  // Quits the application on any of the signals; the app's about-to-quit handlers then clean up.
  static TerminationSignals* quitApplicationOnSignals(QObject* parent);

 signals:
  void terminationRequested(int signalNumber);

 private:
  void drain();

  QSocketNotifier* m_notifier = nullptr;
};
