#pragma once

#include "Nodes/ServerGroup.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Display order of servers and groups: best local latency first, then stable text keys compared
// in code-point order (never as numbers). Both sorts are stable.
namespace EndpointListOrdering {

std::vector<Server> sortedServers(std::vector<Server> servers);
std::vector<ServerGroup> sortedGroups(std::vector<ServerGroup> groups);
// The smallest local latency among the group's servers that have both latencies.
std::optional<std::int64_t> bestSum(const ServerGroup& group);

// "<displayId>-<ip>:<port>" in UTF-8, whose byte order is code-point order; a missing display id
// reads as 9223372036854775807.
std::string stableKey(const Server& server);
// The decimal display id, or 2^63 - 1 without one: the tie key of the recommendation.
std::string displayIdKey(const Server& server);

}  // namespace EndpointListOrdering
