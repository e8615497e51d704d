#pragma once

#include "Nodes/ServerGroup.h"

#include <QUuid>

#include <optional>
#include <vector>

// The recommendation: the node with the smallest local latency, ties to the smaller display id
// as text; the earlier candidate stays on a full tie.
namespace RecommendedEndpoint {

// The id of the best candidate's group, none when no server has both latencies.
std::optional<QUuid> recommendedGroupId(const std::vector<ServerGroup>& groups);
// The best candidate itself (what smart mode selects).
std::optional<Server> recommendedServer(const std::vector<ServerGroup>& groups);

}  // namespace RecommendedEndpoint
