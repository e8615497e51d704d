#pragma once
// vesk-client as a child process: key on standard input, output to a log file, ready once its
// SOCKS5 port is its own and accepts. Stopped with SIGTERM (then SIGKILL) when the object goes.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "protocol/Result.h"

namespace vesk::testing {

class ClientProcess {
 public:
  ~ClientProcess();
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  // --sid/--socks5/--server come from the harness's test credentials; `extra` follows them.
  static Result<std::unique_ptr<ClientProcess>> start(std::uint16_t nodePort, const std::vector<std::string>& extra,
                                                      std::chrono::milliseconds readyTimeout = std::chrono::seconds(5));

  std::uint16_t socksPort() const { return socksPort_; }
  pid_t pid() const { return pid_; }
  // False once the process has ended (crashed or exited).
  bool alive();
  // Open descriptors of the process, from /proc/<pid>/fd.
  int openDescriptors() const;
  // Polls until the process holds at most `limit` descriptors; the last count seen.
  int waitDescriptorsAtMost(int limit, std::chrono::milliseconds timeout) const;
  // The descriptor count once it has held still for a few reads (the readiness probe's session
  // closes just after the probe does).
  int settledDescriptors(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  std::string log() const;

 private:
  ClientProcess() = default;
  // Forks and execs the client on a freshly picked port; no readiness wait.
  static Result<std::unique_ptr<ClientProcess>> spawn(std::uint16_t nodePort, const std::vector<std::string>& extra);
  pid_t pid_ = -1;
  std::uint16_t socksPort_ = 0;
  std::string logPath_;
};

}  // namespace vesk::testing
