#pragma once

#include "Account/ProfileError.h"
#include "Account/ProfileState.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class AnalyticsServiceProtocol;
class AppSettings;
class AuthServiceProtocol;
class Clock;
class ClockTimer;
class KeychainManaging;
class UserServiceProtocol;

// What the profile tab knows about the account (sign-in and membership state, account ID, the
// membership end day as sent, the app version) and the account actions of the profile page, the
// account edit sheet and the password screen. Main thread only; no operation shows an error.
class ProfileViewModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(ProfileViewModel)
  Q_PROPERTY(ProfileState::Value state READ state NOTIFY stateChanged)
  Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY stateChanged)
  Q_PROPERTY(bool isSubscribed READ isSubscribed NOTIFY stateChanged)
  Q_PROPERTY(QString marlowID READ marlowID NOTIFY marlowIDChanged)
  Q_PROPERTY(QString membershipExpireDate READ membershipExpireDate NOTIFY membershipExpireDateChanged)
  Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
  Q_PROPERTY(bool showAccountEdit READ showAccountEdit WRITE setShowAccountEdit NOTIFY showAccountEditChanged)
  // The shown toast as a ToastMessage, or null: the shape every toast overlay reads.
  Q_PROPERTY(QVariant toast READ toastMessage NOTIFY toastChanged)

 public:
  // `userService` and `authService` may be null (nothing is loaded, no logout is reported).
  ProfileViewModel(UserServiceProtocol* userService, std::shared_ptr<KeychainManaging> keychain,
                   AuthServiceProtocol* authService, AnalyticsServiceProtocol& analytics, AppSettings& settings,
                   Clock& clock, QObject* parent = nullptr);
  ~ProfileViewModel() override;

  // After a sign-in: signed in at once, then the account ID and the membership as they arrive.
  QCoro::Task<> didLogin(QString token);
  // At start-up with a stored session: whether the service accepted it. A session the service
  // rejects (401, 403, "not_found") is cleared from the keychain, unless a sign-in or logout came
  // meanwhile or the stored token is no longer the one checked; any other failure keeps it.
  QCoro::Task<bool> restoreSession(QString token);
  // Signs out locally at once; the keychain is cleared on its queue and the service hears of it
  // afterwards, without anyone waiting.
  Q_INVOKABLE void logout();
  Q_INVOKABLE void requestDeleteAccount();
  Q_INVOKABLE void copyID();
  // Sets a first password (no old one) or changes it. Checks nothing of the texts.
  QCoro::Task<PasswordChangeOutcome> changePassword(std::optional<QString> oldPassword, QString newPassword);
  // Shows the toast for five seconds after the last call.
  Q_INVOKABLE void showToast(ProfileToast::Value toast);

  ProfileState::Value state() const { return m_state; }
  bool isLoggedIn() const { return m_state != ProfileState::notLoggedIn; }
  bool isSubscribed() const { return m_state == ProfileState::loggedInSubscribed; }
  const QString& marlowID() const { return m_marlowID; }
  const QString& membershipExpireDate() const { return m_membershipExpireDate; }
  const QString& appVersion() const { return m_appVersion; }
  bool showAccountEdit() const { return m_showAccountEdit; }
  void setShowAccountEdit(bool show);
  const std::optional<ProfileToast::Value>& toast() const { return m_toast; }
  bool hasToast() const { return m_toast.has_value(); }
  QString toastText() const { return m_toast ? ProfileToast::text(*m_toast) : QString(); }
  QVariant toastMessage() const;

  // Puts text on the desktop's clipboard; tests replace it.
  std::function<void(const QString&)> copyToPasteboard;

 signals:
  // The end of every logout, after this view model's own reset: the other parts reset theirs.
  void logoutCleanup();
  // The person asked to delete the account (the web page with a ticket opens it).
  void deleteAccountRequest();
  void stateChanged();
  void marlowIDChanged();
  void membershipExpireDateChanged();
  void showAccountEditChanged();
  void toastChanged();

 private:
  QCoro::Task<> loadBenefit(QString token, quint64 attempt);
  static QCoro::Task<> clearSessionAndReport(QPointer<ProfileViewModel> self,
                                             std::shared_ptr<KeychainManaging> keychain);
  static QCoro::Task<> reportLogout(AuthServiceProtocol* service, QString token);
  void setState(ProfileState::Value state);
  void setMarlowID(const QString& id);
  void setMembershipExpireDate(const QString& date);
  void setToast(std::optional<ProfileToast::Value> toast);

  UserServiceProtocol* m_userService;
  std::shared_ptr<KeychainManaging> m_keychain;
  AuthServiceProtocol* m_authService;
  AnalyticsServiceProtocol& m_analytics;
  AppSettings& m_settings;
  Clock& m_clock;

  ProfileState::Value m_state = ProfileState::notLoggedIn;
  QString m_marlowID;
  QString m_membershipExpireDate;
  QString m_appVersion;
  bool m_showAccountEdit = false;
  std::optional<ProfileToast::Value> m_toast;
  std::unique_ptr<ClockTimer> m_toastTimer;
  // Each sign-in, restore and logout starts a new attempt; replies of an older one are dropped.
  quint64 m_attempt = 0;
};
