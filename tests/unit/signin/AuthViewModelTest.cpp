/*
 * These tests drive an AuthViewModel through e-mail login, registration, password reset, session
 * restore and Apple or Google sign-in, with fakes in place of the network, keychain, browser and
 * clock. The shared fixture writes toasts, signals and analytics events into one journal, so a
 * test can compare the exact order of effects as well as the end state. A test fills the form,
 * clears the journal, triggers an action and then reads the journal, the calls the fake service
 * recorded and the settings. E-mail requests finish inside the call unless the service is put on
 * hold. Provider sign-ins need a hand-delivered browser return and then a drained main queue
 * before their results can be checked.
 */
#include "API/APIError.h"
#include "API/NetworkError.h"
#include "SignIn/AuthViewModel.h"
#include "SignInTestSupport.h"
#include "support/FakeAuthService.h"
#include "support/InMemoryKeychain.h"
#include "support/RecordingAnalytics.h"

#include "support/LogCapture.h"
#include "support/SignInToasts.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Step = AuthViewModel::AuthStep;

// Every test gets a new instance, so settings, keychain, clock and journal start empty. Tests that
// need settings in place when the view model is constructed write them first and call make()
// again.
class AuthViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override { make(); }
  // Work still queued on the main queue may reach callbacks that capture this fixture, so it has
  // to run while the members exist.
  void TearDown() override { drainMainQueue(); }

  // Builds the view model and all that listens to it, and can be called again in mid-test.
  // Settings, keychain, service and clock are kept, so the second view model sees what the test
  // stored in between.
  void make() {
    // The old view model goes first, because the toast channel it feeds and the coordinator it was
    // given are both replaced below.
    vm.reset();
    // The Google configuration is passed as a callable and read when a sign-in starts. A test can
    // therefore set googleConfigError after SetUp has run and still have it take effect.
    coordinator = std::make_shared<ThirdPartySignInCoordinator>(
        runner, GoogleOAuthClient(nullptr, QUrl()), [this] { return googleConfig(); }, [] { return testAppleConfig(); },
        std::make_shared<UserDefaultsAppleUserCache>(settings), clock, testEndpoints());
    vm = std::make_unique<AuthViewModel>(service, keychain, analytics, coordinator, settings, clock);
    toasts = std::make_unique<ToastChannel>(clock);
    feedToasts(*vm, *toasts);
    // Drops what an earlier view model recorded, so that the journal belongs to the new one.
    journal.clear();
    // Makes a slot that appends a fixed text, for signals whose current value does not matter to
    // the order.
    const auto note = [this](QString entry) { return [this, entry] { journal.append(entry); }; };
    // A cleared toast is recorded too, as "toast:none", which lets a test see when dismissing
    // removes an old message.
    QObject::connect(toasts.get(), &ToastChannel::currentChanged,
                     [this] { journal.append(toast() ? "toast:" + toast()->text : "toast:none"); });
    QObject::connect(vm.get(), &AuthViewModel::isLoggedInChanged, note("isLoggedIn"));
    // The entry "reset" stands for any change of the login form, not for a call of resetForms().
    // It is missing from the expected journals where the login form was already empty.
    QObject::connect(vm.get(), &AuthViewModel::loginCredentialsChanged, note("reset"));
    QObject::connect(vm.get(), &AuthViewModel::stepChanged, [this] { journal.append("step:" + vm->stepName()); });
    QObject::connect(vm.get(), &AuthViewModel::isLoadingChanged,
                     [this] { journal.append(vm->isLoading() ? "loading" : "loaded"); });
    // Google comes first and Apple second, as 0 or 1: "busy:01" means that Apple alone is running
    // and "busy:00" that both are idle.
    QObject::connect(vm.get(), &AuthViewModel::thirdPartyLoadingChanged, [this] {
      journal.append(QStringLiteral("busy:%1%2").arg(vm->isGoogleLoading()).arg(vm->isAppleLoading()));
    });
    analytics.onEvent = [this](const QString& name) { journal.append("event:" + name); };
    // Reads the stored login method inside the handler, so "onLoginSuccess:uid-42:email" proves
    // that the method was written before the signal went out. A "-" would mean that nothing was
    // stored yet.
    QObject::connect(&*vm, &AuthViewModel::loginSuccess, [this](const TokenResponse& response) {
      journal.append("onLoginSuccess:" + QString::fromStdString(response.uid) + ":" +
                     settings.text(AppSettings::Key::authLoginMethod).value_or("-"));
    });
    QObject::connect(&*vm, &AuthViewModel::dismissRequested, [this] { journal.append("dismiss"); });
  }

  // Runs whenever the coordinator asks for the configuration. While googleConfigError is set each
  // request throws it, which stands for a build without its Google settings.
  GoogleOAuthConfig googleConfig() {
    if (googleConfigError) throw *googleConfigError;
    return testGoogleConfig();
  }

  // The journal from the first entry equal to `from` on.
  QStringList journalFrom(const QString& from) const {
    const auto at = journal.indexOf(from);
    return at < 0 ? QStringList() : journal.mid(at);
  }

  // The app's toast, fed by the view model as the app feeds it.
  const std::optional<ToastMessage>& toast() const { return toasts->current(); }
  // Gives an empty string when no toast is showing, so text comparisons need no check for a
  // missing toast first.
  QString toastText() const { return toast() ? toast()->text : QString(); }

  // Must be declared before settings, whose initializer takes its file path from this directory.
  QTemporaryDir dir;
  AppSettings settings{dir.filePath("settings.ini")};
  // Time moves when a test calls advance(), so a countdown of a minute runs without waiting.
  FakeClock clock;
  // With hold set, a request stays pending until release(), which lets a test look at the state in
  // between. failNext() makes the next call end in the given error.
  std::shared_ptr<FakeAuthService> service = std::make_shared<FakeAuthService>();
  std::shared_ptr<InMemoryKeychain> keychain = std::make_shared<InMemoryKeychain>();
  RecordingAnalytics analytics;
  // Takes the place of the browser: starts lists the authorization requests that were opened, and
  // deliver() hands back the URL the provider would return.
  std::shared_ptr<FakeRedirectReceiver> runner = std::make_shared<FakeRedirectReceiver>();
  std::shared_ptr<ThirdPartySignInCoordinator> coordinator;
  std::unique_ptr<ToastChannel> toasts;
  std::unique_ptr<AuthViewModel> vm;
  // Empty means that Google is configured normally.
  std::optional<ThirdPartyAuthError> googleConfigError;
  QStringList journal;
};

