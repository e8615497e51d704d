#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// ICAO airport codes to the shorter IATA codes, from the "airports.json" resource.
class AirportCatalog {
 public:
  struct Entry {
    QString iata;  // empty when the file gives none
    bool operator==(const Entry&) const = default;
  };

  // Loaded from the application's resources on first use, never reloaded.
  static const AirportCatalog& shared();

  // {"airports": {"RJTT": {"iata": "HND"}, ...}}. A missing or malformed table leaves the
  // catalogue empty, and callers fall back to the ICAO code itself.
  static AirportCatalog fromJson(const QByteArray& bytes);
  static AirportCatalog fromFile(const QString& path);

  // Trimmed and upper-cased before the lookup; the file's keys are taken as they are, so only
  // upper-case keys can be found.
  std::optional<Entry> entry(const QString& icao) const;
  qsizetype size() const { return m_table.size(); }

 private:
  QHash<QString, Entry> m_table;
};
