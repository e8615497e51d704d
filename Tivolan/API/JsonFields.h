#pragma once

#include "API/DecodingError.h"

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

// Strict readers for the wire models: a required key must be present, not null and of its type;
// an optional key may be missing or null. Integers must be whole numbers within their range (a
// float such as 5.0 counts, 5.5 does not). Every violation throws DecodingError.
namespace JsonFields {

using json = nlohmann::json;

// Parses a reply body; anything but one JSON value throws DecodingError.
json parse(const QByteArray& body);

const json& requireObject(const json& value, const char* model);

std::string requiredString(const json& object, const char* key);
std::optional<std::string> optionalString(const json& object, const char* key);
std::int64_t requiredInt(const json& object, const char* key);
std::optional<std::int64_t> optionalInt(const json& object, const char* key);
std::uint32_t requiredUInt32(const json& object, const char* key);
bool requiredBool(const json& object, const char* key);
std::optional<bool> optionalBool(const json& object, const char* key);
// The member itself; throws when it is missing, null or of another JSON type.
const json& requiredArray(const json& object, const char* key);
const json& requiredObject(const json& object, const char* key);
// Null when missing or JSON null.
const json* optionalMember(const json& object, const char* key);

// Lenient readers for outside JSON that is not a service reply (tokens, caches): nothing instead of
// a throw. `parseObject` gives the object a whole text holds, `text` a member that is a string.
std::optional<json> parseObject(const QByteArray& text);
std::optional<QString> text(const json& object, const char* key);
// Compact text, ill-formed UTF-8 written as U+FFFD.
QByteArray compactText(const json& value);

// Writes the value only when present: absent optionals are left out, never written as null.
template <typename T>
void putOptional(json& object, const char* key, const std::optional<T>& value) {
  if (value) object[key] = *value;
}

// Decodes a whole reply body as a model with a static decode(const json&).
template <typename Model>
Model decodeReply(const QByteArray& body) {
  return Model::decode(parse(body));
}

}  // namespace JsonFields
