#pragma once

#include "API/DevicePayload.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Request bodies of the service API. Every field that is always present is written, even when
// empty; absent optional fields are left out (never written as null).

struct LoginRequest {
  std::string email;
  std::string pwd;
  std::string cnl;
  DevicePayload device;
  nlohmann::json toJson() const;
};

struct SendLoginCodeRequest {
  std::string email;
  std::string lang;
  std::string cnl;
  nlohmann::json toJson() const;
};

struct CodeLoginRequest {
  std::string email;
  std::string code;
  std::string cnl;
  DevicePayload device;
  nlohmann::json toJson() const;
};

struct ResetPasswordRequest {
  std::string email;
  std::string lang;
  std::string cnl;
  nlohmann::json toJson() const;
};

struct ConfirmResetRequest {
  std::string email;
  std::string code;
  std::string pwd;
  nlohmann::json toJson() const;
};

struct GoogleLoginRequest {
  std::string id_token;
  std::string nonce;
  std::string cnl;
  DevicePayload device;
  nlohmann::json toJson() const;
};

struct AppleLoginRequest {
  std::string identity_token;
  std::string nonce;
  std::string cnl;
  std::optional<std::string> user;
  DevicePayload device;
  nlohmann::json toJson() const;
};

struct ChangePasswordRequest {
  std::optional<std::string> old;  // "old_pwd"
  std::string new_;                // "new_pwd" (`new` is a C++ keyword)
  nlohmann::json toJson() const;
};

struct InviteBindRequest {
  std::string invite_code;
  nlohmann::json toJson() const;
};
