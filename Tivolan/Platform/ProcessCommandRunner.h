#pragma once

#include "Platform/CommandRunner.h"

#include <atomic>
#include <chrono>

// CommandRunner on QProcess, with a time limit per run so a hung tool cannot freeze the caller.
// Usable from any thread; every run owns its process.
class ProcessCommandRunner final : public CommandRunner {
 public:
  explicit ProcessCommandRunner(std::chrono::milliseconds timeLimit = std::chrono::seconds(10));

  QString run(const QString& program, const QStringList& arguments, Output output = Output::combined) override;
  void abandon() override { m_abandoned.store(true); }

  // How soon a run in progress sees abandon(): the waits for a tool are this long at most.
  static constexpr std::chrono::milliseconds abandonCheckInterval{50};

 private:
  std::chrono::milliseconds m_timeLimit;
  std::atomic<bool> m_abandoned{false};
};
