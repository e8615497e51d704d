#pragma once

#include "Nodes/PingStatus.h"
#include "Nodes/ReferenceDate.h"

#include <QString>
#include <QUuid>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <vector>

// One node (tunnel server) as the app shows it. `id`, `name`, `country`, `flag`, `ip` and `port`
// are fixed once made; the view model changes the rest in place.
struct Server {
  QUuid id;             // fresh per build of the list, kept by the stored cache
  QString name;         // airport code and display id, as "HKG 1"
  QString country;      // localized region name
  QString flag;         // lower-case region code naming the flag image, as "jp"
  PingStatus pingStatus;
  QString ip;           // as the service gives it; a host name is kept but never measured
  std::int64_t port = 0;
  std::optional<std::int64_t> displayId;
  std::optional<QString> icao;
  std::optional<std::int64_t> serverLatencyMs;  // the node's own leg as the service reports it
  std::optional<std::int64_t> latencyMinMs;     // smallest sample of the last measurement
  std::optional<ReferenceDate> latencyMeasuredAt;

  // A measurement this old shows with the stale format.
  static constexpr double staleAfterSeconds = 300;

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
