/*
 * Stores the proxy snapshot as JSON and reads it back with every field checked. save() builds the
 * document and hands it to PrivateFiles; read() sorts what it finds into missing, refused, damaged
 * or a journal, and load() and remove() build on that. Missing core fields make the whole file
 * damaged, while faulty optional parts are just left out, so as much as possible of the user's
 * settings can still be restored.
 */
#include "Connection/ProxyJournal.h"

#include "Common/PrivateFiles.h"

#include <QFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <variant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

using Json = nlohmann::ordered_json;

namespace {

// A missing key or a value that is not a string gives a null QString, so one bad field does not
// lose the rest of the entry.
QString text(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The file's bytes, read without following a link and only from a regular file; otherwise why not.
std::variant<QByteArray, QString> readRegularFile(const QString& path, qsizetype maxBytes) {
  // O_NOFOLLOW makes a link at the last path component fail with ELOOP. O_NONBLOCK keeps the open
  // from hanging on a FIFO that has no writer.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP) return QStringLiteral("is a symbolic link");
    return QStringLiteral("cannot be read: ") + systemError(errno);
  }
  struct stat info {};
  QByteArray bytes;
  QString problem;
  // Type and size are taken from the open descriptor, not the path, so they describe the very file
  // that is read even if the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    problem = QStringLiteral("cannot be read: ") + systemError(errno);
  } else if (!S_ISREG(info.st_mode)) {
    problem = QStringLiteral("is not a regular file");
  } else if (info.st_size > maxBytes) {
    problem = QStringLiteral("is too large (%1 bytes)").arg(info.st_size);
  } else {
    bytes.resize(static_cast<qsizetype>(info.st_size));
    qsizetype done = 0;
    while (done < bytes.size()) {
      const ssize_t got = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        problem = QStringLiteral("cannot be read: ") + systemError(errno);
        break;
      }
      // The file became shorter after fstat; the truncate below drops the unfilled tail.
      if (got == 0) break;
      done += got;
    }
    bytes.truncate(done);
  }
  ::close(fd);
  if (!problem.isEmpty()) return problem;
  return bytes;
}

}  // namespace

QString ProxyJournal::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/proxy-journal.json");
}

bool ProxyJournal::save(const Entry& entry, PrivateFiles::WriteFailure* failure) const {
  Json services = Json::array();
  for (const auto& s : entry.services) {
    services.push_back({{"service", s.service.toStdString()},
                        {"enabled", s.enabled},
                        {"server", s.server.toStdString()},
                        {"port", s.port.toStdString()},
                        {"mode", s.mode.toStdString()}});
  }
  Json document = {{"backend", entry.backend.toStdString()}, {"port", entry.port}, {"services", services}};
  // Written only when there are some; read() takes a missing key as an empty list.
  if (!entry.formerPorts.isEmpty()) {
    Json former = Json::array();
    for (int port : entry.formerPorts) former.push_back(port);
    document["former_ports"] = former;
  }
  if (entry.writer) document["writer"] = {{"pid", entry.writer->pid}, {"start_time", entry.writer->startTime}};
  return PrivateFiles::writeWhole(m_path, QByteArray::fromStdString(document.dump(2) + "\n"), failure);
}

ProxyJournal::Reading ProxyJournal::read() const {
  struct stat info {};
  // Only ENOENT counts as missing. Any other lstat error goes on to readRegularFile(), whose open
  // then reports the reason.
  if (::lstat(QFile::encodeName(m_path).constData(), &info) != 0 && errno == ENOENT) return {};
  auto content = readRegularFile(m_path, maxBytes);
  if (auto* problem = std::get_if<QString>(&content)) return {.state = Reading::State::refused, .problem = *problem};
  const QByteArray& bytes = std::get<QByteArray>(content);
  if (bytes.isEmpty()) return {.state = Reading::State::damaged, .problem = QStringLiteral("is empty")};
  // With exceptions off, text that is not JSON comes back as a discarded value, which the next
  // check turns into damaged.
  const Json document = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
  if (document.is_discarded() || !document.is_object() || !document.contains("port") ||
      !document["port"].is_number_integer() || !document.contains("services") || !document["services"].is_array()) {
    return {.state = Reading::State::damaged, .problem = QStringLiteral("is not a proxy journal")};
  }
  Entry entry{.backend = text(document, "backend"), .port = document["port"].get<int>()};
  if (auto writer = document.find("writer"); writer != document.end() && writer->is_object()) {
    const auto pid = writer->find("pid");
    const auto started = writer->find("start_time");
    // A writer counts only with both fields in the right type; a pid without a start time leaves
    // `writer` empty, and writerIsRunning() is then false.
    if (pid != writer->end() && pid->is_number_integer() && started != writer->end() && started->is_number_unsigned()) {
      entry.writer = ProcessIdentity{pid->get<qint64>(), started->get<quint64>()};
    }
  }
  if (auto former = document.find("former_ports"); former != document.end() && former->is_array()) {
    for (const auto& port : *former) {
      if (port.is_number_integer()) entry.formerPorts.append(port.get<int>());
    }
  }
  for (const auto& s : document["services"]) {
    if (!s.is_object()) continue;
    auto enabled = s.find("enabled");
    // An `enabled` that is absent or not a boolean reads as false.
    entry.services.append({.service = text(s, "service"),
                           .enabled = enabled != s.end() && enabled->is_boolean() && enabled->get<bool>(),
                           .server = text(s, "server"),
                           .port = text(s, "port"),
                           .mode = text(s, "mode")});
  }
  return {.state = Reading::State::journal, .entry = entry};
}

void ProxyJournal::remove() const {
  const auto entry = load();
  // This process may remove its own journal although it is running. A damaged or refused one loads
  // as no entry, so it is not kept back here and the unlink is tried.
  if (entry && entry->writerIsRunning() && *entry->writer != ProcessIdentity::current()) return;
  // unlink, not QFile::remove: a link is removed itself, whatever it points at.
  ::unlink(QFile::encodeName(m_path).constData());
}
