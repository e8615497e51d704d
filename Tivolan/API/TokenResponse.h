#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

// The device that a sign-in signed out.
struct KickedDevice {
  std::string name;
  std::string platform;

  nlohmann::json toJson() const;
  static KickedDevice decode(const nlohmann::json& value);
  friend bool operator==(const KickedDevice&, const KickedDevice&) = default;
};

// The reply of every sign-in call.
struct TokenResponse {
  std::string uid;
  std::string token;
  std::uint32_t sessionID = 0;  // "session_id": refused unless 0...4294967295
  std::string sessionKey;
  std::optional<bool> newreg;
  std::optional<bool> haspwd;
  std::optional<KickedDevice> kicked;

  nlohmann::json toJson() const;
  static TokenResponse decode(const nlohmann::json& value);
  friend bool operator==(const TokenResponse&, const TokenResponse&) = default;
};
