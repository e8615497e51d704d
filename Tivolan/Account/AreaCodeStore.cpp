/*
 * Chooses the list of phone area codes when the store is built. The cached JSON from the settings
 * is tried first, and the built-in list takes over when that yields nothing. The time of the last
 * fetch is read separately, so it can be present even when the built-in list is in use.
 */
#include "Account/AreaCodeStore.h"

#include "API/AppSettings.h"
#include "API/JsonFields.h"

#include <QTimeZone>

AreaCodeStore::AreaCodeStore(const AppSettings& settings) : m_codes(loadCachedCodes(settings)) {
  if (m_codes.isEmpty()) m_codes = builtInCodes();
  const auto fetchedAt = settings.number(AppSettings::Key::cloudPhoneAreaCodesFetchedAt);
  // The setting holds seconds since the epoch, with fractions allowed: 1700000000.5 becomes
  // 1700000000500 ms. Zero or less counts as never fetched.
  if (fetchedAt && *fetchedAt > 0) {
    m_lastFetchedAt = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(*fetchedAt * 1000.0), QTimeZone::utc());
  }
}

const QList<PhoneAreaCode>& AreaCodeStore::builtInCodes() {
  // The order matters: defaultCode() takes the first entry, so "86" is the default when this list
  // is used.
  static const QList<PhoneAreaCode> codes{
      {QStringLiteral("86"), QStringLiteral("CN")}, {QStringLiteral("886"), QStringLiteral("TW")},
      {QStringLiteral("81"), QStringLiteral("JP")}, {QStringLiteral("65"), QStringLiteral("SG")},
      {QStringLiteral("60"), QStringLiteral("MY")}, {QStringLiteral("1"), QStringLiteral("US")},
      {QStringLiteral("61"), QStringLiteral("AU")},
  };
  return codes;
}

// Every entry must be an object with the texts "code" and "country"; one bad entry spoils the list.
QList<PhoneAreaCode> AreaCodeStore::loadCachedCodes(const AppSettings& settings) {
  const auto data = settings.data(AppSettings::Key::cloudPhoneAreaCodesCodes);
  if (!data) return {};
  // With exceptions off, broken JSON yields a discarded value, which fails the array test below.
  const auto list = nlohmann::json::parse(data->begin(), data->end(), nullptr, /*allow_exceptions=*/false);
  if (!list.is_array()) return {};
  QList<PhoneAreaCode> codes;
  for (const auto& entry : list) {
    const auto code = JsonFields::text(entry, "code");
    const auto country = JsonFields::text(entry, "country");
    // Returns an empty list, not the entries read so far, so the constructor falls back to the
    // built-in codes.
    if (!code || !country) return {};
    codes.append({*code, *country});
  }
  return codes;
}

QString AreaCodeStore::defaultCode() const { return m_codes.isEmpty() ? QStringLiteral("86") : m_codes.first().code; }