// The stored flag wins over a mode picked by hand: the mode is switched to code, but resetForms()
// goes back to password because the flag is still true.
TEST_F(AuthViewModelTest, LoginModeFollowsTheStoredPasswordFlagAtStartAndAtEveryReset) {
  EXPECT_EQ(vm->loginMode(), AuthViewModel::LoginMode::code);  // absent
  settings.setBool(AppSettings::Key::authHasPassword, true);
  make();
  EXPECT_EQ(vm->loginMode(), AuthViewModel::LoginMode::password);
  vm->setLoginMode(AuthViewModel::LoginMode::code);
  vm->resetForms();
  EXPECT_EQ(vm->loginMode(), AuthViewModel::LoginMode::password);
  settings.setBool(AppSettings::Key::authHasPassword, false);
  vm->resetForms();
  EXPECT_EQ(vm->loginMode(), AuthViewModel::LoginMode::code);
  // The raw values are the Chinese labels themselves, so changing a label also changes what
  // loginModeFromRawValue() accepts. The enumerator's name "code" is not a raw value and gives no
  // mode.
  EXPECT_EQ(AuthViewModel::rawValue(AuthViewModel::LoginMode::password), QStringLiteral("密码登录"));
  EXPECT_EQ(AuthViewModel::loginModeFromRawValue(QStringLiteral("验证码登录")), AuthViewModel::LoginMode::code);
  EXPECT_FALSE(AuthViewModel::loginModeFromRawValue(QStringLiteral("code")));
}

// One row of the validation table: fill prepares the form, act makes the request, and toast is the
// message of the check expected to stop it. Rows with two faults in the form fix the order of the
// checks.
struct ValidationCase {
  const char* name;
  std::function<void(AuthViewModel&)> fill;
  std::function<void(AuthViewModel&)> act;
  QString toast;
};

// WithParamInterface is used rather than TestWithParam because the fixture already derives from
// testing::Test, and TestWithParam would bring in a second copy of that base.
class AuthValidationTest : public AuthViewModelTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(AuthValidationTest, StopsAtTheFirstFailedCheckWithoutACall) {
  GetParam().fill(*vm);
  GetParam().act(*vm);
  EXPECT_EQ(toastText(), GetParam().toast);
  EXPECT_EQ(toast()->type, ToastType::error);
  // The checks run before the busy flags are raised and before the service is reached, so a
  // refused form leaves nothing to undo.
  EXPECT_TRUE(service->calls.isEmpty());
  EXPECT_FALSE(vm->isLoading());
  EXPECT_FALSE(vm->isCodeSending());
}

const auto login = [](AuthViewModel& vm) { vm.loginWithEmail(); };
const auto registration = [](AuthViewModel& vm) { vm.registerAccount(); };
const auto confirmReset = [](AuthViewModel& vm) { vm.confirmResetPassword(); };
// Passes every check of the reset form, so that a row can spoil a single field and know which
// check answers.
const auto validReset = [](AuthViewModel& vm) { vm.setForgotCredentials({"a@b.cc", "123456", "secret1", "secret1"}); };

