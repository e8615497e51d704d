/*
 * Runs a browser sign-in from the view model to the session, with the providers, the browser and
 * the application's service all faked. Control goes from startThirdPartySignIn through the
 * coordinator and the runner to the scripted browser, which loads the provider's pages and passes
 * the final redirect to `deliver`. From there the URL goes back to the runner, or to the view
 * model if the runner does not take it. A test picks the provider's scenario first, starts the
 * flow, and then keeps the event loop running with waitFor until neither provider is loading.
 */
#include "API/APIClient.h"
#include "API/AuthService.h"
#include "API/DeviceIdentity.h"
#include "API/KeychainManager.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "Common/QueryItems.h"
#include "Platform/Clock.h"
#include "Platform/desktop/WebAuthSessionRunner.h"
#include "ScriptedBrowser.h"
#include "SignIn/AuthViewModel.h"
#include "SignInTestSupport.h"
#include "support/FakeAuthService.h"
#include "support/FakeService.h"
#include "support/InMemoryKeychain.h"
#include "support/RecordingAnalytics.h"
#include "support/SignInToasts.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QProcess>

namespace {

// Waits for a condition while the event loop runs (replies, queued steps); false on time-out.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 15000) {
  // The condition is tested before the deadline, so one that already holds returns true without
  // handling any event, and one that becomes true in the last turn still counts.
  QDeadlineTimer deadline(milliseconds);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    // Events are handled in slices bounded by 50 ms, with the condition and the deadline looked at
    // between them.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  return true;
}

// The fake Google/Apple server (tests/fixtures/fake_oauth) on two loopback ports.
class FakeOAuthServer {
 public:
  // The issuers are only compared as names, never contacted. They go to the server's command line
  // and into the fixture's endpoints, so both sides agree on them.
  static constexpr auto googleIssuer = "accounts.fake-google.test";
  static constexpr auto appleIssuer = "https://appleid.fake-apple.test";

