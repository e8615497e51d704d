#include "CoreProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "Hex.h"
#include "NodeProcess.h"
#include "TestSocket.h"

namespace vesk::testing {

std::string corePath() {
  const char* override = std::getenv("VESK_CLIENT");
  return override != nullptr && *override != '\0' ? override : VESK_CLIENT_PATH;
}

std::string testSidHex() { return testnode::encodeHex(kTestSid); }

std::string testKeyHex() { return testnode::encodeHex(testKey()); }

namespace {

// Whether [::1]:port can be bound now; a system without IPv6 counts as free.
bool freeOnIPv6Loopback(std::uint16_t port) {
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return true;
  sockaddr_in6 at{};
  at.sin6_family = AF_INET6;
  at.sin6_addr = in6addr_loopback;
  at.sin6_port = htons(port);
  const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 || errno == EADDRNOTAVAIL;
  ::close(fd);
  return free;
}

}  // namespace

std::uint16_t freeLoopbackPort() {
  // The core listens on ::1 at the same port as well: pick one that both loopbacks have free.
  std::uint16_t port = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof at;
    port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &len) == 0) {
      port = ntohs(at.sin_port);
    }
    const bool bothFree = port != 0 && freeOnIPv6Loopback(port);
    ::close(fd);
    if (bothFree) break;
  }
  return port;
}

Result<std::unique_ptr<CoreProcess>> CoreProcess::start(const std::string& server, const std::vector<std::string>& extraArgs) {
  std::string lastError;
  // Another process may take the port between the pick and the core's bind: try a few.
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::unique_ptr<CoreProcess> core(new CoreProcess());
    core->port_ = freeLoopbackPort();
    ChildProcess::Options options;
    options.argv = {corePath(), "--sid", testSidHex(), "--socks5", "127.0.0.1:" + std::to_string(core->port_), "--server", server};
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
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (TestSocket::connectTcp("127.0.0.1", core->port_, Millis(500))) return core;
      if (core->process_->waitExit(Millis(10))) break;
    }
    lastError = "vesk-client not serving on port " + std::to_string(core->port_) + ": " + core->log();
  }
  return Error(lastError);
}

}  // namespace vesk::testing
