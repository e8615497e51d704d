#pragma once
// A program run as a child with its standard input fed from the test and its standard output
// and error each drained by a reader thread into lines, so the test can wait for a line or for
// the exit status with a time limit. Stopped with SIGTERM (then SIGKILL) when the object goes.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Result.h"

namespace vesk::testing {

enum class Out { Stdout = 0, Stderr = 1 };

class ChildProcess {
 public:
  struct Options {
    std::vector<std::string> argv;  // argv[0] is looked up on PATH when it has no slash
    std::string stdinText;          // written to the child's standard input at once
    bool keepStdinOpen = false;     // else the input ends right after stdinText
  };

  static Result<std::unique_ptr<ChildProcess>> spawn(Options options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The first line of the stream containing needle, seen so far or within the time limit;
  // nothing once the stream has ended without it.
  std::optional<std::string> waitForLine(Out stream, const std::string& needle, std::chrono::milliseconds timeout);
  std::vector<std::string> lines(Out stream) const;
  // All of the stream so far, lines joined with line feeds (for failure messages).
  std::string text(Out stream) const;

  // The exit status (128 + signal when killed), or nothing while it still runs at the limit.
  std::optional<int> waitExit(std::chrono::milliseconds timeout);

 private:
  ChildProcess() = default;
  void readStream(int index);

  pid_t pid_ = -1;
  int outFds_[2] = {-1, -1};
  int stdinFd_ = -1;
  std::thread readers_[2];
  mutable std::mutex mu_;
  std::condition_variable changed_;
  std::vector<std::string> lines_[2];
  bool ended_[2] = {false, false};
  std::optional<int> status_;
};

}  // namespace vesk::testing