  FakeOAuthServer() {
    // The server's error output goes to the test's own, while its standard output stays readable
    // here for the ready line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(PYTHON3_EXECUTABLE,
                    {FAKE_OAUTH_SCRIPT, "--google-issuer", googleIssuer, "--apple-issuer", appleIssuer});
    if (!m_process.waitForReadyRead(15000)) throw std::runtime_error("fake oauth server did not start");
    // The server reports its ports in its first line: "http=40123 https=40124" would give 40123
    // and 40124. If this constructor throws, the destructor below does not run, and QProcess's own
    // destructor ends the child.
    const auto match = QRegularExpression(R"(http=(\d+) https=(\d+))").match(QString::fromUtf8(m_process.readLine()));
    if (!match.hasMatch()) throw std::runtime_error("fake oauth server: no ready line");
    httpPort = match.captured(1).toInt();
    httpsPort = match.captured(2).toInt();
  }
  ~FakeOAuthServer() {
    m_process.kill();
    // kill() does not wait, so the process is given up to 5 s to be gone before QProcess is
    // destroyed.
    m_process.waitForFinished(5000);
  }

  QString http() const { return QStringLiteral("http://127.0.0.1:%1").arg(httpPort); }
  QString https() const { return QStringLiteral("https://127.0.0.1:%1").arg(httpsPort); }

  void setScenario(const QString& scenario) {
    // The name is pasted into the JSON without escaping, so it must hold no quotes or backslashes.
    // The call returns after the server's reply, so a flow started next already meets the new
    // scenario.
    control("POST", "/__test/scenario", R"({"scenario":")" + scenario.toUtf8() + "\"}");
  }
  // A body that is no JSON array gives an empty list.
  QJsonArray tokenRequests() { return QJsonDocument::fromJson(control("GET", "/__test/token_requests", {})).array(); }

  int httpPort = 0;
  int httpsPort = 0;

 private:
  // Blocks the caller while the event loop goes on, so queued steps of a running flow may execute
  // inside this call. It returns the body received by then; a time-out or an HTTP error is not
  // reported separately.
  QByteArray control(const QByteArray& method, const QString& path, const QByteArray& body) {
    QNetworkRequest request(QUrl(http() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
    waitFor([&] { return reply->isFinished(); });
    return reply->readAll();
  }

  QProcess m_process;
  QNetworkAccessManager m_network;
};

std::shared_ptr<DeviceIdentity> testDevice() {
  auto backend = std::make_shared<InMemoryKeychainBackend>();
  auto keychain = std::make_shared<KeychainManager>(KeychainManager::defaultService, backend);
  return std::make_shared<DeviceIdentity>(keychain, [] { return QStringLiteral("Test Desktop"); });
}

QVariantMap bundleInfo(const FakeOAuthServer& oauth) {
  // The Google redirect scheme is the client ID with its parts reversed, and it must also be among
  // the URL schemes at the end. The Apple addresses are built from the server because its ports
  // are known only once it runs. The Apple redirect goes to an https relay, and the flow then ends
  // on the "zelvo" scheme.
  return {
      {"GoogleOAuthClientID", "987-fake.apps.googleusercontent.com"},
      {"GoogleOAuthRedirectURI", "com.googleusercontent.apps.987-fake:/oauth2redirect"},
      {"AppleServiceID", "com.tivolan.signin.test"},
      {"AppleRedirectURI", oauth.https() + "/oauth/apple/relay"},
      {"AppleAuthorizeURL", oauth.https() + "/auth/authorize"},
      {"CFBundleURLTypes", QVariantList{QVariantMap{
                               {"CFBundleURLSchemes", QVariantList{"zelvo", "com.googleusercontent.apps.987-fake"}}}}}};
}

// The whole road of a browser sign-in as the application wires it, every outside party on loopback.
class ProviderFlowE2E : public ::testing::Test {
 protected:
  ProviderFlowE2E() {
    const QVariantMap info = bundleInfo(oauth);
    const OAuthEndpoints endpoints{
        QUrl(oauth.http() + "/o/oauth2/v2/auth"),
        QUrl(oauth.http() + "/token"),
        {FakeOAuthServer::googleIssuer, QStringLiteral("https://") + FakeOAuthServer::googleIssuer},
        "127.0.0.1",
        FakeOAuthServer::appleIssuer,
        oauth.https() + "/auth/authorize"};
    // The runner, the token client and the coordinator share this logger, so the log check in the
    // provider test covers all three. noquote() writes the text unescaped, which lets a plain
    // substring search find a secret.
    const auto log = [](const QString& line) { qInfo().noquote() << line; };
    runner = std::make_shared<WebAuthSessionRunner>(browser);
    runner->setLogger(log);
    // The two configuration callbacks hold copies of info and endpoints, because they outlive this
    // constructor's locals.
    coordinator = std::make_shared<ThirdPartySignInCoordinator>(
        runner, GoogleOAuthClient(GoogleOAuthClient::makeEphemeralSession(), endpoints.googleTokenEndpoint, log),
        [info] { return GoogleOAuthConfig::make(info); },
        [info, endpoints] { return AppleOAuthConfig::make(info, endpoints); },
        std::make_shared<UserDefaultsAppleUserCache>(settings), clock, endpoints, log);
    client = std::make_shared<APIClient>(
        AppConfig{BundleConfiguration(QString()), APIEnvironmentOverride{"test", service.baseURL(), service.secret()}},
        network, std::chrono::seconds(10));
    vm = std::make_unique<AuthViewModel>(std::make_shared<AuthService>(client, testDevice()),
                                         std::make_shared<InMemoryKeychain>(), analytics, coordinator, settings, clock);
    feedToasts(*vm, toasts);
    QObject::connect(&*vm, &AuthViewModel::loginSuccess,
                     [this](const TokenResponse& response) { sessions.append(response); });
    // The shell's opened-URL dispatch: the browser session first, then the notification.
    browser.deliver = [this](const QUrl& url) {
      // Recorded before it is offered to anyone, so a return that nobody takes still shows up in
      // `delivered`.
      delivered.append(url);
      // The runner answers whether the URL belongs to its session; only when it does not is the
      // view model asked.
      if (!runner->handleCallbackURL(url)) vm->handleThirdPartyAuthCallback(QVariant(url));
    };
  }

  // True as soon as startThirdPartySignIn returns, so a test can wait for it to turn false without
  // passing before the flow has begun.
  bool busy() const { return vm->isGoogleLoading() || vm->isAppleLoading(); }
  QString toast() const { return toasts.current() ? toasts.current()->text : QString(); }
  QStringList serviceCalls() {
    QStringList paths;
    for (const auto& request : service.requests()) paths.append(QString::fromStdString(request["path"]));
    // Keeps order and duplicates, so a second exchange with the service would show up as a second
    // entry.
    return paths.filter("/auth/");
  }

  // Members are built from top to bottom: the constructor needs the server's ports, settings opens
  // its file in dir, and toasts takes the clock. Destruction runs the other way, so vm goes before
  // the objects it was given.
  FakeOAuthServer oauth;
  FakeService service;
  QTemporaryDir dir;
  AppSettings settings{dir.filePath("settings.ini")};
  SystemClock clock;
  ScriptedBrowser browser;
  QNetworkAccessManager network;
  std::shared_ptr<WebAuthSessionRunner> runner;
  std::shared_ptr<ThirdPartySignInCoordinator> coordinator;
  std::shared_ptr<APIClient> client;
  RecordingAnalytics analytics;
  ToastChannel toasts{clock};
  std::unique_ptr<AuthViewModel> vm;
  QList<TokenResponse> sessions;
  QList<QUrl> delivered;
};

struct FlowCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  ThirdPartyProvider provider;
  const char* scenario;
  const char* toastKey;  // empty: signed in, or silent when `silent`
  // Tells a quiet cancel from a sign-in, since both leave toastKey empty: google_user_denies must
  // end with no session and no toast.
  bool silent = false;
};

