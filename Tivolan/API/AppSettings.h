#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

class QSettings;

// Every user-defaults key of the application, declared once:
// X(enumerator, stored key, type, default of a Boolean, cleared at logout, sensitive)
// A sensitive value is never written to the log. Prefix keys take a suffix at each call.
// "auth.keychainHoldsSession" outlives logout on purpose: the keychain store sets it false once the
// token is erased, while a removed key would read as "unrecorded" and cost a keychain read at start.
#define TIVOLAN_APP_SETTINGS(X)                                                                  \
  X(appLanguage, "appLanguage", Text, false, false, false)                                       \
  X(analyticsEnabled, "analytics.enabled", Bool, false, false, false)                            \
  X(nodeLatencyCache, "node.latency.cache", Data, false, true, false)                            \
  X(nodeRecent, "node.recent", TextList, false, true, false)                                     \
  X(nodeListCache, "node.list.cache", Data, false, true, false)                                  \
  X(nodeSelected, "node.selected", Text, false, true, false)                                     \
  X(nodeSmartRecommend, "node.smartRecommend", Bool, true, true, false)                          \
  X(hasAgreedPrivacy, "hasAgreedPrivacy", Bool, false, false, false)                             \
  X(authHasPassword, "auth.hasPassword", Bool, false, true, false)                               \
  X(authLoginMethod, "auth.loginMethod", Text, false, true, false)                               \
  X(authKeychainHoldsSession, "auth.keychainHoldsSession", Bool, false, false, false)            \
  X(thirdPartyAppleUser, "thirdParty.apple.user", Text, false, false, true)                      \
  X(phoneBindBoundPhone, "phoneBind.boundPhone", Text, false, false, true)                       \
  X(cloudPhoneAreaCodesCodes, "cloud.phoneAreaCodes.codes", Data, false, false, false)           \
  X(cloudPhoneAreaCodesFetchedAt, "cloud.phoneAreaCodes.fetchedAt", Number, false, false, false) \
  X(inviteMyCodeProd, "invite.myCode.prod", Text, false, false, false)                           \
  X(inviteMyCode, "invite.myCode", Text, false, false, false)                                    \
  X(inviteSavedCode, "invite.savedCode", Text, false, false, false)                              \
  X(invitePendingCode, "invite.pendingCode", Text, false, true, false)                           \
  X(shareReportLastWeekAnchor, "shareReport.lastWeekAnchor.", Number, false, false, false)

// Typed access to the application's user defaults on QSettings. Values come back with their
// declared type whatever the back end stored (INI files return Booleans and numbers as text).
// QSettings saves the file later (on its own, at sync() and at the end); a save that fails is
// logged with the file and the reason. Thread-safe.
class AppSettings {
 public:
  enum class Type { Bool, Text, Data, TextList, Number };

#define TIVOLAN_SETTING_ENUM(name, key, type, boolDefault, clearedAtLogout, sensitive) name,
  enum class Key { TIVOLAN_APP_SETTINGS(TIVOLAN_SETTING_ENUM) };
#undef TIVOLAN_SETTING_ENUM

  struct Spec {
    Key key;
    std::string_view name;
    Type type;
    bool boolDefault;
    bool clearedAtLogout;
    bool sensitive;
    bool isPrefix() const { return name.ends_with('.'); }
  };

  static const std::array<Spec, 20>& table();
  static const Spec& spec(Key key);

  // The application's own store (the platform's standard location).
  AppSettings();
  // A store in an INI file, for tests and tools.
  explicit AppSettings(const QString& iniPath);
  ~AppSettings();
  AppSettings(const AppSettings&) = delete;
  AppSettings& operator=(const AppSettings&) = delete;

  // `suffix` is only for prefix keys (shareReport.lastWeekAnchor. + account key).
  bool contains(Key key, const QString& suffix = {}) const;
  void remove(Key key, const QString& suffix = {});

  // The declared default when absent or unreadable.
  bool boolValue(Key key) const;
  std::optional<bool> optionalBool(Key key) const;
  std::optional<QString> text(Key key) const;
  std::optional<QByteArray> data(Key key) const;
  QStringList textList(Key key) const;
  std::optional<double> number(Key key, const QString& suffix = {}) const;

  void setBool(Key key, bool value);
  void setText(Key key, const QString& value);
  void setData(Key key, const QByteArray& value);
  void setTextList(Key key, const QStringList& value);
  void setNumber(Key key, double value, const QString& suffix = {});

  // Removes every key marked cleared-at-logout.
  void clearOnLogout();
  // Start-up move of the invite code from its old key to "invite.myCode.prod".
  void moveLegacyInviteCode();
  void sync();

  // Called once, the first time the file could not be saved, on the thread that found it (a later
  // save that fails again is not told). What was set stays in memory and goes into the next save
  // that succeeds, at the latest the last one as the store goes.
  void setSaveFailureHandler(std::function<void()> handler);

 private:
  class Store;
  // With m_mutex held, after a save failed for `reason`: logs it the first time, and returns the
  // handler to call (outside the lock) then.
  std::function<void()> noteSaveFailure(const QString& reason);

  QString storedKey(Key key, const QString& suffix) const;
  QVariant raw(Key key, Type expected, const QString& suffix = {}) const;
  void write(Key key, Type expected, const QVariant& value, const QString& suffix = {});

  mutable std::mutex m_mutex;
  // The settings file and its folder are the user's alone: an existing file is made so when
  // opened, a new one is made so (empty, before QSettings writes it) at the first write.
  void keepPrivate(bool create);
  void reportUnreadable();
  bool m_private = false;
  bool m_privacyFailureTold = false;
  // QSettings keeps its first error: a file that could not be read at the start hides a failed
  // save later, so only a file that read cleanly is watched.
  bool m_readCleanly = true;
  bool m_unsaved = false;  // changed since the last save
  bool m_saveFailureTold = false;
  std::function<void()> m_saveFailureHandler;

  std::unique_ptr<Store> m_settings;
};
