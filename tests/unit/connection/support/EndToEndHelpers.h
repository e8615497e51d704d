#pragma once

// Pieces of the end-to-end connection tests: an application's connection through the core's
// SOCKS5 port, and reading a file back whole.
#include "support/LoopbackServer.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

// SOCKS5 CONNECT to 127.0.0.1:`target` through the core at `socksPort`; the socket, or -1.
inline int socks5Connect(int socksPort, int target) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  timeval timeout{.tv_sec = 10, .tv_usec = 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(socksPort));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
  LoopbackServer::sendAll(fd, std::string("\x05\x01\x00", 3));
  if (LoopbackServer::readExactly(fd, 2) != std::string("\x05\x00", 2)) return -1;
  std::string request("\x05\x01\x00\x01\x7f\x00\x00\x01", 8);
  request.push_back(static_cast<char>(target >> 8));
  request.push_back(static_cast<char>(target & 0xff));
  LoopbackServer::sendAll(fd, request);
  const std::string reply = LoopbackServer::readExactly(fd, 10);
  return reply.size() == 10 && reply[1] == 0 ? fd : -1;
}

inline QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
