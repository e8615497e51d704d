#include <QtGlobal>
#ifdef Q_OS_LINUX
#include "Platform/linux/SockDiagTrafficCounters.h"

#include <QFile>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr int kListenState = 10;  // TCP_LISTEN
// A connection gone from the dump but not yet reported destroyed keeps its last counts this long.
constexpr int kMissedPollsBeforeRetiring = 5;

quint64 cookieOf(const inet_diag_msg* diag) {
  return (static_cast<quint64>(diag->id.idiag_cookie[1]) << 32) | diag->id.idiag_cookie[0];
}

// Calls visit(cookie, counts) for every accepted connection on `port` in the messages of `buffer`.
// Returns false at the end of a dump (NLMSG_DONE or an error).
template <typename Visit>
bool forEachConnection(const char* buffer, ssize_t received, int port, Visit visit) {
  auto length = static_cast<unsigned>(received);
  for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(header, length);
       header = NLMSG_NEXT(header, length)) {
    if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) return false;
    const auto* diag = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
    if (ntohs(diag->id.idiag_sport) != port || diag->idiag_state == kListenState) continue;
    auto attributesLength = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *diag));
    for (auto* attribute = reinterpret_cast<const rtattr*>(diag + 1); RTA_OK(attribute, attributesLength);
         attribute = RTA_NEXT(attribute, attributesLength)) {
      if (attribute->rta_type != INET_DIAG_INFO) continue;
      tcp_info info{};
      std::memcpy(&info, RTA_DATA(attribute), std::min<size_t>(RTA_PAYLOAD(attribute), sizeof info));
      visit(cookieOf(diag), TrafficSample{.up = info.tcpi_bytes_received, .down = info.tcpi_bytes_acked});
    }
  }
  return true;
}

int openDiagSocket(bool destroyNotifications) {
  const int fd =
      ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | (destroyNotifications ? SOCK_NONBLOCK : 0), NETLINK_SOCK_DIAG);
  if (fd < 0) return -1;
  if (destroyNotifications) {
    for (int group : {SKNLGRP_INET_TCP_DESTROY, SKNLGRP_INET6_TCP_DESTROY}) {
      if (::setsockopt(fd, SOL_NETLINK, NETLINK_ADD_MEMBERSHIP, &group, sizeof group) != 0) {
        ::close(fd);
        return -1;
      }
    }
  } else {
    timeval timeout{.tv_sec = 0, .tv_usec = 500000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  }
  return fd;
}

template <typename Visit>
bool dumpTcp(int fd, int family, int port, Visit visit) {
  // The kernel keeps only sockets whose local port is `port` (port >= p and port <= p), so a
  // sample stays cheap on a machine with tens of thousands of TCP sockets. A comparison op is
  // followed by an op that carries the port in `no`; `yes` steps over both, `no` jumps past the
  // end, which rejects the socket.
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
    rtattr filterHeader;
    inet_diag_bc_op filter[4];
  } message{};
  constexpr int programLength = sizeof message.filter;
  constexpr auto step = static_cast<unsigned char>(2 * sizeof(inet_diag_bc_op));
  const auto portValue = static_cast<unsigned short>(port);
  message.filter[0] = {INET_DIAG_BC_S_GE, step, static_cast<unsigned short>(programLength + 4)};
  message.filter[1] = {INET_DIAG_BC_NOP, 0, portValue};
  message.filter[2] = {INET_DIAG_BC_S_LE, step, static_cast<unsigned short>(programLength - step + 4)};
  message.filter[3] = {INET_DIAG_BC_NOP, 0, portValue};
  message.filterHeader.rta_type = INET_DIAG_REQ_BYTECODE;
  message.filterHeader.rta_len = RTA_LENGTH(programLength);
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  message.request.sdiag_family = static_cast<__u8>(family);
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~(1U << kListenState);
  message.request.idiag_ext = 1U << (INET_DIAG_INFO - 1);
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) return false;
  alignas(nlmsghdr) char buffer[32768];
  for (;;) {
    const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received <= 0) return false;
    if (!forEachConnection(buffer, received, port, visit)) return true;
  }
}

}  // namespace

SockDiagTrafficCounters::SockDiagTrafficCounters(QString procDir) : m_procDir(std::move(procDir)) {
  // Subscribed from the start, so connections that close before the first poll still count.
  m_destroyFd = openDiagSocket(true);
}

SockDiagTrafficCounters::~SockDiagTrafficCounters() {
  if (m_destroyFd >= 0) ::close(m_destroyFd);
}

void SockDiagTrafficCounters::reset(const TrafficTarget& target) {
  m_pid = target.pid;
  m_port = target.listenPort;
  m_live.clear();
  m_retired.clear();
  m_closed = {};
}

void SockDiagTrafficCounters::drainDestroyed(int port) {
  if (m_destroyFd < 0) return;
  alignas(nlmsghdr) char buffer[32768];
  for (;;) {
    const ssize_t received = ::recv(m_destroyFd, buffer, sizeof buffer, 0);
    if (received <= 0) return;  // nothing more queued (or the queue overflowed: live counts still hold)
    forEachConnection(buffer, received, port, [&](quint64 cookie, const TrafficSample& last) {
      if (m_retired.remove(cookie)) return;
      m_live.remove(cookie);
      m_closed.up += last.up;
      m_closed.down += last.down;
    });
  }
}

std::optional<TrafficSample> SockDiagTrafficCounters::query(const TrafficTarget& target) {
  if (target.pid != m_pid || target.listenPort != m_port) reset(target);
  QFile comm(m_procDir + QLatin1Char('/') + QString::number(target.pid) + QStringLiteral("/comm"));
  // comm holds at most 15 characters of the name; a reused pid must not count as the core.
  if (!comm.open(QIODevice::ReadOnly)) return std::nullopt;
  const QString name = QString::fromUtf8(comm.readAll()).trimmed();
  if (name.isEmpty() || !name.startsWith(target.processNamePrefix.left(15)) || target.listenPort <= 0) {
    return std::nullopt;
  }

  drainDestroyed(target.listenPort);
  const int fd = openDiagSocket(false);
  if (fd < 0) return std::nullopt;
  QHash<quint64, TrafficSample> now;
  auto visit = [&](quint64 cookie, const TrafficSample& counts) { now.insert(cookie, counts); };
  const bool ok = dumpTcp(fd, AF_INET, target.listenPort, visit) && dumpTcp(fd, AF_INET6, target.listenPort, visit);
  ::close(fd);
  if (!ok) return std::nullopt;

  for (auto it = m_live.begin(); it != m_live.end();) {
    if (now.contains(it.key())) {
      ++it;
      continue;
    }
    // Gone without a destroy notice yet (it may still be on its way): keep the last counts a while.
    if (++it->missedPolls < kMissedPollsBeforeRetiring && m_destroyFd >= 0) {
      ++it;
      continue;
    }
    m_closed.up += it->counts.up;
    m_closed.down += it->counts.down;
    if (m_retired.size() > 4096) m_retired.clear();
    m_retired.insert(it.key());
    it = m_live.erase(it);
  }
  for (auto it = now.cbegin(); it != now.cend(); ++it) m_live.insert(it.key(), Seen{.counts = it.value()});

  TrafficSample total = m_closed;
  for (const Seen& seen : std::as_const(m_live)) {
    total.up += seen.counts.up;
    total.down += seen.counts.down;
  }
  return total;
}
#endif  // Q_OS_LINUX
