#include "Connection/ProxyJournal.h"

#include "Common/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

QString text(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

QString ProxyJournal::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/proxy-journal.json");
}

bool ProxyJournal::save(const Entry& entry) const {
  Json services = Json::array();
  for (const auto& s : entry.services) {
    services.push_back({{"service", s.service.toStdString()},
                        {"enabled", s.enabled},
                        {"server", s.server.toStdString()},
                        {"port", s.port.toStdString()},
                        {"mode", s.mode.toStdString()}});
  }
  Json document = {{"backend", entry.backend.toStdString()}, {"port", entry.port}, {"services", services}};
  if (entry.writer) document["writer"] = {{"pid", entry.writer->pid}, {"start_time", entry.writer->startTime}};
  // Written whole through a temporary file that is flushed to disk before the rename.
  return PrivateFiles::writeWhole(m_path, QByteArray::fromStdString(document.dump(2) + "\n"));
}

std::optional<ProxyJournal::Entry> ProxyJournal::load() const {
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  const Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("port") ||
      !document["port"].is_number_integer() || !document.contains("services") || !document["services"].is_array()) {
    return std::nullopt;
  }
  Entry entry{.backend = text(document, "backend"), .port = document["port"].get<int>()};
  if (auto writer = document.find("writer"); writer != document.end() && writer->is_object()) {
    const auto pid = writer->find("pid");
    const auto started = writer->find("start_time");
    if (pid != writer->end() && pid->is_number_integer() && started != writer->end() && started->is_number_unsigned()) {
      entry.writer = ProcessIdentity{pid->get<qint64>(), started->get<quint64>()};
    }
  }
  for (const auto& s : document["services"]) {
    if (!s.is_object()) continue;
    auto enabled = s.find("enabled");
    entry.services.append({.service = text(s, "service"),
                           .enabled = enabled != s.end() && enabled->is_boolean() && enabled->get<bool>(),
                           .server = text(s, "server"),
                           .port = text(s, "port"),
                           .mode = text(s, "mode")});
  }
  return entry;
}

void ProxyJournal::remove() const { QFile::remove(m_path); }

void restoreOwnedProxies(SystemProxy& proxy, const QList<ProxyServiceState>& services, int port,
                         const std::function<void(const QString&)>& log) {
  const QString ourPort = QString::number(port);
  for (const auto& recorded : services) {
    const ProxyServiceState live = proxy.read(recorded.service);
    if (live.server != QLatin1String("localhost") || live.port != ourPort) {
      if (log) log(QStringLiteral("  ⚠ ") + recorded.service + QStringLiteral("：代理已被他处修改, 保留当前设置"));
      continue;
    }
    proxy.write(recorded);
  }
}

bool replayProxyJournal(SystemProxy& proxy, const QString& journalPath,
                        const std::function<void(const QString&)>& log) {
  const ProxyJournal journal(journalPath);
  if (!QFile::exists(journalPath)) return false;
  const auto entry = journal.load();
  if (!entry) {
    journal.remove();  // unreadable: nothing in it can be restored
    return false;
  }
  if (entry->backend != proxy.backendName()) return false;
  if (entry->writerIsRunning()) {
    if (log) {
      log(QStringLiteral("⚠ 代理快照属于仍在运行的进程 (PID: %1), 不还原也不删除").arg(entry->writer->pid));
    }
    return false;
  }
  restoreOwnedProxies(proxy, entry->services, entry->port, log);
  if (log) {
    log(QStringLiteral("✓ 已按上次未完成的快照还原 ") + QString::number(entry->services.size()) +
        QStringLiteral(" 个网络服务的 SOCKS 代理"));
  }
  journal.remove();
  return true;
}
