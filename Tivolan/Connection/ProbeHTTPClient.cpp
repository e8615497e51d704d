/*
 * Fetches one HTTP page over a blocking IPv4 socket and times it. Both GET methods open a Socket,
 * connect, send the text from request() and collect the reply with readResponse(); the SOCKS one
 * first does the greeting and CONNECT exchange on the same stream, whose replies must be read to
 * the last byte before HTTP starts. Failures leave as Socks5TestError, and the Socket destructor
 * then closes the descriptor. The time-out bounds the connect and each single send or receive, not
 * the request as a whole.
 */
#include "Connection/ProbeHTTPClient.h"

#include "Common/StrictUtf8.h"
#include "Connection/ProbeCancellation.h"
#include "Connection/Socks5TestError.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>

namespace {

using K = Socks5TestError::Kind;

constexpr int kReadChunk = 4096;
// Together with the chunk size this caps a response at 40 * 4096 = 163840 bytes, and it also
// bounds how long a server that trickles data can keep the loop going.
constexpr int kMaxReads = 40;

// How often a pending connect looks whether its run was cancelled.
constexpr int kCancelCheckMs = 50;

// Owns one descriptor, registered with the run's cancellation, if there is one, for as long as it
// is open. Not copyable, since two owners would close the same descriptor twice.
class Socket {
 public:
  Socket(std::chrono::milliseconds timeout, std::shared_ptr<ProbeCancellation> cancellation)
      : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), m_cancellation(std::move(cancellation)) {
    if (m_fd < 0) throw Socks5TestError(K::socketCreateFailed);
    // A run cancelled before this point gets no socket. The descriptor is closed by hand here
    // because the destructor does not run when a constructor throws.
    if (m_cancellation && !m_cancellation->add(m_fd)) {
      ::close(m_fd);
      throw Socks5TestError(K::connectionClosed);
    }
    const auto ms = timeout.count();
    // Split into whole seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    timeval tv{.tv_sec = static_cast<time_t>(ms / 1000), .tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000)};
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  }
  ~Socket() {
    // Unregistered before the close: once closed, the number may be given to an unrelated file or
    // socket, which cancel() would then shut down.
    if (m_cancellation) m_cancellation->remove(m_fd);
    ::close(m_fd);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Connect bounded by the socket time-out, so an address that swallows packets cannot hold a
  // probe thread for the system's minutes-long limit.
  void connectTo(const sockaddr_in& address, std::chrono::milliseconds timeout) {
    // Non-blocking only while connecting. The old flags are put back before any error is thrown,
    // because the later sends and reads rely on blocking calls that end by the socket time-outs.
    const int flags = ::fcntl(m_fd, F_GETFL);
    ::fcntl(m_fd, F_SETFL, flags | O_NONBLOCK);
    int error = 0;
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      error = errno;
      if (error == EINPROGRESS) {
        // In slices, so a cancelled run does not wait out the whole time-out.
        int ready = 0;
        // A time-out of 120 ms is polled as 50, 50 and 20 ms. The loop ends early once poll
        // reports the socket ready or fails.
        for (auto left = timeout.count(); left > 0 && ready == 0; left -= kCancelCheckMs) {
          if (m_cancellation && m_cancellation->isCancelled()) break;
          pollfd p{.fd = m_fd, .events = POLLOUT, .revents = 0};
          ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kCancelCheckMs)));
        }
        socklen_t length = sizeof error;
        // Ready to write means only that the connect has finished; SO_ERROR tells whether it
        // succeeded, with 0 for success.
        if (ready == 1) {
          ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length);
        } else {
          // A cancelled run also leaves with ready at 0, so it is reported as ETIMEDOUT.
          error = ready == 0 ? ETIMEDOUT : errno;
        }
      }
    }
    ::fcntl(m_fd, F_SETFL, flags);
    if (error != 0) throw Socks5TestError(K::connectLocalFailed, error);
  }

  void sendAll(const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
      // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
      // into an EPIPE error instead of a SIGPIPE that would end the process.
      const ssize_t n = ::send(m_fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent), MSG_NOSIGNAL);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) throw Socks5TestError(K::writeTimeout);
        throw Socks5TestError(K::writeFailed, errno);
      }
      if (n == 0) throw Socks5TestError(K::writeFailed, errno);
      sent += n;
    }
  }

  QByteArray readExactly(qsizetype count) {
    QByteArray bytes(count, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < count) {
      const ssize_t n = ::recv(m_fd, bytes.data() + got, static_cast<size_t>(count - got), 0);
      if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) throw Socks5TestError(K::readTimeout);
        throw Socks5TestError(K::readFailed, errno);
      }
      // The peer closed before `count` bytes came; a short SOCKS reply is never handed on as if it
      // were whole.
      if (n == 0) throw Socks5TestError(K::connectionClosed);
      got += n;
    }
    return bytes;
  }

  QString readResponse() {
    QByteArray collected;
    char buffer[kReadChunk];
    for (int i = 0; i < kMaxReads; ++i) {
      const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;  // end, error or time-out: keep what came
      collected.append(buffer, n);
    }
    const std::optional<QString> text = strictUtf8(collected);
    // Text that strictUtf8() does not accept is reported the same way as no data at all.
    if (!text || text->isEmpty()) throw Socks5TestError(K::emptyHTTPResponse);
    return *text;
  }

 private:
  int m_fd;
  std::shared_ptr<ProbeCancellation> m_cancellation;
};

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

