/*
 * Checks how URLs handed to the app by the desktop are routed. AppDelegate looks at the first URL
 * of a call, offers it to an interceptor, and turns a recognised return into one signal of
 * AppNotifications, which the tests count with signal spies. The second fixture connects the
 * delegate to a real web sign-in session and coordinator with a fake browser, to show that a
 * sign-in in progress and a payment return do not take each other's URLs.
 */
#include "App/AppDelegate.h"
#include "App/AppNotifications.h"
#include "Platform/desktop/WebAuthSessionRunner.h"
#include "Platform/fake/FakeDesktopUrlOpener.h"
#include "SignIn/AppleCallbackParser.h"

#include "../signin/SignInTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

const QUrl payURL(QStringLiteral("zelvo://pay/result?status=success&order_no=A1"));
const QUrl appleURL(QStringLiteral("zelvo://oauth/apple?code=x"));
const QUrl deleteURL(QStringLiteral("zelvo://account/delete/result"));
// Has no host, only a scheme and a path, so the host matchers of the fixture below cannot match
// it.
const QUrl googleURL(QStringLiteral("com.googleusercontent.apps.123:/oauthredirect?code=y"));
const QUrl unknownURL(QStringLiteral("zelvo://somewhere/else"));

class AppDelegateTest : public ::testing::Test {
 protected:
  AppDelegateTest() {
    delegate.setThirdPartyCallbackMatcher([](const QUrl& url) { return url.host() == u"oauth"; });
    delegate.setAccountDeleteReturnMatcher([](const QUrl& url) { return url.host() == u"account"; });
  }
  // Counts of (payReturn, thirdPartyAuthCallback, accountDeleteReturn).
  std::tuple<qsizetype, qsizetype, qsizetype> counts() const { return {pay.count(), apple.count(), deletion.count()}; }

  // Declared first, because the delegate and the spies below are built on it.
  AppNotifications notifications;
  AppDelegate delegate{notifications};
  QSignalSpy pay{&notifications, &AppNotifications::payReturn};
  QSignalSpy apple{&notifications, &AppNotifications::thirdPartyAuthCallback};
  QSignalSpy deletion{&notifications, &AppNotifications::accountDeleteReturn};
};

TEST_F(AppDelegateTest, EachReturnBecomesItsOwnNotificationCarryingTheURL) {
  delegate.open({payURL});
  // The counts add up over the whole test, so each step also shows that the earlier signals were
  // not sent again.
  EXPECT_EQ(counts(), std::make_tuple(1, 0, 0));
  EXPECT_EQ(pay.at(0).at(0).toUrl(), payURL);
  delegate.open({appleURL});
  EXPECT_EQ(counts(), std::make_tuple(1, 1, 0));
  EXPECT_EQ(apple.at(0).at(0).toUrl(), appleURL);
  delegate.open({deleteURL});
  EXPECT_EQ(counts(), std::make_tuple(1, 1, 1));
  EXPECT_EQ(deletion.at(0).at(0).toUrl(), deleteURL);
}

TEST_F(AppDelegateTest, UnrecognisedAndLaterURLsAreDropped) {
  delegate.open({});
  delegate.open({unknownURL});
  delegate.open({QUrl(QStringLiteral("zelvo://pay/result?order_no=A1"))});  // no status: not a return
  delegate.open({unknownURL, payURL});                                      // only the first counts
  EXPECT_EQ(counts(), std::make_tuple(0, 0, 0));
  // The payment return comes first and is routed, while the delete return behind it is dropped
  // although it would match alone.
  delegate.open({payURL, deleteURL});
  EXPECT_EQ(counts(), std::make_tuple(1, 0, 0));
}

TEST_F(AppDelegateTest, PaymentReturnIsRecognisedBeforeTheOtherMatchers) {
  // This matcher claims every URL, so the payment return gets through only if it is recognised
  // earlier.
  delegate.setThirdPartyCallbackMatcher([](const QUrl&) { return true; });
  delegate.open({payURL});
  EXPECT_EQ(counts(), std::make_tuple(1, 0, 0));
}

