#include "API/AnalyticsServiceProtocol.h"
#include "API/AppSettings.h"
#include "API/KeychainManager.h"
#include "API/TokenResponse.h"
#include "API/fake/InMemoryKeychainBackend.h"
#include "App/AppActivity.h"
#include "App/AppNotifications.h"
#include "App/StartupCoordinator.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <qcoro/qcorosignal.h>

// GoogleTest finds this by argument-dependent lookup, so it must stay in QString's own namespace,
// the global one. It makes failures show readable text.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using Key = KeychainManaging::Key;

class RecordingAnalytics final : public AnalyticsServiceProtocol {
 public:
  void track(const QString& name, const QVariantMap& params) override { events.append({name, params}); }
  void setUserID(const std::optional<QString>&) override {}
  // Returns the parameters of the matching events in recording order, so its size is also the
  // number of times the event was tracked.
  QList<QVariantMap> named(const QString& name) const {
    QList<QVariantMap> out;
    for (const auto& [event, params] : events)
      if (event == name) out.append(params);
    return out;
  }
  QList<std::pair<QString, QVariantMap>> events;
};

// A load that stays in flight until the test opens it.
class Gate : public QObject {
  Q_OBJECT
 public:
  void open() { emit opened(); }
 signals:
  void opened();
};

class StartupCoordinatorTest : public ::testing::Test {
 protected:
  StartupCoordinatorTest() {
    // The backend has its default initializer and exists before this body runs. Tests keep access
    // to it, to plant items or make writes fail beneath the real KeychainManager.
    keychain = std::make_shared<KeychainManager>(QStringLiteral("com.tivolan.app"), backend);
    settings = std::make_unique<AppSettings>(dir.filePath(QStringLiteral("settings.ini")));
  }

  // Each target records its call; loads wait for their gate when one is set.
  StartupCoordinator::Targets targets() {
    StartupCoordinator::Targets t;
    t.membershipTick = [this] { calls << QStringLiteral("membershipTick"); };
    t.expirySchedulerTick = [this] { calls << QStringLiteral("expiryTick"); };
    t.updateEntitlementDeadline = [this] { calls << QStringLiteral("updateDeadline"); };
    t.restoreSession = [this] {
      calls << QStringLiteral("restoreSession");
      return storedToken;
    };
    // Keeps the coordinator's callback, so that a test can play a successful sign-in by calling
    // onLoginSuccess itself.
    t.setOnLoginSuccess = [this](std::function<void(const TokenResponse&)> callback) {
      onLoginSuccess = std::move(callback);
      calls << QStringLiteral("setOnLoginSuccess");
    };
    t.typedInvitationCode = [this] { return typedCode; };
    t.setLoggedIn = [this](bool value) { calls << QStringLiteral("setLoggedIn %1").arg(value); };
    t.setEnteringHome = [this](bool value) { calls << QStringLiteral("setEnteringHome %1").arg(value); };
    t.showToast = [this](const QString& text, ToastType type) { toasts.append({text, type}); };
    // A lambda coroutine reaches its captured this through the closure, so the closure held in
    // Targets must outlive a suspended call. The token is taken by value for the same reason: the
    // coroutine keeps its own copy.
    t.restoreProfile = [this](QString token) -> QCoro::Task<bool> {
      calls << QStringLiteral("restoreProfile ") + token;
      co_await waitFor(QStringLiteral("profile"));
      calls << QStringLiteral("restoreProfile done");
      co_return profileRestores;
    };
    t.didLogin = [this](QString token) -> QCoro::Task<> {
      calls << QStringLiteral("didLogin ") + token;
      co_await waitFor(QStringLiteral("profile"));
      calls << QStringLiteral("didLogin done");
    };
    t.loadNodes = [this](QString token, bool defer) -> QCoro::Task<> {
      // The flag is written as a digit, so a deferred load for "tok" reads "loadNodes tok 1".
      calls << QStringLiteral("loadNodes %1 %2").arg(token).arg(defer);
      co_await waitFor(QStringLiteral("nodes"));
      calls << QStringLiteral("loadNodes done");
    };
    t.loadBenefit = [this](QString token) -> QCoro::Task<> {
      calls << QStringLiteral("loadBenefit ") + token;
      co_await waitFor(QStringLiteral("benefit"));
      calls << QStringLiteral("loadBenefit done");
    };
    t.bindInvite = [this](QString code, QString token) { calls << QStringLiteral("bind %1 %2").arg(code, token); };
    t.bindPendingInvite = [this](QString token) { calls << QStringLiteral("bindPending ") + token; };
    t.fetchMyInviteCode = [this] { calls << QStringLiteral("fetchMyInviteCode"); };
    t.handleAccountDeleteReturn = [this](QUrl url) -> QCoro::Task<> {
      calls << QStringLiteral("deleteReturn ") + url.toString();
      // Without a co_return the lambda would be no coroutine and would have no task to return.
      co_return;
    };
    return t;
  }

