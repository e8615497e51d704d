/*
 * Tells whether the machine has a default route by asking the kernel over rtnetlink, with one
 * socket kept open for change notifications and a separate one for each dump. A notification
 * serves only as a trigger: readNotifications calls requestDump, readDump counts the default
 * routes in the answer, and endDump passes the result to the handler when it differs from the last
 * one reported. Requests made while a dump is running collapse into a single follow-up through
 * m_dumpAgain. Reading is driven by QSocketNotifier, so the thread that calls start needs a
 * running event loop.
 */
#include <QtGlobal>
#ifdef Q_OS_LINUX
#include "Platform/linux/NetlinkNetworkPathMonitor.h"

#include "Platform/linux/RouteMessages.h"

#include <QSocketNotifier>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// A dump taken while the table changes is marked interrupted and taken again; past this many in a
// row the last complete reading stands until the next notification.
constexpr int kInterruptedDumpsInARow = 8;

}  // namespace

// Owns a netlink descriptor and the notifier that watches it. If the socket or bind call fails, fd
// is -1 and notifier is null, so test fd before using either.
struct NetlinkNetworkPathMonitor::Socket {
  explicit Socket(int groups) {
    fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) return;
    // nl_pid stays 0, which lets the kernel pick a free port id, so the notification and dump
    // sockets can exist side by side.
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = static_cast<std::uint32_t>(groups);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      ::close(fd);
      fd = -1;
      return;
    }
    notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
  }
  ~Socket() {
    // The notifier must go before the descriptor is closed, or it would be watching a closed
    // descriptor.
    notifier.reset();
    if (fd >= 0) ::close(fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  enum class Read { message, empty, lost, failed };
  // One datagram, only when the kernel sent it (another process may address our port too).
  Read receive(RouteMessages& out) {
    sockaddr_nl sender{};
    socklen_t senderLength = sizeof sender;
    // With MSG_TRUNC the result is the datagram's full length even if the buffer was too small:
    // 40000 bytes arriving in 32768 return 40000, which the size check below detects.
    const ssize_t received =
        ::recvfrom(fd, buffer, sizeof buffer, MSG_TRUNC, reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return Read::empty;
      // ENOBUFS means the kernel dropped messages because the receive queue was full; the socket
      // itself still works.
      return errno == ENOBUFS ? Read::lost : Read::failed;
    }
    // The kernel's own address has nl_pid 0. Anything else is consumed and returned as a message
    // with no content, so the caller's loop goes on to the next datagram.
    if (senderLength != sizeof sender || sender.nl_family != AF_NETLINK || sender.nl_pid != 0) {
      out = {};
      return Read::message;
    }
    if (static_cast<std::size_t>(received) > sizeof buffer) return Read::lost;  // cut short: not all read
    out = readRouteMessages(std::span(reinterpret_cast<const std::byte*>(buffer), static_cast<std::size_t>(received)));
    return Read::message;
  }

  int fd = -1;
  std::unique_ptr<QSocketNotifier> notifier;
  alignas(nlmsghdr) char buffer[32768];
};

NetlinkNetworkPathMonitor::NetlinkNetworkPathMonitor() = default;

NetlinkNetworkPathMonitor::~NetlinkNetworkPathMonitor() { cancel(); }

void NetlinkNetworkPathMonitor::start(Handler handler) {
  cancel();
  m_handler = std::move(handler);
  // Subscribed before the first dump, so a change while it is taken is not missed.
  m_notifications = std::make_unique<Socket>(RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE);
  if (m_notifications->fd < 0) {
    m_notifications.reset();
  } else {
    // The notifier is also the context object, so destroying the Socket ends the connection along
    // with it.
    QObject::connect(m_notifications->notifier.get(), &QSocketNotifier::activated, m_notifications->notifier.get(),
                     [this] { readNotifications(); });
  }
  requestDump();
}

void NetlinkNetworkPathMonitor::cancel() {
  m_handler = nullptr;
  m_notifications.reset();
  m_dump.reset();
  m_dumpAgain = false;
  m_interruptedDumps = 0;
  // With nothing reported, the next start passes on its first reading whatever it is.
  m_reported.reset();
}

void NetlinkNetworkPathMonitor::requestDump() {
  if (m_dump) {
    m_dumpAgain = true;
    return;
  }
  m_dumpAgain = false;
  m_defaultRoutes = 0;
  // A socket of its own per dump: an abandoned dump ends with its socket and cannot mix with the next.
  m_dump = std::make_unique<Socket>(0);
  if (m_dump->fd < 0) {
    m_dump.reset();
    return;
  }
  struct {
    nlmsghdr header;
    rtmsg route;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = RTM_GETROUTE;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = ++m_dumpSequence;
  // AF_UNSPEC asks for the routes of both IPv4 and IPv6 in one dump.
  request.route.rtm_family = AF_UNSPEC;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(m_dump->fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
    m_dump.reset();
    return;
  }
  QObject::connect(m_dump->notifier.get(), &QSocketNotifier::activated, m_dump->notifier.get(), [this] { readDump(); });
}

void NetlinkNetworkPathMonitor::readNotifications() {
  RouteMessages read;
  for (;;) {
    const Socket::Read outcome = m_notifications->receive(read);
    if (outcome == Socket::Read::empty) return;
    if (outcome == Socket::Read::failed) {
      m_notifications.reset();
      return;
    }
    // A datagram that could not be read in full may have concerned a default route, so it counts
    // as if it did.
    bool aboutDefaultRoute = outcome == Socket::Read::lost || read.malformed;
    for (const RouteMessage& message : read.messages) {
      aboutDefaultRoute = aboutDefaultRoute || message.kind == RouteMessage::Kind::defaultRouteAdded ||
                          message.kind == RouteMessage::Kind::defaultRouteRemoved;
    }
    if (aboutDefaultRoute) {
      m_interruptedDumps = 0;
      requestDump();
    }
  }
}

void NetlinkNetworkPathMonitor::readDump() {
  RouteMessages read;
  for (;;) {
    const Socket::Read outcome = m_dump->receive(read);
    if (outcome == Socket::Read::empty) return;
    // Missing messages would make the count too low, so the dump ends as incomplete.
    if (outcome != Socket::Read::message || read.malformed) return endDump(false);
    for (const RouteMessage& message : read.messages) {
      if (message.sequence != m_dumpSequence) continue;
      // Checked before the switch, so that a mark carried by the closing message counts too.
      if (message.dumpInterrupted) m_dumpAgain = true;
      switch (message.kind) {
        case RouteMessage::Kind::defaultRouteAdded: ++m_defaultRoutes; break;
        case RouteMessage::Kind::done: return endDump(true);
        case RouteMessage::Kind::error: return endDump(false);
        default: break;
      }
    }
  }
}

void NetlinkNetworkPathMonitor::endDump(bool complete) {
  // Must come before requestDump, which would otherwise take this dump as still running and only
  // set the flag.
  m_dump.reset();
  const bool again = m_dumpAgain;
  m_dumpAgain = false;
  if (again && ++m_interruptedDumps <= kInterruptedDumpsInARow) return requestDump();
  m_interruptedDumps = 0;
  // A failed dump leaves the last reading standing; the next notification tries again.
  if (!complete || !m_handler) return;
  const bool satisfied = m_defaultRoutes > 0;
  // An empty m_reported equals neither true nor false, so the first reading always gets through.
  if (m_reported == satisfied) return;
  m_reported = satisfied;
  m_handler(NetworkPath{.satisfied = satisfied});
}
#endif  // Q_OS_LINUX
