/*
 * Loads the account data on two paths: a stored token is checked first and then loads step by
 * step, while a fresh sign-in loads everything in parallel. Both run as coroutines whose tasks the
 * callers drop, so each keeps its own copy of the token and checks that the coordinator still
 * exists before it touches a member after a wait.
 */
#include "App/StartupCoordinator.h"

#include "API/AnalyticsServiceProtocol.h"
#include "Account/MembershipViewModel.h"
#include "Account/ProfileViewModel.h"
#include "Nodes/NodeListViewModel.h"
#include "SignIn/AuthViewModel.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {

Q_LOGGING_CATEGORY(lcStartup, "tivolan.app.startup")

void diag(const char* line) { qCInfo(lcStartup).noquote() << line; }

// The system the app runs on, as the launch event reports it.
QString osType() {
#ifdef Q_OS_MACOS
  return QStringLiteral("macos");
#else
  return QStringLiteral("linux");
#endif
}

}  // namespace

StartupCoordinator::StartupCoordinator(AuthViewModel& auth, ProfileViewModel& profile, NodeListViewModel& nodes,
                                       MembershipViewModel& membership, AnalyticsServiceProtocol& analytics,
                                       std::optional<QString> appVersion, QObject* parent)
    : QObject(parent),
      m_auth(auth),
      m_profile(profile),
      m_nodes(nodes),
      m_membership(membership),
      m_analytics(analytics),
      m_appVersion(std::move(appVersion)) {}

StartupCoordinator::~StartupCoordinator() = default;

void StartupCoordinator::appeared() {
  m_analytics.track(QStringLiteral("app_launch"),
                    {{QStringLiteral("app_version"), m_appVersion.value_or(QStringLiteral("unknown"))},
                     {QStringLiteral("os_type"), osType()}});

  diag("=== DIAG startup: restoreSession before ===");
  const auto token = m_auth.restoreSession();
  // An empty token counts as a missing one: nothing is loaded with it.
  if (token && !token->isEmpty()) {
    diag("=== DIAG startup: restoreSession done (token found) ===");
    restore(*token);
  } else {
    diag("=== DIAG startup: restoreSession done (no token) ===");
  }
}

QCoro::Task<> StartupCoordinator::restore(QString token) {
  // Each wait below may end after this object is gone. The QPointer lives in the coroutine's frame
  // and can still be read then, while the members cannot.
  QPointer<StartupCoordinator> self(this);
  const bool restored = co_await m_profile.restoreSession(token);
  if (!self) co_return;
  if (!restored) {
    diag("=== DIAG startup: getMe failed (401/network) ===");
    // A sign-in that came while this check ran stays: only a profile still signed out is shown so.
    if (!m_profile.isLoggedIn()) m_auth.setLoggedIn(false);
    co_return;
  }
  diag("=== DIAG startup: getMe done ===");
  co_await m_nodes.loadNodes(token, true);
  if (!self) co_return;
  diag("=== DIAG startup: loadNodes done ===");
  co_await m_membership.loadBenefit(token);
  if (!self) co_return;
  diag("=== DIAG startup: loadBenefit done ===");
}

void StartupCoordinator::loadAfterSignIn(const QString& token) { runLoadAfterSignIn(token); }

QCoro::Task<> StartupCoordinator::runLoadAfterSignIn(QString token) {
  QPointer<StartupCoordinator> self(this);
  // A QCoro task starts when it is called, so all three loads are under way before the first wait;
  // the waits only collect them, in whatever order they finish.
  QCoro::Task<> profile = m_profile.didLogin(token);
  QCoro::Task<> nodes = m_nodes.loadNodes(token, true);
  QCoro::Task<> benefit = m_membership.loadBenefit(token);
  co_await std::move(profile);
  co_await std::move(nodes);
  co_await std::move(benefit);
  // One check is enough, as no member is used between the waits above.
  if (self) m_auth.setEnteringHome(false);
}
