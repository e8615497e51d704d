/*
 * Builds the JSON bodies of the two phone-binding requests and reads the bind reply leniently,
 * field by field.
 */
#include "Account/PhoneBindModels.h"

#include "API/DecodingError.h"
#include "API/JsonFields.h"

nlohmann::json SendPhoneCodeRequest::toJson() const {
  // nlohmann::json makes an object, not an array, of a list whose entries are all pairs starting
  // with a string.
  return {{"phone", phone}, {"lang", lang}, {"cnl", cnl}, {"device", device.toJson()}};
}

nlohmann::json BindPhoneRequest::toJson() const {
  return {{"phone", phone}, {"code", code}, {"lang", lang}, {"cnl", cnl}, {"device", device.toJson()}};
}

PhoneBindResponse PhoneBindResponse::decode(const QByteArray& body) {
  const auto value = JsonFields::parse(body);
  if (!value.is_object()) throw DecodingError("PhoneBindResponse: not an object");
  PhoneBindResponse response;
  // Only a real boolean replaces the default, so {"ok":"false"} still decodes as true.
  if (const auto it = value.find("ok"); it != value.end() && it->is_boolean()) response.ok = it->get<bool>();
  if (const auto it = value.find("phone"); it != value.end() && it->is_string())
    response.phone = it->get<std::string>();
  if (const auto it = value.find("vip_ends_at"); it != value.end() && it->is_string()) {
    response.vipEndsAt = it->get<std::string>();
  }
  return response;
}