  // The gate is looked up when the load begins, so hold() must come before the call. Without a
  // gate nothing suspends, and the load finishes inside the caller's own call.
  QCoro::Task<> waitFor(QString name) {
    if (auto it = gates.find(name); it != gates.end()) co_await qCoro(it->second.get(), &Gate::opened);
  }
  void hold(const QString& name) { gates[name] = std::make_unique<Gate>(); }
  // Opens the gate and lets the awaiting task run on.
  void release(const QString& name) {
    // The gate leaves the map before it opens, so a load started by the resumed task isn't held
    // again. The local pointer keeps it alive until the events have run. The name must have been
    // held before, since indexing an unknown one gives an empty pointer.
    auto gate = std::move(gates[name]);
    gates.erase(name);
    gate->open();
    QCoreApplication::processEvents();
  }

  // Built on first use, so a test can change the fixture beforehand. Later calls return the same
  // object, which the reopening test depends on.
  StartupCoordinator& coordinator() {
    if (!m_coordinator) {
      m_coordinator = std::make_unique<StartupCoordinator>(targets(), analytics, keychain, *settings, notifications,
                                                           activity, QStringLiteral("1.2.3"));
    }
    return *m_coordinator;
  }

  static TokenResponse reply(std::optional<bool> haspwd = std::nullopt) {
    TokenResponse r;
    r.uid = "u-42";
    r.token = "tok-secret-123";
    // Larger than a signed 32-bit integer can hold (2147483647), so a narrowing on the way to the
    // keychain would change the stored digits.
    r.sessionID = 4000000000u;
    r.sessionKey = "key-secret-456";
    r.haspwd = haspwd;
    return r;
  }

  QTemporaryDir dir;
  std::shared_ptr<InMemoryKeychainBackend> backend = std::make_shared<InMemoryKeychainBackend>();
  std::shared_ptr<KeychainManager> keychain;
  std::unique_ptr<AppSettings> settings;
  RecordingAnalytics analytics;
  AppNotifications notifications;
  AppActivity activity;
  QStringList calls;
  QList<std::pair<QString, ToastType>> toasts;
  // What restoreSession answers. It is separate from the keychain's token: a test can plant one
  // there for a payment return while the launch itself finds no session.
  std::optional<QString> storedToken;
  bool profileRestores = true;
  QString typedCode;
  std::function<void(const TokenResponse&)> onLoginSuccess;
  std::map<QString, std::unique_ptr<Gate>> gates;
  // Declared last and so destroyed first, while the settings, signal sources and recorded lists it
  // was given still exist.
  std::unique_ptr<StartupCoordinator> m_coordinator;
};

TEST_F(StartupCoordinatorTest, WithoutATokenOnlyTheLaunchIsRecorded) {
  LogCapture log;
  coordinator().appeared();
  // The sign-in callback is in place before the session is restored, and without a token no load
  // follows.
  EXPECT_EQ(calls, (QStringList{"setOnLoginSuccess", "restoreSession"}));
  ASSERT_EQ(analytics.named("app_launch").size(), 1);
  EXPECT_EQ(analytics.named("app_launch")[0],
            (QVariantMap{{"app_version", "1.2.3"}, {"os_type", "macos"}}));
  EXPECT_EQ(log.linesContaining("=== DIAG startup:"),
            (QStringList{"=== DIAG startup: restoreSession before ===",
                         "=== DIAG startup: restoreSession done (no token) ==="}));
}

