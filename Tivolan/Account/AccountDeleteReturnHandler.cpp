/*
 * Reacts to the link that brings the user back from the account-deletion page. handle() filters
 * the address, fetches the token, has the probe judge the account, then records exactly one
 * analytics result and, only for a logout verdict, emits accountGone(). Both waits can outlast the
 * object, so its survival is checked after each one before a member is used again.
 */
#include "Account/AccountDeleteReturnHandler.h"

#include "API/AnalyticsServiceProtocol.h"
#include "Account/AccountDeleteReturnProbe.h"
#include "Account/DeleteAccountReturnURL.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {

Q_LOGGING_CATEGORY(lcDeleteReturn, "tivolan.account.deleteReturn")

void diag(const QString& line) { qCInfo(lcDeleteReturn).noquote() << line; }

}  // namespace

AccountDeleteReturnHandler::AccountDeleteReturnHandler(AccountDeleteReturnProbing& probe,
                                                       KeychainTextProvider tokenProvider,
                                                       AnalyticsServiceProtocol& analytics, QObject* parent)
    : QObject(parent), m_probe(probe), m_tokenProvider(std::move(tokenProvider)), m_analytics(analytics) {}

QCoro::Task<> AccountDeleteReturnHandler::handle(QUrl url) {
  if (!DeleteAccountReturnURL::matches(url)) co_return;
  // Becomes null when the handler is destroyed during a wait; the coroutine frame lives on, but
  // `this` would then dangle.
  QPointer<AccountDeleteReturnHandler> self(this);
  // No co_await inside a conditional expression: GCC 12 destroys its temporaries twice.
  std::optional<QString> token;
  if (m_tokenProvider) token = co_await m_tokenProvider();
  if (!self) co_return;
  // Without a token there is nothing to ask the service with, so the result is "error" and the
  // user is not signed out.
  if (!token || token->isEmpty()) {
    diag(QStringLiteral("=== DIAG account delete return: 无 token, 跳过判定 ==="));
    track(QStringLiteral("error"), QStringLiteral("none"));
    co_return;
  }
  diag(QStringLiteral("=== DIAG account delete return: probe /me begin ==="));
  const AccountDeleteReturnOutcome outcome = co_await m_probe.probe(*token);
  if (!self) co_return;
  switch (outcome.kind) {
    case AccountDeleteReturnOutcome::Kind::active:
      diag(QStringLiteral("=== DIAG account delete return: active (保持登录) ==="));
      track(QStringLiteral("kept"), QStringLiteral("none"));
      break;
    // An unclear answer, such as a transport failure, must not sign anyone out; it is only
    // recorded.
    case AccountDeleteReturnOutcome::Kind::unknown:
      diag(QStringLiteral("=== DIAG account delete return: unknown (不动作) ==="));
      track(QStringLiteral("error"), QStringLiteral("none"));
      break;
    case AccountDeleteReturnOutcome::Kind::logout:
      diag(QStringLiteral("=== DIAG account delete return: logout (reason=%1) ===").arg(outcome.reason));
      // Recorded before the signal, so the event is already tracked when the slots of
      // accountGone() run. No member is used after the signal.
      track(QStringLiteral("logged_out"), outcome.reason);
      emit accountGone();
      break;
  }
}

// Both properties are sent every time; callers pass "none" as the reason unless the outcome is a
// logout.
void AccountDeleteReturnHandler::track(const QString& result, const QString& reason) {
  m_analytics.track(QStringLiteral("account_delete_return"),
                    {{QStringLiteral("result"), result}, {QStringLiteral("reason"), reason}});
}
