#pragma once

#include "Nodes/ReferenceDate.h"

#include <QString>
#include <QUuid>
#include <nlohmann/json.hpp>

#include <optional>

// The field forms shared by the node list cache and the latency cache: UUIDs as 36-character
// upper-case text, dates as seconds since 2001-01-01 UTC. Readers throw DecodingError.
namespace NodeJson {

using json = nlohmann::json;

json uuid(const QUuid& id);
QUuid requiredUuid(const json& object, const char* key);

json text(const QString& value);
QString requiredText(const json& object, const char* key);
std::optional<QString> optionalText(const json& object, const char* key);

json date(ReferenceDate moment);
ReferenceDate requiredDate(const json& object, const char* key);
std::optional<ReferenceDate> optionalDate(const json& object, const char* key);

}  // namespace NodeJson
