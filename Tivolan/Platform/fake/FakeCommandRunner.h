#pragma once

#include "Platform/CommandRunner.h"

#include <QHash>
#include <QList>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// Answers tool runs from a table keyed by the full argument vector ("program arg1 arg2"), records
// every run in order (with the thread it ran on), and answers "" for anything not in the table.
// Runs may come from any thread. Between hold() and releaseAll(), every run waits on the thread
// that runs it until the test releases it, as a tool waits on a slow settings daemon or session
// bus; a run nobody releases gives up after heldLimit with "shell error: held too long", so a test
// whose runs wait on a thread that cannot release them fails instead of hanging.
class FakeCommandRunner final : public CommandRunner {
 public:
  static QString key(const QString& program, const QStringList& arguments) {
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
  }

  void answer(const QString& commandKey, const QString& output) {
    std::lock_guard guard(m_lock);
    m_answers.insert(commandKey, output);
  }
  // Called for every run that the table does not answer; its result is the output. It runs on the
  // run's thread, one run at a time.
  void fallback(std::function<QString(const QString& program, const QStringList& arguments)> handler) {
    std::lock_guard guard(m_lock);
    m_fallback = std::move(handler);
  }

  QString run(const QString& program, const QStringList& arguments, Output output = Output::combined) override {
    std::unique_lock guard(m_lock);
    m_outputs.append(output);
    m_calls.append(QStringList{program} + arguments);
    m_threads.append(QThread::currentThreadId());
    if (m_abandonCalled) return QStringLiteral("shell error: abandoned");
    if (m_holding) {
      const quint64 ticket = m_nextTicket++;
      m_waiting.push_back({ticket, std::chrono::steady_clock::now()});
      const bool released = m_changed.wait_for(guard, heldLimit, [&] { return !isWaiting(ticket) || m_abandonCalled; });
      if (m_abandonCalled) {
        std::erase_if(m_waiting, [&](const Waiting& w) { return w.ticket == ticket; });
        return QStringLiteral("shell error: abandoned");
      }
      if (!released) {
        std::erase_if(m_waiting, [&](const Waiting& w) { return w.ticket == ticket; });
        ++m_abandoned;
        return QStringLiteral("shell error: held too long");
      }
    }
    const QString k = key(program, arguments);
    if (auto it = m_answers.constFind(k); it != m_answers.constEnd()) return *it;
    return m_fallback ? m_fallback(program, arguments) : QString();
  }

  // Held runs end at once, and so does every later one.
  void abandon() override {
    std::lock_guard guard(m_lock);
    m_abandonCalled = true;
    m_changed.notify_all();
  }
  bool isAbandoned() const {
    std::lock_guard guard(m_lock);
    return m_abandonCalled;
  }

  void hold() {
    std::lock_guard guard(m_lock);
    m_holding = true;
  }
  // Lets the runs go on that have waited at least `minimumWait`; returns how many.
  int releaseWaiting(std::chrono::milliseconds minimumWait = std::chrono::milliseconds(0)) {
    std::lock_guard guard(m_lock);
    const auto now = std::chrono::steady_clock::now();
    const auto before = m_waiting.size();
    std::erase_if(m_waiting, [&](const Waiting& w) { return now - w.since >= minimumWait; });
    m_changed.notify_all();
    return static_cast<int>(before - m_waiting.size());
  }
  // Lets every waiting run go on and holds no more.
  void releaseAll() {
    std::lock_guard guard(m_lock);
    m_holding = false;
    m_waiting.clear();
    m_changed.notify_all();
  }
  int waitingRuns() const {
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_waiting.size());
  }
  int abandonedRuns() const {
    std::lock_guard guard(m_lock);
    return m_abandoned;
  }

  QList<QStringList> calls() const {
    std::lock_guard guard(m_lock);
    return m_calls;
  }
  QStringList callKeys() const {
    QStringList keys;
    for (const auto& c : calls()) keys << c.join(QLatin1Char(' '));
    return keys;
  }
  // The output choice of each run, in order.
  QList<Output> outputs() const {
    std::lock_guard guard(m_lock);
    return m_outputs;
  }
  // The thread each run ran on, in order.
  QList<Qt::HANDLE> threads() const {
    std::lock_guard guard(m_lock);
    return m_threads;
  }
  void clearCalls() {
    std::lock_guard guard(m_lock);
    m_calls.clear();
    m_outputs.clear();
    m_threads.clear();
  }

  std::chrono::milliseconds heldLimit{std::chrono::seconds(10)};

 private:
  struct Waiting {
    quint64 ticket;
    std::chrono::steady_clock::time_point since;
  };
  bool isWaiting(quint64 ticket) const {
    for (const auto& w : m_waiting) {
      if (w.ticket == ticket) return true;
    }
    return false;
  }

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  QHash<QString, QString> m_answers;
  std::function<QString(const QString&, const QStringList&)> m_fallback;
  QList<QStringList> m_calls;
  QList<Output> m_outputs;
  QList<Qt::HANDLE> m_threads;
  bool m_holding = false;
  bool m_abandonCalled = false;
  quint64 m_nextTicket = 0;
  std::vector<Waiting> m_waiting;
  int m_abandoned = 0;
};
