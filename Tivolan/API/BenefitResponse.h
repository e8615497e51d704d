#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// The membership state ("/me/benefit"). Both dates stay ISO 8601 texts; the membership logic parses them.
struct BenefitResponse {
  bool vip = false;
  std::optional<std::string> vipEndsAt;
  std::optional<std::string> expiresAt;

  nlohmann::json toJson() const;
  static BenefitResponse decode(const nlohmann::json& value);
};
