#include "API/AppSettings.h"

#include "Common/PrivateFiles.h"

#include "API/Redaction.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSettings>
#include <QStorageInfo>

#include <cerrno>
#include <system_error>
#include <utility>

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

// The error a failed save left, when it is one that stops a file from being written. Other values
// are left over from steps of the save that may fail on their way (a folder made that was there).
QString writeError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EROFS:
    case EACCES:
    case EPERM:
    case EIO:
    case ENOTDIR: return QString::fromStdString(std::generic_category().message(error));
    default: return {};
  }
}

// What the volume of `file` shows that keeps it from being written, or nothing.
QString volumeState(const QString& file) {
  const QStorageInfo volume(QFileInfo(file).absolutePath());
  if (volume.isValid() && volume.isReadOnly()) return QStringLiteral("the file system is read-only");
  if (volume.isValid() && volume.bytesAvailable() == 0) return QStringLiteral("no space is left on the disk");
  return {};
}

}  // namespace

// QSettings saves on its own a moment after a change (an update request to itself), and reports a
// failure only through its status: each save is made here, under the store's lock, and its outcome
// read at once.
class AppSettings::Store final : public QSettings {
 public:
  explicit Store(AppSettings& owner) : m_owner(owner) {}
  Store(AppSettings& owner, const QString& iniPath) : QSettings(iniPath, QSettings::IniFormat), m_owner(owner) {}

  // With the owner's lock held; returns the handler to call when this save is the first to fail.
  std::function<void()> save() {
    const bool changed = std::exchange(m_owner.m_unsaved, false);
    errno = 0;
    sync();
    const int error = errno;
    // QSettings keeps its first error: a file that could not be read at the start says nothing of a
    // save later.
    if (m_owner.m_readCleanly && status() != QSettings::NoError) {
      QString reason = writeError(error);
      if (reason.isEmpty()) reason = volumeState(fileName());
      return m_owner.noteSaveFailure(reason.isEmpty() ? QStringLiteral("the file or its folder cannot be written")
                                                      : reason);
    }
    if (changed && cutShort()) {
      const QString volume = volumeState(fileName());
      return m_owner.noteSaveFailure(QStringLiteral("the file was cut short") +
                                     (volume.isEmpty() ? QString() : QStringLiteral(", ") + volume));
    }
    return {};
  }

  // Writes the whole file at the next save, also when nothing changed since the last one.
  void rewriteAtNextSave() {
    const QStringList keys = allKeys();
    if (keys.isEmpty()) return;
    setValue(keys.first(), value(keys.first()));
    m_owner.m_unsaved = true;
  }

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::UpdateRequest) return QSettings::event(event);
    std::function<void()> tell;
    {
      std::lock_guard lock(m_owner.m_mutex);
      tell = save();
    }
    if (tell) tell();
    return true;
  }

 private:
  // Qt takes a short write (a disk that fills up during the save) for a whole one: the save reports
  // no error and leaves the file cut short. A whole file ends with the line break of its last line.
  bool cutShort() const {
#if defined(Q_OS_DARWIN) || defined(Q_OS_WIN)
    if (format() != QSettings::IniFormat) return false;  // the native store is not a text file here
#endif
    QFile file(fileName());
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return false;
    char last = 0;
    return !file.seek(file.size() - 1) || !file.getChar(&last) || last != '\n';
  }

  AppSettings& m_owner;
};

const std::array<AppSettings::Spec, 20>& AppSettings::table() { return kTable; }

const AppSettings::Spec& AppSettings::spec(Key key) { return kTable[static_cast<std::size_t>(key)]; }

AppSettings::AppSettings() : m_settings(std::make_unique<Store>(*this)) {
  keepPrivate(false);
  reportUnreadable();
}

AppSettings::AppSettings(const QString& iniPath) : m_settings(std::make_unique<Store>(*this, iniPath)) {
  keepPrivate(false);
  reportUnreadable();
}

// QSettings reads an unreadable or garbled file as empty: every choice falls back to its default and
// the stored session hint is gone, so the person is signed out and asked for consent again. Say why.
void AppSettings::reportUnreadable() {
  // The file's sections are parsed when first read, and only then is a garbled one noticed.
  [[maybe_unused]] const auto keys = m_settings->allKeys();
  const auto status = m_settings->status();
  m_readCleanly = status == QSettings::NoError;
  if (m_readCleanly) return;
  qCWarning(lcSettings).noquote() << "settings file" << m_settings->fileName()
                                  << (status == QSettings::FormatError ? "is not in the settings format"
                                                                       : "cannot be read")
                                  << "- every stored setting in it is ignored and its default used";
}

void AppSettings::keepPrivate(bool create) {
  // Nothing is created before the first write: reading defaults leaves no trace.
  if (m_private || (!create && !QFileInfo::exists(m_settings->fileName()))) return;
  m_private = PrivateFiles::prepareFile(m_settings->fileName());
  // Tried again at every write; said once.
  if (m_private || std::exchange(m_privacyFailureTold, true)) return;
  qCWarning(lcSettings) << "cannot make the settings file private:" << m_settings->fileName();
}

AppSettings::~AppSettings() {
  // The last save is told in the log only: nothing is left to show it to the person. After a save
  // that failed or was cut short, what is held here is written whole once more on the way out.
  std::lock_guard lock(m_mutex);
  m_saveFailureHandler = nullptr;
  if (m_saveFailureTold) m_settings->rewriteAtNextSave();
  m_settings->save();
}

void AppSettings::setSaveFailureHandler(std::function<void()> handler) {
  std::lock_guard lock(m_mutex);
  m_saveFailureHandler = std::move(handler);
}

// A full disk or a folder that cannot be written loses what the person set (a language, a sign-out's
// removal of the session keys) at the next start: said once in the log, with the file and the reason.
std::function<void()> AppSettings::noteSaveFailure(const QString& reason) {
  if (m_saveFailureTold) return {};
  m_saveFailureTold = true;
  qCWarning(lcSettings).noquote() << "settings file" << m_settings->fileName() << "could not be saved:" << reason
                                  << "- what was set is held until the app quits and saved with the next save that "
                                     "succeeds";
  return m_saveFailureHandler;
}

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
  m_unsaved = true;
  qCDebug(lcSettings).noquote() << "set" << storedKey(key, suffix) << "=" << describeForLog(s, value);
}

bool AppSettings::contains(Key key, const QString& suffix) const {
  std::lock_guard lock(m_mutex);
  return m_settings->contains(storedKey(key, suffix));
}

void AppSettings::remove(Key key, const QString& suffix) {
  std::lock_guard lock(m_mutex);
  m_settings->remove(storedKey(key, suffix));
  m_unsaved = true;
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
  m_unsaved = true;
}

void AppSettings::moveLegacyInviteCode() {
  if (text(Key::inviteMyCodeProd).has_value()) return;
  const auto old = text(Key::inviteMyCode);
  if (!old || old->isEmpty()) return;
  setText(Key::inviteMyCodeProd, *old);
  remove(Key::inviteMyCode);
}

void AppSettings::sync() {
  std::function<void()> tell;
  {
    std::lock_guard lock(m_mutex);
    tell = m_settings->save();
  }
  if (tell) tell();
}