TEST_F(AppDelegateTest, InterceptorSeesOnlyTheFirstURLAndConsumesWhatItClaims) {
  QList<QUrl> seen;
  // Returning true consumes the URL and no signal follows. Returning false lets it go on to the
  // usual routes.
  delegate.setCallbackInterceptor([&](const QUrl& url) {
    seen.append(url);
    return url.scheme().startsWith(u"com.googleusercontent");
  });
  delegate.open({googleURL});
  EXPECT_EQ(counts(), std::make_tuple(0, 0, 0));
  delegate.open({payURL, googleURL});  // the claimable second URL is ignored like any other
  EXPECT_EQ(counts(), std::make_tuple(1, 0, 0));
  delegate.open({unknownURL, googleURL});
  EXPECT_EQ(counts(), std::make_tuple(1, 0, 0));
  // One entry for each call: the payment return was offered too, and the Google URLs in second
  // place never were.
  EXPECT_EQ(seen, (QList<QUrl>{googleURL, payURL, unknownURL}));
}

TEST_F(AppDelegateTest, WithoutMatchersOnlyPaymentReturnsAreRouted) {
  // Reports to the same notifications object, so the fixture's spies count its signals as well.
  AppDelegate bare(notifications);
  bare.open({appleURL});
  bare.open({deleteURL});
  bare.open({payURL});
  EXPECT_EQ(counts(), std::make_tuple(1, 0, 0));
}

// An Apple sign-in waits in the browser while the desktop opens the app's other returns: the
// session takes only its own return, the others reach their observers, in either order.
class OpenedURLsDuringAppleSignIn : public ::testing::TestWithParam<bool> {
 protected:
  // The runner is shared between the delegate's interceptor and the coordinator, so a URL passed
  // to open() reaches the very session that signIn() started.
  OpenedURLsDuringAppleSignIn() {
    runner = std::make_shared<WebAuthSessionRunner>(browser);
    coordinator = std::make_shared<ThirdPartySignInCoordinator>(
        runner, GoogleOAuthClient(nullptr, QUrl()), [] { return testGoogleConfig(); }, [] { return testAppleConfig(); },
        std::make_shared<UserDefaultsAppleUserCache>(settings), clock, testEndpoints(),
        [this](const QString& line) { lines.append(line); });
    // As the composition root wires it.
    delegate.setCallbackInterceptor([this](const QUrl& url) { return runner->handleCallbackURL(url); });
    // An Apple return that the interceptor does not claim still reaches the coordinator, through
    // the notification connected below.
    delegate.setThirdPartyCallbackMatcher(&AppleCallbackParser::matches);
    QObject::connect(&notifications, &AppNotifications::thirdPartyAuthCallback,
                     [this](const QUrl& url) { coordinator->handleCallbackURL(url); });
  }
  // Runs work still waiting in the main queue while the fixture's members, which it may use, still
  // exist.
  void TearDown() override { drainMainQueue(); }

  QTemporaryDir dir;
  AppSettings settings{dir.filePath("settings.ini")};
  FakeClock clock;
  FakeDesktopUrlOpener browser;
  std::shared_ptr<WebAuthSessionRunner> runner;
  std::shared_ptr<ThirdPartySignInCoordinator> coordinator;
  AppNotifications notifications;
  AppDelegate delegate{notifications};
  QSignalSpy pay{&notifications, &AppNotifications::payReturn};
  QStringList lines;
};

TEST_P(OpenedURLsDuringAppleSignIn, BothTheSignInAndThePaymentReturnComplete) {
  const bool paymentFirst = GetParam();
  QStringList results;
  // Reduces the result to a text, an error's detail or "credential", so an unexpected failure
  // shows its reason in the comparison.
  coordinator->signIn(ThirdPartyProvider::apple, [&](const ThirdPartyResult& result) {
    const auto* error = std::get_if<ThirdPartyAuthError>(&result);
    results.append(error ? error->detail() : QStringLiteral("credential"));
  });
  ASSERT_TRUE(runner->isOpen());
  // Built from the address the sign-in opened in the browser, so it can only be made after
  // signIn().
  const QUrl apple = appleReturn(browser.opened.last(), clock.now());

  if (paymentFirst) {
    delegate.open({payURL});
    EXPECT_TRUE(runner->isOpen()) << "a payment return is not the sign-in's";
  }
  delegate.open({apple});
  drainMainQueue();
  EXPECT_FALSE(runner->isOpen());
  if (!paymentFirst) delegate.open({payURL});
  drainMainQueue();

  // Exactly one entry: the callback must run once, whichever return arrives first.
  EXPECT_EQ(results, QStringList{"credential"});
  ASSERT_EQ(pay.count(), 1);
  EXPECT_EQ(pay.at(0).at(0).toUrl(), payURL);
}

INSTANTIATE_TEST_SUITE_P(Orders, OpenedURLsDuringAppleSignIn, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "PaymentFirst" : "AppleFirst"; });

}  // namespace
