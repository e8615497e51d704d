/*
 * Drives one browser sign-in from start to result. signIn() reads the provider's configuration,
 * stores fresh state and nonce, and opens the authorization URL through the runner. The return URL
 * comes back either as the runner's outcome or through handleCallbackURL(), and both lead to the
 * same per-provider callback step. Google's step exchanges a code for an ID token, while Apple's
 * finds the token in the URL itself. Both check the claims against the stored values and end in
 * finish(), which clears those values, so they must be set before the browser opens.
 */
#include "SignIn/ThirdPartySignInCoordinator.h"

#include "API/AppSettings.h"
#include "API/BundleConfiguration.h"
#include "API/Redaction.h"
#include "API/TextTrim.h"
#include "Platform/Clock.h"
#include "SignIn/AppleCallbackParser.h"
#include "SignIn/AppleIDTokenClaims.h"
#include "SignIn/AppleUserName.h"
#include "SignIn/IDTokenClaims.h"
#include "SignIn/OAuthCallbackParser.h"
#include "SignIn/UserDefaultsAppleUserCache.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace {

// Both providers' claims checks get this same tolerance along with the clock's time.
constexpr double tokenTolerance = 60;

// The first 12 characters and "…" when longer.
QString shortID(const QString& id) { return id.size() > 12 ? id.left(12) + QStringLiteral("…") : id; }

// The first 8 characters and the length; "(空)" for nothing.
QString shortened(const QString& text) {
  // The ellipsis and length are added even to short text: "abc" becomes "abc…(len 3)". Text of up
  // to 8 characters is thus shown whole.
  return text.isEmpty() ? QStringLiteral("(空)") : text.left(8) + QStringLiteral("…(len %1)").arg(text.size());
}

QString orDash(const QString& text) { return text.isEmpty() ? QStringLiteral("-") : text; }

}  // namespace

// Nothing is read or started here; the configuration providers run at each sign-in. The clock is
// kept by reference and must outlive the coordinator. The object must be owned by a shared_ptr,
// since the handlers and callback steps call weak_from_this() and shared_from_this().
ThirdPartySignInCoordinator::ThirdPartySignInCoordinator(std::shared_ptr<RedirectReceiver> runner,
                                                         GoogleOAuthClient googleClient,
                                                         ConfigProvider<GoogleOAuthConfig> googleConfigProvider,
                                                         ConfigProvider<AppleOAuthConfig> appleConfigProvider,
                                                         std::shared_ptr<AppleUserCacheStoring> appleUserCache,
                                                         const Clock& clock, OAuthEndpoints endpoints, Logger logger)
    : m_runner(std::move(runner)),
      m_googleClient(std::move(googleClient)),
      m_googleConfigProvider(std::move(googleConfigProvider)),
      m_appleConfigProvider(std::move(appleConfigProvider)),
      m_appleUserCache(std::move(appleUserCache)),
      m_clock(clock),
      m_endpoints(std::move(endpoints)),
      m_logger(std::move(logger)) {}

ThirdPartySignInCoordinator::~ThirdPartySignInCoordinator() = default;

// The file is read anew on each call. One that cannot be opened, does not parse or holds an array
// at the top all end in the same error.
QVariantMap ThirdPartySignInCoordinator::bundleInfo(const QString& reason) {
  QFile file(BundleConfiguration::main().path());
  if (!file.open(QIODevice::ReadOnly)) throw ThirdPartyAuthError::configMissing(reason);
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
  if (!document.isObject()) throw ThirdPartyAuthError::configMissing(reason);
  return document.object().toVariantMap();
}

std::shared_ptr<ThirdPartySignInCoordinator> ThirdPartySignInCoordinator::makeDefault(
    std::shared_ptr<RedirectReceiver> runner, AppSettings& settings, const Clock& clock) {
  // The endpoints are copied into the Apple lambda because it runs long after this function has
  // returned. Both lambdas read the bundle only when a sign-in starts, so a bad bundle fails that
  // sign-in and not the construction.
  const OAuthEndpoints endpoints = OAuthEndpoints::build();
  return std::make_shared<ThirdPartySignInCoordinator>(
      std::move(runner), GoogleOAuthClient(GoogleOAuthClient::makeEphemeralSession(), endpoints.googleTokenEndpoint),
      [] { return GoogleOAuthConfig::make(bundleInfo(QStringLiteral("读不到 Info.plist"))); },
      [endpoints] {
        return AppleOAuthConfig::make(bundleInfo(QStringLiteral("读不到 Info.plist (Apple 配置)")), endpoints);
      },
      std::make_shared<UserDefaultsAppleUserCache>(settings), clock, endpoints);
}

