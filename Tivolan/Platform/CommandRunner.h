#pragma once

#include <QString>
#include <QStringList>

// Runs one system tool from an argument vector and returns what it printed, standard output and
// standard error together. There is no shell in between, so no text taken from a tool's output or
// from a service name can change what runs.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;

  // The output decoded as UTF-8, or "" when it is not valid UTF-8. The exit status is not judged.
  // A tool that cannot start gives "shell error: " and the reason; one that outlives the runner's
  // time limit is killed and its output ends in "shell error: timed out", so a failure always shows
  // as non-empty output.
  virtual QString run(const QString& program, const QStringList& arguments) = 0;
};
