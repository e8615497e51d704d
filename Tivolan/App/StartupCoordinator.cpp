#include "App/StartupCoordinator.h"

#include "API/AnalyticsServiceProtocol.h"
#include "API/AppSettings.h"
#include "API/KeychainError.h"
#include "API/KeychainManaging.h"
#include "API/TokenResponse.h"
#include "App/AppActivity.h"
#include "App/AppNotifications.h"
#include "App/PayReturnURL.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {

Q_LOGGING_CATEGORY(lcStartup, "tivolan.app.startup")

void diag(const char* line) { qCInfo(lcStartup).noquote() << line; }

// Runs a task to its end without anyone awaiting it.
void detach(QCoro::Task<> task) {
  [](QCoro::Task<> running) -> QCoro::Task<> { co_await running; }(std::move(task));
}

}  // namespace

StartupCoordinator::StartupCoordinator(Targets targets, AnalyticsServiceProtocol& analytics,
                                       std::shared_ptr<KeychainManaging> keychain, AppSettings& settings,
                                       AppNotifications& notifications, AppActivity& activity,
                                       std::optional<QString> appVersion, QObject* parent)
    : QObject(parent),
      m_targets(std::move(targets)),
      m_analytics(analytics),
      m_keychain(std::move(keychain)),
      m_settings(settings),
      m_notifications(notifications),
      m_activity(activity),
      m_appVersion(std::move(appVersion)) {}

StartupCoordinator::~StartupCoordinator() = default;

void StartupCoordinator::replace(QMetaObject::Connection& slot, QMetaObject::Connection connection) {
  QObject::disconnect(slot);
  slot = connection;
}

void StartupCoordinator::appeared() {
  replace(m_activeObserver, connect(&m_activity, &AppActivity::becameActive, this, &StartupCoordinator::becameActive));

  m_analytics.track(QStringLiteral("app_launch"),
                    {{QStringLiteral("app_version"), m_appVersion.value_or(QStringLiteral("unknown"))},
                     {QStringLiteral("os_type"), QStringLiteral("macos")}});

  if (m_targets.setOnLoginSuccess) {
    QPointer<StartupCoordinator> self(this);
    m_targets.setOnLoginSuccess([self](const TokenResponse& reply) {
      if (self) self->handleLoginSuccess(reply);
    });
  }

  diag("=== DIAG startup: restoreSession before ===");
  const auto token = m_targets.restoreSession ? m_targets.restoreSession() : std::nullopt;
  if (token && !token->isEmpty()) {
    diag("=== DIAG startup: restoreSession done (token found) ===");
    detach(restore(*token));
  } else {
    diag("=== DIAG startup: restoreSession done (no token) ===");
  }

  replace(m_payObserver, connect(&m_notifications, &AppNotifications::payReturn, this,
                                 [this](const QUrl& url) { detach(handlePayReturn(url)); }));
  replace(m_deleteObserver, connect(&m_notifications, &AppNotifications::accountDeleteReturn, this, [this](const QUrl& url) {
            if (m_targets.handleAccountDeleteReturn) detach(m_targets.handleAccountDeleteReturn(url));
          }));
}

void StartupCoordinator::becameActive() {
  if (m_targets.membershipTick) m_targets.membershipTick();
  if (m_targets.expirySchedulerTick) m_targets.expirySchedulerTick();
  if (m_targets.updateEntitlementDeadline) m_targets.updateEntitlementDeadline();
}

QCoro::Task<> StartupCoordinator::restore(QString token) {
  QPointer<StartupCoordinator> self(this);
  const bool restored = m_targets.restoreProfile ? co_await m_targets.restoreProfile(token) : false;
  if (!self) co_return;
  if (!restored) {
    diag("=== DIAG startup: getMe failed (401/network) ===");
    if (m_targets.setLoggedIn) m_targets.setLoggedIn(false);
    co_return;
  }
  diag("=== DIAG startup: getMe done ===");
  if (m_targets.loadNodes) co_await m_targets.loadNodes(token, true);
  if (!self) co_return;
  diag("=== DIAG startup: loadNodes done ===");
  if (m_targets.loadBenefit) co_await m_targets.loadBenefit(token);
  if (!self) co_return;
  diag("=== DIAG startup: loadBenefit done ===");
}

