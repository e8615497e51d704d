#pragma once

#include "API/ToastMessage.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class AnalyticsServiceProtocol;
class AppActivity;
class AppNotifications;
class AppSettings;
class KeychainManaging;
struct TokenResponse;

// What happens each time the window's content comes on screen: the launch event, the sign-in
// success handling, the restore of a stored session, and the observers of the app becoming active,
// of payment returns and of account-deletion returns. Every appearance replaces the observers of the
// one before, so one return is handled once however often the window was reopened.
class StartupCoordinator : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(StartupCoordinator)

 public:
  // The operations of the view models it drives. The composition root binds each to the one object
  // that owns it, holding it weakly: a binding whose object is gone does nothing.
  struct Targets {
    // When the app becomes active, in this order.
    std::function<void()> membershipTick;
    std::function<void()> expirySchedulerTick;
    std::function<void()> updateEntitlementDeadline;
    // Sign-in view model.
    std::function<std::optional<QString>()> restoreSession;  // a stored non-empty token; marks signed in
    std::function<void(std::function<void(const TokenResponse&)>)> setOnLoginSuccess;
    std::function<QString()> typedInvitationCode;
    std::function<void(bool)> setLoggedIn;
    std::function<void(bool)> setEnteringHome;
    std::function<void(const QString&, ToastType)> showToast;
    // Profile, node list, membership.
    std::function<QCoro::Task<bool>(QString)> restoreProfile;
    std::function<QCoro::Task<>(QString)> didLogin;
    std::function<QCoro::Task<>(QString, bool)> loadNodes;  // token, deferSpeedTest
    std::function<QCoro::Task<>(QString)> loadBenefit;
    // Invite codes.
    std::function<void(QString, QString)> bindInvite;  // code, token
    std::function<void(QString)> bindPendingInvite;    // token
    std::function<void()> fetchMyInviteCode;
    // The account-deletion return (ignores any other URL).
    std::function<QCoro::Task<>(QUrl)> handleAccountDeleteReturn;
  };

  StartupCoordinator(Targets targets, AnalyticsServiceProtocol& analytics, std::shared_ptr<KeychainManaging> keychain,
                     AppSettings& settings, AppNotifications& notifications, AppActivity& activity,
                     std::optional<QString> appVersion, QObject* parent = nullptr);
  ~StartupCoordinator() override;

  // The sign-in success handling (installed as the sign-in view model's callback).
  void handleLoginSuccess(const TokenResponse& reply);

 public slots:
  // The start-up action; run on every appearance of the window's content.
  void appeared();

 private:
  void becameActive();
  QCoro::Task<> restore(QString token);
  QCoro::Task<> storeSession(TokenResponse reply);
  QCoro::Task<> loadAfterSignIn(QString token);
  QCoro::Task<> handlePayReturn(QUrl url);
  void replace(QMetaObject::Connection& slot, QMetaObject::Connection connection);

  Targets m_targets;
  AnalyticsServiceProtocol& m_analytics;
  std::shared_ptr<KeychainManaging> m_keychain;
  AppSettings& m_settings;
  AppNotifications& m_notifications;
  AppActivity& m_activity;
  std::optional<QString> m_appVersion;
  QMetaObject::Connection m_activeObserver;
  QMetaObject::Connection m_payObserver;
  QMetaObject::Connection m_deleteObserver;
};
