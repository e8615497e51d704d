/*
 * Converts ids, text and dates between Qt types and JSON. Writers return a bare value for the
 * caller to place, while readers take the enclosing object and a key, which their error messages
 * name. Both date readers share asDate.
 */
#include "Nodes/NodeJson.h"

#include "API/JsonFields.h"

#include <cmath>

namespace NodeJson {
namespace {

ReferenceDate asDate(const json& value, const char* key) {
  // The type test comes first, because get<double> on a string would throw the JSON library's own
  // error instead of DecodingError.
  if (!value.is_number() || !std::isfinite(value.get<double>()))
    throw DecodingError(std::string("key \"") + key + "\" is not a date number");
  return {value.get<double>()};
}

}  // namespace

// QUuid writes lower-case hex digits, hence the toUpper.
json uuid(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }

QUuid requiredUuid(const json& object, const char* key) {
  const std::string textValue = JsonFields::requiredString(object, key);
  // Only the plain 36-character form; QUuid alone would also take braces.
  const QUuid id = textValue.size() == 36 ? QUuid::fromString(QString::fromStdString(textValue)) : QUuid();
  // Malformed text parses to a null id, and so does the valid all-zero UUID; comparing the text
  // tells the two apart.
  if (id.isNull() && textValue != "00000000-0000-0000-0000-000000000000")
    throw DecodingError(std::string("key \"") + key + "\" is not a UUID");
  return id;
}

json text(const QString& value) { return value.toStdString(); }

QString requiredText(const json& object, const char* key) {
  return QString::fromStdString(JsonFields::requiredString(object, key));
}

std::optional<QString> optionalText(const json& object, const char* key) {
  const auto value = JsonFields::optionalString(object, key);
  if (!value) return std::nullopt;
  return QString::fromStdString(*value);
}

json date(ReferenceDate moment) { return moment.secondsSinceReference; }

ReferenceDate requiredDate(const json& object, const char* key) {
  const json* value = JsonFields::optionalMember(object, key);
  if (!value) throw DecodingError(std::string("key \"") + key + "\" is missing");
  return asDate(*value, key);
}

std::optional<ReferenceDate> optionalDate(const json& object, const char* key) {
  const json* value = JsonFields::optionalMember(object, key);
  // Only an absent value gives none; one that is present but not a finite number still throws in
  // asDate.
  if (!value) return std::nullopt;
  return asDate(*value, key);
}

}  // namespace NodeJson
