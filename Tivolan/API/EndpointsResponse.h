#pragma once

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One tunnel node as the service lists it.
struct EndpointInfo {
  static constexpr std::int64_t noLatency = 9999;  // what the service's missing latency reads as

  std::int64_t displayId = 0;
  std::string icao;  // empty when the service sends none
  std::string ip;
  std::int64_t port = 0;
  std::int64_t latencyMs = noLatency;
  std::optional<std::int64_t> loadPct;

  nlohmann::json toJson() const;
  static EndpointInfo decode(const nlohmann::json& value);
  friend bool operator==(const EndpointInfo&, const EndpointInfo&) = default;
};

struct EndpointGroup {
  std::string groupId;
  std::vector<EndpointInfo> endpoints;

  nlohmann::json toJson() const;
  static EndpointGroup decode(const nlohmann::json& value);
  friend bool operator==(const EndpointGroup&, const EndpointGroup&) = default;
};

// The node list ("/endpoints"), groups and nodes in the service's order.
struct EndpointsResponse {
  std::vector<EndpointGroup> groups;

  nlohmann::json toJson() const;
  static EndpointsResponse decode(const nlohmann::json& value);
  // Decodes a reply body keeping only the first `maxNodes` nodes in list order (groups left with
  // none of theirs are dropped); the nodes past the cap are skipped while parsing, so a huge list
  // never exists in memory. `listed` receives how many nodes the body held. Throws DecodingError.
  static EndpointsResponse decodeCapped(const QByteArray& body, std::size_t maxNodes, std::size_t& listed);
  friend bool operator==(const EndpointsResponse&, const EndpointsResponse&) = default;
};
