/*
 * Judges the account by requesting its profile and sorting the reply or the exception into active,
 * logout or unknown. Logout needs a definite sign, and everything else that fails ends as unknown.
 */
#include "Account/AccountDeleteReturnProbe.h"

#include "API/APIError.h"
#include "API/UserServiceProtocol.h"

AccountDeleteReturnProbe::AccountDeleteReturnProbe(std::shared_ptr<UserServiceProtocol> userService)
    : m_userService(std::move(userService)) {}

QCoro::Task<AccountDeleteReturnOutcome> AccountDeleteReturnProbe::probe(QString token) {
  using Kind = AccountDeleteReturnOutcome::Kind;
  std::int64_t status = 0;
  try {
    status = (co_await m_userService->getMe(token)).status;
  } catch (const APIError& error) {
    // Tested before the status, because this code can arrive with status 200 when the service puts
    // an error object in a success reply.
    if (error.error == "not_found") co_return AccountDeleteReturnOutcome{Kind::logout, QStringLiteral("not_found")};
    if (error.statusCode && (*error.statusCode == 401 || *error.statusCode == 403)) {
      co_return AccountDeleteReturnOutcome{Kind::logout, QString::fromStdString(error.error)};
    }
    // For example, a status of 500 with another error code says nothing about the account.
    co_return AccountDeleteReturnOutcome{Kind::unknown, {}};
  } catch (...) {
    // Transport and decoding failures end here, which keeps the promise not to throw.
    co_return AccountDeleteReturnOutcome{Kind::unknown, {}};
  }
  if (status == 0) co_return AccountDeleteReturnOutcome{Kind::active, {}};
  co_return AccountDeleteReturnOutcome{Kind::logout, QStringLiteral("status_nonzero")};
}
