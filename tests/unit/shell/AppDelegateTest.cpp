/*
 * Feeds lists of URLs to AppDelegate::open and checks which AppNotifications signal, if any, comes
 * out. The fixture installs matchers that recognise third-party and account-delete returns by URL
 * host; payment returns need no matcher. Three signal spies listen on the shared notifications
 * object, and counts() folds them into one tuple so that a test also proves the other two signals
 * stayed silent. Counts accumulate within a test, so later expectations include earlier openings.
 */
#include "App/AppDelegate.h"
#include "App/AppNotifications.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

const QUrl payURL(QStringLiteral("zelvo://pay/result?status=success&order_no=A1"));
const QUrl appleURL(QStringLiteral("zelvo://oauth/apple?code=x"));
const QUrl deleteURL(QStringLiteral("zelvo://account/delete/result"));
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

  AppNotifications notifications;
  AppDelegate delegate{notifications};
  // The spies are built from notifications and so must be declared after it. They count at
  // emission, which lets the tests check right after open() without running an event loop.
  QSignalSpy pay{&notifications, &AppNotifications::payReturn};
  QSignalSpy apple{&notifications, &AppNotifications::thirdPartyAuthCallback};
  QSignalSpy deletion{&notifications, &AppNotifications::accountDeleteReturn};
};

TEST_F(AppDelegateTest, EachReturnBecomesItsOwnNotificationCarryingTheURL) {
  delegate.open({payURL});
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
  delegate.open({payURL, deleteURL});
  EXPECT_EQ(counts(), std::make_tuple(1, 0, 0));
}

TEST_F(AppDelegateTest, PaymentReturnIsRecognisedBeforeTheOtherMatchers) {
  // This matcher claims payURL too, so a count of (1, 0, 0) shows that the payment check wins and
  // that one URL raises one signal.
  delegate.setThirdPartyCallbackMatcher([](const QUrl&) { return true; });
  delegate.open({payURL});
  EXPECT_EQ(counts(), std::make_tuple(1, 0, 0));
}

TEST_F(AppDelegateTest, InterceptorSeesEveryURLFirstAndConsumesWhatItClaims) {
  QList<QUrl> seen;
  delegate.setCallbackInterceptor([&](const QUrl& url) {
    seen.append(url);
    return url.scheme().startsWith(u"com.googleusercontent");
  });
  delegate.open({googleURL});
  EXPECT_EQ(counts(), std::make_tuple(0, 0, 0));
  delegate.open({payURL, googleURL});  // claimed second URL; the first is still routed
  EXPECT_EQ(counts(), std::make_tuple(1, 0, 0));
  // payURL is in the list although the interceptor declined it, and the second googleURL although
  // only the first URL of a call is routed.
  EXPECT_EQ(seen, (QList<QUrl>{googleURL, payURL, googleURL}));
}

TEST_F(AppDelegateTest, WithoutMatchersOnlyPaymentReturnsAreRouted) {
  // The bare delegate reports to the same notifications object, so the fixture's spies count for
  // it too.
  AppDelegate bare(notifications);
  bare.open({appleURL});
  bare.open({deleteURL});
  bare.open({payURL});
  EXPECT_EQ(counts(), std::make_tuple(1, 0, 0));
}

}  // namespace
