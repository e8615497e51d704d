/*
 * Joins host and port, adding brackets when a bare host contains a colon: "::1" and 443 give
 * "[::1]:443".
 */
#include "Nodes/HostPort.h"

QString hostPort(const QString& host, std::int64_t port) {
  const QString portText = QString::number(port);
  const bool bracketed = host.size() > 2 && host.startsWith(u'[') && host.endsWith(u']');
  if (host.contains(u':') && !bracketed) return QStringLiteral("[") + host + QStringLiteral("]:") + portText;
  return host + u':' + portText;
}
