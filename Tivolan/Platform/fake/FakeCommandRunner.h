#pragma once

#include "Platform/CommandRunner.h"

#include <QHash>
#include <QList>

#include <functional>

// Answers tool runs from a table keyed by the full argument vector ("program arg1 arg2"), records
// every run in order, and answers "" for anything not in the table.
class FakeCommandRunner final : public CommandRunner {
 public:
  static QString key(const QString& program, const QStringList& arguments) {
    return (QStringList{program} + arguments).join(QLatin1Char(' '));
  }

  void answer(const QString& commandKey, const QString& output) { m_answers.insert(commandKey, output); }
  // Called for every run that the table does not answer; its result is the output.
  void fallback(std::function<QString(const QString& program, const QStringList& arguments)> handler) {
    m_fallback = std::move(handler);
  }

  QString run(const QString& program, const QStringList& arguments, Output output = Output::combined) override {
    m_outputs.append(output);
    m_calls.append(QStringList{program} + arguments);
    const QString k = key(program, arguments);
    if (auto it = m_answers.constFind(k); it != m_answers.constEnd()) return *it;
    return m_fallback ? m_fallback(program, arguments) : QString();
  }

  const QList<QStringList>& calls() const { return m_calls; }
  QStringList callKeys() const {
    QStringList keys;
    for (const auto& c : m_calls) keys << c.join(QLatin1Char(' '));
    return keys;
  }
  // The output choice of each run, in order.
  const QList<Output>& outputs() const { return m_outputs; }
  void clearCalls() {
    m_calls.clear();
    m_outputs.clear();
  }

 private:
  QHash<QString, QString> m_answers;
  std::function<QString(const QString&, const QStringList&)> m_fallback;
  QList<QStringList> m_calls;
  QList<Output> m_outputs;
};