INSTANTIATE_TEST_SUITE_P(
    Rows, AuthValidationTest,
    ::testing::Values(ValidationCase{"code request with empty e-mail", [](auto&) {},
                                     [](AuthViewModel& vm) { vm.sendLoginCode(" \t"); }, "authVM.invalidEmail"},
                      ValidationCase{"code request with malformed e-mail", [](auto&) {},
                                     [](AuthViewModel& vm) { vm.sendVerificationCode("a@b"); }, "authVM.invalidEmail"},
                      ValidationCase{"password login without password",
                                     [](AuthViewModel& vm) {
                                       vm.setLoginMode(AuthViewModel::LoginMode::password);
                                       vm.setLoginEmail("a@b.cc");
                                     },
                                     login, "authVM.fillBoth"},
                      ValidationCase{"code login without code",
                                     [](AuthViewModel& vm) {
                                       // The password is filled but belongs to the other mode. In
                                       // code mode the empty code decides, so the form counts as
                                       // incomplete.
                                       vm.setLoginMode(AuthViewModel::LoginMode::code);
                                       vm.setLoginEmail("a@b.cc");
                                       vm.setLoginPassword("typed but unused");
                                     },
                                     login, "authVM.fillBoth"},
                      ValidationCase{"login without e-mail before terms",
                                     [](AuthViewModel& vm) {
                                       // Two faults at once, a missing address and unticked terms.
                                       // The toast names the missing field, so empty fields are
                                       // checked before the terms.
                                       vm.setLoginCode("1234");
                                       vm.setAgreedToTerms(false);
                                     },
                                     login, "authVM.fillBoth"},
                      ValidationCase{"login without terms before format",
                                     [](AuthViewModel& vm) {
                                       // All fields are filled here, but the address is malformed
                                       // and the terms are unticked. The terms answer first, so
                                       // the format check comes last.
                                       vm.setLoginEmail("not-an-email");
                                       vm.setLoginCode("1234");
                                       vm.setAgreedToTerms(false);
                                     },
                                     login, "authVM.agreeFirst"},
                      ValidationCase{"login with malformed e-mail",
                                     [](AuthViewModel& vm) {
                                       vm.setLoginEmail("a@b.c");
                                       vm.setLoginCode("1234");
                                     },
                                     login, "authVM.invalidEmailFormat"},
                      ValidationCase{"registration without code",
                                     [](AuthViewModel& vm) { vm.setRegisterEmail("a@b.cc"); }, registration,
                                     "authVM.checkInfo"},
                      ValidationCase{"registration without terms",
                                     [](AuthViewModel& vm) {
                                       // Registration keeps the same order as login, with terms
                                       // before format, but has its own toast text. The
                                       // one-character code is enough to get past the check for
                                       // empty fields.
                                       vm.setRegisterEmail("x");
                                       vm.setRegisterCode("1");
                                       vm.setAgreedToTerms(false);
                                     },
                                     registration, "authVM.agreeTermsFirst"},
                      ValidationCase{"registration with malformed e-mail",
                                     [](AuthViewModel& vm) {
                                       vm.setRegisterEmail("x@y");
                                       vm.setRegisterCode("1");
                                     },
                                     registration, "authVM.invalidEmailFormat"},
                      ValidationCase{"reset code without e-mail", [](AuthViewModel& vm) { vm.setForgotEmail("\t "); },
                                     [](AuthViewModel& vm) { vm.forgotPassword(); }, "authVM.enterEmail"},
                      ValidationCase{"reset with short password",
                                     [](AuthViewModel& vm) {
                                       // Five characters, one below the minimum. The two passwords
                                       // match and the other fields are filled, so the length
                                       // alone fails.
                                       vm.setForgotCredentials({"a@b.cc", "1", "12345", "12345"});
                                     },
                                     confirmReset, "authVM.checkInfo"},
                      ValidationCase{"reset with different confirmation",
                                     [](AuthViewModel& vm) {
                                       // Both passwords have the required six characters and
                                       // differ in the last one, so the comparison alone fails.
                                       vm.setForgotCredentials({"a@b.cc", "1", "123456", "123457"});
                                     },
                                     confirmReset, "authVM.checkInfo"},
                      ValidationCase{"reset with malformed e-mail",
                                     [](AuthViewModel& vm) {
                                       // The valid form has to be filled first, since it sets the
                                       // address too and would overwrite the malformed one.
                                       validReset(vm);
                                       vm.setForgotEmail("a@@b.cc");
                                     },
                                     confirmReset, "authVM.invalidEmailFormat"}),
    [](const auto& info) {
      // GoogleTest accepts letters, digits and underscores in a parameter name, so "login with
      // malformed e-mail" becomes "login_with_malformed_e_mail". Two row names that differ only in
      // punctuation would collide.
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      // The cast above matters because isalnum() is undefined for negative values, which a plain
      // char can hold.
      return name;
    });

TEST(ForgotPasswordCredentialsTest, CountsCharactersAsTheUserSeesThem) {
  // Each flag is a pair of code points and takes four UTF-16 units. Counted by units the password
  // would have 24 and break the limit of 20; counted as the user sees it, it has 6 and just meets
  // the minimum.
  const QString sixFlags = QStringLiteral("🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵🇯🇵");  // 6 characters, 24 UTF-16 units
  EXPECT_TRUE((ForgotPasswordCredentials{" a@b.cc\t", "1", sixFlags, sixFlags}.isValid()));
  // 21 characters are one too many and 20 are still accepted.
  EXPECT_FALSE((ForgotPasswordCredentials{"a@b.cc", "1", QString(21, 'x'), QString(21, 'x')}.isValid()));
  EXPECT_TRUE((ForgotPasswordCredentials{"a@b.cc", "1", QString(20, 'x'), QString(20, 'x')}.isValid()));
  EXPECT_FALSE((ForgotPasswordCredentials{"a@b.cc", "", "123456", "123456"}.isValid()));
}

// The three requests follow each other without any time passing. The countdown started by the
// first does not make the view model refuse the second, so holding back repeated requests is left
// to its callers.
TEST_F(AuthViewModelTest, TermsAreNotCheckedForCodeAndResetRequests) {
  vm->setAgreedToTerms(false);
  vm->sendLoginCode("a@b.cc");
  vm->setForgotEmail("not-an-email");  // a malformed but non-empty address is still sent
  vm->forgotPassword();
  validReset(*vm);
  vm->confirmResetPassword();
  EXPECT_EQ(service->names(), (QStringList{"sendLoginCode", "resetPassword", "confirmResetPassword"}));
  EXPECT_EQ(service->calls[1].arguments[0], "not-an-email");
}