class ProviderFlowTest : public ProviderFlowE2E, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ProviderFlowTest, EndsAsTheProviderAnswered) {
  const FlowCase& row = GetParam();
  // Must exist before the flow starts, or early log lines would escape the secrecy check.
  LogCapture capture;
  oauth.setScenario(row.scenario);
  vm->startThirdPartySignIn(row.provider);
  // A page the browser cannot handle would otherwise show only as a time-out, so its failure text
  // is printed along.
  ASSERT_TRUE(waitFor([&] { return !busy(); })) << browser.failure.toStdString();
  EXPECT_TRUE(browser.failure.isEmpty()) << browser.failure.toStdString();
  // Failing scenarios also come back through one redirect. The application has to detect the
  // failure from the URL or the token.
  ASSERT_EQ(delivered.size(), 1);
  const bool google = row.provider == ThirdPartyProvider::google;
  EXPECT_EQ(delivered[0].scheme(), google ? "com.googleusercontent.apps.987-fake" : "zelvo");

  if (QString(row.toastKey).isEmpty() && !row.silent) {
    EXPECT_TRUE(vm->isLoggedIn());
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(toast(), qtTrId("authVM.loginSuccess"));
    EXPECT_EQ(serviceCalls(), QStringList{google ? "/auth/google" : "/auth/apple"});
    EXPECT_EQ(AuthViewModel::currentLoginMethod(settings),
              google ? AuthViewModel::LoginMethod::google : AuthViewModel::LoginMethod::apple);
    // Relies on the sign-in exchange being the last request the service received.
    const auto body = nlohmann::json::parse(FakeService::body(service.lastRequest()).toStdString());
    // visited[0] is the authorization page the application opened; the nonce created for it must
    // be the one sent to the service.
    EXPECT_EQ(QString::fromStdString(body["nonce"]), queryValue(browser.visited[0], "nonce"));
    if (!google) {
      // Compared with a string: the user details travel as JSON text inside the body, not as a
      // nested object, and their spacing counts.
      EXPECT_EQ(body["user"],
                R"({"name": {"firstName": "Ada", "lastName": "Lovelace"}, "email": "person@privaterelay.test"})");
    }
  } else {
    EXPECT_FALSE(vm->isLoggedIn());
    // A failed or cancelled flow has to stop before the application's service is contacted.
    EXPECT_TRUE(serviceCalls().isEmpty());
    EXPECT_TRUE(analytics.events.empty());
    EXPECT_EQ(toast(), row.silent ? QString() : qtTrId(row.toastKey));
  }

  // No secret of the flow reaches the log: codes, verifier, state, nonce, tokens, session.
  QStringList secrets{queryValue(browser.visited[0], "state"), queryValue(browser.visited[0], "nonce")};
  for (const char* name : {"code", "state", "identity_token"}) {
    const QString value = QueryItems::value(delivered[0], name).value_or(QString());
    // Values of eight characters or fewer are left out. An identity token is searched for without
    // its first eight, so of a 20-character token the last 12 must not appear.
    if (value.size() > 8) secrets.append(name == QString("identity_token") ? value.mid(8) : value);
  }
  // The code verifier is in no URL the browser sees, so it is taken from what the token endpoint
  // received. Without a token request this adds nothing.
  for (const auto& request : oauth.tokenRequests()) {
    secrets.append(request.toObject()["code"].toString());
    secrets.append(request.toObject()["code_verifier"].toString());
  }
  for (const TokenResponse& session : sessions) {
    secrets.append(QString::fromStdString(session.token));
    secrets.append(QString::fromStdString(session.sessionKey));
  }
  // Every line contains the empty string, so one absent value left in the list would fail the
  // check for the whole log.
  secrets.removeAll(QString());
  // With no captured lines the loop below would pass without checking anything.
  ASSERT_FALSE(capture.lines().isEmpty());
  for (const QString& line : capture.lines()) {
    for (const QString& secret : secrets) EXPECT_FALSE(line.contains(secret)) << line.toStdString();
  }
}

