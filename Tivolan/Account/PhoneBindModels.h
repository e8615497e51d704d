#pragma once

#include "API/DevicePayload.h"

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// Body of POST "/auth/bind/phone/send".
struct SendPhoneCodeRequest {
  std::string phone;  // E.164
  std::string lang;   // "zh-CN", "zh-TW" or "en": the language of the SMS
  std::string cnl;
  DevicePayload device;

  nlohmann::json toJson() const;
};

// Body of POST "/auth/bind/phone".
struct BindPhoneRequest {
  std::string phone;
  std::string code;
  std::string lang;
  std::string cnl;
  DevicePayload device;

  nlohmann::json toJson() const;
};

// Reply of the bind call. Every key is optional and a value of the wrong type counts as missing;
// only a body that is no JSON object fails (DecodingError).
struct PhoneBindResponse {
  bool ok = true;
  std::optional<std::string> phone;
  std::optional<std::string> vipEndsAt;

  static PhoneBindResponse decode(const QByteArray& body);
};