QByteArray ProbeHTTPClient::request(const QString& host, const QString& path) {
  return (QStringLiteral("GET ") + path + QStringLiteral(" HTTP/1.1\r\nHost: ") + host +
          QStringLiteral("\r\nUser-Agent: curl/8.0\r\nConnection: close\r\n\r\n"))
      .toUtf8();
}

QString ProbeHTTPClient::body(const QString& response) {
  // The blank line is four bytes, so the body starts at split + 4; a response ending right there
  // gives an empty body.
  const qsizetype split = response.indexOf(QLatin1String("\r\n\r\n"));
  return split < 0 ? response : response.mid(split + 4);
}

ProbeHTTPClient::Response ProbeHTTPClient::directHTTPGet(const QString& host, const QString& path, int port) const {
  QElapsedTimer clock;
  clock.start();
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const QByteArray service = QByteArray::number(port);
  if (::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &found) != 0 || !found) {
    if (found) ::freeaddrinfo(found);
    throw Socks5TestError(K::noExitIP, 0, QStringLiteral("解析失败：") + host);
  }
  sockaddr_in address{};
  // Only the first address found is tried. It is copied out because the list is freed before the
  // connect.
  std::memcpy(&address, found->ai_addr, std::min<size_t>(found->ai_addrlen, sizeof address));
  ::freeaddrinfo(found);

  Socket socket(m_timeout, m_cancellation);
  socket.connectTo(address, m_timeout);
  socket.sendAll(request(host, path));
  const QString text = socket.readResponse();
  return {text, static_cast<int>(clock.elapsed())};
}

ProbeHTTPClient::Response ProbeHTTPClient::socksHTTPGet(int socksPort, const QString& host, const QString& path,
                                                        bool ipLiteral, int port) const {
  QElapsedTimer clock;
  clock.start();
  Socket socket(m_timeout, m_cancellation);
  socket.connectTo(loopback(socksPort), m_timeout);
  // SOCKS5 greeting: version 5, one method offered, method 0 (no authentication). The explicit
  // length keeps the trailing zero byte, and the proxy must answer 05 00.
  socket.sendAll(QByteArray("\x05\x01\x00", 3));
  const QByteArray method = socket.readExactly(2);
  if (method != QByteArray("\x05\x00", 2))
    throw Socks5TestError(K::handshakeFailed, 0, QString::fromLatin1(method.toHex()));

  QByteArray connect("\x05\x01\x00", 3);
  if (ipLiteral) {
    in_addr address{};
    if (::inet_pton(AF_INET, host.toUtf8().constData(), &address) != 1) {
      throw Socks5TestError(K::noExitIP, 0, QStringLiteral("IP 字面量非法：") + host);
    }
    // Address type 1 is followed by four bytes, which inet_pton has already put in network order.
    connect.append('\x01').append(reinterpret_cast<const char*>(&address), 4);
  } else {
    const QByteArray name = host.toUtf8();
    // A name the request cannot carry could only reach some other host.
    if (name.size() > 255) throw Socks5TestError(K::noExitIP, 0, QStringLiteral("域名过长：") + host);
    connect.append('\x03').append(static_cast<char>(name.size())).append(name);
  }
  // Port, high byte first: 80 is sent as 00 50, 443 as 01 bb.
  connect.append(static_cast<char>((port >> 8) & 0xff)).append(static_cast<char>(port & 0xff));
  socket.sendAll(connect);

  const QByteArray reply = socket.readExactly(4);
  if (reply[0] != 5) throw Socks5TestError(K::badResponse);
  if (reply[1] != 0) throw Socks5TestError(K::connectRejected, static_cast<unsigned char>(reply[1]));
  // The bound address is of no interest but has to be consumed, or it would stand in front of the
  // HTTP response. Each length includes the two port bytes: 4 + 2 for IPv4, 16 + 2 for IPv6, and
  // for a name its length byte, then that many plus 2.
  switch (reply[3]) {
    case 1: socket.readExactly(6); break;
    case 4: socket.readExactly(18); break;
    case 3: socket.readExactly(static_cast<unsigned char>(socket.readExactly(1)[0]) + 2); break;
    default: throw Socks5TestError(K::unknownAddressType, static_cast<unsigned char>(reply[3]));
  }
  socket.sendAll(request(host, path));
  const QString text = socket.readResponse();
  return {text, static_cast<int>(clock.elapsed())};
}
