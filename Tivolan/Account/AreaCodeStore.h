#pragma once

#include "Account/PhoneAreaCode.h"

#include <QDateTime>
#include <QList>

#include <optional>

class AppSettings;

// The selectable area codes: the cached list from the settings when it is readable and not empty,
// else the built-in seven. Fixed at construction (nothing in the app fetches or writes the list).
class AreaCodeStore {
 public:
  explicit AreaCodeStore(const AppSettings& settings);

  static const QList<PhoneAreaCode>& builtInCodes();
  // The cached list; empty when absent or unreadable.
  static QList<PhoneAreaCode> loadCachedCodes(const AppSettings& settings);

  const QList<PhoneAreaCode>& codes() const { return m_codes; }
  const std::optional<QDateTime>& lastFetchedAt() const { return m_lastFetchedAt; }
  // The first code of the list ("86" for an empty one).
  QString defaultCode() const;

 private:
  QList<PhoneAreaCode> m_codes;
  std::optional<QDateTime> m_lastFetchedAt;
};