void StartupCoordinator::handleLoginSuccess(const TokenResponse& reply) {
  // Not awaited: the loads below use the reply's token, not the stored one.
  detach(storeSession(reply));

  if (reply.haspwd) m_settings.setBool(AppSettings::Key::authHasPassword, *reply.haspwd);
  if (m_targets.setEnteringHome) m_targets.setEnteringHome(true);

  const QString token = QString::fromStdString(reply.token);
  const QString typed = m_targets.typedInvitationCode ? m_targets.typedInvitationCode().trimmed() : QString();
  if (!typed.isEmpty()) {
    if (m_targets.bindInvite) m_targets.bindInvite(typed, token);
  } else if (m_targets.bindPendingInvite) {
    m_targets.bindPendingInvite(token);
  }
  if (m_targets.fetchMyInviteCode) m_targets.fetchMyInviteCode();

  detach(loadAfterSignIn(token));
}

QCoro::Task<> StartupCoordinator::storeSession(TokenResponse reply) {
  // Each write stands on its own; a failure is logged without values and shown once, since on a
  // desktop without a keyring nothing would be remembered for the next start.
  QPointer<StartupCoordinator> self(this);
  const auto keychain = m_keychain;
  int failures = 0;
  const auto attempt = [&failures](const char* what, QCoro::Task<> write) -> QCoro::Task<> {
    bool failed = false;
    try {
      co_await std::move(write);
    } catch (const KeychainError& error) {
      qCWarning(lcStartup) << "keychain write of" << what << "after sign-in failed:" << error.what();
      failed = true;
    }
    if (failed) ++failures;
  };
  co_await attempt("token", keychain->save(KeychainManaging::Key::token, QString::fromStdString(reply.token)));
  co_await attempt("uid", keychain->save(KeychainManaging::Key::uid, QString::fromStdString(reply.uid)));
  co_await attempt("session id", keychain->saveSessionID(reply.sessionID));
  co_await attempt("session key", keychain->save(KeychainManaging::Key::sessionKey, QString::fromStdString(reply.sessionKey)));
  if (failures > 0 && self && self->m_targets.showToast) {
    self->m_targets.showToast(qtTrId("shell.keychainWriteFailed"), ToastType::error);
  }
}

QCoro::Task<> StartupCoordinator::loadAfterSignIn(QString token) {
  QPointer<StartupCoordinator> self(this);
  // Started together, so the three are in flight at once; then each is awaited.
  std::optional<QCoro::Task<>> profile, nodes, benefit;
  if (m_targets.didLogin) profile.emplace(m_targets.didLogin(token));
  if (m_targets.loadNodes) nodes.emplace(m_targets.loadNodes(token, true));
  if (m_targets.loadBenefit) benefit.emplace(m_targets.loadBenefit(token));
  if (profile) co_await std::move(*profile);
  if (nodes) co_await std::move(*nodes);
  if (benefit) co_await std::move(*benefit);
  if (self && self->m_targets.setEnteringHome) self->m_targets.setEnteringHome(false);
}

QCoro::Task<> StartupCoordinator::handlePayReturn(QUrl url) {
  const auto payment = PayReturnURL::parse(url);
  if (!payment) co_return;
  QVariantMap params{{QStringLiteral("status"), payment->status}};
  if (payment->orderNo) params.insert(QStringLiteral("order_no"), *payment->orderNo);
  m_analytics.track(QStringLiteral("payment_return"), params);

  QPointer<StartupCoordinator> self(this);
  std::optional<QString> token;
  try {
    token = co_await m_keychain->load(KeychainManaging::Key::token);
  } catch (const KeychainError&) {
    co_return;  // no session: only recorded
  }
  if (!self) co_return;
  if (m_targets.loadBenefit) detach(m_targets.loadBenefit(*token));
  if (m_targets.showToast) {
    const bool success = payment->status == u"success";
    m_targets.showToast(success ? qtTrId("payReturn.success") : qtTrId("payReturn.failed"),
                        success ? ToastType::success : ToastType::error);
  }
}
