/*
 * Carries a signal out of its handler through a socket pair: the handler writes the signal number
 * as one byte, the notifier wakes the event loop, and drain reads the byte and emits it. The pair
 * is process-wide, made by the first watcher and kept when that one is destroyed.
 */
#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <csignal>

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void onTerminationSignal(int signalNumber) {
  // write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const auto byte = static_cast<char>(signalNumber);
  // The write end does not block, so a full buffer drops the byte instead of hanging the process
  // here.
  [[maybe_unused]] const auto written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
  if (g_pipe[0] < 0) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) return;
    ::fcntl(g_pipe[1], F_SETFL, O_NONBLOCK);
  }
  m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);
  // Installed last, once the pair that the handler writes to exists.
  struct sigaction action {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int s : kSignals) ::sigaction(s, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
  for (int s : kSignals) std::signal(s, SIG_DFL);
}

void TerminationSignals::drain() {
  char byte = 0;
  // Takes one byte per wake-up; the notifier fires again while more are waiting.
  if (::read(g_pipe[0], &byte, 1) == 1) emit terminationRequested(byte);
}

TerminationSignals* TerminationSignals::quitApplicationOnSignals(QObject* parent) {
  auto* watcher = new TerminationSignals(parent);
  connect(watcher, &TerminationSignals::terminationRequested, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
  return watcher;
}
