/*
 * Scans every server in every group once for the lowest local latency and returns either the
 * winner's group id or the server itself. Both functions use the same scan, so they agree for the
 * same list.
 */
#include "Nodes/RecommendedEndpoint.h"

#include "Nodes/EndpointListOrdering.h"
#include "Nodes/LatencyMath.h"

#include <string>

namespace RecommendedEndpoint {
namespace {

struct Candidate {
  std::int64_t local;
  std::string tieKey;
  // Points into the caller's list, so a candidate must not outlive it; the public functions return
  // copies.
  const ServerGroup* group;
  const Server* server;
};

std::optional<Candidate> best(const std::vector<ServerGroup>& groups) {
  std::optional<Candidate> bestSoFar;
  for (const ServerGroup& group : groups) {
    for (const Server& server : group.servers) {
      const auto local = LatencyMath::localLatency(server);
      if (!local) continue;
      Candidate candidate{*local, EndpointListOrdering::displayIdKey(server), &group, &server};
      // The tie key compares as text: at equal latency "12" comes before "9".
      if (!bestSoFar || candidate.local < bestSoFar->local ||
          (candidate.local == bestSoFar->local && candidate.tieKey < bestSoFar->tieKey))
        bestSoFar = std::move(candidate);
    }
  }
  return bestSoFar;
}

}  // namespace

std::optional<QUuid> recommendedGroupId(const std::vector<ServerGroup>& groups) {
  const auto candidate = best(groups);
  if (!candidate) return std::nullopt;
  return candidate->group->id;
}

std::optional<Server> recommendedServer(const std::vector<ServerGroup>& groups) {
  const auto candidate = best(groups);
  if (!candidate) return std::nullopt;
  return *candidate->server;
}

}  // namespace RecommendedEndpoint
