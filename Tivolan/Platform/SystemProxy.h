#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>

// The keys of one service's SOCKS setting. A change points the address (server, port) first and
// switches the proxy on last; a restore switches it back first and puts the address back after. Cut
// anywhere (a tool that hangs, a kill), a service is never switched on towards an address that is
// only partly ours, and every key on its own can be judged ours or not.
enum class ProxyKey : unsigned {
  server = 0x1,
  port = 0x2,
  proxySwitch = 0x4,  // the per-service switch, or the desktop-wide proxy mode where there is one
};
Q_DECLARE_FLAGS(ProxyKeys, ProxyKey)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProxyKeys)

inline constexpr ProxyKeys allProxyKeys{ProxyKey::server, ProxyKey::port, ProxyKey::proxySwitch};

// The recorded SOCKS proxy setting of one network service.
struct ProxyServiceState {
  QString service;  // the service's name as the back end lists it
  bool enabled = false;
  QString server;  // as reported, possibly empty
  QString port;    // as reported, as text, possibly empty
  // The desktop-wide proxy mode where the desktop has one (GNOME: "none", "manual", "auto");
  // empty for back ends with a per-service switch.
  QString mode;
  // The keys a live reading could not read (the tool failed, hung or printed something else); their
  // fields hold defaults. Never set in a recorded setting.
  ProxyKeys unread;

  bool operator==(const ProxyServiceState&) const = default;
};

// Whether key `key` has the same value in `a` and `b`.
bool sameProxyKey(ProxyKey key, const ProxyServiceState& a, const ProxyServiceState& b);

// The system's SOCKS proxy settings, one service at a time. Implementations touch nothing but the
// SOCKS setting (and, where the desktop has no per-kind switch, its proxy mode).
class SystemProxy {
 public:
  virtual ~SystemProxy() = default;

  // Names the back end in the proxy journal, so a journal is replayed only by the one that wrote it.
  virtual QString backendName() const = 0;
  // The enabled services, in the order the system lists them.
  virtual QStringList listServices() = 0;
  // The live setting; keys that could not be read are marked `unread`.
  virtual ProxyServiceState read(const QString& service) = 0;
  // Points the service's SOCKS proxy at host:port and switches it on, the switch last. Returns "" when
  // no tool complained, else what the system said. A tool may also say nothing and store nothing:
  // callers read the setting back.
  virtual QString pointAt(const QString& service, const QString& host, int port) = 0;
  // Puts `keys` of a recorded setting back, the switch first. Returns what the system said ("" when
  // nothing); whether it took is for the caller to read back.
  virtual QString write(const ProxyServiceState& state, ProxyKeys keys) = 0;
  // `state` as this back end reads it back once written: its own form of each key (a port it cannot
  // store as given, a switch it keeps as a mode).
  virtual ProxyServiceState stored(const ProxyServiceState& state) const;
};

// A port text read back from a tool or a file: kept only when it is a decimal number 0...65535.
bool isValidPortText(const QString& port);
