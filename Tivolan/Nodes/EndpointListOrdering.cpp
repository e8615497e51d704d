/*
 * Sorts servers and groups by local latency, with text keys deciding when neither side has a
 * latency or both are equal. A group ranks by its best server through bestSum, so the order of
 * servers inside a group does not affect sortedGroups. Both sorts work on their by-value parameter
 * and return it.
 */
#include "Nodes/EndpointListOrdering.h"

#include "Nodes/LatencyMath.h"

#include <algorithm>
#include <limits>

namespace EndpointListOrdering {
namespace {

// Ordering of optional latency keys: a key before none, then the smaller key. Returns
// -1, 0 or 1; 0 sends the comparison on to the text keys.
int compareKeys(const std::optional<std::int64_t>& a, const std::optional<std::int64_t>& b) {
  if (a && !b) return -1;
  if (!a && b) return 1;
  if (a && b && *a != *b) return *a < *b ? -1 : 1;
  return 0;
}

// The name stands in only when there is no group id at all; an id that is present but empty is
// still used.
std::string groupKey(const ServerGroup& group) { return (group.groupId ? *group.groupId : group.name).toStdString(); }

}  // namespace

std::string displayIdKey(const Server& server) {
  return std::to_string(server.displayId.value_or(std::numeric_limits<std::int64_t>::max()));
}

// At equal latency, ids 10 and 9 compare as "10-…" and "9-…", so 10 comes first because '1' is
// below '9'.
std::string stableKey(const Server& server) {
  return displayIdKey(server) + '-' + server.ip.toStdString() + ':' + std::to_string(server.port);
}

std::vector<Server> sortedServers(std::vector<Server> servers) {
  std::stable_sort(servers.begin(), servers.end(), [](const Server& a, const Server& b) {
    if (const int byKey = compareKeys(LatencyMath::localLatency(a), LatencyMath::localLatency(b))) return byKey < 0;
    return stableKey(a) < stableKey(b);
  });
  return servers;
}

std::optional<std::int64_t> bestSum(const ServerGroup& group) {
  std::optional<std::int64_t> best;
  for (const Server& server : group.servers) {
    const auto local = LatencyMath::localLatency(server);
    // Servers without a local latency are passed over, so a group has no best only when none of
    // its servers has one.
    if (local && (!best || *local < *best)) best = local;
  }
  return best;
}

std::vector<ServerGroup> sortedGroups(std::vector<ServerGroup> groups) {
  std::stable_sort(groups.begin(), groups.end(), [](const ServerGroup& a, const ServerGroup& b) {
    if (const int byKey = compareKeys(bestSum(a), bestSum(b))) return byKey < 0;
    return groupKey(a) < groupKey(b);
  });
  return groups;
}

}  // namespace EndpointListOrdering