void ThirdPartySignInCoordinator::log(const QString& line) const {
  if (m_logger) m_logger(line);
}

void ThirdPartySignInCoordinator::signIn(ThirdPartyProvider provider, Completion completion) {
  // With a sign-in in flight, cancel() runs the old completion with userCancelled before the new
  // one is stored, so the earlier caller still gets its answer. When idle, only the runner is told
  // to drop whatever session it may still hold.
  if (m_completion) {
    log(QStringLiteral("WARN 上一次三方登录仍在进行, 先取消再发起 ") + displayName(provider));
    cancel();
  } else {
    m_runner->cancel();
  }
  m_activeProvider = provider;
  m_completion = std::move(completion);
  // The number must grow before the start functions run, because runnerHandler() captures it. A
  // handler made for sign-in 4 is then ignored once the number is 5.
  ++m_signInID;
  if (provider == ThirdPartyProvider::apple)
    startApple();
  else
    startGoogle();
}

// The runner is stopped even when no completion is held; only the log line and the result depend
// on one.
void ThirdPartySignInCoordinator::cancel() {
  m_runner->cancel();
  if (!m_completion) return;
  log(QStringLiteral("WARN 已取消三方登录 (") + displayName(m_activeProvider) + u')');
  finish(ThirdPartyAuthError::userCancelled());
}

// Unlike cancel(), this finishes nothing itself: the completion and the stored values stay until
// an outcome arrives.
void ThirdPartySignInCoordinator::closeBrowserByUser() { m_runner->closeByUser(); }

void ThirdPartySignInCoordinator::finish(const ThirdPartyResult& result) {
  // The completion is taken out and the stored values are cleared before it is called. The
  // coordinator is then already idle, so a completion that starts another sign-in does not have
  // its new state wiped. A second finish() for the same sign-in finds no completion and calls
  // nothing.
  auto completion = std::exchange(m_completion, nullptr);
  m_pkce.reset();
  m_expectedState.reset();
  m_expectedNonce.reset();
  m_googleConfig.reset();
  m_appleConfig.reset();
  if (completion) completion(result);
}

// The handler holds the coordinator weakly: the coordinator owns the runner, so a strong pointer
// kept by the runner would form a cycle.
RedirectReceiver::Handler ThirdPartySignInCoordinator::runnerHandler() {
  std::weak_ptr<ThirdPartySignInCoordinator> weak = weak_from_this();
  return [weak, signInID = m_signInID](const WebAuthOutcome& result) {
    const auto self = weak.lock();
    if (!self) return;
    // Queuing lets the runner's own call return before the result is handled, and the sign-in
    // number is compared only at that later moment.
    QMetaObject::invokeMethod(
        self.get(),
        [weak, signInID, result] {
          // A session's result that arrives after a newer sign-in started belongs to no one.
          if (auto self = weak.lock(); self && self->m_signInID == signInID) self->handleRunnerResult(result);
        },
        Qt::QueuedConnection);
  };
}

// Runs a configuration provider and turns its exception into a value. ThirdPartyAuthError is
// itself a std::exception, so it must be caught first to keep its kind. Whenever nullopt is
// returned `failure` has been set, which the callers rely on when they dereference it.
template <typename Config>
static std::optional<Config> readConfig(const std::function<Config()>& provider,
                                        std::optional<ThirdPartyAuthError>& failure) {
  try {
    return provider();
  } catch (const ThirdPartyAuthError& error) {
    failure = error;
  } catch (const std::exception& error) {
    failure = ThirdPartyAuthError::configMissing(QString::fromUtf8(error.what()));
  }
  return std::nullopt;
}

