/*
 * Reads the airport table into a hash once and answers lookups from it. Loading goes from the
 * resource file through the JSON parser, and a failure at either step ends in an empty catalogue,
 * not an exception.
 */
#include "Nodes/AirportCatalog.h"

#include "API/JsonFields.h"

#include <QFile>

const AirportCatalog& AirportCatalog::shared() {
  static const AirportCatalog catalog = fromFile(QStringLiteral(":/airports/airports.json"));
  return catalog;
}

AirportCatalog AirportCatalog::fromJson(const QByteArray& bytes) {
  // Filled entry by entry but returned only if all succeed; one bad airport discards those already
  // inserted.
  AirportCatalog catalog;
  try {
    const nlohmann::json root = JsonFields::parse(bytes);
    JsonFields::requireObject(root, "airport table");
    for (const auto& [icao, member] : JsonFields::requiredObject(root, "airports").items()) {
      JsonFields::requireObject(member, "airport");
      const auto iata = JsonFields::optionalString(member, "iata");
      // An airport without an IATA code is still entered, so entry() finds it with an empty code,
      // unlike an unknown airport, which gives nullopt.
      catalog.m_table.insert(QString::fromStdString(icao), Entry{QString::fromStdString(iata.value_or(""))});
    }
  } catch (const std::exception&) {
    return {};
  }
  return catalog;
}

AirportCatalog AirportCatalog::fromFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return fromJson(file.readAll());
}

std::optional<AirportCatalog::Entry> AirportCatalog::entry(const QString& icao) const {
  const QString key = icao.trimmed().toUpper();
  if (key.isEmpty()) return std::nullopt;
  const auto it = m_table.constFind(key);
  if (it == m_table.constEnd()) return std::nullopt;
  return *it;
}
