#pragma once

// The real sign-in view model for QML tests, on the unit tests' fakes: the account service (which
// can hold its replies), the keychain, analytics, a browser that never returns and a fake clock;
// its messages go to the app's toast (`toasts`) as the app sends them. `reset` brings a fresh view
// model into a state the way a person would get there.
#include "API/APIError.h"
#include "API/AppSettings.h"
#include "Platform/fake/FakeClock.h"
#include "Platform/fake/FakeRedirectReceiver.h"
#include "SignIn/AuthViewModel.h"
#include "SignIn/ThirdPartySignInCoordinator.h"
#include "SignIn/UserDefaultsAppleUserCache.h"

#include "support/FakeAuthService.h"
#include "support/InMemoryKeychain.h"
#include "support/RecordingAnalytics.h"
#include "support/SignInToasts.h"

#include "SignInTestSupport.h"

#include <QMetaProperty>
#include <QObject>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class AuthViewModelRig : public QObject {
  Q_OBJECT
  Q_PROPERTY(AuthViewModel* auth READ auth NOTIFY rebuilt)
  Q_PROPERTY(ToastChannel* toasts READ toasts NOTIFY rebuilt)

 public:
  ~AuthViewModelRig() override { tearDown(); }

  AuthViewModel* auth() const { return m_vm.get(); }
  ToastChannel* toasts() const { return m_toasts.get(); }

  // `state` holds the view model's writable properties by name, and: step and loginMode
  // (AuthViewModel enums); savedCode (the invitation code bound before); codeCountdown (a code
  // sent that many seconds short of a minute ago); isLoading (the filled login form submitted, its
  // reply held); isCodeSending (a registration code asked for, its reply held); isGoogleLoading
  // (the Google sign-in waiting for the browser).
  Q_INVOKABLE void reset(const QVariantMap& state) {
    tearDown();
    m_settings = std::make_unique<AppSettings>(m_dir.filePath(QStringLiteral("settings-%1.ini").arg(++m_runs)));
    m_clock = std::make_unique<FakeClock>();
    m_service = std::make_shared<FakeAuthService>();
    m_runner = std::make_shared<FakeRedirectReceiver>();
    m_coordinator = std::make_shared<ThirdPartySignInCoordinator>(
        m_runner, GoogleOAuthClient(nullptr, QUrl()), [] { return testGoogleConfig(); },
        [] { return testAppleConfig(); }, std::make_shared<UserDefaultsAppleUserCache>(*m_settings), *m_clock,
        testEndpoints());
    if (state.contains(QStringLiteral("savedCode")))
      m_settings->setText(AppSettings::Key::inviteSavedCode, state.value(QStringLiteral("savedCode")).toString());
    m_vm = std::make_unique<AuthViewModel>(m_service, std::make_shared<InMemoryKeychain>(), m_analytics, m_coordinator,
                                           *m_settings, *m_clock);
    m_toasts = std::make_unique<ToastChannel>(*m_clock);
    feedToasts(*m_vm, *m_toasts);

    for (auto it = state.begin(); it != state.end(); ++it) {
      const QMetaProperty property =
          m_vm->metaObject()->property(m_vm->metaObject()->indexOfProperty(qPrintable(it.key())));
      if (property.isValid() && property.isWritable()) property.write(m_vm.get(), it.value());
    }
    if (state.contains(QStringLiteral("step")))
      m_vm->goTo(static_cast<AuthViewModel::AuthStep>(state.value(QStringLiteral("step")).toInt()));
    if (state.contains(QStringLiteral("codeCountdown"))) {
      m_vm->sendLoginCode(QStringLiteral("person@example.com"));
      drainMainQueue();
      advanceSeconds(60 - state.value(QStringLiteral("codeCountdown")).toInt());
    }
    if (state.value(QStringLiteral("isLoading")).toBool()) {
      m_service->hold = true;
      m_vm->loginWithEmail();
    }
    if (state.value(QStringLiteral("isCodeSending")).toBool()) {
      m_service->hold = true;
      m_vm->sendVerificationCode(m_vm->registerEmail());
    }
    if (state.value(QStringLiteral("isGoogleLoading")).toBool())
      m_vm->startThirdPartySignIn(ThirdPartyProvider::google);
    drainMainQueue();
    emit rebuilt();
  }

  // Account-service calls of that name so far ("login", "loginWithCode", "sendLoginCode",
  // "resetPassword", "confirmResetPassword", ...).
  Q_INVOKABLE int calls(const QString& name) const { return static_cast<int>(m_service->names().count(name)); }
  // Browser sign-ins started so far.
  Q_INVOKABLE int browserStarts() const { return static_cast<int>(m_runner->starts.size()); }
  // From now on every reply waits until release().
  Q_INVOKABLE void holdReplies() { m_service->hold = true; }
  // The next reply fails (the service answered nonsense).
  Q_INVOKABLE void failNextReply() { m_service->failNext(std::make_exception_ptr(APIError::invalidResponse())); }
  Q_INVOKABLE void release() {
    m_service->hold = false;
    m_service->release();
  }
  Q_INVOKABLE void advanceSeconds(int seconds) { m_clock->advance(std::chrono::seconds(seconds)); }
  // A message in the app's toast, as any part could post one.
  Q_INVOKABLE void showToast(const QString& text) { m_toasts->show(text, ToastType::error); }

 signals:
  void rebuilt();

 private:
  void tearDown() {
    if (m_service) release();  // no reply is left waiting in a suspended call
    m_vm.reset();
    m_toasts.reset();
    m_coordinator.reset();
    drainMainQueue();
  }

  QTemporaryDir m_dir;
  int m_runs = 0;
  std::unique_ptr<AppSettings> m_settings;
  std::unique_ptr<FakeClock> m_clock;
  std::shared_ptr<FakeAuthService> m_service;
  std::shared_ptr<FakeRedirectReceiver> m_runner;
  std::shared_ptr<ThirdPartySignInCoordinator> m_coordinator;
  RecordingAnalytics m_analytics;
  std::unique_ptr<ToastChannel> m_toasts;
  std::unique_ptr<AuthViewModel> m_vm;
};
