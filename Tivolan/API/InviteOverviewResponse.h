#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct InviteCodeItem {
  std::string code;
  std::optional<std::string> ct;  // creation time as the service writes it

  nlohmann::json toJson() const;
  static InviteCodeItem decode(const nlohmann::json& value);
  friend bool operator==(const InviteCodeItem&, const InviteCodeItem&) = default;
};

// The user's invitation figures ("/invite"); every key may be missing.
struct InviteOverviewResponse {
  std::int64_t invitedCount = 0;
  std::int64_t totalRebateCents = 0;
  std::int64_t walletBalanceCents = 0;
  std::vector<InviteCodeItem> codes;

  nlohmann::json toJson() const;
  static InviteOverviewResponse decode(const nlohmann::json& value);
  friend bool operator==(const InviteOverviewResponse&, const InviteOverviewResponse&) = default;
};
