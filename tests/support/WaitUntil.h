#pragma once

#include <chrono>
#include <thread>

#ifdef QT_CORE_LIB
#include <QCoreApplication>
#endif

// Polls `condition` until it holds or the deadline passes; returns the condition. In a Qt program
// the event loop runs between polls, so queued results and child-process output arrive while it
// waits. The default bound is for a loaded two-core machine (a child process may take seconds to
// start there); a passing wait never comes near it.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
#ifdef QT_CORE_LIB
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
#endif
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}
