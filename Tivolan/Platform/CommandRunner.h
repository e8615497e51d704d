#pragma once

#include <QString>
#include <QStringList>

// Runs one system tool from an argument vector and returns what it printed. There is no shell in between, so no text
// taken from a tool's output or from a service name can change what runs.
class CommandRunner {
 public:
  // Which of the tool's outputs the caller judges.
  enum class Output {
    combined,            // standard output and standard error together
    standardOutputOnly,  // standard error is discarded (a warning there must not count as an answer)
  };

  virtual ~CommandRunner() = default;

  // The output decoded as UTF-8, or "" when it is not valid UTF-8. The exit status is not judged.
  // A tool that cannot start gives "shell error: " and the reason; one that outlives the runner's
  // time limit is killed and its output ends in "shell error: timed out", so a failure always shows
  // as non-empty output.
  virtual QString run(const QString& program, const QStringList& arguments, Output output = Output::combined) = 0;

  // For the way out of the process: ends the runs in progress at once and makes every later run fail
  // at once ("shell error: abandoned"), so no thread that the exit waits for is held by a tool that
  // hangs. For good: nothing runs a tool through this runner afterwards.
  virtual void abandon() = 0;
};
