/*
 * Runs the sign-in sheet: it holds the forms, the current step and the busy flags, and reports
 * through signals. An e-mail action checks its input, raises a busy flag and starts a coroutine
 * that awaits the auth service, then shows the outcome if the view model still exists. Apple and
 * Google sign-ins first get a credential from the coordinator and then follow the same pattern.
 * Successful sign-ins end in finishSignIn(), which emits the tokens; writing them to the keychain
 * is a separate call, storeSession(). Login codes and password resets share one countdown.
 */
#include "SignIn/AuthViewModel.h"

#include "API/APIError.h"
#include "API/APIErrorMessageMapper.h"
#include "API/AnalyticsServiceProtocol.h"
#include "API/AppLanguage.h"
#include "API/AppSettings.h"
#include "API/AuthService.h"
#include "API/AuthServiceProtocol.h"
#include "API/KeychainError.h"
#include "API/KeychainManaging.h"
#include "API/TextTrim.h"
#include "API/WebLocalizedURL.h"
#include "Platform/Clock.h"
#include "SignIn/ThirdPartySignInCoordinator.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>

namespace {

Q_LOGGING_CATEGORY(lcAuth, "tivolan.signin")

constexpr int codeCountdownStart = 60;

const QString channel = QString::fromLatin1(AuthService::channel);

bool isEmail(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
  return pattern.match(text).hasMatch();
}

QString localized(const char* key) { return qtTrId(key); }

}  // namespace

AuthViewModel::AuthViewModel(std::shared_ptr<AuthServiceProtocol> authService,
                             std::shared_ptr<KeychainManaging> keychain, AnalyticsServiceProtocol& analytics,
                             std::shared_ptr<ThirdPartySignInCoordinator> thirdParty, AppSettings& settings,
                             Clock& clock, QObject* parent)
    : QObject(parent),
      m_authService(std::move(authService)),
      m_keychain(std::move(keychain)),
      m_analytics(analytics),
      m_thirdParty(std::move(thirdParty)),
      m_settings(settings),
      m_clock(clock) {
  // Assigned directly, so no loginModeChanged is emitted, and in the body, because
  // defaultLoginMode() reads m_settings, which must be bound first.
  m_loginMode = defaultLoginMode();
}

AuthViewModel::~AuthViewModel() = default;

// Names and stored texts.

QString AuthViewModel::rawValue(LoginMode mode) {
  return mode == LoginMode::password ? QStringLiteral("密码登录") : QStringLiteral("验证码登录");
}

// Compares with rawValue() itself, so the two directions cannot drift apart. These texts act as
// identifiers and are not translated.
std::optional<AuthViewModel::LoginMode> AuthViewModel::loginModeFromRawValue(const QString& text) {
  if (text == rawValue(LoginMode::password)) return LoginMode::password;
  if (text == rawValue(LoginMode::code)) return LoginMode::code;
  return std::nullopt;
}

QString AuthViewModel::rawValue(LoginMethod method) {
  switch (method) {
    case LoginMethod::google: return QStringLiteral("google");
    case LoginMethod::apple: return QStringLiteral("apple");
    case LoginMethod::email: break;
  }
  return QStringLiteral("email");
}

QString AuthViewModel::stepName(AuthStep step) {
  switch (step) {
    case AuthStep::entry: return QStringLiteral("entry");
    case AuthStep::emailLogin: return QStringLiteral("emailLogin");
    case AuthStep::emailRegister: return QStringLiteral("emailRegister");
    case AuthStep::forgotPassword: return QStringLiteral("forgotPassword");
  }
  return {};
}

// A missing or unknown stored value counts as e-mail. The match is exact, so "Google" would too.
AuthViewModel::LoginMethod AuthViewModel::currentLoginMethod(const AppSettings& settings) {
  const QString stored = settings.text(AppSettings::Key::authLoginMethod).value_or(QString());
  if (stored == u"google") return LoginMethod::google;
  if (stored == u"apple") return LoginMethod::apple;
  return LoginMethod::email;
}

void AuthViewModel::setLoginMethod(AppSettings& settings, LoginMethod method) {
  settings.setText(AppSettings::Key::authLoginMethod, rawValue(method));
}

// Only the exact text "English" selects en-US. An unset language and any other value give zh-CN.
QString AuthViewModel::apiLangCode() const {
  const QString language = m_settings.text(AppSettings::Key::appLanguage).value_or(QStringLiteral("简体中文"));
  return language == u"English" ? QStringLiteral("en-US") : QStringLiteral("zh-CN");
}