// Both providers go through the same six scenarios; a wrong nonce and an expired token share one
// message. Each scenario name must be one the fake server knows.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProviderFlowTest,
    ::testing::Values(
        FlowCase{"google_signs_in", ThirdPartyProvider::google, "ok", ""},
        FlowCase{"google_tampered_state", ThirdPartyProvider::google, "tamper_state", "thirdParty.stateMismatch"},
        FlowCase{"google_wrong_nonce", ThirdPartyProvider::google, "wrong_nonce", "thirdParty.idTokenInvalid"},
        FlowCase{"google_expired_token", ThirdPartyProvider::google, "expired", "thirdParty.idTokenInvalid"},
        FlowCase{"google_provider_error", ThirdPartyProvider::google, "provider_error",
                 "thirdParty.authorizationDenied"},
        FlowCase{"google_user_denies", ThirdPartyProvider::google, "user_denies", "", true},
        FlowCase{"apple_signs_in", ThirdPartyProvider::apple, "ok", ""},
        FlowCase{"apple_tampered_state", ThirdPartyProvider::apple, "tamper_state", "thirdParty.stateMismatch"},
        FlowCase{"apple_wrong_nonce", ThirdPartyProvider::apple, "wrong_nonce", "thirdParty.idTokenInvalid"},
        FlowCase{"apple_expired_token", ThirdPartyProvider::apple, "expired", "thirdParty.idTokenInvalid"},
        FlowCase{"apple_provider_error", ThirdPartyProvider::apple, "provider_error", "thirdParty.authorizationDenied"},
        FlowCase{"apple_user_cancels", ThirdPartyProvider::apple, "user_denies", "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProviderFlowE2E, ARefusedCodeExchangeShowsTheHTTPStatus) {
  oauth.setScenario("token_error");
  vm->startThirdPartySignIn(ThirdPartyProvider::google);
  ASSERT_TRUE(waitFor([&] { return !busy(); }));
  EXPECT_EQ(toast(), qtTrId("thirdParty.tokenExchangeFailed").arg(400));
  // Needed beside the line above: if the translation had no place for the number, arg() would
  // change neither side and that comparison would still pass.
  EXPECT_TRUE(toast().contains("400"));
  EXPECT_FALSE(vm->isLoggedIn());
}

TEST_F(ProviderFlowE2E, GivingUpOnTheBrowserCancelsSilentlyAndALateReturnIsIgnored) {
  // Both providers run in one fixture, so the second start also shows that the first cancel left
  // nothing pending.
  for (ThirdPartyProvider provider : {ThirdPartyProvider::google, ThirdPartyProvider::apple}) {
    // While stalled, the browser records the address and loads nothing, so the flow can end only
    // by the cancel.
    browser.stall = true;
    vm->startThirdPartySignIn(provider);
    EXPECT_TRUE(busy());
    vm->cancelThirdPartyWaiting();
    ASSERT_TRUE(waitFor([&] { return !busy(); }));
    EXPECT_FALSE(toasts.current());
  }
  // The person finishes in the browser after all: the return reaches no one.
  const QUrl late = browser.visited.last();
  // Must be cleared first, or openURL would only record the address again. The address is Apple's,
  // the last one the loop opened.
  browser.stall = false;
  browser.openURL(late);
  // Waits for the delivery itself, since busy() is already false here.
  ASSERT_TRUE(waitFor([&] { return !delivered.isEmpty(); }));
  // One more turn lets queued reactions to the late URL run, so the checks below would see them.
  QCoreApplication::processEvents();
  EXPECT_FALSE(vm->isLoggedIn());
  EXPECT_TRUE(serviceCalls().isEmpty());
  EXPECT_FALSE(toasts.current());
}

TEST_F(ProviderFlowE2E, TheFallbackChannelCompletesAnAppleSignInTheBrowserSessionMissed) {
  // The return reaches the application only as an opened-URL notification: the coordinator's
  // fallback channel takes it.
  browser.deliver = [this](const QUrl& url) {
    // Replaces the fixture's dispatch before the flow starts; the runner is never offered the URL.
    delivered.append(url);
    vm->handleThirdPartyAuthCallback(QVariant(url));
  };
  vm->startThirdPartySignIn(ThirdPartyProvider::apple);
  ASSERT_TRUE(waitFor([&] { return !busy(); })) << browser.failure.toStdString();
  EXPECT_TRUE(vm->isLoggedIn());
  EXPECT_EQ(serviceCalls(), QStringList{"/auth/apple"});
}

}  // namespace
