#pragma once

#include <QString>

#include <chrono>
#include <memory>

class ProbeCancellation;

// One plain HTTP/1.1 GET for the egress probe, on BSD sockets: directly, or through a SOCKS5
// CONNECT to the core's loopback port. Never the system proxy. Throws Socks5TestError.
class ProbeHTTPClient {
 public:
  struct Response {
    QString text;  // the whole response, status line and headers included
    int milliseconds = 0;
  };

  explicit ProbeHTTPClient(std::chrono::milliseconds socketTimeout = std::chrono::seconds(5),
                           std::shared_ptr<ProbeCancellation> cancellation = nullptr)
      : m_timeout(socketTimeout), m_cancellation(std::move(cancellation)) {}

  // `port` is the echo service's HTTP port (80 for the configured services).
  Response directHTTPGet(const QString& host, const QString& path, int port = 80) const;
  Response socksHTTPGet(int socksPort, const QString& host, const QString& path, bool ipLiteral, int port = 80) const;

  static QByteArray request(const QString& host, const QString& path);
  // The part after the first blank line, or all of it when there is none.
  static QString body(const QString& response);

 private:
  std::chrono::milliseconds m_timeout;
  std::shared_ptr<ProbeCancellation> m_cancellation;  // may be null
};
