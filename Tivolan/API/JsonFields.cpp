/*
 * Parses JSON text and reads typed members out of objects, in two styles. The strict readers
 * locate a key with member or required, check its type with asInt, asString or asBool, and report
 * a failed check through fail, which names the key in a DecodingError. The lenient parseObject and
 * text answer nullopt instead. Nothing is stored between calls, and readers that return a
 * reference or pointer point into the caller's JSON, which must outlive the result.
 */
#include "API/JsonFields.h"

#include <cmath>
#include <limits>

namespace JsonFields {
namespace {

[[noreturn]] void fail(const char* key, const char* problem) {
  throw DecodingError(std::string("key \"") + key + "\" " + problem);
}

// An explicit null is folded into absence, so {"a":null} reads like {}. A value that is not an
// object finds nothing either.
const json* member(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

const json& required(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) fail(key, "is missing");
  return *value;
}

std::int64_t asInt(const json& value, const char* key) {
  // Tested first because is_number_integer also holds for unsigned values, and reading
  // 9223372036854775808 directly as signed would turn it negative.
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      fail(key, "is out of range");
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    // 2^63 is the first double past the range; every double below it in magnitude converts exactly.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
      fail(key, "is not a whole number within range");
    // The range test above has to come first: casting NaN or an out-of-range double to an integer
    // is undefined behaviour.
    return static_cast<std::int64_t>(d);
  }
  fail(key, "is not a number");
}

std::string asString(const json& value, const char* key) {
  if (!value.is_string()) fail(key, "is not a string");
  return value.get<std::string>();
}

bool asBool(const json& value, const char* key) {
  if (!value.is_boolean()) fail(key, "is not a Boolean");
  return value.get<bool>();
}

}  // namespace

json parse(const QByteArray& body) {
  // With exceptions off, a syntax error yields a discarded value. A body of plain null is valid
  // JSON and passes, so a model still needs requireObject.
  json value = json::parse(body.begin(), body.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) throw DecodingError("reply body is not JSON");
  return value;
}

std::optional<json> parseObject(const QByteArray& text) {
  json value = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  // A discarded value is not an object, so this one test rejects both malformed text and valid
  // JSON such as [1].
  if (!value.is_object()) return std::nullopt;
  return value;
}

std::optional<QString> text(const json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get_ref<const std::string&>());
}

QByteArray compactText(const json& value) {
  // The default error handler would throw on ill-formed UTF-8; indent -1 keeps the output on one
  // line.
  return QByteArray::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

const json& requireObject(const json& value, const char* model) {
  if (!value.is_object()) throw DecodingError(std::string(model) + " is not a JSON object");
  return value;
}

std::string requiredString(const json& object, const char* key) { return asString(required(object, key), key); }

// Only a missing or null member gives nullopt; a number under the key still throws.
std::optional<std::string> optionalString(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  return asString(*value, key);
}

std::int64_t requiredInt(const json& object, const char* key) { return asInt(required(object, key), key); }

std::optional<std::int64_t> optionalInt(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  return asInt(*value, key);
}

std::uint32_t requiredUInt32(const json& object, const char* key) {
  const std::int64_t value = requiredInt(object, key);
  // Checked before the cast, which would wrap -1 to 4294967295 and 4294967296 to 0.
  if (value < 0 || value > std::numeric_limits<std::uint32_t>::max()) fail(key, "is out of the 32-bit unsigned range");
  return static_cast<std::uint32_t>(value);
}

bool requiredBool(const json& object, const char* key) { return asBool(required(object, key), key); }

std::optional<bool> optionalBool(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  return asBool(*value, key);
}

const json& requiredArray(const json& object, const char* key) {
  const json& value = required(object, key);
  if (!value.is_array()) fail(key, "is not an array");
  return value;
}

const json& requiredObject(const json& object, const char* key) {
  const json& value = required(object, key);
  if (!value.is_object()) fail(key, "is not an object");
  return value;
}

const json* optionalMember(const json& object, const char* key) { return member(object, key); }

}  // namespace JsonFields
