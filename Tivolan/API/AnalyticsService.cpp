/*
 * Filters analytics events before they reach the backend and keeps a short in-memory history of
 * those handed over. An event passes the opt-out check, the name check and parameter cleaning in
 * that order, so a refused one reaches neither the backend nor the history. The mutex guards the
 * history alone; the backend is called without it.
 */
#include "API/AnalyticsService.h"

#include "API/AnalyticsBackend.h"
#include "API/AppSettings.h"
#include "API/CrashReporting.h"
#include "API/Graphemes.h"

#include <QLoggingCategory>

#include <algorithm>

namespace {

Q_LOGGING_CATEGORY(lcAnalytics, "tivolan.analytics")

// Prefixes the hosted service keeps for its own events; case-sensitive on purpose.
constexpr std::array reservedPrefixes{u"tivolytics_", u"google_", u"ga_"};

bool isNumberOrBool(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
  }
}

}  // namespace

AnalyticsService::AnalyticsService(AppSettings& settings, AnalyticsBackend& backend, CrashReporting& crashReporter)
    : m_settings(settings), m_backend(backend), m_crashReporter(crashReporter) {}

// The stored flag counts as an opt-out: true stops sending, while an absent or unreadable value
// falls back to the table's default, false, and events go out.
bool AnalyticsService::optedOut() const { return m_settings.boolValue(AppSettings::Key::analyticsEnabled); }

bool AnalyticsService::isValidEventName(const QString& name) {
  // A letter, then up to 39 letters, digits or underscores, all ASCII. Checked by hand: the first
  // event is tracked at start-up, and a regular expression there would load and JIT-compile PCRE2.
  const auto isLetter = [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  // The empty check must come first, since front() and begin() + 1 below need at least one
  // character.
  if (name.isEmpty() || name.size() > 40 || !isLetter(name.front())) return false;
  if (!std::all_of(name.begin() + 1, name.end(), [&](QChar c) { return isLetter(c) || isDigit(c) || c == u'_'; }))
    return false;
  // "ga_open" is refused here, while "GA_open" and "game_start" pass.
  for (const auto prefix : reservedPrefixes) {
    if (name.startsWith(QStringView(prefix))) return false;
  }
  return true;
}

// A text of 130 characters keeps its first 100; a list or a null value loses its key as well.
std::optional<QVariantMap> AnalyticsService::sanitizeParams(const QVariantMap& params) {
  QVariantMap clean;
  for (auto it = params.cbegin(); it != params.cend(); ++it) {
    const auto& value = it.value();
    if (value.typeId() == QMetaType::QString) {
      clean.insert(it.key(), Graphemes::left(value.toString(), textLimit));
    } else if (isNumberOrBool(value)) {
      clean.insert(it.key(), value);
    }
  }
  if (clean.isEmpty()) return std::nullopt;
  return clean;
}

void AnalyticsService::track(const QString& name, const QVariantMap& params) {
  if (optedOut()) return;
  if (!isValidEventName(name)) {
    qCWarning(lcAnalytics).noquote() << QStringLiteral("[Analytics] 丢弃非法事件名: ") + name;
    return;
  }
  const auto clean = sanitizeParams(params);
  m_backend.logEvent(name, clean);

  std::lock_guard lock(m_recentLock);
  // Stores the cleaned parameters, as sent, with an empty map standing for none; the 51st event
  // pushes out the oldest.
  m_recentEvents.append({name, clean.value_or(QVariantMap()), QDateTime::currentDateTime()});
  while (m_recentEvents.size() > recentLimit) m_recentEvents.removeFirst();
}

void AnalyticsService::setUserID(const std::optional<QString>& userID) {
  // The crash reporter gets the id whatever the opt-out says, with an empty string for no user;
  // only the backend call depends on the setting.
  m_crashReporter.setUserID(userID.value_or(QString()));
  if (!optedOut()) m_backend.setUserID(userID);
}

QList<AnalyticsService::RecordedEvent> AnalyticsService::recentEvents() const {
  std::lock_guard lock(m_recentLock);
  return m_recentEvents;
}
