#pragma once

#include "Nodes/PingStatus.h"
#include "Nodes/ReferenceDate.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

// One node (tunnel server) as the app shows it. `id`, `name`, `country`, `flag`, `ip` and `port`
// are fixed once made; the view model changes the rest in place.
struct Server {
  Q_GADGET
  // What QML reads of a node; an absent number reads as null.
  Q_PROPERTY(QString id READ idText)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString country MEMBER country)
  Q_PROPERTY(QString flag MEMBER flag)
  Q_PROPERTY(QString ip MEMBER ip)
  Q_PROPERTY(double port READ portValue)
  Q_PROPERTY(QVariant displayId READ displayIdValue)
  Q_PROPERTY(QVariant serverLatencyMs READ serverLatencyValue)
  Q_PROPERTY(QVariant latencyMinMs READ latencyMinValue)

 public:
  QUuid id;         // fresh per build of the list, kept by the stored cache
  QString name;     // airport code and display id, as "HKG 1"
  QString country;  // localized region name
  QString flag;     // lower-case region code naming the flag image, as "jp"
  PingStatus pingStatus;
  QString ip;  // as the service gives it; a host name is kept but never measured
  std::int64_t port = 0;
  std::optional<std::int64_t> displayId;
  std::optional<QString> icao;
  std::optional<std::int64_t> serverLatencyMs;  // the node's own leg as the service reports it
  std::optional<std::int64_t> latencyMinMs;     // smallest sample of the last measurement
  std::optional<ReferenceDate> latencyMeasuredAt;

  // A measurement this old shows with the stale format.
  static constexpr double staleAfterSeconds = 300;

  QString idText() const { return id.toString(QUuid::WithoutBraces).toUpper(); }
  double portValue() const { return static_cast<double>(port); }
  QVariant displayIdValue() const { return displayId ? QVariant(static_cast<double>(*displayId)) : QVariant(); }
  QVariant serverLatencyValue() const {
    return serverLatencyMs ? QVariant(static_cast<double>(*serverLatencyMs)) : QVariant();
  }
  QVariant latencyMinValue() const { return latencyMinMs ? QVariant(static_cast<double>(*latencyMinMs)) : QVariant(); }

  // Identity is the id alone, whatever the latency fields hold.
  bool operator==(const Server& other) const { return id == other.id; }

  // The one-line latency text in the current app language.
  QString pingText(ReferenceDate now = ReferenceDate::now()) const;
  // Whether pingText uses the stale format: a result measured staleAfterSeconds ago or longer.
  bool isLatencyStale(ReferenceDate now) const;

  nlohmann::json toJson() const;
  // Throws DecodingError; a missing or null "pingStatus" reads as idle.
  static Server fromJson(const nlohmann::json& object);

  // The placeholder servers shown before a node list arrives: ServerGroup::allServers().
  static const std::vector<Server>& mockServers();
};

size_t qHash(const Server& server, size_t seed = 0) noexcept;