// runLogin() raises this flag once a password sign-in succeeds; while it is off, the form opens in
// code mode.
AuthViewModel::LoginMode AuthViewModel::defaultLoginMode() const {
  return m_settings.boolValue(AppSettings::Key::authHasPassword) ? LoginMode::password : LoginMode::code;
}

// Session.

std::optional<QString> AuthViewModel::restoreSession() {
  qCInfo(lcAuth).noquote() << "=== DIAG restoreSession begin ===";
  QElapsedTimer elapsed;
  elapsed.start();
  std::optional<QString> token;
  try {
    // Blocks this thread on the keychain queue without running its event loop.
    token = m_keychain->loadBlocking(KeychainManaging::Key::token);
  } catch (const std::exception&) {
    // A keychain that cannot be read is treated like one without a token: the user has to sign in,
    // and no error is shown.
    token.reset();
  }
  // An empty stored token counts as none, so the caller never receives an empty string.
  const bool found = token && !token->isEmpty();
  qCInfo(lcAuth).noquote() << QStringLiteral("=== DIAG restoreSession end (%1ms, token %2) ===")
                                  .arg(static_cast<double>(elapsed.nsecsElapsed()) / 1e6, 0, 'f', 1)
                                  .arg(found ? QStringLiteral("found") : QStringLiteral("nil"));
  if (!found) return std::nullopt;
  // The stored token alone decides this state; no request is made here to ask the server about it.
  setLoggedIn(true);
  return token;
}

// Navigation, forms, toasts.

void AuthViewModel::setStep(AuthStep step, bool animated) {
  if (m_step == step) return;
  m_step = step;
  // Comes before stepChanged so that a listener can prepare the transition before it reacts to the
  // new step. m_step already holds the new value when either signal fires.
  if (animated) emit stepAnimated();
  emit stepChanged();
}

void AuthViewModel::goTo(AuthStep step) { setStep(step, true); }

// The login mode returns to the stored default and the terms to agreed. The countdown and the busy
// flags are left alone, so a running countdown survives closing the sheet.
void AuthViewModel::resetForms() {
  setLoginCredentials({});
  setRegisterCredentials({});
  setForgotCredentials({});
  setLoginMode(defaultLoginMode());
  setAgreedToTerms(true);
  setPasswordVisible(false);
  setConfirmPasswordVisible(false);
  setNewPasswordVisible(false);
}

void AuthViewModel::dismiss(bool clearToast) {
  resetForms();
  if (clearToast) emit clearToastRequested();
  // The step returns to entry without animation and before the dismiss request, so the sheet is
  // already back in its starting state when listeners close it.
  setStep(AuthStep::entry, false);
  requestDismiss();
}

void AuthViewModel::requestDismiss() { emit dismissRequested(); }

void AuthViewModel::prefillInvitationCode() {
  // A code already in the form wins over the saved one.
  if (!m_register.invitationCode.isEmpty()) return;
  const auto saved = m_settings.text(AppSettings::Key::inviteSavedCode);
  if (saved && !saved->isEmpty()) setRegisterInvitationCode(*saved);
}

QString AuthViewModel::termsPageURL() const { return webPageURL(WebLocalizedURL::termsPage()); }
QString AuthViewModel::privacyPageURL() const { return webPageURL(WebLocalizedURL::privacyPage()); }

QString AuthViewModel::webPageURL(const QString& page) const {
  return WebLocalizedURL::localized(page, AppLanguage::current(m_settings));
}

void AuthViewModel::showToast(const QString& text, ToastType type) { emit toastRequested(text, type); }

void AuthViewModel::toastKey(const char* key, ToastType type) { showToast(localized(key), type); }

// Plain setters.

void AuthViewModel::setLoginMode(LoginMode mode) {
  if (m_loginMode == mode) return;
  m_loginMode = mode;
  emit loginModeChanged();
}

// The comparison keeps a two-way bound field from looping: setting the same text twice emits once.
// The fields of one record share a signal, so a listener has to reread the whole record.
#define TIVOLAN_FORM_SETTER(function, record, field, signal) \
  void AuthViewModel::function(const QString& v) {           \
    if (record.field == v) return;                           \
    record.field = v;                                        \
    emit signal();                                           \
  }
