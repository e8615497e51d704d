#pragma once

#include "Platform/SystemProxy.h"

#include <optional>

class CommandRunner;

// GNOME desktops: the desktop-wide proxy of org.gnome.system.proxy through gsettings. GNOME has one
// proxy for the whole session, so it is listed as one service; its SOCKS host and port are the
// server and port, and "manual" mode is what switches the SOCKS proxy on.
class GnomeSystemProxy final : public SystemProxy {
 public:
  static constexpr auto serviceName = "GNOME";

  explicit GnomeSystemProxy(CommandRunner& runner) : m_runner(runner) {}

  QString backendName() const override { return QStringLiteral("gnome"); }
  QStringList listServices() override;
  ProxyServiceState read(const QString& service) override;
  QString pointAt(const QString& service, const QString& host, int port) override;
  QString write(const ProxyServiceState& state, ProxyKeys keys) override;
  // The mode as gsettings keeps it (an unknown one goes back as the switch says) and the port as a
  // number (0 for none).
  ProxyServiceState stored(const ProxyServiceState& state) const override;

  // The text of a GVariant string as gsettings prints it ('...' or "..." with backslash escapes);
  // empty when the output is not one.
  static std::optional<QString> parseStringValue(const QString& output);
  // A GVariant string literal that gsettings reads back as exactly `text`.
  static QString stringLiteral(const QString& text);

 private:
  QString get(const QString& schema, const QString& key);
  QString set(const QString& schema, const QString& key, const QString& value);

  CommandRunner& m_runner;
};
