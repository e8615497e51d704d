/*
 * Keeps the profile tab's account state and runs the coroutines that change it. A sign-in or a
 * restore fetches the user and then the membership, while logout resets the state at once and
 * leaves the keychain and the service report to a task nobody awaits. These flows share m_attempt:
 * each raises it, and the two that wait for replies write state afterwards only if their own
 * number is still current. A QPointer taken before a wait tells whether the object still exists
 * after it. The setters emit their signal only when the value really changes.
 */
#include "Account/ProfileViewModel.h"

#include "API/APIError.h"
#include "API/AnalyticsServiceProtocol.h"
#include "API/AppSettings.h"
#include "API/AppVersion.h"
#include "API/AuthServiceProtocol.h"
#include "API/KeychainManaging.h"
#include "API/KeychainTextProvider.h"
#include "API/ToastMessage.h"
#include "API/UserServiceProtocol.h"
#include "Platform/Clock.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>

namespace {
Q_LOGGING_CATEGORY(lcProfile, "tivolan.profile")

constexpr std::chrono::milliseconds kToastDuration{5000};

// The service no longer accepts the stored session: forget it. Anything else may pass (no
// network at start-up) and the session is tried again next time.
bool isDeadSession(const std::exception_ptr& error) {
  // An exception_ptr can be examined only by throwing it again, so error must not be null. An
  // APIError with status 401 gives true; one with status 500 gives false unless its error is
  // "not_found"; an exception of another type gives false.
  try {
    std::rethrow_exception(error);
  } catch (const APIError& apiError) {
    return (apiError.statusCode && (*apiError.statusCode == 401 || *apiError.statusCode == 403)) ||
           apiError.error == "not_found";
  } catch (...) {
    return false;
  }
}

}  // namespace

// Only the keychain is shared. The services, analytics, settings and clock are kept as plain
// pointers and references, so they must outlive this object.
ProfileViewModel::ProfileViewModel(UserServiceProtocol* userService, std::shared_ptr<KeychainManaging> keychain,
                                   AuthServiceProtocol* authService, AnalyticsServiceProtocol& analytics,
                                   AppSettings& settings, Clock& clock, QObject* parent)
    : QObject(parent),
      m_userService(userService),
      m_keychain(std::move(keychain)),
      m_authService(authService),
      m_analytics(analytics),
      m_settings(settings),
      m_clock(clock),
      m_appVersion(AppVersion::shortVersionString().value_or(QStringLiteral("1.0"))) {
  copyToPasteboard = [](const QString& text) {
    // A process that runs only a QCoreApplication has no clipboard; the cast then gives null and
    // nothing is copied.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      app->clipboard()->clear();
      app->clipboard()->setText(text);
    }
  };
}

// Defined here because the header only forward-declares ClockTimer, and deleting through the
// unique_ptr needs the complete type.
ProfileViewModel::~ProfileViewModel() = default;

QCoro::Task<> ProfileViewModel::didLogin(QString token) {
  if (!m_userService) co_return;
  // Makes the replies of earlier attempts stale. If a restore holds 1 and this sign-in takes 2,
  // the restore finds 1 != 2 after its wait and leaves the state alone.
  const quint64 attempt = ++m_attempt;
  QPointer<ProfileViewModel> self(this);
  setState(ProfileState::loggedInNoSubscription);
  std::optional<QString> uid;
  try {
    uid = QString::fromStdString((co_await m_userService->getMe(token)).uid);
  } catch (...) {
  }
  // The order matters: m_attempt may be read only once self shows that the object still exists.
  if (!self || m_attempt != attempt) co_return;
  // A failed lookup does not undo the sign-in: the ID becomes empty and the membership is still
  // requested.
  setMarlowID(uid.value_or(QString()));
  co_await loadBenefit(token, attempt);
}

