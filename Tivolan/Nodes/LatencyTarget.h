/*
 * Names one host and port to probe; equality and qHash cover the same two fields, so targets can
 * key Qt hash containers.
 */
#pragma once

#include "Common/HostPort.h"

#include <QHashFunctions>
#include <QString>

#include <cstdint>

// One node address to probe.
struct LatencyTarget {
  QString host;
  std::int64_t port = 0;

  QString key() const { return hostPort(host, port); }
  bool operator==(const LatencyTarget&) const = default;
};

inline size_t qHash(const LatencyTarget& target, size_t seed = 0) noexcept {
  return qHashMulti(seed, target.host, target.port);
}
