#pragma once

#include "Platform/PortListenerCheck.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <memory>

// The app's port check for a test process: a port counts as free only once this process holds a
// claim on it, a UDP socket bound to 127.0.0.1 at the same number (the core's SOCKS5 listener is
// TCP, so the claim never stands in its way). The app's cores take the first free port from a
// fixed range, and nothing reserves a port between the check and the core's own listen: without
// claims, two test processes at once (two ctest runs, or labels run side by side) both see the
// first port free and one core then fails to listen. Claims last as long as this object.
class ClaimedPortCheck final : public PortListenerCheck {
 public:
  explicit ClaimedPortCheck(std::unique_ptr<PortListenerCheck> listeners) : m_listeners(std::move(listeners)) {}
  ~ClaimedPortCheck() override {
    for (const auto& [port, fd] : m_claims) ::close(fd);
  }
  ClaimedPortCheck(const ClaimedPortCheck&) = delete;
  ClaimedPortCheck& operator=(const ClaimedPortCheck&) = delete;

  bool isPortInUse(int port) override {
    if (!m_claims.count(port) && !claim(port)) return true;
    return m_listeners->isPortInUse(port);
  }

 private:
  bool claim(int port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return false;
    }
    m_claims.emplace(port, fd);
    return true;
  }

  std::unique_ptr<PortListenerCheck> m_listeners;
  std::map<int, int> m_claims;
};
