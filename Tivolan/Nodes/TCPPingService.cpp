/*
 * Times a TCP connect to an IP literal and returns whole milliseconds, or nothing on any failure.
 * measure checks its input, parses the address, starts a non-blocking connect and lets
 * waitWritable wait for the outcome. One deadline, fixed at the start, bounds the wait, and small
 * owner types release the socket and address list on every return path.
 */
#include "Nodes/TCPPingService.h"

#include "Common/HostPort.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

// Not copyable, because two owners would close the same descriptor twice.
class Socket {
 public:
  explicit Socket(int fd) : m_fd(fd) {}
  ~Socket() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return m_fd; }

 private:
  int m_fd;
};

struct AddressList {
  addrinfo* head = nullptr;
  ~AddressList() {
    if (head) ::freeaddrinfo(head);
  }
};

// Waits until the socket is writable or the deadline passes; true when writable.
bool waitWritable(int fd, Clock::time_point deadline) {
  for (;;) {
    // Recomputed on each pass, so a signal that interrupts the wait does not extend it.
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    // For example, 1.5 s left is 1,500,000,000 ns, split into 1 s and 500,000,000 ns.
    const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    pollfd entry{fd, POLLOUT, 0};
    const int ready = ::ppoll(&entry, 1, &wait, nullptr);
    // An error or hang-up also counts as ready, so the caller must still read SO_ERROR.
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

std::optional<std::int64_t> TCPPingService::measure(const QString& host, std::int64_t port, double timeoutSeconds) {
  const Clock::time_point start = Clock::now();
  // Written as a negation so that NaN is refused along with zero and negative time-outs.
  if (!(timeoutSeconds > 0) || port < 1 || port > 65535) return std::nullopt;
  const auto deadline =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));

  const QString literal = withoutBrackets(host);

  addrinfo hints{};
  // Numeric only: a host name fails here at once instead of blocking on a DNS lookup.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  AddressList addresses;
  if (::getaddrinfo(literal.toUtf8().constData(), std::to_string(port).c_str(), &hints, &addresses.head) != 0 ||
      !addresses.head)
    return std::nullopt;

  const addrinfo& address = *addresses.head;
  Socket socket(::socket(address.ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol));
  if (socket.fd() < 0) return std::nullopt;

  if (::connect(socket.fd(), address.ai_addr, address.ai_addrlen) != 0) {
    if (errno != EINPROGRESS || !waitWritable(socket.fd(), deadline)) return std::nullopt;
    int error = 0;
    socklen_t length = sizeof error;
    // A refused connection also wakes the wait; this is where it is told apart from success.
    if (::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return std::nullopt;
  }
  // Truncated, so 12.9 ms gives 12 and a connect under 1 ms gives a valid 0.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  if (Clock::now() > deadline) return std::nullopt;  // ready only after the time-out: no sample
  return static_cast<std::int64_t>(elapsed);
}
