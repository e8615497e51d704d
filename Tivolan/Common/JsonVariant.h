#pragma once

#include <QVariant>
#include <nlohmann/json.hpp>

// JSON values where they meet QVariant (QML, list-model roles), converted value by value with the
// number rules of Qt's own JSON: integral numbers become qlonglong, others double; a QVariant
// becomes JSON as QJsonValue::fromVariant reads it.
namespace JsonVariant {

QVariant toVariant(const nlohmann::json& value);
nlohmann::json fromVariant(const QVariant& value);

}  // namespace JsonVariant
