#include "CoreProcess.h"

#include <cstdlib>

#include "Hex.h"
#include "LoopbackPorts.h"
#include "NodeProcess.h"
#include "TestSocket.h"

namespace vesk::testing {

std::string corePath() {
  const char* override = std::getenv("VESK_CLIENT");
  return override != nullptr && *override != '\0' ? override : VESK_CLIENT_PATH;
}

std::string testSidHex() { return testnode::encodeHex(kTestSid); }

std::string testKeyHex() { return testnode::encodeHex(testKey()); }

Result<std::unique_ptr<CoreProcess>> CoreProcess::start(const std::string& server,
                                                        const std::vector<std::string>& extraArgs) {
  std::string lastError;
  // Another process may take the port between the pick and the core's bind: try a few.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::unique_ptr<CoreProcess> core(new CoreProcess());
    core->port_ = freeLoopbackPort();
    ChildProcess::Options options;
    options.argv = {corePath(), "--sid", testSidHex(), "--socks5", "127.0.0.1:" + std::to_string(core->port_),
                    "--server", server};
    options.argv.insert(options.argv.end(), extraArgs.begin(), extraArgs.end());
    // The app keeps the pipe open after the key line; the core must not wait for its end.
    options.stdinText = testKeyHex() + "\n";
    options.keepStdinOpen = true;
    auto child = ChildProcess::spawn(options);
    if (!child) return child.error();
    core->process_ = std::move(*child);

    if (!core->waitForLog("vesk-client: SOCKS5 ", std::chrono::seconds(5))) {
      return Error("vesk-client printed no start line: " + core->log());
    }
    // Serving once the port's listener is this core's own: a connection alone may reach another
    // process that took the port first, while this core ends on the failed bind.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (!listenersOf(core->process_->pid(), core->port_).empty() &&
          TestSocket::connectTcp("127.0.0.1", core->port_, Millis(500))) {
        return core;
      }
      if (core->process_->waitExit(Millis(10))) break;
    }
    lastError = "vesk-client not serving on port " + std::to_string(core->port_) + ": " + core->log();
  }
  return Error(lastError);
}

}  // namespace vesk::testing
