#pragma once

#include "API/ToastMessage.h"
#include "API/TokenResponse.h"
#include "SignIn/AuthCredentials.h"
#include "SignIn/ThirdPartyProvider.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AnalyticsServiceProtocol;
class AppSettings;
class AuthServiceProtocol;
class Clock;
class ClockTimer;
class KeychainManaging;
class ThirdPartyAuthError;
class ThirdPartySignInCoordinator;
struct ThirdPartyCredential;

// The state machine of signing in: the page the sheet shows, the three forms, the busy flags, the
// shared code countdown and whether a session exists; it stores the session a sign-in brings. Its
// messages go to the app's toast (toastRequested). One instance lives as long as the process; every
// property changes on the main thread.
class AuthViewModel final : public QObject {
  Q_OBJECT

  Q_PROPERTY(AuthStep step READ step NOTIFY stepChanged)
  Q_PROPERTY(LoginMode loginMode READ loginMode WRITE setLoginMode NOTIFY loginModeChanged)
  Q_PROPERTY(QString loginEmail READ loginEmail WRITE setLoginEmail NOTIFY loginCredentialsChanged)
  Q_PROPERTY(QString loginPassword READ loginPassword WRITE setLoginPassword NOTIFY loginCredentialsChanged)
  Q_PROPERTY(QString loginCode READ loginCode WRITE setLoginCode NOTIFY loginCredentialsChanged)
  Q_PROPERTY(QString registerEmail READ registerEmail WRITE setRegisterEmail NOTIFY registerCredentialsChanged)
  Q_PROPERTY(QString registerCode READ registerCode WRITE setRegisterCode NOTIFY registerCredentialsChanged)
  Q_PROPERTY(QString registerInvitationCode READ registerInvitationCode WRITE setRegisterInvitationCode NOTIFY
                 registerCredentialsChanged)
  Q_PROPERTY(QString forgotEmail READ forgotEmail WRITE setForgotEmail NOTIFY forgotCredentialsChanged)
  Q_PROPERTY(QString forgotCode READ forgotCode WRITE setForgotCode NOTIFY forgotCredentialsChanged)
  Q_PROPERTY(
      QString forgotNewPassword READ forgotNewPassword WRITE setForgotNewPassword NOTIFY forgotCredentialsChanged)
  Q_PROPERTY(QString forgotConfirmPassword READ forgotConfirmPassword WRITE setForgotConfirmPassword NOTIFY
                 forgotCredentialsChanged)
  Q_PROPERTY(bool agreedToTerms READ agreedToTerms WRITE setAgreedToTerms NOTIFY agreedToTermsChanged)
  Q_PROPERTY(bool isPasswordVisible READ isPasswordVisible WRITE setPasswordVisible NOTIFY visibilityChanged)
  Q_PROPERTY(bool isConfirmPasswordVisible READ isConfirmPasswordVisible WRITE setConfirmPasswordVisible NOTIFY
                 visibilityChanged)
  Q_PROPERTY(bool isNewPasswordVisible READ isNewPasswordVisible WRITE setNewPasswordVisible NOTIFY visibilityChanged)
  Q_PROPERTY(bool isCodeSending READ isCodeSending NOTIFY isCodeSendingChanged)
  Q_PROPERTY(int codeCountdown READ codeCountdown NOTIFY codeCountdownChanged)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
  Q_PROPERTY(bool isLoggedIn READ isLoggedIn WRITE setLoggedIn NOTIFY isLoggedInChanged)
  Q_PROPERTY(bool isEnteringHome READ isEnteringHome WRITE setEnteringHome NOTIFY isEnteringHomeChanged)
  Q_PROPERTY(bool isGoogleLoading READ isGoogleLoading NOTIFY thirdPartyLoadingChanged)
  Q_PROPERTY(bool isAppleLoading READ isAppleLoading NOTIFY thirdPartyLoadingChanged)

 public:
  // The page of the sign-in sheet.
  enum class AuthStep {
    entry,           // Apple, Google and e-mail choices
    emailLogin,      // e-mail with password or code
    emailRegister,   // e-mail, code and invitation code
    forgotPassword,  // reset code and new password
    // The same pages as QML names them: QML reads only enum keys that begin with a capital.
    Entry = entry,
    EmailLogin = emailLogin,
    EmailRegister = emailRegister,
    ForgotPassword = forgotPassword,
  };
  Q_ENUM(AuthStep)
  // The variant of the e-mail login page; rawValue gives the mode's identity text.
  enum class LoginMode {
    password,  // e-mail and password
    code,      // e-mail and a one-time code sent to it
    // As QML names them.
    Password = password,
    Code = code,
  };
  Q_ENUM(LoginMode)
  // How the user last signed in, stored under "auth.loginMethod".
  enum class LoginMethod { email, google, apple };
  Q_ENUM(LoginMethod)

