#pragma once

#include "Platform/SystemProxy.h"

class CommandRunner;

// macOS: every read and change goes through networksetup, one argument vector per run.
class NetworkSetupProxy final : public SystemProxy {
 public:
  explicit NetworkSetupProxy(CommandRunner& runner) : m_runner(runner) {}

  QString backendName() const override { return QStringLiteral("networksetup"); }
  QStringList listServices() override;
  ProxyServiceState read(const QString& service) override;
  QString pointAt(const QString& service, const QString& host, int port) override;
  QString write(const ProxyServiceState& state, ProxyKeys keys) override;

  // Names of the enabled services in `-listallnetworkservices` output: the header line is skipped,
  // and so are disabled services ("*" first) and the tool's legend.
  static QStringList parseServiceList(const QString& output);
  // Enabled/Server/Port of `-getsocksfirewallproxy` output; the last of a repeated label wins, and a
  // label that is missing leaves its key unread.
  static ProxyServiceState parseSocksProxy(const QString& service, const QString& output);

 private:
  QString networksetup(const QStringList& arguments);

  CommandRunner& m_runner;
};
