/*
 * Each connection is served start to finish by the returned lambda: method negotiation, one
 * connect request, then a copy loop between the client and a new upstream socket. The steps run in
 * wire order on one blocking descriptor, so a read of the wrong length would shift the fields
 * after it. A refusal is sent as a full reply before the handler returns.
 */
#pragma once

// A minimal SOCKS5 CONNECT relay for tests: loopback destinations only, no authentication.
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <poll.h>

#include <cstring>

inline LoopbackServer::Handler socks5RelayHandler() {
  return [](int fd, const std::string&) {
    const std::string greeting = LoopbackServer::readExactly(fd, 2);
    if (greeting.size() != 2) return;
    LoopbackServer::readExactly(fd, static_cast<unsigned char>(greeting[1]));
    // The length is given because the reply holds a zero byte, at which a plain C string would
    // end.
    LoopbackServer::sendAll(fd, std::string("\x05\x00", 2));
    const std::string head = LoopbackServer::readExactly(fd, 4);
    if (head.size() != 4) return;
    std::string host;
    // Address types other than 1 and 3 leave `host` empty, so the comparison below refuses them.
    if (head[3] == 1) {
      const std::string raw = LoopbackServer::readExactly(fd, 4);
      char text[INET_ADDRSTRLEN] = {};
      ::inet_ntop(AF_INET, raw.data(), text, sizeof text);
      host = text;
    } else if (head[3] == 3) {
      host = LoopbackServer::readExactly(fd, static_cast<unsigned char>(LoopbackServer::readExactly(fd, 1)[0]));
    }
    const std::string portBytes = LoopbackServer::readExactly(fd, 2);
    // High byte first: 0x1F 0x90 gives 31 * 256 + 144 = 8080. The casts keep bytes above 0x7F from
    // turning negative.
    const int port = (static_cast<unsigned char>(portBytes[0]) << 8) | static_cast<unsigned char>(portBytes[1]);
    // The text is compared as it came, so the name "localhost" is refused too.
    if (host != "127.0.0.1") {
      LoopbackServer::sendAll(fd, std::string("\x05\x02\x00\x01\0\0\0\0\0\0", 10));
      return;
    }
    const int upstream = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(upstream, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      LoopbackServer::sendAll(fd, std::string("\x05\x05\x00\x01\0\0\0\0\0\0", 10));
      ::close(upstream);
      return;
    }
    LoopbackServer::sendAll(fd, std::string("\x05\x00\x00\x01\x7f\0\0\x01\0\0", 10));
    pollfd fds[2] = {{fd, POLLIN, 0}, {upstream, POLLIN, 0}};
    char buffer[16384];
    bool open[2] = {true, true};
    while (open[0] || open[1]) {
      // An idle limit, not a total one: five seconds without an event end the relay, and each
      // round starts the wait anew.
      if (::poll(fds, 2, 5000) <= 0) break;
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
          ::shutdown(fds[1 - i].fd, SHUT_WR);
          open[i] = false;
          // poll skips negative descriptors; a socket at end of stream would otherwise stay
          // readable and spin the loop.
          fds[i].fd = -1;
        } else {
          LoopbackServer::sendAll(fds[1 - i].fd, std::string(buffer, static_cast<size_t>(n)));
        }
      }
    }
    ::close(upstream);
  };
}
