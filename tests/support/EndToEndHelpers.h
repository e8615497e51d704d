#pragma once

// Pieces of the end-to-end connection tests: the process manager wired to the core from the build
// tree and to loopback echo services, a starting proxy file, an application's connection through the
// core's SOCKS5 port, and reading a file back whole.
#include "Connection/VeskProcessManager.h"
#include "Platform/PlatformFactory.h"
#include "Platform/ProcessCommandRunner.h"
#include "Platform/file/FileSystemProxy.h"
#include "support/ClaimedPortCheck.h"
#include "support/LoopbackServer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QSysInfo>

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

// The IP-echo services the egress check asks: the foreign one (and the baseline) answers the
// caller's address; the mainland one answers an address of its own, as a mainland service reached
// through the tunnel would.
struct LoopbackEchoServices {
  LoopbackServer foreign{LoopbackServer::httpReply("")};
  LoopbackServer mainland{LoopbackServer::httpReply("var returnCitySN = {\"cip\": \"198.51.100.20\"};")};
  LoopbackServer trace{LoopbackServer::httpReply("ip=198.51.100.20\ncolo=TST\n")};
};

// A proxy file as a person's machine might have it before connecting: Wi-Fi through a corporate
// proxy, Ethernet direct. False when it cannot be written.
inline bool writeStartingProxyFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QByteArray text = FileSystemProxy::render(
      {{.service = "Wi-Fi", .enabled = true, .server = "corp", .port = "3128"}, {.service = "Ethernet"}});
  return file.write(text) == text.size();
}

// The process manager's dependencies for the core in `programDirectory` on loopback: the proxy
// switch goes to the file at `proxyPath`, the journal under `stateDirectory`, the egress check to
// `echo`.
inline VeskProcessManager::Dependencies loopbackVeskDependencies(const QString& programDirectory,
                                                                 const QString& proxyPath,
                                                                 const QString& stateDirectory,
                                                                 const LoopbackEchoServices& echo) {
  VeskProcessManager::Dependencies deps;
  deps.runner = std::make_unique<ProcessCommandRunner>();
  deps.ports = std::make_unique<ClaimedPortCheck>(PlatformFactory::makePortListenerCheck(*deps.runner));
  deps.proxy = std::make_unique<FileSystemProxy>(proxyPath);
  deps.counters = PlatformFactory::makeTrafficCounters(*deps.runner);
  deps.egressTargets = {.mainland = {{"cn", "127.0.0.1", "/cityjson", echo.mainland.port()}},
                        .foreign = {{"f", "127.0.0.1", "/", echo.foreign.port()}},
                        .literal = {"", "127.0.0.1", "/cdn-cgi/trace", echo.trace.port()}};
  deps.journalPath = QDir(stateDirectory).filePath(QStringLiteral("state/proxy-journal.json"));
  deps.programDirectory = programDirectory;
  deps.machine = QSysInfo::currentCpuArchitecture();
  return deps;
}
