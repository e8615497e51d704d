/*
 * Tests how a TicketViewModel opens the account deletion page: it reads the token, asks the
 * service for a ticket and hands the returned address to the desktop opener. A run can end in an
 * opened page, an expired session or an error message. The fixture counts the two signals, and the
 * fakes record requests, events and opened addresses, so a test can also check that the other
 * outcomes did not happen.
 */
#include "API/APIError.h"
#include "API/NetworkError.h"
#include "Account/TicketViewModel.h"
#include "AccountFakes.h"
#include "Platform/fake/FakeDesktopUrlOpener.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <string>

namespace {

const QString site = QStringLiteral(TEST_WEBSITE);

class TicketViewModelTest : public ::testing::Test {
 protected:
  // The counter and the list are declared after the view model but exist by now, since the
  // constructor body runs once all members are built.
  TicketViewModelTest() {
    QObject::connect(&tickets, &TicketViewModel::sessionExpired, [this] { ++expired; });
    QObject::connect(&tickets, &TicketViewModel::error, [this](const QString& message) { errors.append(message); });
  }

  // The complete event content for a failed redirect. It is compared as a whole, so an extra or
  // missing entry fails the test too.
  QVariantMap redirectFail() const {
    return {{QStringLiteral("result"), QStringLiteral("redirect_fail")},
            {QStringLiteral("reason"), QStringLiteral("none")},
            {QStringLiteral("user_id"), QStringLiteral("u-1")}};
  }

  std::shared_ptr<FakeAuthService> service = std::make_shared<FakeAuthService>();
  std::optional<QString> token = QStringLiteral("tok");
  RecordingAnalytics analytics;
  FakeDesktopUrlOpener opener;
  std::optional<QString> uid = QStringLiteral("u-1");
  // The token is looked up when it is needed, not copied here: a test can change the member later
  // and the next openWebsite() sees the new value.
  TicketViewModel tickets{service,   fixedToken(token),
                          analytics, fixedToken(uid),
                          opener,    [] { return AppLanguage(AppLanguage::traditionalChinese); }};
  int expired = 0;
  QStringList errors;
};

// The gate keeps the first request open, so the second call meets a running load and must be
// ignored. After release the lang=en in the reply has become lang=zh-TW, because the address is on
// the build's own site and the app language is traditional Chinese.
TEST_F(TicketViewModelTest, OpensTheServicePageInTheAppLanguage) {
  ReplyGate gate;
  service->gate = &gate;
  service->ticketReply = [] {
    return TicketResponse{"t", 300, (site + "/account/delete?ticket=t&lang=en").toStdString()};
  };
  tickets.openWebsite();
  EXPECT_TRUE(tickets.isLoading());
  tickets.openWebsite();  // one request at a time
  ASSERT_EQ(service->ticketCalls.size(), 1);
  EXPECT_EQ(
      service->ticketCalls[0],
      (QStringList{QStringLiteral("tok"), QStringLiteral("zelvo://account/delete/result"), QStringLiteral("delete")}));
  gate.release();
  EXPECT_FALSE(tickets.isLoading());
  ASSERT_EQ(opener.opened.size(), 1);
  EXPECT_EQ(opener.opened[0].toString(), site + "/account/delete?ticket=t&lang=zh-TW");
  EXPECT_TRUE(errors.isEmpty());
}

// Only the build's own site gets a lang item; any change to a foreign address could break what its
// server expects.
TEST_F(TicketViewModelTest, OtherHttpsHostsOpenUnchanged) {
  service->ticketReply = [] { return TicketResponse{"t", 300, "https://account.example/delete?ticket=t"}; };
  tickets.openWebsite();
  ASSERT_EQ(opener.opened.size(), 1);
  EXPECT_EQ(opener.opened[0].toString(), QStringLiteral("https://account.example/delete?ticket=t"));
}

// A missing token and an empty one are treated alike: the session is reported as expired on each
// call, and loading does not stay on.
TEST_F(TicketViewModelTest, NoTokenMeansExpiredSessionWithoutRequest) {
  for (auto missing : {std::optional<QString>(), std::optional<QString>(QString())}) {
    token = missing;
    tickets.openWebsite();
  }
  EXPECT_EQ(expired, 2);
  EXPECT_TRUE(service->ticketCalls.isEmpty());
  EXPECT_FALSE(tickets.isLoading());
}

struct TicketFailureRow {
  const char* name;
  std::function<TicketResponse()> reply;
  bool sessionExpired;
};

// Adds only the parameter interface, as the Test base already comes with the fixture.
class TicketFailureTest : public TicketViewModelTest, public ::testing::WithParamInterface<TicketFailureRow> {};

// The two outcomes exclude each other. An expired session gives its signal without a message or an
// event, while other failures give one message and one event. Neither opens a page or leaves the
// loading flag set.
TEST_P(TicketFailureTest, EndsInTheRightCallback) {
  service->ticketReply = GetParam().reply;
  tickets.openWebsite();
  EXPECT_FALSE(tickets.isLoading());
  EXPECT_TRUE(opener.opened.isEmpty());
  if (GetParam().sessionExpired) {
    EXPECT_EQ(expired, 1);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(analytics.events.empty());
  } else {
    EXPECT_EQ(expired, 0);
    EXPECT_EQ(errors, QStringList{qtTrId("authVM.networkError")});
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].first, QStringLiteral("account_delete_return"));
    EXPECT_EQ(analytics.events[0].second, redirectFail());
  }
}

// Only the address varies between the rows that use this; the ticket and its number play no part
// in them.
TicketResponse redirectTo(const char* url) { return TicketResponse{"t", 300, url}; }

// Only status 401 means an expired session. A 403 is handled like a lost connection, and so is a
// good reply whose address is not an https page.
INSTANTIATE_TEST_SUITE_P(
    Rows, TicketFailureTest,
    ::testing::Values(
        TicketFailureRow{"http_401", []() -> TicketResponse { throw APIError("token_invalid", {}, {}, 401); }, true},
        TicketFailureRow{"http_403", []() -> TicketResponse { throw APIError("forbidden", {}, {}, 403); }, false},
        TicketFailureRow{"network",
                         []() -> TicketResponse {
                           throw NetworkError(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused"));
                         },
                         false},
        TicketFailureRow{"not_a_url", [] { return redirectTo("not a url"); }, false},
        TicketFailureRow{"empty_url", [] { return redirectTo(""); }, false},
        // Addresses from the network never reach a local program: web pages only.
        TicketFailureRow{"plain_http", [] { return redirectTo("http://account.example/delete"); }, false},
        TicketFailureRow{"file_scheme", [] { return redirectTo("file:///etc/passwd"); }, false},
        TicketFailureRow{"custom_scheme", [] { return redirectTo("zelvo://account/delete/result"); }, false},
        TicketFailureRow{"javascript", [] { return redirectTo("javascript:alert(1)"); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
