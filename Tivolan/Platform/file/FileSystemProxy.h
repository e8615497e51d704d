#pragma once

#include "Platform/SystemProxy.h"

// A proxy "system" kept in one JSON file, for tests and the local demo:
//   {"services": [{"service": "Wi-Fi", "enabled": false, "server": "", "port": ""}, ...]}
// A service with "disabled": true is not listed. Every write keeps the file's other content and
// writes it back in one fixed layout (two-space indent, keys in their order, final line feed), so a
// file in that layout comes back byte for byte after a set and a restore.
class FileSystemProxy final : public SystemProxy {
 public:
  explicit FileSystemProxy(QString path) : m_path(std::move(path)) {}

  QString backendName() const override { return QStringLiteral("file:") + m_path; }
  QStringList listServices() override;
  ProxyServiceState read(const QString& service) override;
  QString pointAt(const QString& service, const QString& host, int port) override;
  QString write(const ProxyServiceState& state, ProxyKeys keys) override;

  const QString& path() const { return m_path; }

  // The file's text for these services, in the layout that writes keep.
  static QByteArray render(const QList<ProxyServiceState>& services);

 private:
  QString update(const QString& service, const ProxyServiceState& state, ProxyKeys keys);

  QString m_path;
};
