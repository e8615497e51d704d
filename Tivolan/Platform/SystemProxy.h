#pragma once

#include <QString>
#include <QStringList>

// The recorded SOCKS proxy setting of one network service.
struct ProxyServiceState {
  QString service;  // the service's name as the back end lists it
  bool enabled = false;
  QString server;  // as reported, possibly empty
  QString port;    // as reported, as text, possibly empty
  // The desktop-wide proxy mode where the desktop has one (GNOME: "none", "manual", "auto");
  // empty for back ends with a per-service switch.
  QString mode;

  bool operator==(const ProxyServiceState&) const = default;
};

// The system's SOCKS proxy settings, one service at a time. Implementations touch nothing but the
// SOCKS setting (and, where the desktop has no per-kind switch, its proxy mode).
class SystemProxy {
 public:
  virtual ~SystemProxy() = default;

  // Names the back end in the proxy journal, so a journal is replayed only by the one that wrote it.
  virtual QString backendName() const = 0;
  // The enabled services, in the order the system lists them.
  virtual QStringList listServices() = 0;
  virtual ProxyServiceState read(const QString& service) = 0;
  // Points the service's SOCKS proxy at host:port and switches it on. Returns "" when it took, else
  // what the system said.
  virtual QString pointAt(const QString& service, const QString& host, int port) = 0;
  // Puts a recorded setting back. Never fails: what the system says is not examined.
  virtual void write(const ProxyServiceState& state) = 0;
};

// A port text read back from a tool or a file: kept only when it is a decimal number 0...65535.
bool isValidPortText(const QString& port);
