/*
 * Converts the device record to and from JSON, with all three texts required.
 */
#include "API/DevicePayload.h"

#include "API/JsonFields.h"

nlohmann::json DevicePayload::toJson() const { return {{"did", did}, {"name", name}, {"platform", platform}}; }

DevicePayload DevicePayload::decode(const nlohmann::json& value) {
  const auto& object = JsonFields::requireObject(value, "DevicePayload");
  // Values follow the declaration order did, name, platform.
  return {JsonFields::requiredString(object, "did"), JsonFields::requiredString(object, "name"),
          JsonFields::requiredString(object, "platform")};
}