TIVOLAN_FORM_SETTER(setLoginEmail, m_login, email, loginCredentialsChanged)
TIVOLAN_FORM_SETTER(setLoginPassword, m_login, password, loginCredentialsChanged)
TIVOLAN_FORM_SETTER(setLoginCode, m_login, verificationCode, loginCredentialsChanged)
TIVOLAN_FORM_SETTER(setRegisterEmail, m_register, email, registerCredentialsChanged)
TIVOLAN_FORM_SETTER(setRegisterCode, m_register, verificationCode, registerCredentialsChanged)
TIVOLAN_FORM_SETTER(setRegisterInvitationCode, m_register, invitationCode, registerCredentialsChanged)
TIVOLAN_FORM_SETTER(setForgotEmail, m_forgot, email, forgotCredentialsChanged)
TIVOLAN_FORM_SETTER(setForgotCode, m_forgot, verificationCode, forgotCredentialsChanged)
TIVOLAN_FORM_SETTER(setForgotNewPassword, m_forgot, newPassword, forgotCredentialsChanged)
TIVOLAN_FORM_SETTER(setForgotConfirmPassword, m_forgot, confirmPassword, forgotCredentialsChanged)
#undef TIVOLAN_FORM_SETTER

void AuthViewModel::setLoginCredentials(const LoginCredentials& value) {
  // Replacing the whole record emits once, however many fields differ, where the field setters
  // would emit for each change.
  if (m_login == value) return;
  m_login = value;
  emit loginCredentialsChanged();
}

void AuthViewModel::setRegisterCredentials(const RegisterCredentials& value) {
  if (m_register == value) return;
  m_register = value;
  emit registerCredentialsChanged();
}

void AuthViewModel::setForgotCredentials(const ForgotPasswordCredentials& value) {
  if (m_forgot == value) return;
  m_forgot = value;
  emit forgotCredentialsChanged();
}

// The same guard for flags. The three visibility flags share one signal, which does not say which
// of them changed.
#define TIVOLAN_BOOL_SETTER(function, member, signal) \
  void AuthViewModel::function(bool value) {          \
    if (member == value) return;                      \
    member = value;                                   \
    emit signal();                                    \
  }
TIVOLAN_BOOL_SETTER(setAgreedToTerms, m_agreedToTerms, agreedToTermsChanged)
TIVOLAN_BOOL_SETTER(setPasswordVisible, m_isPasswordVisible, visibilityChanged)
TIVOLAN_BOOL_SETTER(setConfirmPasswordVisible, m_isConfirmPasswordVisible, visibilityChanged)
TIVOLAN_BOOL_SETTER(setNewPasswordVisible, m_isNewPasswordVisible, visibilityChanged)
TIVOLAN_BOOL_SETTER(setCodeSending, m_isCodeSending, isCodeSendingChanged)
TIVOLAN_BOOL_SETTER(setLoading, m_isLoading, isLoadingChanged)
TIVOLAN_BOOL_SETTER(setLoggedIn, m_isLoggedIn, isLoggedInChanged)
TIVOLAN_BOOL_SETTER(setEnteringHome, m_isEnteringHome, isEnteringHomeChanged)
#undef TIVOLAN_BOOL_SETTER

void AuthViewModel::setCodeCountdown(int value) {
  if (m_codeCountdown == value) return;
  m_codeCountdown = value;
  emit codeCountdownChanged();
}

void AuthViewModel::setProviderLoading(ThirdPartyProvider provider, bool value) {
  // A reference, so the comparison and the write below act on the chosen provider's own flag.
  bool& flag = provider == ThirdPartyProvider::apple ? m_isAppleLoading : m_isGoogleLoading;
  if (flag == value) return;
  flag = value;
  emit thirdPartyLoadingChanged();
}

// Countdown and endings shared by the flows.

void AuthViewModel::startCountdown() {
  // Callers set m_codeCountdown first; the timer only counts it down. Starting again replaces the
  // stored timer, so a second request does not count twice as fast.
  m_countdownTimer = m_clock.schedule(std::chrono::seconds(1), true, [this] {
    // From 60, the 60th tick brings the value to 0 and the 61st lands here and retires the timer.
    if (m_codeCountdown <= 0) {
      // Stopped from the event loop: a timer is never destroyed inside its own call.
      if (m_countdownTimer) {
        // Moving it to a second member leaves m_countdownTimer free: a countdown started before
        // the queued reset runs is not destroyed by that reset.
        m_retiredCountdownTimer = std::move(m_countdownTimer);
        QMetaObject::invokeMethod(
            this, [this] { m_retiredCountdownTimer.reset(); }, Qt::QueuedConnection);
      }
      return;
    }
    setCodeCountdown(m_codeCountdown - 1);
  });
}

