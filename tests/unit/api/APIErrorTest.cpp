/*
 * Checks how a failed HTTP reply becomes an APIError and how a Retry-After header becomes a number
 * of seconds. A body that decodes as an error object supplies code, action and detail. Otherwise
 * the code is built from the status, as http_502 is, and the body text becomes the detail if it is
 * valid UTF-8. The header rows pass in a fixed current time, so date headers give the same result
 * on each run.
 */
#include "API/APIClient.h"
#include "API/APIError.h"
#include "support/APIErrorPrinter.h"

#include <gtest/gtest.h>
#include <QDateTime>

namespace {

struct FailedReplyRow {
  const char* name;
  int status;
  QByteArray body;
  // This value ends up in the error as given; a retryAfterSeconds inside the body has no say, as
  // the 9 in body_status_is_overridden is dropped.
  std::optional<std::int64_t> retryAfter;
  APIError expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the row's namespace; a
// failure then prints the row's name instead of its bytes.
void PrintTo(const FailedReplyRow& row, std::ostream* os) { *os << row.name; }

class FailedReply : public ::testing::TestWithParam<FailedReplyRow> {};

}  // namespace

TEST_P(FailedReply, BuildsTheErrorOfTheReply) {
  const auto& row = GetParam();
  EXPECT_EQ(APIError::fromFailedReply(row.status, row.body, row.retryAfter), row.expected);
}

// The status argument beats the body: a 401 reply whose body says 200 gives 401. One wrong type
// spoils the whole decode, so a statusCode sent as text costs the code "bad" too and leaves
// http_400 with the raw body as detail.
INSTANTIATE_TEST_SUITE_P(
    APIError, FailedReply,
    ::testing::Values(
        FailedReplyRow{"service_error_with_retry", 429, R"({"error":"too_many_requests"})", 30,
                       APIError("too_many_requests", std::nullopt, std::nullopt, 429, 30)},
        FailedReplyRow{
            "body_status_is_overridden", 401,
            R"({"error":"token_invalid","action":"relogin","detail":"d","statusCode":200,"retryAfterSeconds":9})",
            std::nullopt, APIError("token_invalid", "relogin", "d", 401, std::nullopt)},
        FailedReplyRow{"null_optionals_decode", 403, R"({"error":"forbidden","action":null,"detail":null,"x":[1]})",
                       std::nullopt, APIError("forbidden", std::nullopt, std::nullopt, 403)},
        FailedReplyRow{"string_status_fails_decoding", 400, R"({"error":"bad","statusCode":"400"})", std::nullopt,
                       APIError("http_400", std::nullopt, R"({"error":"bad","statusCode":"400"})", 400)},
        FailedReplyRow{"error_not_a_string", 400, R"({"error":7})", std::nullopt,
                       APIError("http_400", std::nullopt, R"({"error":7})", 400)},
        FailedReplyRow{"empty_body", 502, "", std::nullopt, APIError("http_502", std::nullopt, "", 502)},
        FailedReplyRow{"plain_text_body", 500, "upstream exploded", 5,
                       APIError("http_500", std::nullopt, "upstream exploded", 500, 5)},
        FailedReplyRow{"invalid_utf8_body_has_no_detail", 500, "\xff\xfe", std::nullopt,
                       APIError("http_500", std::nullopt, std::nullopt, 500)},
        FailedReplyRow{"json_array_is_no_error_object", 404, "[]", std::nullopt,
                       APIError("http_404", std::nullopt, "[]", 404)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(APIError, DescriptionNeverCarriesTheBody) {
  // This body is no JSON, so it becomes the error's detail; what() may show only the code and the
  // status.
  const auto error = APIError::fromFailedReply(500, "password=hunter2 token=abc", std::nullopt);
  const std::string text = error.what();
  EXPECT_EQ(text, "API error http_500 (HTTP 500)");
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
}

TEST(APIError, RetryAfterSeconds) {
  using namespace std::chrono;
  // 2024-01-01 00:00:00 UTC, a Monday.
  const system_clock::time_point midnight{seconds(1704067200)};
  struct Row {
    const char* name;
    std::optional<QByteArray> header;
    system_clock::time_point now;
    std::optional<std::int64_t> expected;
  };
  // A date counts from now and rounds up: with now 200 ms before midnight, 00:01:30 is 90.2 s
  // ahead and gives 91. Zero, negative and past times give no value. The signed hour runs with now
  // two hours back, so even read as minus one hour the date would lie ahead, and only a strict
  // parse can refuse it.
  const Row rows[] = {
      {"missing header", std::nullopt, midnight, std::nullopt},
      {"plain seconds", "30", midnight, 30},
      {"spaces and line breaks trimmed", " 30 \r\n", midnight, 30},
      {"plus sign", "+5", midnight, 5},
      {"zero", "0", midnight, std::nullopt},
      {"negative", "-5", midnight, std::nullopt},
      {"fraction", "1.5", midnight, std::nullopt},
      {"word", "soon", midnight, std::nullopt},
      {"empty", "   ", midnight, std::nullopt},
      {"beyond 64 bits", "9223372036854775808", midnight, std::nullopt},
      {"date 90.2 s ahead rounds up", "Mon, 01 Jan 2024 00:01:30 GMT", midnight - milliseconds(200), 91},
      {"date 0.4 s ahead is one second", "Mon, 01 Jan 2024 00:00:00 GMT", midnight - milliseconds(400), 1},
      {"date exactly now", "Mon, 01 Jan 2024 00:00:00 GMT", midnight, std::nullopt},
      {"date in the past", "Mon, 01 Jan 2024 00:00:00 GMT", midnight + seconds(1), std::nullopt},
      {"another date format", "Monday, 01-Jan-24 00:01:30 GMT", midnight, std::nullopt},
      {"ISO date", "2024-01-01T00:01:30Z", midnight, std::nullopt},
      {"impossible day", "Wed, 31 Feb 2024 00:01:30 GMT", midnight, std::nullopt},
      {"signed hour", "Mon, 01 Jan 2024 -1:01:30 GMT", midnight - hours(2), std::nullopt},
      {"other zone", "Mon, 01 Jan 2024 00:01:30 PST", midnight, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(APIClient::retryAfterSeconds(row.header, row.now), row.expected);
  }
}
