#pragma once

#include "Platform/RedirectReceiver.h"
#include "SignIn/AppleOAuthConfig.h"
#include "SignIn/GoogleOAuthClient.h"
#include "SignIn/GoogleOAuthConfig.h"
#include "SignIn/OAuthEndpoints.h"
#include "SignIn/PKCE.h"
#include "SignIn/ThirdPartyAuthError.h"
#include "SignIn/ThirdPartyCredential.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class AppSettings;
class AppleUserCacheStoring;
class Clock;

using ThirdPartyResult = std::variant<ThirdPartyCredential, ThirdPartyAuthError>;

// Runs the browser half of sign-in with Google or Apple, one at a time, and turns it into a
// credential for the service or a typed error. Never talks to the service. Main thread only.
//
// States: idle (no completion held) and in flight (a completion held, per-sign-in state set).
// Every way out of a sign-in goes through finish(), which calls the completion at most once.
class ThirdPartySignInCoordinator final : public QObject,
                                          public std::enable_shared_from_this<ThirdPartySignInCoordinator> {
  Q_OBJECT

 public:
  using Completion = std::function<void(const ThirdPartyResult&)>;
  using Logger = std::function<void(const QString&)>;
  template <typename Config>
  using ConfigProvider = std::function<Config()>;  // throws ThirdPartyAuthError or anything else

  ThirdPartySignInCoordinator(std::shared_ptr<RedirectReceiver> runner, GoogleOAuthClient googleClient,
                              ConfigProvider<GoogleOAuthConfig> googleConfigProvider,
                              ConfigProvider<AppleOAuthConfig> appleConfigProvider,
                              std::shared_ptr<AppleUserCacheStoring> appleUserCache, const Clock& clock,
                              OAuthEndpoints endpoints = OAuthEndpoints::build(), Logger logger = {});
  ~ThirdPartySignInCoordinator() override;
  Q_DISABLE_COPY_MOVE(ThirdPartySignInCoordinator)

  // The application's coordinator: the bundle's configuration, Google's token endpoint in an
  // ephemeral session, the Apple name cache in the user defaults, no logger.
  static std::shared_ptr<ThirdPartySignInCoordinator> makeDefault(std::shared_ptr<RedirectReceiver> runner,
                                                                  AppSettings& settings, const Clock& clock);
  // The bundle configuration as the providers read it; throws configMissing with `reason` when
  // the file cannot be read as a JSON object.
  static QVariantMap bundleInfo(const QString& reason);

  // The completion runs at most once, on the main thread; a failed start runs it before this returns.
  void signIn(ThirdPartyProvider provider, Completion completion);
  // Ends the sign-in in flight with userCancelled; harmless when idle.
  void cancel();
  // The person gave up waiting for the browser: the session ends as if its sheet were closed.
  void closeBrowserByUser();
  // A URL from the fallback channel (opened in the application); true when it was taken.
  bool handleCallbackURL(const QUrl& url);

  ThirdPartyProvider activeProvider() const { return m_activeProvider; }
  bool isInFlight() const { return static_cast<bool>(m_completion); }
  RedirectReceiver& runner() { return *m_runner; }

 private:
  void startGoogle();
  void startApple();
  QCoro::Task<> handleGoogleCallback(QUrl url);
  void handleAppleCallback(const QUrl& url);
  void handleRunnerResult(const WebAuthOutcome& result);
  void finish(const ThirdPartyResult& result);
  // Ends a callback step that threw: a typed error with its line, anything else as decodingFailed.
  void failStep(const QString& linePrefix, std::exception_ptr error);
  RedirectReceiver::Handler runnerHandler();
  void log(const QString& line) const;

  std::shared_ptr<RedirectReceiver> m_runner;
  GoogleOAuthClient m_googleClient;
  ConfigProvider<GoogleOAuthConfig> m_googleConfigProvider;
  ConfigProvider<AppleOAuthConfig> m_appleConfigProvider;
  std::shared_ptr<AppleUserCacheStoring> m_appleUserCache;
  const Clock& m_clock;
  OAuthEndpoints m_endpoints;
  Logger m_logger;

  ThirdPartyProvider m_activeProvider = ThirdPartyProvider::google;
  std::optional<QString> m_expectedState;
  std::optional<QString> m_expectedNonce;
  std::optional<PKCEPair> m_pkce;
  std::optional<GoogleOAuthConfig> m_googleConfig;
  std::optional<AppleOAuthConfig> m_appleConfig;
  Completion m_completion;
  quint64 m_signInID = 0;  // which sign-in a runner result belongs to
};
