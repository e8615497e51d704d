/*
 * Stores proxy settings per service in a JSON document that is read from disk again for every
 * operation, so outside edits are picked up. Lookups go through readDocument() and the lenient
 * text() and flag() helpers. Both pointAt() and write() end in update(), which edits the matching
 * entries and saves the whole document; an empty returned string means success.
 */
#include "Platform/file/FileSystemProxy.h"

#include <QFile>
#include <QSaveFile>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// Parsing runs with exceptions off, so malformed text yields a discarded value instead of a throw.
// A returned document is sure to have a "services" array, which the callers index without
// checking.
std::optional<Json> readDocument(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("services") ||
      !document["services"].is_array()) {
    return std::nullopt;
  }
  return document;
}

QByteArray dump(const Json& document) { return QByteArray::fromStdString(document.dump(2) + "\n"); }

// A missing key and a value of another type both read as empty: a port stored as the number 8080
// gives "", while "8080" gives 8080.
QString text(const Json& entry, const char* key) {
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

bool flag(const Json& entry, const char* key) {
  auto it = entry.find(key);
  return it != entry.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

QByteArray FileSystemProxy::render(const QList<ProxyServiceState>& services) {
  Json document = {{"services", Json::array()}};
  for (const auto& s : services) {
    document["services"].push_back({{"service", s.service.toStdString()},
                                    {"enabled", s.enabled},
                                    {"server", s.server.toStdString()},
                                    {"port", s.port.toStdString()}});
  }
  return dump(document);
}

QStringList FileSystemProxy::listServices() {
  QStringList services;
  const auto document = readDocument(m_path);
  if (!document) return services;
  for (const auto& entry : (*document)["services"]) {
    if (!entry.is_object() || flag(entry, "disabled")) continue;
    const QString name = text(entry, "service");
    if (!name.isEmpty()) services << name;
  }
  return services;
}

ProxyServiceState FileSystemProxy::read(const QString& service) {
  // Every key starts as unread and is cleared only by a matching entry, so a caller can tell an
  // unreadable file or unknown service from values that are really empty. If a name occurs twice,
  // the last entry wins.
  ProxyServiceState state{.service = service, .unread = allProxyKeys};
  const auto document = readDocument(m_path);
  if (!document) return state;
  for (const auto& entry : (*document)["services"]) {
    if (!entry.is_object() || text(entry, "service") != service) continue;
    state.enabled = flag(entry, "enabled");
    state.server = text(entry, "server");
    state.port = text(entry, "port");
    state.unread = {};
  }
  return state;
}

QString FileSystemProxy::update(const QString& service, const ProxyServiceState& state, ProxyKeys keys) {
  auto document = readDocument(m_path);
  if (!document) return QStringLiteral("cannot read ") + m_path;
  bool found = false;
  for (auto& entry : (*document)["services"]) {
    if (!entry.is_object() || text(entry, "service") != service) continue;
    // Keys not selected keep what the file holds, and every entry with this name is changed.
    if (keys.testFlag(ProxyKey::proxySwitch)) entry["enabled"] = state.enabled;
    if (keys.testFlag(ProxyKey::server)) entry["server"] = state.server.toStdString();
    if (keys.testFlag(ProxyKey::port)) entry["port"] = state.port.toStdString();
    found = true;
  }
  if (!found) return QStringLiteral("no service ") + service;
  // The keys change together: the file is replaced in one rename.
  QSaveFile file(m_path);
  // QSaveFile writes to a temporary file until commit(), so a failure before that leaves the old
  // document in place.
  if (!file.open(QIODevice::WriteOnly) || file.write(dump(*document)) < 0 || !file.commit()) {
    return QStringLiteral("cannot write ") + m_path;
  }
  return {};
}

QString FileSystemProxy::pointAt(const QString& service, const QString& host, int port) {
  return update(service, {.service = service, .enabled = true, .server = host, .port = QString::number(port)},
                allProxyKeys);
}

QString FileSystemProxy::write(const ProxyServiceState& state, ProxyKeys keys) {
  return update(state.service, state, keys);
}
