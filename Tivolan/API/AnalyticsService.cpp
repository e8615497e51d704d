#include "API/AnalyticsService.h"

#include "API/AnalyticsBackend.h"
#include "API/AppSettings.h"
#include "API/CrashReporting.h"
#include "API/Graphemes.h"

#include <QLoggingCategory>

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

bool AnalyticsService::optedOut() const { return m_settings.boolValue(AppSettings::Key::analyticsEnabled); }

bool AnalyticsService::isValidEventName(const QString& name) {
  static const QRegularExpression eventNameRegex(QStringLiteral("^[a-zA-Z][a-zA-Z0-9_]{0,39}$"));
  if (!eventNameRegex.match(name).hasMatch()) return false;
  for (const auto prefix : reservedPrefixes) {
    if (name.startsWith(QStringView(prefix))) return false;
  }
  return true;
}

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
  m_recentEvents.append({name, clean.value_or(QVariantMap()), QDateTime::currentDateTime()});
  while (m_recentEvents.size() > recentLimit) m_recentEvents.removeFirst();
}

void AnalyticsService::setUserID(const std::optional<QString>& userID) {
  m_crashReporter.setUserID(userID.value_or(QString()));
  if (!optedOut()) m_backend.setUserID(userID);
}

QList<AnalyticsService::RecordedEvent> AnalyticsService::recentEvents() const {
  std::lock_guard lock(m_recentLock);
  return m_recentEvents;
}