// For an APIError the mapped text comes first, then the server's detail, then the fallback. Any
// other exception gives the network text and ignores the fallback.
QString AuthViewModel::failureText(std::exception_ptr error, const QString& fallback) const {
  try {
    std::rethrow_exception(error);
  } catch (const APIError& apiError) {
    if (const auto mapped = APIErrorMessageMapper::localized(apiError)) return *mapped;
    if (apiError.detail) return QString::fromStdString(*apiError.detail);
    return fallback;
  } catch (...) {
    return localized("authVM.networkError");
  }
}

void AuthViewModel::trackLoginSuccess(const QString& loginType, const QString& uid) {
  m_analytics.track(QStringLiteral("user_login_success"), {{QStringLiteral("login_type"), loginType}});
  m_analytics.setUserID(uid);
}

void AuthViewModel::trackLoginFailed(std::exception_ptr error) {
  // Stays "network" for anything but an APIError. An APIError with status 401 gives "401", one
  // without a status "unknown".
  QString reason = QStringLiteral("network");
  try {
    std::rethrow_exception(error);
  } catch (const APIError& apiError) {
    reason = apiError.statusCode ? QString::number(*apiError.statusCode) : QStringLiteral("unknown");
  } catch (...) {
  }
  m_analytics.track(QStringLiteral("error_login_failed"), {{QStringLiteral("fail_reason_code"), reason}});
}

// The returned task is dropped, which does not stop the coroutine. The caller gets no signal when
// the writes are finished.
void AuthViewModel::storeSession(const TokenResponse& reply) { runStoreSession(reply); }

// The reply is taken by value: a reference could dangle once the first write suspends and the
// caller returns.
QCoro::Task<> AuthViewModel::runStoreSession(TokenResponse reply) {
  QPointer<AuthViewModel> self(this);
  // Held here: the writes run to their end whatever happens to the view model.
  const std::shared_ptr<KeychainManaging> keychain = m_keychain;
  int failures = 0;
  // Counts a KeychainError and lets the next write go ahead; other exceptions pass through.
  // Capturing failures by reference works because each attempt is awaited while this coroutine's
  // frame is alive.
  const auto attempt = [&failures](const char* what, QCoro::Task<> write) -> QCoro::Task<> {
    bool failed = false;
    try {
      co_await std::move(write);
    } catch (const KeychainError& error) {
      qCWarning(lcAuth) << "keychain write of" << what << "after sign-in failed:" << error.what();
      failed = true;
    }
    if (failed) ++failures;
  };
  // The next save() is not called until the previous write has ended, so the four never overlap.
  co_await attempt("token", keychain->save(KeychainManaging::Key::token, QString::fromStdString(reply.token)));
  co_await attempt("uid", keychain->save(KeychainManaging::Key::uid, QString::fromStdString(reply.uid)));
  co_await attempt("session id", keychain->saveSessionID(reply.sessionID));
  co_await attempt("session key",
                   keychain->save(KeychainManaging::Key::sessionKey, QString::fromStdString(reply.sessionKey)));
  // One toast, however many writes failed, and none if the view model is gone by now.
  if (failures > 0 && self) self->toastKey("shell.keychainWriteFailed");
}

// The part of every successful sign-in after its toast, flags and events: hand over the session,
// then reset and close.
void AuthViewModel::finishSignIn(const TokenResponse& response) {
  // Emitted before resetForms(), so a directly connected listener can still read what was typed,
  // such as the invitation code.
  emit loginSuccess(response);
  resetForms();
  setStep(AuthStep::entry, false);
  requestDismiss();
}

// E-mail flows.

void AuthViewModel::sendLoginCode(const QString& email) {
  const QString trimmed = TextTrim::spacesAndTabs(email);
  // Accepting the terms is not required for a code; loginWithEmail() and registerAccount() check
  // that later.
  if (trimmed.isEmpty() || !isEmail(trimmed)) return toastKey("authVM.invalidEmail");
  setCodeSending(true);
  requestCode(trimmed);
}