TEST_F(AuthViewModelTest, PasswordLoginSendsTheTrimmedAddressAndEndsInTheSuccessOrder) {
  vm->setLoginMode(AuthViewModel::LoginMode::password);
  vm->setLoginEmail(" \tperson@example.com\t ");
  // The address is trimmed before it is sent, but spaces in a password are part of it and must
  // arrive unchanged.
  vm->setLoginPassword(" pass word ");
  journal.clear();
  vm->loginWithEmail();
  ASSERT_EQ(service->names(), QStringList{"login"});
  EXPECT_EQ(service->calls[0].arguments, (QStringList{"person@example.com", " pass word "}));
  // Loading ends before the toast, the signed-in flag is raised before the event and the handler,
  // and the form is emptied only after the handler has run. There is no step entry because this
  // test stays on the page it started on.
  EXPECT_EQ(journal, (QStringList{"loading", "loaded", "toast:authVM.loginSuccess", "isLoggedIn",
                                  "event:user_login_success", "onLoginSuccess:uid-42:email", "reset", "dismiss"}));
  EXPECT_EQ(analytics.events.back().second.value("login_type"), "email_password");
  EXPECT_EQ(analytics.userIDs.back(), std::optional<QString>("uid-42"));
  EXPECT_TRUE(settings.boolValue(AppSettings::Key::authHasPassword));
  EXPECT_EQ(vm->loginMode(), AuthViewModel::LoginMode::password);  // reset reads the flag written above
}

TEST_F(AuthViewModelTest, TheModeReadWhenTheRequestStartsDecidesEndpointAndLoginType) {
  vm->setLoginEmail("person@example.com");
  vm->setLoginCode("123456");
  vm->setLoginPassword("pw");
  // Holding the request gives the test time to switch the mode while the login is in flight. The
  // endpoint and the reported login type must both come from the mode at the start.
  service->hold = true;
  vm->loginWithEmail();  // code mode (no stored password)
  vm->setLoginMode(AuthViewModel::LoginMode::password);
  service->release();
  EXPECT_EQ(service->names(), QStringList{"loginWithCode"});
  EXPECT_EQ(service->calls[0].arguments, (QStringList{"person@example.com", "123456", "macstore"}));
  ASSERT_FALSE(analytics.events.empty());
  EXPECT_EQ(analytics.events.back().second.value("login_type"), "email_code");
  // A login by code says nothing about whether the account has a password, so the flag stays
  // absent instead of being set to false.
  EXPECT_FALSE(settings.contains(AppSettings::Key::authHasPassword));
}

TEST_F(AuthViewModelTest, RegistrationStoresTheMethodBeforeTheHandlerAndKeepsTheInvitationForIt) {
  vm->setRegisterCredentials({"new@example.com", "654321", "INVITE1"});
  QString invitationSeen;
  // The null receiver and slot act as wildcards and remove every connection to this signal.
  // Without this the fixture's handler would add a second "onLoginSuccess" entry to the journal.
  QObject::disconnect(&*vm, &AuthViewModel::loginSuccess, nullptr, nullptr);  // this test's own record instead
  QObject::connect(&*vm, &AuthViewModel::loginSuccess, [&](const TokenResponse&) {
    journal.append("onLoginSuccess:" + settings.text(AppSettings::Key::authLoginMethod).value_or("-"));
    // Handlers may read the invitation code during the signal. Clearing the registration form any
    // earlier would hand them an empty code.
    invitationSeen = vm->registerCredentials().invitationCode;
  });
  vm->goTo(Step::emailRegister);
  journal.clear();
  vm->registerAccount();
  EXPECT_EQ(service->calls[0].arguments, (QStringList{"new@example.com", "654321", "macstore"}));
  // No "reset" appears, because the login form was empty all along. "step:entry" does appear,
  // because the test had moved to the registration page.
  EXPECT_EQ(journal, (QStringList{"loading", "loaded", "toast:authVM.registerSuccess", "isLoggedIn",
                                  "event:user_login_success", "onLoginSuccess:email", "step:entry", "dismiss"}));
  EXPECT_EQ(invitationSeen, "INVITE1");
  EXPECT_TRUE(vm->registerCredentials().invitationCode.isEmpty());
}

// One row of the failure table. The error is a function, so the exception is created inside the
// running test; reason is the value expected in the analytics event.
struct FailureCase {
  const char* name;
  std::function<std::exception_ptr()> error;
  QString toast;
  QString reason;
};

class LoginFailureTest : public AuthViewModelTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoginFailureTest, ShowsTheFailureRuleAndReportsTheReason) {
  // The fields are address, password and code. The empty password does no harm, since without a
  // stored password flag the login runs in code mode.
  vm->setLoginCredentials({"a@b.cc", "", "1234"});
  service->failNext(GetParam().error());
  vm->loginWithEmail();
  EXPECT_EQ(toastText(), GetParam().toast);
  // An assertion rather than an expectation, since the following lines index the first event.
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].first, "error_login_failed");
  EXPECT_EQ(analytics.events[0].second.value("fail_reason_code"), GetParam().reason);
  EXPECT_FALSE(vm->isLoggedIn());
  EXPECT_FALSE(vm->isLoading());
  EXPECT_EQ(vm->loginCredentials().verificationCode, "1234");  // left for another try
  EXPECT_FALSE(settings.contains(AppSettings::Key::authLoginMethod));
}

