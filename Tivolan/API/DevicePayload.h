#pragma once

#include <nlohmann/json.hpp>

#include <string>

// The device record sent with sign-in and phone-binding requests.
struct DevicePayload {
  std::string did;
  std::string name;
  std::string platform;

  nlohmann::json toJson() const;
  static DevicePayload decode(const nlohmann::json& value);

  friend bool operator==(const DevicePayload&, const DevicePayload&) = default;
};