void ThirdPartySignInCoordinator::startGoogle() {
  std::optional<ThirdPartyAuthError> failure;
  const auto config = readConfig(m_googleConfigProvider, failure);
  // A configuration failure ends the sign-in here, before any browser session is started.
  if (!config) return finish(*failure);

  // 64 random bytes become 86 characters, within the 43 to 128 that PKCE allows. The state's 32
  // bytes become 43 characters.
  const QString verifier = PKCE::makeVerifier(64);
  const PKCEPair pkce{verifier, PKCE::challenge(verifier), QStringLiteral("S256")};
  const QString state = PKCE::makeVerifier(32);
  const QString nonce = NonceGenerator::generate();
  // The callback step compares the return against these members, so they are stored before the
  // runner starts. The verifier stays here until the exchange; the URL carries only its challenge.
  m_pkce = pkce;
  m_expectedState = state;
  m_expectedNonce = nonce;
  m_googleConfig = config;
  m_appleConfig.reset();

  QUrl url = m_endpoints.googleAuthorizationEndpoint;
  QUrlQuery query;
  query.setQueryItems({{QStringLiteral("client_id"), config->clientID},
                       {QStringLiteral("redirect_uri"), config->redirectURI},
                       {QStringLiteral("response_type"), QStringLiteral("code")},
                       {QStringLiteral("scope"), config->scopes.join(u' ')},
                       {QStringLiteral("code_challenge"), pkce.challenge},
                       {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
                       {QStringLiteral("state"), state},
                       {QStringLiteral("nonce"), nonce}});
  // This replaces the whole query, so one written into the configured endpoint would be lost.
  url.setQuery(query);

  log(QStringLiteral("STEP Google 授权 URL client=") + shortID(config->clientID) + QStringLiteral(" redirect=") +
      config->redirectURI);
  // The verifier is logged only through the redaction helper. The challenge may be shown in part,
  // as it travels in the URL anyway.
  log(QStringLiteral("INFO PKCE verifier=") + Redaction::opaque(verifier) + QStringLiteral(" challenge=") +
      shortened(pkce.challenge) + QStringLiteral(" method=S256"));
  log(QStringLiteral("INFO nonce=") + Redaction::opaque(nonce) +
      QStringLiteral(" (32 位 hex, 一次性; 已随授权请求交给 Google)"));
  // The reversed client id is a scheme of its own: every URL of it is Google's return.
  m_runner->start(url, config->callbackScheme, {}, runnerHandler());
}

// Follows the same order as startGoogle() but without PKCE: the token arrives in the return URL
// and no code is exchanged here.
void ThirdPartySignInCoordinator::startApple() {
  std::optional<ThirdPartyAuthError> failure;
  const auto config = readConfig(m_appleConfigProvider, failure);
  if (!config) return finish(*failure);

  const QString state = PKCE::makeVerifier(32);
  const QString nonce = NonceGenerator::generate();
  m_pkce.reset();
  m_expectedState = state;
  m_expectedNonce = nonce;
  m_appleConfig = config;
  m_googleConfig.reset();

  // The address comes from the Apple configuration, not directly from m_endpoints as Google's
  // does.
  QUrl url = config->authorizeURL;
  QUrlQuery query;
  query.setQueryItems(AppleAuthorizeURLBuilder::queryItems(*config, state, nonce));
  url.setQuery(query);

  log(QStringLiteral("STEP Apple 授权 URL client=") + shortID(config->serviceID) + QStringLiteral(" redirect=") +
      config->redirectURI);
  log(QStringLiteral(
      "INFO response_type=code id_token response_mode=form_post (带 name/email scope 时 form_post 是强制的)"));
  log(QStringLiteral("INFO nonce=") + Redaction::opaque(nonce) +
      QStringLiteral(" (32 位 hex, 一次性; 会写进 id_token 供后端比对)"));
  log(QStringLiteral("INFO 回跳: Apple POST 到跳板 ") + config->redirectURI + QStringLiteral(", 跳板 302/303 到 ") +
      config->callbackScheme + QStringLiteral("://oauth/apple, 由 ") + config->callbackScheme +
      QStringLiteral(" scheme 接住"));
  // "zelvo" is also the scheme of the payment and account-deletion returns.
  m_runner->start(url, config->callbackScheme, &AppleCallbackParser::matches, runnerHandler());
}

// A failure ends the sign-in at once, either as a cancellation or as a network error with the
// runner's code and message. A URL goes on to the provider's callback step.
void ThirdPartySignInCoordinator::handleRunnerResult(const WebAuthOutcome& result) {
  if (const auto* failure = std::get_if<WebAuthFailure>(&result)) {
    if (failure->userCancelled) {
      log(QStringLiteral("WARN 用户取消授权 (或系统会话被中断)"));
      return finish(ThirdPartyAuthError::userCancelled());
    }
    const auto error = ThirdPartyAuthError::network(failure->code, failure->message);
    log(QStringLiteral("ERROR 授权会话失败: ") + error.logText());
    return finish(error);
  }
  const QUrl url = std::get<QUrl>(result);
  // The queued step holds a strong pointer, so the coordinator lives at least until that step has
  // run.
  auto self = shared_from_this();
  QMetaObject::invokeMethod(
      this,
      [self, url] {
        if (self->m_activeProvider == ThirdPartyProvider::apple)
          self->handleAppleCallback(url);
        else
          self->handleGoogleCallback(url);
      },
      Qt::QueuedConnection);
}

// False means the URL was not taken and the sign-in, if there is one, goes on waiting. True means
// only that a callback step was queued; that step may still end in an error.
bool ThirdPartySignInCoordinator::handleCallbackURL(const QUrl& url) {
  if (!m_completion) return false;
  auto self = shared_from_this();
  if (m_activeProvider == ThirdPartyProvider::apple) {
    if (!AppleCallbackParser::matches(url)) return false;
    // Only scheme, host and path are logged, because the query carries the code or token.
    log(QStringLiteral("STEP 兜底通道收到 Apple 回跳: ") +
        TextTrim::forLog(orDash(url.scheme()) + QStringLiteral("://") + url.host() + url.path()));
    QMetaObject::invokeMethod(
        this, [self, url] { self->handleAppleCallback(url); }, Qt::QueuedConnection);
    return true;
  }
  // Schemes are compared in lower case because QUrl lower-cases its own, while the configured one
  // may be written in mixed case.
  if (url.scheme().isEmpty() || !m_googleConfig || url.scheme().toLower() != m_googleConfig->callbackScheme.toLower()) {
    return false;
  }
  log(QStringLiteral("STEP 兜底通道收到 Google 回跳: ") +
      TextTrim::forLog(orDash(url.scheme()) + u':' + url.host() + url.path()));
  QMetaObject::invokeMethod(
      this, [self, url] { self->handleGoogleCallback(url); }, Qt::QueuedConnection);
  return true;
}

void ThirdPartySignInCoordinator::failStep(const QString& linePrefix, std::exception_ptr error) {
  try {
    // Rethrowing is the way to get the type back out of an exception_ptr, which must not be null
    // here. The typed catch has to stand before the std::exception one.
    std::rethrow_exception(error);
  } catch (const ThirdPartyAuthError& failure) {
    log(linePrefix + failure.logText());
    finish(failure);
  } catch (const std::exception& other) {
    finish(ThirdPartyAuthError::decodingFailed(QString::fromUtf8(other.what())));
  }
}

// The URL is taken by value because the coroutine can be suspended after its caller's copy is
// gone.
QCoro::Task<> ThirdPartySignInCoordinator::handleGoogleCallback(QUrl url) {
  auto self = shared_from_this();  // the step keeps the coordinator until it ends
  // finish() clears the configuration, so a second return URL after the sign-in has ended stops
  // here, and the finish() below then has no completion to call.
  if (!m_googleConfig) {
    finish(ThirdPartyAuthError::configMissing(QStringLiteral("缺少 Google 配置 (client id / redirect_uri)")));
    co_return;
  }
  std::exception_ptr failure;
  try {
    const QString code = OAuthCallbackParser::parse(url, m_expectedState);
    log(QStringLiteral("INFO 回调解析通过 code=") + Redaction::opaque(code));
    if (!m_pkce) throw ThirdPartyAuthError::configMissing(QStringLiteral("缺少本次 PKCE verifier"));
    // The configuration is copied because a cancel during the exchange resets the member. The
    // audience check below uses this copy.
    const GoogleOAuthConfig config = *m_googleConfig;
    const QString idToken = co_await m_googleClient.exchangeCode(code, config, m_pkce->verifier);
    // The sign-in may have been cancelled or replaced meanwhile: the checks use the state of now.
    const IDTokenClaims claims = IDTokenClaims::decode(idToken);
    claims.validate(m_endpoints.googleIssuers, config.clientID, m_expectedNonce, m_clock.now(), tokenTolerance);
    const std::optional<QString> hint = claims.email ? std::optional(Redaction::email(*claims.email)) : std::nullopt;
    log(QStringLiteral("INFO id_token 校验通过 iss=") + claims.iss + QStringLiteral(" sub=") +
        Redaction::opaque(claims.sub) + QStringLiteral(" 账号=") + hint.value_or(QStringLiteral("-")) +
        QStringLiteral(" (未验签, 验签在后端 auth/google)"));
    finish(ThirdPartyCredential{ThirdPartyProvider::google, m_expectedNonce.value_or(QString()), idToken, std::nullopt,
                                std::nullopt, hint});
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) failStep(QStringLiteral("ERROR Google 登录失败: "), failure);
}

// Nothing is awaited here, so parsing, checking and finishing happen in one go, with no chance for
// a cancel in between.
void ThirdPartySignInCoordinator::handleAppleCallback(const QUrl& url) {
  if (!m_appleConfig) {
    return finish(ThirdPartyAuthError::configMissing(QStringLiteral("缺少 Apple 配置 (Services ID / redirect_uri)")));
  }
  try {
    const AppleCallback callback = AppleCallbackParser::parse(url, m_expectedState);
    log(QStringLiteral("INFO Apple 回调解析通过 identity_token=") + shortened(callback.identityToken) + u' ' +
        (callback.codeLength ? QStringLiteral("code=…(len %1)").arg(*callback.codeLength) : QStringLiteral("code=无")) +
        u' ' + (callback.rawUser ? QStringLiteral("user=有 (首次授权)") : QStringLiteral("user=无 (非首次授权)")));
    const AppleIDTokenClaims claims = AppleIDTokenClaims::decode(callback.identityToken);
    claims.validate(m_endpoints.appleIssuer, m_appleConfig->serviceID, m_expectedNonce, m_clock.now(), tokenTolerance);
    log(QStringLiteral("INFO identity_token 校验通过 iss=") + claims.iss + QStringLiteral(" aud=") + claims.aud +
        QStringLiteral(" sub=") + Redaction::opaque(claims.sub) + QStringLiteral(" (未验签, 验签在后端 auth/apple)"));
    if (claims.isPrivateEmail.value_or(false))
      log(QStringLiteral("INFO 本次 Apple 邮箱是转发地址 (is_private_email=true)"));

    // Apple gives the user's name only at the first authorization, so it is cached for later
    // sign-ins. This comes after validate(), so a name is stored only under an account whose
    // claims passed the checks.
    std::optional<QString> user = callback.rawUser;
    if (user) {
      m_appleUserCache->saveRawUser(*user, claims.sub);
      log(QStringLiteral("STEP 已缓存 Apple 首次授权返回的姓名 (后续登录继续提交该字段)"));
    } else {
      user = m_appleUserCache->loadRawUser(claims.sub);
      if (!user) log(QStringLiteral("INFO 本次不带 user 字段 (Apple 未返回姓名且本地无缓存)"));
    }
    // The name is preferred as the hint, whether it came with this return or from the cache; the
    // masked e-mail is used only when there is none.
    std::optional<QString> hint = AppleUserName::displayName(user);
    if (!hint && claims.email) hint = Redaction::email(*claims.email);
    finish(ThirdPartyCredential{ThirdPartyProvider::apple, m_expectedNonce.value_or(QString()), std::nullopt,
                                callback.identityToken, user, hint});
  } catch (...) {
    failStep(QStringLiteral("ERROR Apple 登录失败: "), std::current_exception());
  }
}
