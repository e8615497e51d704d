/*
 * Formats and recognises host addresses, treating one enclosing pair of square brackets as
 * optional on input.
 */
#include "Common/HostPort.h"

#include <arpa/inet.h>

namespace {

bool isBracketed(const QString& host) { return host.size() > 2 && host.startsWith(u'[') && host.endsWith(u']'); }

}  // namespace

QString hostPort(const QString& host, std::int64_t port) {
  const QString portText = QString::number(port);
  // A colon in the host marks it as IPv6: "::1" with port 443 gives "[::1]:443".
  if (host.contains(u':') && !isBracketed(host)) return QStringLiteral("[") + host + QStringLiteral("]:") + portText;
  return host + u':' + portText;
}

QString withoutBrackets(const QString& host) { return isBracketed(host) ? host.mid(1, host.size() - 2) : host; }

bool isIPLiteral(const QString& host) {
  const QString text = withoutBrackets(host);
  if (text.isEmpty()) return false;
  const QByteArray bytes = text.toUtf8();
  // Sixteen bytes fit an IPv6 address, the larger of the two results; only the success of the
  // parse is used.
  unsigned char buffer[16];
  return ::inet_pton(AF_INET, bytes.constData(), buffer) == 1 || ::inet_pton(AF_INET6, bytes.constData(), buffer) == 1;
}