// A detail text from the service is shown as it is; without one the user gets the general failure
// text. The reason is the HTTP status as text, such as "429", then "unknown" if there is no
// status, or "network" if the request failed in transport.
INSTANTIATE_TEST_SUITE_P(
    Rows, LoginFailureTest,
    ::testing::Values(
        FailureCase{"detail",
                    [] { return std::make_exception_ptr(APIError("weird_code", std::nullopt, "Try later", 429)); },
                    "Try later", "429"},
        FailureCase{"unknown_code_without_detail",
                    [] { return std::make_exception_ptr(APIError("weird_code", std::nullopt, std::nullopt, 400)); },
                    "authVM.loginFailed", "400"},
        FailureCase{"no_status", [] { return std::make_exception_ptr(APIError("weird_code")); }, "authVM.loginFailed",
                    "unknown"},
        FailureCase{
            "transport",
            [] { return std::make_exception_ptr(NetworkError(QNetworkReply::ConnectionRefusedError, "refused")); },
            "authVM.networkError", "network"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike a login, a failed code request shows the service's own error code when there is no
// detail, and reports no analytics event. The countdown does not start, so the user can ask again
// at once.
TEST_F(AuthViewModelTest, AFailedCodeRequestFallsBackToTheRawErrorCode) {
  service->failNext(std::make_exception_ptr(APIError("rate_limited_xyz", std::nullopt, std::nullopt, 429)));
  vm->sendLoginCode("a@b.cc");
  EXPECT_EQ(toastText(), "rate_limited_xyz");
  EXPECT_FALSE(vm->isCodeSending());
  EXPECT_EQ(vm->codeCountdown(), 0);
  EXPECT_TRUE(analytics.events.empty());
}

TEST_F(AuthViewModelTest, OneCountdownServesEveryPageAndSurvivesResetAndDismiss) {
  settings.setText(AppSettings::Key::appLanguage, "English");
  // The sending flag can only be observed while the request is pending.
  service->hold = true;
  vm->sendLoginCode("  a@b.cc ");
  EXPECT_TRUE(vm->isCodeSending());
  service->release();
  EXPECT_EQ(service->calls[0].arguments, (QStringList{"a@b.cc", "en-US", "macstore"}));
  EXPECT_EQ(toastText(), "authVM.codeSentToast");
  EXPECT_EQ(toast()->type, ToastType::success);
  EXPECT_EQ(vm->codeCountdown(), 60);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(vm->codeCountdown(), 59);
  // Leaving the page must not shorten the wait. The counter stands at 59 here, and 58 more seconds
  // bring it to 1, as if nothing had been reset.
  vm->resetForms();
  vm->dismiss(true);
  clock.advance(std::chrono::seconds(58));
  EXPECT_EQ(vm->codeCountdown(), 1);
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(vm->codeCountdown(), 0);
  clock.advance(std::chrono::seconds(1));  // the tick after zero stops the timer
  // Lets queued work finish before the timers are counted, so that a timer left running would show
  // up.
  drainMainQueue();
  EXPECT_EQ(clock.pendingTimers(), 0);

  // From here on requests have to finish at once again, because the countdown starts on success.
  service->hold = false;
  vm->setForgotEmail("a@b.cc");
  vm->forgotPassword();  // the reset page restarts the same counter
  EXPECT_EQ(vm->codeCountdown(), 60);
  EXPECT_EQ(toastText(), "authVM.resetSent");
  clock.advance(std::chrono::seconds(3));
  EXPECT_EQ(vm->codeCountdown(), 57);
}

TEST_F(AuthViewModelTest, ASuccessfulResetLandsOnTheLoginPageSignedOutWithTheCountdownRunning) {
  vm->setForgotEmail("a@b.cc");
  vm->forgotPassword();
  validReset(*vm);
  vm->goTo(Step::forgotPassword);
  // Connected after goTo() above, so the count covers just the move made by the successful reset.
  int animated = 0;
  QObject::connect(vm.get(), &AuthViewModel::stepAnimated, [&] { ++animated; });
  vm->confirmResetPassword();
  // The repeated password is compared locally and not sent, which leaves three arguments.
  EXPECT_EQ(service->calls.last().arguments, (QStringList{"a@b.cc", "123456", "secret1"}));
  EXPECT_EQ(toastText(), "authVM.resetSuccess");
  EXPECT_EQ(vm->step(), Step::emailLogin);
  EXPECT_EQ(animated, 1);
  EXPECT_EQ(vm->forgotCredentials(), ForgotPasswordCredentials{});
  EXPECT_FALSE(vm->isLoggedIn());
  // The clock has not moved since the reset code was requested, so 60 shows that confirming the
  // new password did not stop or clear the countdown.
  EXPECT_EQ(vm->codeCountdown(), 60);
  clock.advance(std::chrono::seconds(2));
  EXPECT_EQ(vm->codeCountdown(), 58);
}

TEST_F(AuthViewModelTest, ADismissDoesNotCancelTheRequestInFlight) {
  vm->setLoginCredentials({"a@b.cc", "", "1234"});
  vm->goTo(Step::emailLogin);
  // Gives the dismissal a toast to remove; otherwise the journal would have no "toast:none".
  toasts->show("old", ToastType::info);
  service->hold = true;
  vm->loginWithEmail();
  journal.clear();
  vm->dismiss(true);
  // The form is emptied, the toast removed and the page changed before listeners are told to
  // close. "loaded" is absent because the request is still running.
  EXPECT_EQ(journal, (QStringList{"reset", "toast:none", "step:entry", "dismiss"}));
  EXPECT_EQ(vm->loginCredentials(), LoginCredentials{});
  journal.clear();
  service->release();
  // The late answer still signs the user in and asks for dismissal a second time, so a listener
  // must cope with a sheet that is already closed. The form and the page were reset before, so
  // they add no entries.
  EXPECT_EQ(journal, (QStringList{"loaded", "toast:authVM.loginSuccess", "isLoggedIn", "event:user_login_success",
                                  "onLoginSuccess:uid-42:email", "dismiss"}));
  EXPECT_TRUE(vm->isLoggedIn());
}

// One row for restoring a session: stored is the keychain item, or none at all; failRead makes the
// keychain refuse the read; found is the expected outcome.
struct RestoreCase {
  const char* name;
  std::optional<QString> stored;
  bool failRead;
  bool found;
};

class RestoreSessionTest : public AuthViewModelTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreSessionTest, ReturnsAStoredTokenAndLogsOnlyWhetherThereIsOne) {
  if (GetParam().stored) keychain->items[KeychainManaging::Key::token] = *GetParam().stored;
  // A keychain that cannot be read counts as one without a token: restoreSession() returns nothing
  // and does not throw, so the app can go on to sign-in.
  keychain->failLoads = GetParam().failRead;
  LogCapture capture;
  const auto token = vm->restoreSession();
  EXPECT_EQ(token.has_value(), GetParam().found);
  EXPECT_EQ(vm->isLoggedIn(), GetParam().found);
  const QStringList lines = capture.linesContaining("=== DIAG restoreSession");
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "=== DIAG restoreSession begin ===");
  // The duration has exactly one decimal, so "12.3ms" matches and "12.34ms" does not. The rest of
  // the line may tell that a token exists, but not what it is.
  EXPECT_TRUE(QRegularExpression(GetParam().found ? R"(^=== DIAG restoreSession end \(\d+\.\dms, token found\) ===$)"
                                                  : R"(^=== DIAG restoreSession end \(\d+\.\dms, token nil\) ===$)")
                  .match(lines[1])
                  .hasMatch())
      << lines[1].toStdString();
  for (const QString& line : capture.lines()) EXPECT_FALSE(line.contains("stored-token-secret"));
}

// An empty stored token counts as no token. In the last row a token is present but unreadable,
// which separates a failed read from a missing item.
INSTANTIATE_TEST_SUITE_P(Rows, RestoreSessionTest,
                         ::testing::Values(RestoreCase{"found", QString("stored-token-secret"), false, true},
                                           RestoreCase{"empty", QString(""), false, false},
                                           RestoreCase{"missing", std::nullopt, false, false},
                                           RestoreCase{"read_fails", QString("stored-token-secret"), true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Finding no token is not a sign-out: restoreSession() leaves a flag that is already raised alone.
TEST_F(AuthViewModelTest, RestoringWithoutATokenLeavesASignedInFlagAsItWas) {
  vm->setLoggedIn(true);
  EXPECT_FALSE(vm->restoreSession());
  EXPECT_TRUE(vm->isLoggedIn());
}

TEST_F(AuthViewModelTest, StoredLoginMethodAndLanguageCode) {
  // The match is exact, including case: "Apple" falls back to e-mail just as the unknown "wechat"
  // and an absent value do.
  const QList<QPair<std::optional<QString>, AuthViewModel::LoginMethod>> methods = {
      {std::nullopt, AuthViewModel::LoginMethod::email}, {"email", AuthViewModel::LoginMethod::email},
      {"google", AuthViewModel::LoginMethod::google},    {"apple", AuthViewModel::LoginMethod::apple},
      {"Apple", AuthViewModel::LoginMethod::email},      {"wechat", AuthViewModel::LoginMethod::email}};
  for (const auto& [stored, expected] : methods) {
    if (stored)
      settings.setText(AppSettings::Key::authLoginMethod, *stored);
    else
      settings.remove(AppSettings::Key::authLoginMethod);
    EXPECT_EQ(AuthViewModel::currentLoginMethod(settings), expected) << stored.value_or("absent").toStdString();
  }
  // Only the exact text "English" gives "en-US" here. Traditional Chinese is sent as "zh-CN",
  // although the terms and privacy links do tell it apart.
  const QList<QPair<std::optional<QString>, QString>> languages = {{std::nullopt, "zh-CN"},
                                                                   {"English", "en-US"},
                                                                   {"繁体中文", "zh-CN"},
                                                                   {"简体中文", "zh-CN"},
                                                                   {"english", "zh-CN"}};
  for (const auto& [stored, expected] : languages) {
    if (stored)
      settings.setText(AppSettings::Key::appLanguage, *stored);
    else
      settings.remove(AppSettings::Key::appLanguage);
    // The same view model answers for each row, so the language is read from the settings on every
    // call and not kept from construction.
    EXPECT_EQ(vm->apiLangCode(), expected) << stored.value_or("absent").toStdString();
  }
}

TEST_F(AuthViewModelTest, TheSavedInvitationCodeFillsOnlyAnEmptyField) {
  vm->prefillInvitationCode();  // nothing stored
  EXPECT_EQ(vm->registerCredentials().invitationCode, "");
  settings.setText(AppSettings::Key::inviteSavedCode, "");
  vm->prefillInvitationCode();
  EXPECT_EQ(vm->registerCredentials().invitationCode, "");
  settings.setText(AppSettings::Key::inviteSavedCode, " SAVED1");
  vm->prefillInvitationCode();
  EXPECT_EQ(vm->registerCredentials().invitationCode, " SAVED1");  // unchanged, not trimmed
  vm->setRegisterInvitationCode(" ");                              // whitespace counts as typed
  vm->prefillInvitationCode();
  EXPECT_EQ(vm->registerCredentials().invitationCode, " ");
}

// The links use shorter codes than the service requests: "en" instead of "en-US", and "zh-TW" for
// Traditional Chinese.
TEST_F(AuthViewModelTest, TermsLinksCarryTheStoredLanguage) {
  settings.setText(AppSettings::Key::appLanguage, "English");
  EXPECT_TRUE(vm->termsPageURL().endsWith("/terms?lang=en")) << vm->termsPageURL().toStdString();
  settings.setText(AppSettings::Key::appLanguage, "繁体中文");
  EXPECT_TRUE(vm->privacyPageURL().endsWith("/privacy?lang=zh-TW")) << vm->privacyPageURL().toStdString();
}

// Apple and Google through the coordinator, with the browser half completed by hand.

TEST_F(AuthViewModelTest, AppleSignInEndsInTheProviderSuccessOrder) {
  LogCapture capture;
  // Moves away from the first page, so that the return to it shows up as "step:entry" in the
  // journal.
  vm->goTo(Step::emailLogin);
  vm->startThirdPartySignIn(ThirdPartyProvider::apple);
  EXPECT_TRUE(vm->isAppleLoading());
  ASSERT_EQ(runner->starts.size(), 1);
  journal.clear();
  // The return is built from the recorded start, so it answers that very request. The name is
  // passed on as the raw JSON text, without being parsed on the way.
  runner->deliver(appleReturn(*runner, clock.now(), "apple-sub-1", R"({"name":{"firstName":"Ada","lastName":"L"}})"));
  drainMainQueue();
  ASSERT_EQ(service->names(), QStringList{"loginWithApple"});
  // The service must get the same nonce that went into the authorization URL, since it ties the
  // returned token to this request.
  EXPECT_EQ(service->calls[0].arguments[1], queryValue(runner->starts[0].authorizationURL, "nonce"));
  EXPECT_EQ(service->calls[0].user, QString(R"({"name":{"firstName":"Ada","lastName":"L"}})"));
  // The provider's busy flag falls last, after the dismissal, and the general loading flag does
  // not change at all. An e-mail login does the opposite and ends its loading before the toast.
  EXPECT_EQ(journal, (QStringList{"toast:authVM.loginSuccess", "isLoggedIn", "event:user_login_success",
                                  "onLoginSuccess:uid-42:apple", "step:entry", "dismiss", "busy:00"}));
  EXPECT_EQ(analytics.events.back().second.value("login_type"), "apple");
  const QStringList lines = capture.lines();
  const auto success = lines.indexOf("=== 三方登录成功: apple uid=uid-42 ===");
  EXPECT_GE(success, 0);
  EXPECT_LT(lines.indexOf("=== 三方登录开始: apple ==="), success);
  EXPECT_LT(success, lines.indexOf("set auth.loginMethod = apple"));  // logged before the method is stored
}

// One busy provider blocks both, because they share a single browser receiver. The refused calls
// leave the running Apple attempt and its flag as they were.
TEST_F(AuthViewModelTest, ASecondSignInIsRefusedWhileEitherProviderIsBusy) {
  vm->startThirdPartySignIn(ThirdPartyProvider::apple);
  vm->startThirdPartySignIn(ThirdPartyProvider::google);
  vm->startThirdPartySignIn(ThirdPartyProvider::apple);
  EXPECT_EQ(runner->starts.size(), 1);
  EXPECT_TRUE(vm->isAppleLoading());
  EXPECT_FALSE(vm->isGoogleLoading());
}

TEST_F(AuthViewModelTest, GivingUpOnTheBrowserIsSilentAndTheNextAttemptStarts) {
  LogCapture capture;
  vm->startThirdPartySignIn(ThirdPartyProvider::google);
  // Giving up is the user's own choice and no failure, so it leaves one log line but no toast and
  // no event. The busy flag must fall, or the next attempt would be refused.
  vm->cancelThirdPartyWaiting();
  drainMainQueue();
  EXPECT_FALSE(vm->isGoogleLoading());
  EXPECT_FALSE(toast());
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_EQ(capture.linesContaining("=== 三方登录取消 (用户主动) ===").size(), 1);
  vm->startThirdPartySignIn(ThirdPartyProvider::google);
  EXPECT_EQ(runner->starts.size(), 2);
}

TEST_F(AuthViewModelTest, CoordinatorFailuresBecomeToastsWithoutAnalytics) {
  LogCapture capture;
  // Fails before the browser is opened, which is why no start is recorded. The toast shows the
  // general key, while the exact cause goes to the log.
  googleConfigError = ThirdPartyAuthError::configMissing("Info.plist 缺少 GoogleOAuthClientID");
  vm->startThirdPartySignIn(ThirdPartyProvider::google);
  drainMainQueue();
  EXPECT_EQ(toastText(), "thirdParty.configMissing");
  EXPECT_FALSE(vm->isGoogleLoading());
  EXPECT_TRUE(runner->starts.isEmpty());
  EXPECT_EQ(capture
                .linesContaining("=== 三方登录失败: thirdParty.configMissing \u2014 config missing: Info.plist 缺少 "
                                 "GoogleOAuthClientID ===")
                .size(),
            1);

  vm->startThirdPartySignIn(ThirdPartyProvider::apple);
  // Starts from a valid return and changes the state alone, so nothing else can be the cause of
  // the refusal. The old item is removed first because addQueryItem() appends and would leave two.
  QUrl tampered = appleReturn(*runner, clock.now());
  QUrlQuery query(tampered);
  query.removeQueryItem("state");
  query.addQueryItem("state", "tampered");
  tampered.setQuery(query);
  runner->deliver(tampered);
  drainMainQueue();
  EXPECT_EQ(toastText(), "thirdParty.stateMismatch");
  EXPECT_FALSE(vm->isAppleLoading());
  EXPECT_TRUE(analytics.events.empty());
  // A return with the wrong state is dropped before its token reaches the service.
  EXPECT_TRUE(service->calls.isEmpty());
}

TEST_F(AuthViewModelTest, AServiceRefusalOfTheProviderTokenIsReportedLikeALoginFailure) {
  // Set before the sign-in starts, and used up by the Apple login, the first service call of this
  // test. From there the error follows the same rules as a failed e-mail login, event included.
  service->failNext(std::make_exception_ptr(APIError("oauth_token_invalid", std::nullopt, std::nullopt, 401)));
  vm->startThirdPartySignIn(ThirdPartyProvider::apple);
  runner->deliver(appleReturn(*runner, clock.now()));
  drainMainQueue();
  EXPECT_EQ(toastText(), "authVM.loginFailed");
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].second.value("fail_reason_code"), "401");
  EXPECT_FALSE(vm->isAppleLoading());
  EXPECT_FALSE(vm->isLoggedIn());
  EXPECT_FALSE(settings.contains(AppSettings::Key::authLoginMethod));
}

TEST_F(AuthViewModelTest, ASignInFinishingAfterTheSheetClosedStillSignsIn) {
  vm->startThirdPartySignIn(ThirdPartyProvider::apple);
  vm->dismiss(true);
  // Closing the sheet leaves the receiver listening, so a user who finishes in the browser
  // afterwards is still signed in.
  EXPECT_TRUE(runner->isOpen());
  journal.clear();
  runner->deliver(appleReturn(*runner, clock.now()));
  drainMainQueue();
  EXPECT_TRUE(vm->isLoggedIn());
  EXPECT_TRUE(journal.contains("dismiss"));
}

TEST_F(AuthViewModelTest, TheCallbackNotificationForwardsOnlyURLs) {
  vm->startThirdPartySignIn(ThirdPartyProvider::apple);
  const QUrl url = appleReturn(*runner, clock.now());
  // A QVariant could convert this text to a URL, but the view model goes by the type it holds.
  // Ignoring it does not end the attempt, so the same address sent as a URL below still completes
  // it.
  vm->handleThirdPartyAuthCallback(QVariant(url.toString()));  // a text, not a URL
  drainMainQueue();
  EXPECT_TRUE(service->calls.isEmpty());
  vm->handleThirdPartyAuthCallback(QVariant(url));
  drainMainQueue();
  EXPECT_EQ(service->names(), QStringList{"loginWithApple"});
  EXPECT_TRUE(vm->isLoggedIn());
}

TEST_F(AuthViewModelTest, NoEmailFlowLogsItsSecrets) {
  // Capturing starts before the first secret is entered, so that the setters are covered as well
  // as the requests.
  LogCapture capture;
  vm->setLoginCredentials({"person@example.com", "pw-secret-1", ""});
  vm->setLoginMode(AuthViewModel::LoginMode::password);
  vm->loginWithEmail();
  vm->setRegisterCredentials({"new@example.com", "code-secret-2", "INV"});
  vm->registerAccount();
  vm->setForgotCredentials({"person@example.com", "code-secret-3", "pw-secret-4", "pw-secret-4"});
  vm->confirmResetPassword();
  // Proves that all three requests were really made; had a form been refused early, a log without
  // secrets would mean little.
  ASSERT_EQ(service->calls.size(), 3);
  for (const QString& line : capture.lines()) {
    for (const char* secret : {"pw-secret-1", "code-secret-2", "code-secret-3", "pw-secret-4", "session-token-secret",
                               "session-key-secret"}) {
      EXPECT_FALSE(line.contains(QLatin1String(secret))) << line.toStdString();
    }
  }
}

}  // namespace