// Registration needs no request of its own, because runRegister() also signs in with a login code.
void AuthViewModel::sendVerificationCode(const QString& email) { sendLoginCode(email); }

QCoro::Task<> AuthViewModel::requestCode(QString email) {
  QPointer<AuthViewModel> self(this);
  std::exception_ptr failure;
  try {
    co_await m_authService->sendLoginCode(email, apiLangCode(), channel);
  } catch (...) {
    // Kept rather than handled on the spot, so that success and failure both pass the lifetime
    // check below first.
    failure = std::current_exception();
  }
  // The view model may have been destroyed during the wait; members may be touched only after this
  // check. The other coroutines follow the same rule.
  if (!self) co_return;
  setCodeSending(false);
  if (failure) {
    // The raw error code is the last resort, shown when the APIError has neither a mapped text nor
    // a detail. For other exceptions it stays empty and unused.
    QString code;
    try {
      std::rethrow_exception(failure);
    } catch (const APIError& apiError) {
      code = QString::fromStdString(apiError.error);
    } catch (...) {
    }
    co_return showToast(failureText(failure, code), ToastType::error);
  }
  // Has to precede startCountdown(): a tick that finds 0 would retire the timer at once.
  setCodeCountdown(codeCountdownStart);
  toastKey("authVM.codeSentToast", ToastType::success);
  startCountdown();
}

void AuthViewModel::loginWithEmail() {
  const QString email = TextTrim::spacesAndTabs(m_login.email);
  const bool passwordMode = m_loginMode == LoginMode::password;
  const QString& secret = passwordMode ? m_login.password : m_login.verificationCode;
  // Only the first failing check is reported: empty fields, then terms, then e-mail format. The
  // secret is not trimmed, so a password of spaces counts as filled in.
  if (email.isEmpty() || secret.isEmpty()) {
    return showToast(localized("authVM.fillBoth").arg(localized(passwordMode ? "authVM.password" : "authVM.code")),
                     ToastType::error);
  }
  if (!m_agreedToTerms) return toastKey("authVM.agreeFirst");
  if (!isEmail(email)) return toastKey("authVM.invalidEmailFormat");
  setLoading(true);
  runLogin(email);
}

