#include <QtGlobal>
#ifdef Q_OS_LINUX
#include "Platform/linux/SockDiagTrafficCounters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

namespace {

QSet<quint64> socketInodes(const QString& fdDir) {
  QSet<quint64> inodes;
  const QStringList entries = QDir(fdDir).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    const QString target = QFile::symLinkTarget(fdDir + QLatin1Char('/') + entry);
    // The link reads "socket:[12345]"; symLinkTarget makes it absolute, so look for the tail.
    const qsizetype open = target.lastIndexOf(QLatin1String("socket:["));
    if (open < 0 || !target.endsWith(QLatin1Char(']'))) continue;
    bool ok = false;
    const quint64 inode = target.mid(open + 8, target.size() - open - 9).toULongLong(&ok);
    if (ok) inodes.insert(inode);
  }
  return inodes;
}

class NetlinkSocket {
 public:
  NetlinkSocket() : m_fd(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)) {
    if (m_fd >= 0) {
      timeval timeout{.tv_sec = 0, .tv_usec = 500000};
      ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
  }
  ~NetlinkSocket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  NetlinkSocket(const NetlinkSocket&) = delete;
  NetlinkSocket& operator=(const NetlinkSocket&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

// Dumps every TCP socket of one family with its tcp_info; calls `visit(inode, info)` for the
// sockets in `wanted`. False when the kernel could not be asked.
template <typename Visit>
bool dumpTcp(int fd, int family, const QSet<quint64>& wanted, Visit visit) {
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } message{};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  message.request.sdiag_family = static_cast<__u8>(family);
  message.request.sdiag_protocol = IPPROTO_TCP;
  message.request.idiag_states = ~0U;
  message.request.idiag_ext = 1U << (INET_DIAG_INFO - 1);
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  if (::sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) return false;

  alignas(nlmsghdr) char buffer[32768];
  for (;;) {
    const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received <= 0) return false;
    auto length = static_cast<unsigned>(received);
    for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, length);
         header = NLMSG_NEXT(header, length)) {
      if (header->nlmsg_type == NLMSG_DONE) return true;
      if (header->nlmsg_type == NLMSG_ERROR) return false;
      const auto* diag = static_cast<const inet_diag_msg*>(NLMSG_DATA(header));
      if (!wanted.contains(diag->idiag_inode)) continue;
      auto attributesLength = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof *diag));
      for (auto* attribute = reinterpret_cast<rtattr*>(const_cast<inet_diag_msg*>(diag) + 1);
           RTA_OK(attribute, attributesLength); attribute = RTA_NEXT(attribute, attributesLength)) {
        if (attribute->rta_type != INET_DIAG_INFO) continue;
        tcp_info info{};
        std::memcpy(&info, RTA_DATA(attribute), std::min<size_t>(RTA_PAYLOAD(attribute), sizeof info));
        visit(diag->idiag_inode, info);
      }
    }
  }
}

}  // namespace

std::optional<TrafficSample> SockDiagTrafficCounters::query(std::int64_t pid, const QString& processNamePrefix) {
  if (pid != m_pid) {
    m_pid = pid;
    m_live.clear();
    m_retired = {};
  }
  const QString processDir = m_procDir + QLatin1Char('/') + QString::number(pid);
  QFile comm(processDir + QStringLiteral("/comm"));
  // comm holds at most 15 characters of the name (a reused pid must not count as the core).
  if (!comm.open(QIODevice::ReadOnly)) return std::nullopt;
  const QString name = QString::fromUtf8(comm.readAll()).trimmed();
  if (name.isEmpty() || !name.startsWith(processNamePrefix.left(15))) {
    return std::nullopt;
  }

  const QSet<quint64> inodes = socketInodes(processDir + QStringLiteral("/fd"));
  NetlinkSocket netlink;
  if (netlink.fd() < 0) return std::nullopt;
  QHash<quint64, TrafficSample> seen;
  auto visit = [&](quint64 inode, const tcp_info& info) {
    seen.insert(inode, {.up = info.tcpi_bytes_acked, .down = info.tcpi_bytes_received});
  };
  if (!dumpTcp(netlink.fd(), AF_INET, inodes, visit) || !dumpTcp(netlink.fd(), AF_INET6, inodes, visit)) {
    return std::nullopt;
  }
  for (auto it = m_live.cbegin(); it != m_live.cend(); ++it) {
    if (!seen.contains(it.key())) {
      m_retired.up += it->up;
      m_retired.down += it->down;
    }
  }
  m_live = std::move(seen);
  TrafficSample total = m_retired;
  for (const auto& sample : std::as_const(m_live)) {
    total.up += sample.up;
    total.down += sample.down;
  }
  return total;
}
#endif  // Q_OS_LINUX