TEST_F(StartupCoordinatorTest, ARestoreLoadsProfileThenNodesThenMembershipOneAfterTheOther) {
  storedToken = QStringLiteral("tok");
  hold("profile");
  hold("nodes");
  LogCapture log;
  coordinator().appeared();
  // appeared() has returned with the profile still held, and no node load has begun: the next step
  // waits for this one.
  EXPECT_EQ(calls.last(), "restoreProfile tok");
  release("profile");
  EXPECT_EQ(calls.last(), "loadNodes tok 1");  // the speed test after the list is deferred
  release("nodes");
  // The slice starts at the profile restore. Each "done" stands before the next load's first line,
  // which would not hold if the loads overlapped.
  EXPECT_EQ(calls.mid(calls.indexOf("restoreProfile tok")),
            (QStringList{"restoreProfile tok", "restoreProfile done", "loadNodes tok 1", "loadNodes done",
                         "loadBenefit tok", "loadBenefit done"}));
  EXPECT_EQ(log.linesContaining("=== DIAG startup:"),
            (QStringList{"=== DIAG startup: restoreSession before ===",
                         "=== DIAG startup: restoreSession done (token found) ===",
                         "=== DIAG startup: getMe done ===", "=== DIAG startup: loadNodes done ===",
                         "=== DIAG startup: loadBenefit done ==="}));
}

TEST_F(StartupCoordinatorTest, AFailedProfileRestoreLeavesTheUserSignedOutWithoutLoads) {
  storedToken = QStringLiteral("tok");
  profileRestores = false;
  LogCapture log;
  coordinator().appeared();
  EXPECT_TRUE(calls.contains("setLoggedIn 0"));
  // Both filters must be empty: the sum converts to false only when it is zero.
  EXPECT_FALSE(calls.filter("loadNodes").size() + calls.filter("loadBenefit").size());
  EXPECT_EQ(log.linesContaining("getMe failed (401/network)").size(), 1);
}

TEST_F(StartupCoordinatorTest, ReopeningReplacesTheObserversButRecordsEveryLaunch) {
  // Goes into the keychain only. storedToken stays empty, so the launches load nothing and the
  // benefit load below comes from the payment return.
  backend->writeNow("com.tivolan.app", "token", "tok");
  for (int i = 0; i < 3; ++i) coordinator().appeared();
  EXPECT_EQ(analytics.named("app_launch").size(), 3);

  calls.clear();
  emit notifications.payReturn(QUrl("zelvo://pay/result?status=success&order_no=A1"));
  // Three launches on one coordinator, yet one signal gives one event, one reload and one toast.
  // Observers that piled up would give three of each.
  EXPECT_EQ(analytics.named("payment_return").size(), 1);
  EXPECT_EQ(calls.filter("loadBenefit tok").size(), 1);
  EXPECT_EQ(toasts.size(), 1);

  calls.clear();
  emit activity.becameActive();
  // Comparing the whole list checks the order and also that no step ran twice.
  EXPECT_EQ(calls, (QStringList{"membershipTick", "expiryTick", "updateDeadline"}));

  calls.clear();
  emit notifications.accountDeleteReturn(QUrl("zelvo://account/delete/result"));
  EXPECT_EQ(calls, QStringList{"deleteReturn zelvo://account/delete/result"});
}

struct PayRow {
  const char* name;
  const char* url;
  bool tokenStored;
  QVariantMap event;  // empty: nothing recorded
  // Empty means that neither a toast nor a membership reload is expected, as the test derives both
  // from this field.
  std::optional<ToastType> toast;
};
void PrintTo(const PayRow& row, std::ostream* os) { *os << row.name; }

class PayReturnTest : public StartupCoordinatorTest, public ::testing::WithParamInterface<PayRow> {};

