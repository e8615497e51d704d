#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

// The signed-in user's profile ("/me"), handed on as decoded.
struct UserResponse {
  std::string uid;
  std::optional<std::string> nickname;
  std::optional<std::string> did;
  std::optional<std::string> cnl;
  std::optional<std::string> ip;
  std::int64_t status = 0;  // 0 is an account in good standing
  std::optional<std::string> ct;
  std::optional<std::string> ut;

  nlohmann::json toJson() const;
  static UserResponse decode(const nlohmann::json& value);
};
