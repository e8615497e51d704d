#pragma once

// A TCP server on 127.0.0.1 (port chosen by the kernel) that hands each accepted connection to a
// handler on its own thread. Tests script echo services and SOCKS5 peers with it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
 public:
  using Handler = std::function<void(int fd, const std::string& peerAddress)>;

  explicit LoopbackServer(Handler handler) : m_handler(std::move(handler)) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_fd, 64);
    socklen_t length = sizeof address;
    ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { acceptLoop(); });
  }
  ~LoopbackServer() {
    m_stopping = true;
    ::shutdown(m_fd, SHUT_RDWR);
    ::close(m_fd);
    m_thread.join();
    for (auto& t : m_workers) t.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return m_port; }
  int connections() const { return m_connections.load(); }

  // Reads until the end of the HTTP request head (or the peer stops sending).
  static std::string readRequestHead(int fd) {
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) head.push_back(c);
    return head;
  }
  static std::string readExactly(int fd, size_t n) {
    std::string bytes;
    char c;
    while (bytes.size() < n && ::recv(fd, &c, 1, 0) == 1) bytes.push_back(c);
    return bytes;
  }
  static void sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }
  // An HTTP echo service: answers every request with `body` (an empty `body` answers the peer's
  // address, as a real echo service does).
  static Handler httpReply(std::string body) {
    return [body](int fd, const std::string& peer) {
      readRequestHead(fd);
      const std::string payload = body.empty() ? peer : body;
      sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(payload.size()) +
                      "\r\nConnection: close\r\n\r\n" + payload);
    };
  }

 private:
  void acceptLoop() {
    while (!m_stopping) {
      sockaddr_in peer{};
      socklen_t length = sizeof peer;
      const int client = ::accept4(m_fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
      if (client < 0) return;
      ++m_connections;
      char text[INET_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
      m_workers.emplace_back([this, client, address = std::string(text)] {
        m_handler(client, address);
        ::shutdown(client, SHUT_WR);
        ::close(client);
      });
    }
  }

  Handler m_handler;
  int m_fd = -1;
  int m_port = 0;
  std::atomic<bool> m_stopping{false};
  std::atomic<int> m_connections{0};
  std::thread m_thread;
  std::vector<std::thread> m_workers;
};