QCoro::Task<> AuthViewModel::runLogin(QString email) {
  QPointer<AuthViewModel> self(this);
  // Mode and form are copied before the wait, because the user can still switch or type while the
  // request runs. The code after it must describe the attempt that was sent.
  const LoginMode mode = m_loginMode;
  const LoginCredentials form = m_login;
  std::optional<TokenResponse> response;
  std::exception_ptr failure;
  try {
    // One co_await per statement: GCC 12 miscompiles co_await inside a conditional expression.
    if (mode == LoginMode::code) {
      response = co_await m_authService->loginWithCode(email, form.verificationCode, channel);
    } else {
      response = co_await m_authService->login(email, form.password);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    setLoading(false);
    trackLoginFailed(failure);
    co_return showToast(failureText(failure, localized("authVM.loginFailed")), ToastType::error);
  }
  // Has to be stored before finishSignIn(), whose resetForms() picks the next login mode from this
  // flag. A code sign-in leaves it as it was.
  if (mode == LoginMode::password) m_settings.setBool(AppSettings::Key::authHasPassword, true);
  setLoginMethod(m_settings, LoginMethod::email);
  setLoading(false);
  toastKey("authVM.loginSuccess", ToastType::success);
  // Raised before loginSuccess is emitted, so its listeners already see the logged-in state.
  setLoggedIn(true);
  trackLoginSuccess(mode == LoginMode::password ? QStringLiteral("email_password") : QStringLiteral("email_code"),
                    QString::fromStdString(response->uid));
  finishSignIn(*response);
}

void AuthViewModel::registerAccount() {
  const QString email = TextTrim::spacesAndTabs(m_register.email);
  if (email.isEmpty() || m_register.verificationCode.isEmpty()) return toastKey("authVM.checkInfo");
  if (!m_agreedToTerms) return toastKey("authVM.agreeTermsFirst");
  if (!isEmail(email)) return toastKey("authVM.invalidEmailFormat");
  setLoading(true);
  runRegister(email);
}

QCoro::Task<> AuthViewModel::runRegister(QString email) {
  QPointer<AuthViewModel> self(this);
  const QString code = m_register.verificationCode;
  std::optional<TokenResponse> response;
  std::exception_ptr failure;
  try {
    // Registering is a code sign-in with the same server call. The invitation code is not sent
    // with it.
    response = co_await m_authService->loginWithCode(email, code, channel);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  setLoading(false);
  if (failure) {
    trackLoginFailed(failure);
    co_return showToast(failureText(failure, localized("authVM.registerFailed")), ToastType::error);
  }
  toastKey("authVM.registerSuccess", ToastType::success);
  setLoggedIn(true);
  trackLoginSuccess(QStringLiteral("email_code"), QString::fromStdString(response->uid));
  setLoginMethod(m_settings, LoginMethod::email);
  finishSignIn(*response);
}

void AuthViewModel::forgotPassword() {
  // Only an empty address is stopped here; the format is checked in confirmResetPassword().
  if (TextTrim::spacesAndTabs(m_forgot.email).isEmpty()) return toastKey("authVM.enterEmail");
  setLoading(true);
  runForgotPassword();
}

QCoro::Task<> AuthViewModel::runForgotPassword() {
  QPointer<AuthViewModel> self(this);
  std::exception_ptr failure;
  try {
    // QCoro tasks start at once, so the address is read before the first suspension and is the one
    // just checked.
    co_await m_authService->resetPassword(TextTrim::spacesAndTabs(m_forgot.email), apiLangCode(), channel);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  setLoading(false);
  if (failure) co_return showToast(failureText(failure, localized("authVM.sendFailed")), ToastType::error);
  // This is the same counter that login codes use, so a reset request also restarts the wait shown
  // for those.
  setCodeCountdown(codeCountdownStart);
  toastKey("authVM.resetSent", ToastType::success);
  startCountdown();
}

void AuthViewModel::confirmResetPassword() {
  // One general message covers every failed condition; the user is not told which field is wrong.
  if (!m_forgot.isValid()) return toastKey("authVM.checkInfo");
  const QString email = TextTrim::spacesAndTabs(m_forgot.email);
  if (!isEmail(email)) return toastKey("authVM.invalidEmailFormat");
  setLoading(true);
  runConfirmReset(email);
}

QCoro::Task<> AuthViewModel::runConfirmReset(QString email) {
  QPointer<AuthViewModel> self(this);
  // A copy, so edits made during the wait cannot mix with the values being sent.
  const ForgotPasswordCredentials form = m_forgot;
  std::exception_ptr failure;
  try {
    co_await m_authService->confirmResetPassword(email, form.verificationCode, form.newPassword);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  setLoading(false);
  if (failure) co_return showToast(failureText(failure, localized("authVM.resetFailed")), ToastType::error);
  toastKey("authVM.resetSuccess", ToastType::success);
  // A reset does not sign the user in. The forms are cleared before the step changes, so the login
  // form opens empty.
  resetForms();
  goTo(AuthStep::emailLogin);
}

// Apple and Google.

void AuthViewModel::startThirdPartySignIn(const QString& provider) {
  // Any other name is ignored without a message.
  if (provider == u"google")
    startThirdPartySignIn(ThirdPartyProvider::google);
  else if (provider == u"apple")
    startThirdPartySignIn(ThirdPartyProvider::apple);
}

void AuthViewModel::startThirdPartySignIn(ThirdPartyProvider provider) {
  // One provider at a time: handleThirdPartyResult() asks the coordinator for a single active
  // provider, so two overlapping sign-ins could not be told apart.
  if (m_isGoogleLoading || m_isAppleLoading) return;
  setProviderLoading(provider, true);
  qCInfo(lcAuth).noquote() << QStringLiteral("=== 三方登录开始: %1 ===").arg(::rawValue(provider));
  QPointer<AuthViewModel> self(this);
  m_thirdParty->signIn(provider, [self](const ThirdPartyResult& result) {
    // Queued, so the result is handled from the event loop after the coordinator's own call has
    // unwound, even when it reports straight from signIn().
    QMetaObject::invokeMethod(
        self,
        [self, result] {
          if (self) self->handleThirdPartyResult(result);
        },
        Qt::QueuedConnection);
  });
}

void AuthViewModel::cancelThirdPartyWaiting() {
  // The flags are not lowered here; that happens when the coordinator's result reaches
  // handleThirdPartyResult().
  if (m_isGoogleLoading || m_isAppleLoading) m_thirdParty->closeBrowserByUser();
}

void AuthViewModel::handleThirdPartyAuthCallback(const QVariant& object) {
  // Only a real QUrl is accepted; a string holding a URL is not converted.
  if (object.typeId() != QMetaType::QUrl) return;
  const QUrl url = object.toUrl();
  QPointer<AuthViewModel> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, url] {
        if (self) self->m_thirdParty->handleCallbackURL(url);
      },
      Qt::QueuedConnection);
}

void AuthViewModel::handleThirdPartyResult(const ThirdPartyResult& result) {
  if (const auto* credential = std::get_if<ThirdPartyCredential>(&result)) {
    // The provider's loading flag stays up, since the server request still follows; that coroutine
    // lowers it on each way out while the view model exists.
    runThirdPartyBackendLogin(*credential);
    return;
  }
  const auto& error = std::get<ThirdPartyAuthError>(result);
  // The error does not name its provider, so the coordinator must still report the right one when
  // this runs.
  setProviderLoading(m_thirdParty->activeProvider(), false);
  // Cancelling is no failure to the user: the flag is already down and no toast appears.
  if (error.kind() == ThirdPartyAuthError::Kind::userCancelled) {
    qCInfo(lcAuth).noquote() << "=== 三方登录取消 (用户主动) ===";
    return;
  }
  qCInfo(lcAuth).noquote() << QStringLiteral("=== 三方登录失败: %1 ===").arg(error.logText());
  showThirdPartyError(error);
}

void AuthViewModel::showThirdPartyError(const ThirdPartyAuthError& error) {
  const auto key = error.localizationKey();
  // An error without a key is shown to nobody; handleThirdPartyResult() has already logged those
  // that come through it.
  if (!key) return;
  QString text = qtTrId(key->toUtf8().constData());
  // Only this text takes a number: with status 400 its %1 becomes "400". Calling arg() on a text
  // without a placeholder would make Qt log a warning.
  if (error.kind() == ThirdPartyAuthError::Kind::tokenExchangeFailed) text = text.arg(error.status());
  showToast(text, ToastType::error);
}

QCoro::Task<> AuthViewModel::runThirdPartyBackendLogin(ThirdPartyCredential credential) {
  QPointer<AuthViewModel> self(this);
  const ThirdPartyProvider provider = credential.provider;
  const bool google = provider == ThirdPartyProvider::google;
  // Refers into the credential parameter, which was passed by value and lives in the coroutine
  // frame, so it stays valid across the awaits below.
  const std::optional<QString>& token = google ? credential.googleIDToken : credential.appleIdentityToken;
  // Without a token there is nothing to send, so the attempt ends here with the same toast as an
  // invalid token.
  if (!token) {
    showThirdPartyError(ThirdPartyAuthError::idTokenInvalid(google ? QStringLiteral("缺少 Google id_token")
                                                                   : QStringLiteral("缺少 Apple identity_token")));
    setProviderLoading(provider, false);
    co_return;
  }
  std::optional<TokenResponse> response;
  std::exception_ptr failure;
  try {
    if (google) {
      response = co_await m_authService->loginWithGoogle(*token, credential.nonce);
    } else {
      response = co_await m_authService->loginWithApple(*token, credential.nonce, credential.appleRawUser);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    try {
      // Only a server answer is tracked as a failed login. The other two cases show a toast alone,
      // unlike runLogin(), which also tracks network failures.
      std::rethrow_exception(failure);
    } catch (const APIError&) {
      trackLoginFailed(failure);
      showToast(failureText(failure, localized("authVM.loginFailed")), ToastType::error);
    } catch (const ThirdPartyAuthError& error) {
      showThirdPartyError(error);
    } catch (...) {
      toastKey("authVM.networkError");
    }
    setProviderLoading(provider, false);
    co_return;
  }
  qCInfo(lcAuth).noquote() << QStringLiteral("=== 三方登录成功: %1 uid=%2 ===")
                                  .arg(::rawValue(provider), QString::fromStdString(response->uid));
  toastKey("authVM.loginSuccess", ToastType::success);
  setLoginMethod(m_settings, google ? LoginMethod::google : LoginMethod::apple);
  setLoggedIn(true);
  trackLoginSuccess(::rawValue(provider), QString::fromStdString(response->uid));
  finishSignIn(*response);
  // Lowered last, so a second provider sign-in is still refused while directly connected listeners
  // of finishSignIn()'s signals run.
  setProviderLoading(provider, false);
}
