#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

// TCP endpoints on 127.0.0.1 for the probing tests.
class LoopbackListener {
 public:
  enum class Mode {
    accepting,  // completes every handshake (the kernel does, no accept() needed)
    refusing,   // bound but not listening: connects are reset at once
    silent,     // a full backlog: further handshakes never complete
  };

  explicit LoopbackListener(Mode mode) : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (m_fd < 0) throw std::runtime_error("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) throw std::runtime_error("bind");
    socklen_t length = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    if (mode == Mode::accepting && ::listen(m_fd, 64) != 0) throw std::runtime_error("listen");
    if (mode == Mode::silent) fillBacklog();
  }
  ~LoopbackListener() {
    for (int fd : m_fillers) ::close(fd);
    ::close(m_fd);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  std::uint16_t port() const { return m_port; }

 private:
  // With a backlog of 0 the accept queue holds one connection; once it is taken, new SYNs are
  // dropped and the client keeps waiting.
  void fillBacklog() {
    if (::listen(m_fd, 0) != 0) throw std::runtime_error("listen");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(m_port);
    for (int i = 0; i < 2; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
      m_fillers.push_back(fd);
    }
  }

  int m_fd;
  std::uint16_t m_port = 0;
  std::vector<int> m_fillers;
};
