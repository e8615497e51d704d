#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The reply of "/invite/codes": a newly made invite code.
struct InviteCodeResponse {
  bool ok = false;
  std::string code;

  nlohmann::json toJson() const { return {{"ok", ok}, {"code", code}}; }
  static InviteCodeResponse decode(const nlohmann::json& value);
  friend bool operator==(const InviteCodeResponse&, const InviteCodeResponse&) = default;
};
