#include "API/AppSettings.h"

#include "Common/PrivateFiles.h"

#include "API/Redaction.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>

namespace {

Q_LOGGING_CATEGORY(lcSettings, "tivolan.settings")

#define TIVOLAN_SETTING_SPEC(name, key, type, boolDefault, clearedAtLogout, sensitive) \
  AppSettings::Spec{AppSettings::Key::name, key, AppSettings::Type::type, boolDefault, clearedAtLogout, sensitive},
constexpr std::array<AppSettings::Spec, 20> kTable{{TIVOLAN_APP_SETTINGS(TIVOLAN_SETTING_SPEC)}};
#undef TIVOLAN_SETTING_SPEC

constexpr bool tableFollowsEnum() {
  for (std::size_t i = 0; i < kTable.size(); ++i) {
    if (static_cast<std::size_t>(kTable[i].key) != i) return false;
  }
  return true;
}
static_assert(tableFollowsEnum());

// INI and other text back ends hand Booleans back as "true"/"false".
std::optional<bool> toBool(const QVariant& value) {
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  if (value.typeId() == QMetaType::QString) {
    const auto text = value.toString();
    if (text == u"true") return true;
    if (text == u"false") return false;
  }
  return std::nullopt;
}

std::optional<double> toNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return value.toDouble();
    case QMetaType::QString: {
      bool ok = false;
      const double number = value.toString().toDouble(&ok);
      return ok ? std::optional<double>(number) : std::nullopt;
    }
    default: return std::nullopt;
  }
}

QString describeForLog(const AppSettings::Spec& spec, const QVariant& value) {
  if (spec.sensitive) return Redaction::opaque(value.toString());
  if (spec.type == AppSettings::Type::Data) return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
  return value.toString();
}

}  // namespace

const std::array<AppSettings::Spec, 20>& AppSettings::table() { return kTable; }

const AppSettings::Spec& AppSettings::spec(Key key) { return kTable[static_cast<std::size_t>(key)]; }

AppSettings::AppSettings() : m_settings(std::make_unique<QSettings>()) {
  keepPrivate(false);
  reportUnreadable();
}

AppSettings::AppSettings(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {
  keepPrivate(false);
  reportUnreadable();
}

// QSettings reads an unreadable or garbled file as empty: every choice falls back to its default and
// the stored session hint is gone, so the person is signed out and asked for consent again. Say why.
void AppSettings::reportUnreadable() const {
  // The file's sections are parsed when first read, and only then is a garbled one noticed.
  [[maybe_unused]] const auto keys = m_settings->allKeys();
  const auto status = m_settings->status();
  if (status == QSettings::NoError) return;
  qCWarning(lcSettings).noquote() << "settings file" << m_settings->fileName()
                                  << (status == QSettings::FormatError ? "is not in the settings format"
                                                                       : "cannot be read")
                                  << "- every stored setting in it is ignored and its default used";
}

void AppSettings::keepPrivate(bool create) {
  // Nothing is created before the first write: reading defaults leaves no trace.
  if (m_private || (!create && !QFileInfo::exists(m_settings->fileName()))) return;
  m_private = PrivateFiles::prepareFile(m_settings->fileName());
  if (!m_private) qCWarning(lcSettings) << "cannot make the settings file private:" << m_settings->fileName();
}

AppSettings::~AppSettings() = default;

QString AppSettings::storedKey(Key key, const QString& suffix) const {
  const auto& s = spec(key);
  Q_ASSERT_X(s.isPrefix() || suffix.isEmpty(), "AppSettings", "suffix given for a plain key");
  return QString::fromUtf8(s.name.data(), static_cast<qsizetype>(s.name.size())) + suffix;
}

QVariant AppSettings::raw(Key key, Type expected, const QString& suffix) const {
  Q_ASSERT_X(spec(key).type == expected, "AppSettings", "read with the wrong type");
  if (spec(key).type != expected) return {};
  std::lock_guard lock(m_mutex);
  return m_settings->value(storedKey(key, suffix));
}

void AppSettings::write(Key key, Type expected, const QVariant& value, const QString& suffix) {
  const auto& s = spec(key);
  Q_ASSERT_X(s.type == expected, "AppSettings", "write with the wrong type");
  if (s.type != expected) {
    qCWarning(lcSettings) << "refused write of the wrong type to" << storedKey(key, suffix);
    return;
  }
  std::lock_guard lock(m_mutex);
  keepPrivate(true);
  m_settings->setValue(storedKey(key, suffix), value);
  qCDebug(lcSettings).noquote() << "set" << storedKey(key, suffix) << "=" << describeForLog(s, value);
}

bool AppSettings::contains(Key key, const QString& suffix) const {
  std::lock_guard lock(m_mutex);
  return m_settings->contains(storedKey(key, suffix));
}

void AppSettings::remove(Key key, const QString& suffix) {
  std::lock_guard lock(m_mutex);
  m_settings->remove(storedKey(key, suffix));
}

bool AppSettings::boolValue(Key key) const { return optionalBool(key).value_or(spec(key).boolDefault); }

std::optional<bool> AppSettings::optionalBool(Key key) const { return toBool(raw(key, Type::Bool)); }

std::optional<QString> AppSettings::text(Key key) const {
  const auto value = raw(key, Type::Text);
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

std::optional<QByteArray> AppSettings::data(Key key) const {
  const auto value = raw(key, Type::Data);
  if (value.typeId() != QMetaType::QByteArray) return std::nullopt;
  return value.toByteArray();
}

// A one-element list comes back from INI files as a bare string.
QStringList AppSettings::textList(Key key) const {
  const auto value = raw(key, Type::TextList);
  if (value.typeId() == QMetaType::QStringList) return value.toStringList();
  if (value.typeId() == QMetaType::QString) return {value.toString()};
  if (value.typeId() == QMetaType::QVariantList) {
    QStringList list;
    for (const auto& item : value.toList()) {
      if (item.typeId() != QMetaType::QString) return {};
      list.append(item.toString());
    }
    return list;
  }
  return {};
}

std::optional<double> AppSettings::number(Key key, const QString& suffix) const {
  return toNumber(raw(key, Type::Number, suffix));
}

void AppSettings::setBool(Key key, bool value) { write(key, Type::Bool, value); }
void AppSettings::setText(Key key, const QString& value) { write(key, Type::Text, value); }
void AppSettings::setData(Key key, const QByteArray& value) { write(key, Type::Data, value); }
void AppSettings::setTextList(Key key, const QStringList& value) { write(key, Type::TextList, value); }
void AppSettings::setNumber(Key key, double value, const QString& suffix) { write(key, Type::Number, value, suffix); }

void AppSettings::clearOnLogout() {
  std::lock_guard lock(m_mutex);
  for (const auto& s : kTable) {
    if (s.clearedAtLogout) m_settings->remove(QString::fromUtf8(s.name.data(), static_cast<qsizetype>(s.name.size())));
  }
}

void AppSettings::moveLegacyInviteCode() {
  if (text(Key::inviteMyCodeProd).has_value()) return;
  const auto old = text(Key::inviteMyCode);
  if (!old || old->isEmpty()) return;
  setText(Key::inviteMyCodeProd, *old);
  remove(Key::inviteMyCode);
}

void AppSettings::sync() {
  std::lock_guard lock(m_mutex);
  m_settings->sync();
}
