/*
 * Converts JSON trees to QVariant trees and back, each direction recursing through arrays and
 * objects. The way back goes through QJsonValue first, so fromJsonValue() only has to handle Qt's
 * few JSON types. Most of the care goes into numbers, which stay integers where their value allows
 * it. Kinds without a counterpart end as an invalid QVariant in one direction and as null in the
 * other.
 */
#include "Common/JsonVariant.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace JsonVariant {
namespace {

// Below 2^63 in magnitude an integral double is exactly a qlonglong.
constexpr double kLongLongLimit = 9223372036854775808.0;

// Gives 3.0 as the integer 3, but 0.5 and 1e19 as doubles. The range check must come before the
// cast, since casting a double that does not fit is undefined behaviour.
QVariant numberVariant(double number) {
  if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < kLongLongLimit) {
    return QVariant::fromValue(static_cast<qlonglong>(number));
  }
  return number;
}

nlohmann::json fromJsonValue(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Bool: return value.toBool();
    case QJsonValue::Double: {
      const double number = value.toDouble();
      // JSON has no notation for NaN or infinity, so they become null.
      if (!std::isfinite(number)) return nullptr;
      // A whole number stays one, as Qt writes it, unless only a double can hold it.
      if (std::trunc(number) == number && std::fabs(number) < 1e16) {
        const auto whole = value.toInteger(static_cast<qint64>(number));
        // Non-negative numbers are stored unsigned, the type nlohmann's own parser gives them.
        if (whole >= 0) return static_cast<std::uint64_t>(whole);
        return static_cast<std::int64_t>(whole);
      }
      return number;
    }
    case QJsonValue::String: return value.toString().toStdString();
    case QJsonValue::Array: {
      nlohmann::json array = nlohmann::json::array();
      for (const QJsonValue& item : value.toArray()) array.push_back(fromJsonValue(item));
      return array;
    }
    case QJsonValue::Object: {
      nlohmann::json object = nlohmann::json::object();
      // Held in one variable because both iterators must come from the same object; two toObject()
      // calls would give two.
      const QJsonObject source = value.toObject();
      for (auto it = source.begin(); it != source.end(); ++it)
        object[it.key().toStdString()] = fromJsonValue(it.value());
      return object;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
  }
  return nullptr;
}

}  // namespace

QVariant toVariant(const nlohmann::json& value) {
  switch (value.type()) {
    // A valid QVariant that holds nullptr, distinct from the invalid one returned at the end.
    case nlohmann::json::value_t::null: return QVariant::fromValue(nullptr);
    case nlohmann::json::value_t::boolean: return value.get<bool>();
    case nlohmann::json::value_t::number_integer:
      return QVariant::fromValue(static_cast<qlonglong>(value.get<std::int64_t>()));
    case nlohmann::json::value_t::number_unsigned: {
      const auto number = value.get<std::uint64_t>();
      // Larger values would turn negative as qlonglong, so they become doubles and may be rounded:
      // 18446744073709551615 becomes 18446744073709551616.
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<qlonglong>::max())) {
        return QVariant::fromValue(static_cast<qlonglong>(number));
      }
      return static_cast<double>(number);
    }
    case nlohmann::json::value_t::number_float: return numberVariant(value.get<double>());
    case nlohmann::json::value_t::string: return QString::fromStdString(value.get_ref<const std::string&>());
    case nlohmann::json::value_t::array: {
      QVariantList list;
      list.reserve(static_cast<qsizetype>(value.size()));
      for (const auto& item : value) list.append(toVariant(item));
      return list;
    }
    case nlohmann::json::value_t::object: {
      QVariantMap map;
      for (auto it = value.begin(); it != value.end(); ++it)
        map.insert(QString::fromStdString(it.key()), toVariant(it.value()));
      return map;
    }
    case nlohmann::json::value_t::binary:
    case nlohmann::json::value_t::discarded: break;
  }
  return {};
}

nlohmann::json fromVariant(const QVariant& value) { return fromJsonValue(QJsonValue::fromVariant(value)); }

}  // namespace JsonVariant
