/*
 * Compares, normalises and checks proxy settings held in memory, without touching the system.
 */
#include "Platform/SystemProxy.h"

bool sameProxyKey(ProxyKey key, const ProxyServiceState& a, const ProxyServiceState& b) {
  switch (key) {
    case ProxyKey::server: return a.server == b.server;
    case ProxyKey::port: return a.port == b.port;
    // Both must match: mode "auto" differs from "none" even if enabled is false in both.
    case ProxyKey::proxySwitch: return a.enabled == b.enabled && a.mode == b.mode;
  }
  return false;
}

ProxyServiceState SystemProxy::stored(const ProxyServiceState& state) const {
  // Back ends with a per-service switch keep no mode.
  ProxyServiceState result = state;
  result.mode.clear();
  result.unread = {};
  return result;
}

bool isValidPortText(const QString& port) {
  // Five digits cannot overflow toInt: "99999" parses and then fails the range.
  if (port.isEmpty() || port.size() > 5) return false;
  for (QChar c : port) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  }
  return port.toInt() <= 65535;
}