QCoro::Task<bool> ProfileViewModel::restoreSession(QString token) {
  if (!m_userService) co_return false;
  const quint64 attempt = ++m_attempt;
  QPointer<ProfileViewModel> self(this);
  std::optional<QString> uid;
  // A catch handler cannot contain co_await, so the exception is kept here and dealt with after
  // the try block.
  std::exception_ptr failure;
  try {
    uid = QString::fromStdString((co_await m_userService->getMe(token)).uid);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return false;
  if (failure) {
    // A sign-in or logout while the check ran owns the state and the keychain now.
    if (m_attempt != attempt) co_return false;
    // Any failure shows the user as signed out, a lost network too; only a dead session goes on to
    // the keychain below.
    setState(ProfileState::notLoggedIn);
    setMarlowID({});
    if (!isDeadSession(failure)) co_return false;
    // This copy keeps the keychain alive through the waits below, even if the view model is
    // destroyed meanwhile.
    auto keychain = m_keychain;
    // Read again because the token may have been replaced during the check. When nothing can be
    // read, the comparison below also counts as different and nothing is cleared.
    const auto stored = co_await readKeychainText(keychain, KeychainManaging::Key::token);
    // Cleared right after this check, with no wait between: a sign-in cannot slip in.
    if (!self || m_attempt != attempt || stored != token) {
      qCInfo(lcProfile) << "[Profile] stored session rejected, but a newer one is in place; kept";
      co_return false;
    }
    qCInfo(lcProfile) << "[Profile] stored session rejected by the service; clearing it";
    try {
      co_await keychain->clear();
    } catch (...) {
    }
    co_return false;
  }
  // False here means that a newer sign-in or logout has taken over, not that the service refused
  // the token.
  if (m_attempt != attempt) co_return false;
  setMarlowID(*uid);
  // loadBenefit keeps its failures to itself, so an accepted session returns true even when the
  // membership could not be loaded.
  co_await loadBenefit(token, attempt);
  co_return true;
}

// Works under the caller's attempt number instead of raising it, and needs a non-null
// m_userService, which both callers check first.
QCoro::Task<> ProfileViewModel::loadBenefit(QString token, quint64 attempt) {
  QPointer<ProfileViewModel> self(this);
  std::optional<BenefitResponse> benefit;
  try {
    benefit = co_await m_userService->getBenefit(token);
  } catch (...) {
  }
  if (!self || m_attempt != attempt) co_return;
  if (!benefit) {
    setState(ProfileState::loggedInNoSubscription);
    co_return;
  }
  // Set before the state, so a handler of stateChanged already reads the date that belongs to it.
  setMembershipExpireDate(benefit->vipEndsAt ? QString::fromStdString(*benefit->vipEndsAt) : QString());
  setState(benefit->vip ? ProfileState::loggedInSubscribed : ProfileState::loggedInNoSubscription);
}

void ProfileViewModel::logout() {
  QElapsedTimer elapsed;
  elapsed.start();
  qCInfo(lcProfile).noquote() << "=== DIAG logout begin ===";
  // From here on, a getMe or getBenefit reply still on its way is stale and cannot sign the user
  // in again.
  ++m_attempt;

  // The keychain runs its work in call order on its own thread, so this read and clear finish before
  // the stores of a sign-in that follows. Nothing here waits for them.
  clearSessionAndReport(QPointer<ProfileViewModel>(this), m_keychain);

  qCInfo(lcProfile).noquote() << QStringLiteral("=== DIAG logout end (state reset, %1ms) ===")
                                     .arg(static_cast<double>(elapsed.nsecsElapsed()) / 1e6, 0, 'f', 1);
  m_settings.remove(AppSettings::Key::authHasPassword);
  m_settings.remove(AppSettings::Key::authLoginMethod);
  setState(ProfileState::notLoggedIn);
  setMarlowID({});
  setMembershipExpireDate({});
  setShowAccountEdit(false);
  emit logoutCleanup();
  // Comes after the signal, so directly connected logoutCleanup handlers run before the analytics
  // user is unset.
  m_analytics.setUserID(std::nullopt);
}

// Static, with its arguments by value: the coroutine frame holds its own share of the keychain, so
// the clear goes on even if the view model is gone.
QCoro::Task<> ProfileViewModel::clearSessionAndReport(QPointer<ProfileViewModel> self,
                                                      std::shared_ptr<KeychainManaging> keychain) {
  qCInfo(lcProfile).noquote() << "=== DIAG logout: queue clear begin ===";
  // Must come before the clear, since the report to the service needs the token.
  const auto token = co_await readKeychainText(keychain, KeychainManaging::Key::token);
  try {
    co_await keychain->clear();
  } catch (...) {
  }
  qCInfo(lcProfile).noquote() << "=== DIAG logout: queue clear end ===";
  // A failed clear does not stop the report, but a missing token, a destroyed view model or a null
  // auth service does.
  if (!token || token->isEmpty() || !self || !self->m_authService) co_return;
  co_await reportLogout(self->m_authService, *token);
}

// Fire and forget: the local sign-out is already complete, a failure here changes nothing.
QCoro::Task<> ProfileViewModel::reportLogout(AuthServiceProtocol* service, QString token) {
  // Both handlers end the failure here, because nobody awaits the calling task and an exception
  // would reach no one. The second one takes types not derived from std::exception.
  try {
    co_await service->logout(token);
  } catch (const std::exception& error) {
    qCWarning(lcProfile).noquote() << QStringLiteral("=== auth/logout 上报失败 (忽略, 本地登出已完成): %1 ===")
                                          .arg(QString::fromUtf8(error.what()));
  } catch (...) {
    qCWarning(lcProfile).noquote() << QStringLiteral("=== auth/logout 上报失败 (忽略, 本地登出已完成): unknown ===");
  }
}

// Only announces the wish: the sheet closes, the click is tracked and the signal passes it on. The
// session stays as it is.
void ProfileViewModel::requestDeleteAccount() {
  setShowAccountEdit(false);
  m_analytics.track(QStringLiteral("account_delete_click"), {{QStringLiteral("user_id"), m_marlowID}});
  emit deleteAccountRequest();
}

void ProfileViewModel::copyID() {
  if (m_marlowID.isEmpty()) return;
  // Calling an empty std::function would throw std::bad_function_call.
  if (copyToPasteboard) copyToPasteboard(m_marlowID);
  showToast(ProfileToast::copyID);
}

QCoro::Task<PasswordChangeOutcome> ProfileViewModel::changePassword(std::optional<QString> oldPassword,
                                                                    QString newPassword) {
  // No attempt number is needed, since this changes none of the view model's state. Failures come
  // back inside the outcome instead of being thrown, and a default outcome means success.
  QPointer<ProfileViewModel> self(this);
  auto keychain = m_keychain;
  const QString token = (co_await readKeychainText(keychain, KeychainManaging::Key::token)).value_or(QString());
  if (!self) co_return PasswordChangeOutcome{std::make_exception_ptr(ProfileError(ProfileError::Code::notLoggedIn))};
  if (token.isEmpty())
    co_return PasswordChangeOutcome{std::make_exception_ptr(ProfileError(ProfileError::Code::notLoggedIn))};
  if (!m_userService) {
    co_return PasswordChangeOutcome{std::make_exception_ptr(ProfileError(ProfileError::Code::serviceUnavailable))};
  }
  try {
    co_await m_userService->changePassword(token, oldPassword, newPassword);
  } catch (...) {
    co_return PasswordChangeOutcome{std::current_exception()};
  }
  co_return PasswordChangeOutcome{};
}

void ProfileViewModel::showToast(ProfileToast::Value toast) {
  // Dropping the old timer keeps it from ending the new toast early: a second toast 3 s after the
  // first stays until 8 s, not 5 s.
  m_toastTimer.reset();
  setToast(toast);
  m_toastTimer = m_clock.schedule(kToastDuration, false, [this] {
    m_toastTimer.reset();
    setToast(std::nullopt);
  });
}

void ProfileViewModel::setShowAccountEdit(bool show) {
  if (m_showAccountEdit == show) return;
  m_showAccountEdit = show;
  emit showAccountEditChanged();
}

void ProfileViewModel::setState(ProfileState::Value state) {
  if (m_state == state) return;
  m_state = state;
  emit stateChanged();
}

void ProfileViewModel::setMarlowID(const QString& id) {
  if (m_marlowID == id) return;
  m_marlowID = id;
  emit marlowIDChanged();
}

void ProfileViewModel::setMembershipExpireDate(const QString& date) {
  if (m_membershipExpireDate == date) return;
  m_membershipExpireDate = date;
  emit membershipExpireDateChanged();
}

QVariant ProfileViewModel::toastMessage() const {
  if (!m_toast) return {};
  // The unavailable invite link is the one toast shown as an error; with no toast, the invalid
  // QVariant above is returned.
  const ToastType type = *m_toast == ProfileToast::inviteLinkUnavailable ? ToastType::error : ToastType::success;
  return QVariant::fromValue(ToastMessage{{}, ProfileToast::text(*m_toast), type});
}

void ProfileViewModel::setToast(std::optional<ProfileToast::Value> toast) {
  // Showing the same toast again restarts its time in showToast but emits nothing here, because
  // the two optionals are equal.
  if (m_toast == toast) return;
  m_toast = toast;
  emit toastChanged();
}
