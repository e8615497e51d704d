/*
 * Follows the return from the account deletion page through its three stages: recognising the URL,
 * classifying what the user service says about the account, and acting on that verdict. The first
 * two are tested alone; the handler then runs with a fake probe, so its rows choose the verdict
 * directly. A recognised return records one analytics event, and a logout verdict also emits
 * `accountGone`. The last test reads the diagnostic lines through Qt's process-wide message
 * handler.
 */
#include "API/APIError.h"
#include "API/NetworkError.h"
#include "Account/AccountDeleteReturnHandler.h"
#include "Account/AccountDeleteReturnProbe.h"
#include "Account/DeleteAccountReturnURL.h"
#include "AccountFakes.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>

#include <QUrl>

#include <string>

namespace {

// ---- the return from the page ----

struct MatchRow {
  const char* name;
  const char* url;
  bool matches;
};

class DeleteReturnURLTest : public ::testing::TestWithParam<MatchRow> {};

TEST_P(DeleteReturnURLTest, Matches) {
  EXPECT_EQ(DeleteAccountReturnURL::matches(QUrl(QString::fromUtf8(GetParam().url))), GetParam().matches);
}

// Query and fragment are ignored, while scheme, host and path must agree exactly: a trailing slash
// or another letter case in the path is a different URL.
INSTANTIATE_TEST_SUITE_P(Rows, DeleteReturnURLTest,
                         ::testing::Values(MatchRow{"plain", "zelvo://account/delete/result", true},
                                           MatchRow{"with_query", "zelvo://account/delete/result?status=done", true},
                                           MatchRow{"with_fragment", "zelvo://account/delete/result#x", true},
                                           MatchRow{"shorter_path", "zelvo://account/delete", false},
                                           MatchRow{"trailing_slash", "zelvo://account/delete/result/", false},
                                           MatchRow{"pay_return", "zelvo://pay/result", false},
                                           MatchRow{"other_scheme", "https://account/delete/result", false},
                                           MatchRow{"path_case", "zelvo://account/Delete/Result", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ProbeRow {
  const char* name;
  // Stands in for the service's answer: it either returns a user or throws what the request would
  // have thrown.
  std::function<UserResponse()> me;
  AccountDeleteReturnOutcome expected;
};

class ProbeTest : public ::testing::TestWithParam<ProbeRow> {};

TEST_P(ProbeTest, Classifies) {
  auto users = std::make_shared<FakeUserService>();
  users->me = GetParam().me;
  AccountDeleteReturnProbe probe(users);
  EXPECT_EQ(await(probe.probe(QStringLiteral("tok"))), GetParam().expected);
}

using Kind = AccountDeleteReturnOutcome::Kind;
// Builds an answer that throws a copy of `error` on each call. The template keeps the concrete
// exception type, so the probe's catch clauses see an APIError or a NetworkError as such. The
// lambda needs its written return type: deduced from a body that only throws, it would be void and
// not fit the std::function.
template <class Error>
std::function<UserResponse()> failing(Error error) {
  return [error]() -> UserResponse { throw error; };
}

// A logout needs a definite answer: a nonzero status, the code "not_found" with or without an HTTP
// status, or a 401 or 403, whose API code becomes the reason. A 500 or a network failure says
// nothing about the account and stays unknown, so an outage does not log the user out.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProbeTest,
    ::testing::Values(
        ProbeRow{"status_0", [] { return UserResponse{.uid = "u", .status = 0}; }, {Kind::active, {}}},
        ProbeRow{"status_2", [] { return UserResponse{.uid = "u", .status = 2}; }, {Kind::logout, "status_nonzero"}},
        ProbeRow{"not_found_any_status", failing(APIError("not_found", {}, {}, 404)), {Kind::logout, "not_found"}},
        ProbeRow{"not_found_no_status", failing(APIError("not_found")), {Kind::logout, "not_found"}},
        ProbeRow{"http_401_code_as_reason",
                 failing(APIError("token_invalid", {}, {}, 401)),
                 {Kind::logout, "token_invalid"}},
        ProbeRow{"http_403", failing(APIError("account_deleted", {}, {}, 403)), {Kind::logout, "account_deleted"}},
        ProbeRow{"http_500", failing(APIError("server_error", {}, {}, 500)), {Kind::unknown, {}}},
        ProbeRow{
            "network", failing(NetworkError(QNetworkReply::TimeoutError, QStringLiteral("t"))), {Kind::unknown, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Answers at once with the preset `outcome` and keeps each token it was given, so an empty
// `tokens` proves that the probe was not asked.
class FakeProbe final : public AccountDeleteReturnProbing {
 public:
  QCoro::Task<AccountDeleteReturnOutcome> probe(QString token) override {
    tokens.append(token);
    co_return outcome;
  }
  AccountDeleteReturnOutcome outcome;
  QStringList tokens;
};

struct ReturnRow {
  const char* name;
  const char* url;
  // Absent and empty are separate rows, but both count as having no token.
  std::optional<QString> token;
  // What the probe would answer if asked. Rows that must not reach it carry a logout, so a probe
  // made by mistake would show up as a logout or a different event.
  AccountDeleteReturnOutcome outcome;
  const char* result;  // nullptr: nothing recorded
  // Read only when `result` is set; "none" is the recorded text when the outcome has no reason.
  const char* reason;
  bool logsOut;
};

class DeleteReturnHandlerTest : public ::testing::TestWithParam<ReturnRow> {};

TEST_P(DeleteReturnHandlerTest, ActsOnTheOutcome) {
  const auto& row = GetParam();
  FakeProbe probe;
  probe.outcome = row.outcome;
  RecordingAnalytics analytics;
  int logouts = 0;
  // fixedToken keeps a reference, so the optional must outlive the handler; `row` refers to the
  // test parameter, which does.
  AccountDeleteReturnHandler handler(probe, fixedToken(row.token), analytics);
  QObject::connect(&handler, &AccountDeleteReturnHandler::accountGone, [&] { ++logouts; });
  await(handler.handle(QUrl(QString::fromUtf8(row.url))));
  if (!row.token || row.token->isEmpty()) {
    EXPECT_TRUE(probe.tokens.isEmpty());
  }
  EXPECT_EQ(logouts, row.logsOut ? 1 : 0);
  // For a foreign URL the handler must leave no trace, even though this row has a usable token.
  if (!row.result) {
    EXPECT_TRUE(analytics.events.empty());
    EXPECT_TRUE(probe.tokens.isEmpty());
    return;
  }
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].first, QStringLiteral("account_delete_return"));
  EXPECT_EQ(analytics.events[0].second, (QVariantMap{{QStringLiteral("result"), QString::fromUtf8(row.result)},
                                                     {QStringLiteral("reason"), QString::fromUtf8(row.reason)}}));
}

// Carries a query, so the rows using it also show that the handler accepts a return with
// parameters.
const char* const kReturn = "zelvo://account/delete/result?x=1";

INSTANTIATE_TEST_SUITE_P(
    Rows, DeleteReturnHandlerTest,
    ::testing::Values(ReturnRow{"other_url_ignored",
                                "zelvo://pay/result",
                                QStringLiteral("tok"),
                                {Kind::logout, "x"},
                                nullptr,
                                nullptr,
                                false},
                      ReturnRow{"no_token", kReturn, std::nullopt, {Kind::logout, "x"}, "error", "none", false},
                      ReturnRow{"empty_token", kReturn, QString(), {Kind::logout, "x"}, "error", "none", false},
                      ReturnRow{"kept", kReturn, QStringLiteral("tok"), {Kind::active, {}}, "kept", "none", false},
                      ReturnRow{"unknown", kReturn, QStringLiteral("tok"), {Kind::unknown, {}}, "error", "none", false},
                      ReturnRow{"logged_out",
                                kReturn,
                                QStringLiteral("tok"),
                                {Kind::logout, "status_nonzero"},
                                "logged_out",
                                "status_nonzero",
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

// The diagnostic lines of a deletion return, one per step, with the reason of a logout.
TEST(DeleteReturnDiagnostics, EachOutcomeIsLogged) {
  // The texts are compared whole and in order, so a changed wording in the handler has to be
  // changed here too. Without a token there is one line and no "begin", since the probe is
  // skipped.
  const QList<std::tuple<std::optional<QString>, AccountDeleteReturnOutcome, QStringList>> rows{
      {std::nullopt, {Kind::active, {}}, {"=== DIAG account delete return: 无 token, 跳过判定 ==="}},
      {QStringLiteral("tok"),
       {Kind::active, {}},
       {"=== DIAG account delete return: probe /me begin ===",
        "=== DIAG account delete return: active (保持登录) ==="}},
      {QStringLiteral("tok"),
       {Kind::unknown, {}},
       {"=== DIAG account delete return: probe /me begin ===", "=== DIAG account delete return: unknown (不动作) ==="}},
      {QStringLiteral("tok"),
       {Kind::logout, "not_found"},
       {"=== DIAG account delete return: probe /me begin ===",
        "=== DIAG account delete return: logout (reason=not_found) ==="}},
  };
  for (const auto& [token, outcome, lines] : rows) {
    FakeProbe probe;
    probe.outcome = outcome;
    RecordingAnalytics analytics;
    AccountDeleteReturnHandler handler(probe, fixedToken(token), analytics);
    // Static because the message handler is a plain function pointer: its lambda cannot capture,
    // but may use a static. It therefore keeps its content between rows and is cleared for each.
    static QStringList logged;
    logged.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
      // Other messages of the process pass through here as well; the prefix keeps them out of the
      // comparison.
      if (message.startsWith(QStringLiteral("=== DIAG account delete return"))) logged.append(message);
    });
    await(handler.handle(QUrl(QString::fromUtf8(kReturn))));
    // The handler is global to the process, so the previous one goes back before the check and the
    // next row.
    qInstallMessageHandler(previous);
    EXPECT_EQ(logged, lines);
  }
}

}  // namespace