  using ThirdPartyCompletionResult = std::variant<ThirdPartyCredential, ThirdPartyAuthError>;

  AuthViewModel(std::shared_ptr<AuthServiceProtocol> authService, std::shared_ptr<KeychainManaging> keychain,
                AnalyticsServiceProtocol& analytics, std::shared_ptr<ThirdPartySignInCoordinator> thirdParty,
                AppSettings& settings, Clock& clock, QObject* parent = nullptr);
  ~AuthViewModel() override;
  Q_DISABLE_COPY_MOVE(AuthViewModel)

  static QString rawValue(LoginMode mode);
  static std::optional<LoginMode> loginModeFromRawValue(const QString& text);
  static QString rawValue(LoginMethod method);
  // The page's name in log lines.
  static QString stepName(AuthStep step);

  // The stored session token, read synchronously; marks the user signed in when there is one.
  std::optional<QString> restoreSession();

  Q_INVOKABLE void goTo(AuthViewModel::AuthStep step);
  Q_INVOKABLE void resetForms();
  // Closes the sheet; with `clearToast` the toast shown goes too.
  Q_INVOKABLE void dismiss(bool clearToast);
  // Stores a new session's token, user id, session id and session key, each write on its own. A
  // failure is logged without values and told once: on a desktop without a keyring nothing would be
  // remembered for the next start.
  void storeSession(const TokenResponse& reply);

  static LoginMethod currentLoginMethod(const AppSettings& settings);
  static void setLoginMethod(AppSettings& settings, LoginMethod method);
  QString apiLangCode() const;

  // E-mail flows.
  Q_INVOKABLE void sendLoginCode(const QString& email);
  Q_INVOKABLE void sendVerificationCode(const QString& email);
  Q_INVOKABLE void loginWithEmail();
  Q_INVOKABLE void registerAccount();  // the sheet's register(); "register" is reserved in C++
  Q_INVOKABLE void forgotPassword();
  Q_INVOKABLE void confirmResetPassword();

  // Apple and Google.
  void startThirdPartySignIn(ThirdPartyProvider provider);
  Q_INVOKABLE void startThirdPartySignIn(const QString& provider);
  // The waiting state's Cancel control: the person gives up on the browser window.
  Q_INVOKABLE void cancelThirdPartyWaiting();
  // Copies the invitation code this installation bound before into an empty invitation field.
  Q_INVOKABLE void prefillInvitationCode();
  // The service's terms and privacy pages in the stored app language.
  Q_INVOKABLE QString termsPageURL() const;
  Q_INVOKABLE QString privacyPageURL() const;

  // The observer of the opened-URL notification; anything but a URL is ignored.
  Q_INVOKABLE void handleThirdPartyAuthCallback(const QVariant& object);

  AuthStep step() const { return m_step; }
  QString stepName() const { return stepName(m_step); }
  LoginMode loginMode() const { return m_loginMode; }
  void setLoginMode(LoginMode mode);
  const LoginCredentials& loginCredentials() const { return m_login; }
  void setLoginCredentials(const LoginCredentials& value);
  const RegisterCredentials& registerCredentials() const { return m_register; }
  void setRegisterCredentials(const RegisterCredentials& value);
  const ForgotPasswordCredentials& forgotCredentials() const { return m_forgot; }
  void setForgotCredentials(const ForgotPasswordCredentials& value);
  QString loginEmail() const { return m_login.email; }
  QString loginPassword() const { return m_login.password; }
  QString loginCode() const { return m_login.verificationCode; }
  QString registerEmail() const { return m_register.email; }
  QString registerCode() const { return m_register.verificationCode; }
  QString registerInvitationCode() const { return m_register.invitationCode; }
  QString forgotEmail() const { return m_forgot.email; }
  QString forgotCode() const { return m_forgot.verificationCode; }
  QString forgotNewPassword() const { return m_forgot.newPassword; }
  QString forgotConfirmPassword() const { return m_forgot.confirmPassword; }
  void setLoginEmail(const QString& v);
  void setLoginPassword(const QString& v);
  void setLoginCode(const QString& v);
  void setRegisterEmail(const QString& v);
  void setRegisterCode(const QString& v);
  void setRegisterInvitationCode(const QString& v);
  void setForgotEmail(const QString& v);
  void setForgotCode(const QString& v);
  void setForgotNewPassword(const QString& v);
  void setForgotConfirmPassword(const QString& v);
  bool agreedToTerms() const { return m_agreedToTerms; }
  void setAgreedToTerms(bool value);
  bool isPasswordVisible() const { return m_isPasswordVisible; }
  bool isConfirmPasswordVisible() const { return m_isConfirmPasswordVisible; }
  bool isNewPasswordVisible() const { return m_isNewPasswordVisible; }
  void setPasswordVisible(bool value);
  void setConfirmPasswordVisible(bool value);
  void setNewPasswordVisible(bool value);
  bool isCodeSending() const { return m_isCodeSending; }
  int codeCountdown() const { return m_codeCountdown; }
  bool isLoading() const { return m_isLoading; }
  bool isLoggedIn() const { return m_isLoggedIn; }
  void setLoggedIn(bool value);
  bool isEnteringHome() const { return m_isEnteringHome; }
  void setEnteringHome(bool value);
  bool isGoogleLoading() const { return m_isGoogleLoading; }
  bool isAppleLoading() const { return m_isAppleLoading; }