// The rows separate close cases: "status=Success" and "status=" are recorded with their raw value
// and shown as failures, while "?status" without an equals sign is no return at all. Without a
// stored token the event is recorded, but nothing is reloaded or shown.
TEST_P(PayReturnTest, RecordsReloadsAndTells) {
  const auto& row = GetParam();
  if (row.tokenStored) backend->writeNow("com.tivolan.app", "token", "tok");
  coordinator().appeared();
  // Drops the lines from the launch, so that the benefit count covers the payment return alone.
  calls.clear();
  emit notifications.payReturn(QUrl(QString::fromUtf8(row.url)));
  const auto events = analytics.named("payment_return");
  if (row.event.isEmpty()) {
    EXPECT_TRUE(events.isEmpty());
  } else {
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0], row.event);
  }
  EXPECT_EQ(calls.filter("loadBenefit tok").size(), row.toast ? 1 : 0);
  ASSERT_EQ(toasts.size(), row.toast ? 1 : 0);
  if (row.toast) {
    EXPECT_EQ(toasts[0].second, *row.toast);
    // Both sides go through qtTrId, so the comparison holds with or without a loaded translation.
    EXPECT_EQ(toasts[0].first, qtTrId(*row.toast == ToastType::success ? "payReturn.success" : "payReturn.failed"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PayReturnTest,
    ::testing::Values(
        PayRow{"success", "zelvo://pay/result?status=success&order_no=A1", true,
               {{"status", "success"}, {"order_no", "A1"}}, ToastType::success},
        PayRow{"capitalised_is_failure", "zelvo://pay/result?status=Success", true, {{"status", "Success"}},
               ToastType::error},
        PayRow{"empty_status_is_failure", "zelvo://pay/result?status=", true, {{"status", ""}}, ToastType::error},
        PayRow{"without_session_only_recorded", "zelvo://pay/result?status=success", false, {{"status", "success"}},
               std::nullopt},
        PayRow{"not_a_return", "zelvo://pay/result?status", true, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupCoordinatorTest, SignInStoresTheSessionAndLoadsThreeThingsAtOnce) {
  coordinator().appeared();
  ASSERT_TRUE(onLoginSuccess);
  // The blanks and the line break must be trimmed before use: the binding below receives plain
  // "FRIEND7".
  typedCode = QStringLiteral("  FRIEND7 \n");
  hold("profile");
  hold("nodes");
  hold("benefit");
  calls.clear();
  onLoginSuccess(reply(false));

  // All three loads have started while all three gates are shut, so none waits for another.
  // Entering home is announced before any of them.
  EXPECT_EQ(calls.mid(0, 6), (QStringList{"setEnteringHome 1", "bind FRIEND7 tok-secret-123", "fetchMyInviteCode",
                                          "didLogin tok-secret-123", "loadNodes tok-secret-123 1",
                                          "loadBenefit tok-secret-123"}));
  release("nodes");
  release("benefit");
  // Two of the three loads are finished here. The entering state ends only with the last one,
  // whichever that is.
  EXPECT_FALSE(calls.contains("setEnteringHome 0"));  // the profile is still loading
  release("profile");
  EXPECT_EQ(calls.last(), "setEnteringHome 0");

  EXPECT_EQ(keychain->loadBlocking(Key::token), "tok-secret-123");
  EXPECT_EQ(keychain->loadBlocking(Key::uid), "u-42");
  EXPECT_EQ(keychain->loadBlocking(Key::sessionKey), "key-secret-456");
  // Read from the backend directly to check the stored form: the number is kept as decimal text.
  EXPECT_EQ(backend->items.value({"com.tivolan.app", "session_id"}), "4000000000");
  EXPECT_EQ(settings->optionalBool(AppSettings::Key::authHasPassword), false);
  EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(StartupCoordinatorTest, BlankTypedCodeBindsThePendingOneAndAMissingPasswordFlagIsLeftAlone) {
  // The reply carries no password flag, so this earlier value has to survive the sign-in.
  settings->setBool(AppSettings::Key::authHasPassword, true);
  coordinator().appeared();
  typedCode = QStringLiteral(" \t\n");
  calls.clear();
  onLoginSuccess(reply());
  EXPECT_TRUE(calls.contains("bindPending tok-secret-123"));
  // The trailing space matters: "bind " matches a direct binding but not "bindPending
  // tok-secret-123".
  EXPECT_TRUE(calls.filter("bind ").isEmpty());
  EXPECT_EQ(settings->optionalBool(AppSettings::Key::authHasPassword), true);
}

TEST_F(StartupCoordinatorTest, FailedKeychainWritesAreLoggedWithoutValuesAndShownOnce) {
  backend->failWrites = -25308;
  coordinator().appeared();
  // Starts after appeared(), so only lines logged by the sign-in are searched.
  LogCapture log;
  onLoginSuccess(reply(true));
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts[0], std::make_pair(qtTrId("shell.keychainWriteFailed"), ToastType::error));
  // One line for each of the four stored items: token, uid, session key and session id. The user
  // still sees a single toast.
  EXPECT_EQ(log.linesContaining("after sign-in failed").size(), 4);
  // The fixture's token and session key both contain "secret", so this one search shows that
  // neither value reached the log.
  EXPECT_TRUE(log.linesContaining("secret").isEmpty());
  EXPECT_TRUE(calls.contains("setEnteringHome 0"));  // the loads use the reply's token all the same
}

}  // namespace

#include "StartupCoordinatorTest.moc"
