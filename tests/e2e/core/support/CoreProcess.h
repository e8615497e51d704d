#pragma once
// vesk-client as a child process for end-to-end tests: started on a free loopback port with the
// harness's test credentials (the ones the test node accepts), ready once its SOCKS5 port takes
// connections.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "LoopbackPorts.h"
#include "protocol/Result.h"

namespace vesk::testing {

// The program under test: $VESK_CLIENT when set, else the one built next to the tests.
std::string corePath();
// The session id as --sid takes it and the key line as standard input carries it.
std::string testSidHex();
std::string testKeyHex();

class CoreProcess {
 public:
  // --sid, --socks5 127.0.0.1:<free port> and --server come first; extraArgs after them.
  static Result<std::unique_ptr<CoreProcess>> start(const std::string& server,
                                                    const std::vector<std::string>& extraArgs = {});

  std::uint16_t port() const { return port_; }
  ChildProcess& process() { return *process_; }
  // A line of the core's own log (standard error) or of the SOCKS5 front end (standard output).
  std::optional<std::string> waitForLog(const std::string& needle, std::chrono::milliseconds timeout) {
    return process_->waitForLine(Out::Stderr, needle, timeout);
  }
  std::optional<std::string> waitForSocksLog(const std::string& needle, std::chrono::milliseconds timeout) {
    return process_->waitForLine(Out::Stdout, needle, timeout);
  }
  std::string log() const { return process_->text(Out::Stderr); }

 private:
  CoreProcess() = default;
  std::unique_ptr<ChildProcess> process_;
  std::uint16_t port_ = 0;
};

}  // namespace vesk::testing