 signals:
  // Every successful sign-in or registration, with the service's reply; announced before the
  // forms are reset, so a receiver still reads what was typed.
  void loginSuccess(const TokenResponse& reply);
  // The sheet closes.
  void dismissRequested();
  void stepChanged();
  // Emitted with goTo's page changes only: the sheet animates these, not the jumps back to entry.
  void stepAnimated();
  void loginModeChanged();
  void loginCredentialsChanged();
  void registerCredentialsChanged();
  void forgotCredentialsChanged();
  void agreedToTermsChanged();
  // A message for the person, and the request to take the shown one away.
  void toastRequested(const QString& text, ToastMessage::ToastType type);
  void clearToastRequested();
  void visibilityChanged();
  void isCodeSendingChanged();
  void codeCountdownChanged();
  void isLoadingChanged();
  void isLoggedInChanged();
  void isEnteringHomeChanged();
  void thirdPartyLoadingChanged();

 private:
  enum class Flow { code, login, registration, reset, resetConfirm };

  void setStep(AuthStep step, bool animated);
  void requestDismiss();
  QString webPageURL(const QString& page) const;
  void setCodeSending(bool value);
  void setCodeCountdown(int value);
  void setLoading(bool value);
  void setProviderLoading(ThirdPartyProvider provider, bool value);
  LoginMode defaultLoginMode() const;
  void startCountdown();
  void showToast(const QString& text, ToastType type);
  void toastKey(const char* key, ToastType type = ToastType::error);
  // The failure rule: mapped message, else the reply's detail, else the fallback text.
  QString failureText(std::exception_ptr error, const QString& fallback) const;
  void trackLoginSuccess(const QString& loginType, const QString& uid);
  void trackLoginFailed(std::exception_ptr error);
  void finishSignIn(const TokenResponse& response);

  QCoro::Task<> runStoreSession(TokenResponse reply);
  QCoro::Task<> requestCode(QString email);
  QCoro::Task<> runLogin(QString email);
  QCoro::Task<> runRegister(QString email);
  QCoro::Task<> runForgotPassword();
  QCoro::Task<> runConfirmReset(QString email);
  void handleThirdPartyResult(const ThirdPartyCompletionResult& result);
  QCoro::Task<> runThirdPartyBackendLogin(ThirdPartyCredential credential);
  void showThirdPartyError(const ThirdPartyAuthError& error);

  std::shared_ptr<AuthServiceProtocol> m_authService;
  std::shared_ptr<KeychainManaging> m_keychain;
  AnalyticsServiceProtocol& m_analytics;
  std::shared_ptr<ThirdPartySignInCoordinator> m_thirdParty;
  AppSettings& m_settings;
  Clock& m_clock;

  AuthStep m_step = AuthStep::entry;
  LoginMode m_loginMode = LoginMode::code;
  LoginCredentials m_login;
  RegisterCredentials m_register;
  ForgotPasswordCredentials m_forgot;
  bool m_agreedToTerms = true;
  bool m_isPasswordVisible = false;
  bool m_isConfirmPasswordVisible = false;
  bool m_isNewPasswordVisible = false;
  bool m_isCodeSending = false;
  int m_codeCountdown = 0;
  bool m_isLoading = false;
  bool m_isLoggedIn = false;
  bool m_isEnteringHome = false;
  bool m_isGoogleLoading = false;
  bool m_isAppleLoading = false;

  std::unique_ptr<ClockTimer> m_countdownTimer;
  std::unique_ptr<ClockTimer> m_retiredCountdownTimer;  // stopped, destroyed from the event loop
};
