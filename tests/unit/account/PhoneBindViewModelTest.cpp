/*
 * Drives the phone binding form through sending a code, waiting, submitting and showing the bound
 * number. A fake service logs each request and then succeeds or throws as the test tells it, while
 * a fake clock runs the resend wait. The fixture's model shares its store, analytics, token and
 * clock with the test, which changes them between steps and reads the outcome from the model, the
 * logs and the recorded signals. Failures on both requests run through one table.
 */
#include "API/APIError.h"
#include "API/AppSettings.h"
#include "API/NetworkError.h"
#include "Account/AreaCodeStore.h"
#include "Account/PhoneBindService.h"
#include "Account/PhoneBindViewModel.h"
#include "AccountFakes.h"
#include "Platform/fake/FakeClock.h"
#include "support/AwaitTask.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>

namespace {

using namespace std::chrono_literals;
using Outcome = PhoneBindViewModel::SubmitOutcome;

// Both methods log their arguments before waiting on the gate, so a test can count requests while
// the reply is still held. A thrown reply travels through the task to the model that awaits it.
class FakePhoneBindService final : public PhoneBindServiceProtocol {
 public:
  QCoro::Task<> sendCode(QString phone, QString lang) override {
    sends.append({phone, lang});
    if (gate) co_await *gate;
    if (sendReply) sendReply();
  }
  QCoro::Task<PhoneBindResponse> bindPhone(QString phone, QString code, QString lang, QString token) override {
    binds.append({phone, code, lang, token});
    if (gate) co_await *gate;
    co_return bindReply();
  }

  // Empty means that the send succeeds; a test sets it only to make the send throw.
  std::function<void()> sendReply;
  // Called without a check, so it must hold a function; the default answers with a plain reply.
  std::function<PhoneBindResponse()> bindReply = [] { return PhoneBindResponse{}; };
  // Not owned. When null, requests answer at once without suspending.
  ReplyGate* gate = nullptr;
  QList<QStringList> sends;
  QList<QStringList> binds;
};

class PhoneBindViewModelTest : public ::testing::Test {
 protected:
  PhoneBindViewModelTest() {
    QObject::connect(&model, &PhoneBindViewModel::bound, [this](Outcome outcome) { outcomes.push_back(outcome); });
  }

  // Eleven digits with blanks, which the model strips to 13812345678. The check stops a test's
  // setup from passing silently with a number that cannot be sent.
  void typeValidNumber() {
    model.setPhoneDigits(QStringLiteral("138 1234 5678"));
    ASSERT_TRUE(model.canSendCode());
  }

  // Builds the expected analytics parameters; error_code is left out entirely on success, not sent
  // empty.
  QVariantMap event(const char* result, const char* errorCode = nullptr) const {
    QVariantMap params{{QStringLiteral("result"), QString::fromUtf8(result)}};
    if (errorCode) params.insert(QStringLiteral("error_code"), QString::fromUtf8(errorCode));
    return params;
  }

  QTemporaryDir dir;
  AppSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
  AreaCodeStore store{settings};
  FakeClock clock;
  RecordingAnalytics analytics;
  // The model shares this object, so replies and the gate can be swapped after the model is built.
  std::shared_ptr<FakePhoneBindService> service = std::make_shared<FakePhoneBindService>();
  // Tests empty this variable while the model exists and expect it to act as signed out, so the
  // token has to be looked up at each request and not captured once.
  std::optional<QString> token = QStringLiteral("tok");
  PhoneBindViewModel model{service,           store,
                           &analytics,        [] { return AppLanguage(AppLanguage::traditionalChinese); },
                           fixedToken(token), clock};
  std::vector<Outcome> outcomes;
};

TEST_F(PhoneBindViewModelTest, StartsOnTheFirstStoreCodeWithEmptyForm) {
  EXPECT_EQ(model.areaCode(), (PhoneAreaCode{QStringLiteral("86"), QStringLiteral("CN")}));
  EXPECT_FALSE(model.isBound());
  EXPECT_FALSE(model.canSendCode());
  EXPECT_EQ(model.countdown(), 0);
  EXPECT_EQ(model.availableAreaCodes().size(), 7);
}

// Cleaning happens in the setters, so later reads and requests see clean values. "12a345678" loses
// its letter and is then cut to six digits, giving 123456. The number 23812345678 has the right
// length but starts with 2, so it is malformed and blocks submit.
TEST_F(PhoneBindViewModelTest, InputsAreNormalisedOnEveryAssignment) {
  model.setPhoneDigits(QStringLiteral("138 1234 5678"));
  EXPECT_EQ(model.phoneDigits(), QStringLiteral("13812345678"));
  EXPECT_EQ(model.e164Phone(), QStringLiteral("+8613812345678"));
  model.setCode(QStringLiteral("12a345678"));
  EXPECT_EQ(model.code(), QStringLiteral("123456"));
  model.setPhoneDigits(QStringLiteral("23812345678"));
  EXPECT_TRUE(model.isPhoneMalformed());
  EXPECT_FALSE(model.canSubmit());
}

// The number is complete in both checks, so the step from three to four characters alone flips
// canSubmit.
TEST_F(PhoneBindViewModelTest, CodeNeedsFourCharactersAndACompleteNumber) {
  model.setCode(QStringLiteral("123"));
  typeValidNumber();
  EXPECT_FALSE(model.canSubmit());
  model.setCode(QStringLiteral("1234"));
  EXPECT_TRUE(model.canSubmit());
}

// The login check comes before any request or analytics event, and both busy flags must be down
// afterwards, or the buttons would stay locked.
TEST_F(PhoneBindViewModelTest, SignedOutRequestsOnlySetTheLoginText) {
  typeValidNumber();
  model.setCode(QStringLiteral("1234"));
  token = QString();
  await(model.sendCode());
  await(model.submit());
  EXPECT_EQ(model.fieldErrorText(), qtTrId("phoneBind.loginRequired"));
  EXPECT_TRUE(service->sends.isEmpty());
  EXPECT_TRUE(service->binds.isEmpty());
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_FALSE(model.isSendingCode());
  EXPECT_FALSE(model.isSubmitting());
}

// Walks one send from tap to the end of the wait. The wait begins with the reply, not with the
// tap, and remaining time is computed from a deadline, so a late or large clock step cannot make
// it drift.
TEST_F(PhoneBindViewModelTest, SuccessfulSendCountsDownFromADeadline) {
  typeValidNumber();
  ReplyGate gate;
  service->gate = &gate;
  auto send = model.sendCode();
  EXPECT_TRUE(model.isSendingCode());
  EXPECT_FALSE(model.canSendCode());
  EXPECT_EQ(model.sendCodeTitle(), qtTrId("phoneBind.sending"));
  await(model.sendCode());  // busy: a second tap does nothing
  EXPECT_EQ(service->sends.size(), 1);
  gate.release();
  // The number goes out in international form, and the language tag is derived from the app
  // language callback.
  EXPECT_EQ(service->sends[0], (QStringList{QStringLiteral("+8613812345678"), QStringLiteral("zh-TW")}));
  EXPECT_EQ(model.countdown(), 60);
  EXPECT_FALSE(model.isSendingCode());
  EXPECT_EQ(analytics.events.back().second, event("success"));
  clock.advance(1s);
  EXPECT_EQ(model.countdown(), 59);
  EXPECT_FALSE(model.canSendCode());
  // Now 59.5 s have passed. The half second left is rounded up to 1, so the count does not show
  // zero while sending is still blocked.
  clock.advance(58500ms);
  EXPECT_EQ(model.countdown(), 1) << "rounded up";
  clock.advance(500ms);
  EXPECT_EQ(model.countdown(), 0);
  // A timer that kept ticking after zero would still be listed here.
  EXPECT_EQ(clock.pendingTimers(), 0);
  EXPECT_TRUE(model.canSendCode());
}

// A null service is allowed. Sending then behaves like a success, with the 60 s wait and its
// event, while submit turns the busy flag on and off, hence two changes, and neither binds nor
// records anything.
TEST_F(PhoneBindViewModelTest, WithoutServiceSendActsAsSuccessAndSubmitOnlyToggles) {
  const std::optional<QString> bareToken = QStringLiteral("tok");
  PhoneBindViewModel bare{
      nullptr, store, &analytics, [] { return AppLanguage(AppLanguage::english); }, fixedToken(bareToken), clock};
  bare.setPhoneDigits(QStringLiteral("13812345678"));
  await(bare.sendCode());
  EXPECT_EQ(bare.countdown(), 60);
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].first, QStringLiteral("phone_code_send"));
  bare.setCode(QStringLiteral("1234"));
  int submittingChanges = 0;
  QObject::connect(&bare, &PhoneBindViewModel::isSubmittingChanged, [&] { ++submittingChanges; });
  await(bare.submit());
  EXPECT_EQ(submittingChanges, 2);
  EXPECT_FALSE(bare.isBound());
  EXPECT_EQ(analytics.events.size(), 1u);
}

// One failure and all its visible effects: the text, the wait, the analytics code and the signal.
struct ErrorRow {
  const char* name;
  std::function<void()> fail;  // throws
  bool onSend;
  const char* messageKey;
  int retryArg;           // > 0: the message is the key formatted with it
  int countdownAfter;     // -1: unchanged from the running wait
  const char* errorCode;  // analytics
  // Empty means that the bound signal must not be emitted.
  std::optional<Outcome> outcome;
};

class PhoneBindErrorTest : public PhoneBindViewModelTest, public ::testing::WithParamInterface<ErrorRow> {};

// Runs the same failure through either request. Besides the row's own effects, it checks what must
// hold for all of them: exactly one event, no toast, both busy flags down and the typed number
// kept.
TEST_P(PhoneBindErrorTest, SetsTheFieldError) {
  const auto& row = GetParam();
  typeValidNumber();
  model.setCode(QStringLiteral("123456"));
  // A wait of 30 s left from an earlier send shows what each answer does to it.
  if (!row.onSend) {
    // This send has to succeed, so the failing reply is installed only afterwards. After 30 s of
    // its 60 s wait, 30 are left.
    await(model.sendCode());
    clock.advance(30s);
    ASSERT_EQ(model.countdown(), 30);
  }
  service->sendReply = row.fail;
  service->bindReply = [fail = row.fail]() -> PhoneBindResponse {
    fail();
    // Not reached, since fail throws; it only satisfies the return type.
    return {};
  };
  // Drops the success event of the earlier send, so that the one event counted below belongs to
  // the failure.
  analytics.events.clear();
  if (row.onSend) {
    await(model.sendCode());
  } else {
    await(model.submit());
  }
  const QString expected = row.retryArg > 0 ? qtTrId(row.messageKey).arg(row.retryArg) : qtTrId(row.messageKey);
  EXPECT_EQ(model.fieldErrorText(), expected);
  // A row of -1 expects this value: no wait on the send path, or the running 30 s on the bind
  // path.
  const int before = row.onSend ? 0 : 30;
  EXPECT_EQ(model.countdown(), row.countdownAfter < 0 ? before : row.countdownAfter);
  ASSERT_EQ(analytics.events.size(), 1u);
  EXPECT_EQ(analytics.events[0].first,
            row.onSend ? QStringLiteral("phone_code_send") : QStringLiteral("phone_bind_result"));
  EXPECT_EQ(analytics.events[0].second, event("fail", row.errorCode));
  EXPECT_EQ(outcomes, row.outcome ? std::vector<Outcome>{*row.outcome} : std::vector<Outcome>{});
  EXPECT_FALSE(model.hasToast());
  EXPECT_FALSE(model.isSendingCode());
  EXPECT_FALSE(model.isSubmitting());
  EXPECT_EQ(model.phoneDigits(), QStringLiteral("13812345678")) << "the form keeps what was typed";
}

template <class Error>
std::function<void()> throwing(Error error) {
  return [error] { throw error; };
}
// Carries only the code, status and retry time, leaving the text to be chosen from the code.
APIError coded(const char* code, int status = 400, std::optional<std::int64_t> retryAfter = std::nullopt) {
  return APIError(code, {}, {}, status, retryAfter);
}

// A positive retry time sets both the text and the wait: 120 gives 120, and 90 replaces the 30 s
// still running. Zero counts as absent and gives the general text. An expired code ends the wait
// so that a new one can be requested at once. An unfamiliar code keeps its name in analytics but
// gets the general text of its request, while errors without a code are recorded as "unknown".
// Only phone_bound also emits an outcome.
INSTANTIATE_TEST_SUITE_P(
    Rows, PhoneBindErrorTest,
    ::testing::Values(
        ErrorRow{"bad_phone", throwing(coded("bad_phone")), true, "phoneBind.invalidPhone", 0, -1, "bad_phone", {}},
        ErrorRow{"bad_code", throwing(coded("bad_code")), false, "phoneBind.badCode", 0, -1, "bad_code", {}},
        ErrorRow{"code_expired_ends_wait",
                 throwing(coded("code_expired")),
                 false,
                 "phoneBind.codeExpired",
                 0,
                 0,
                 "code_expired",
                 {}},
        ErrorRow{"phone_bound", throwing(coded("phone_bound", 409)), false, "phoneBind.phoneBound", 0, -1,
                 "phone_bound", Outcome::phoneBound},
        ErrorRow{"rate_limit_with_retry_after",
                 throwing(coded("too_many_requests", 429, 120)),
                 true,
                 "phoneBind.retryAfter",
                 120,
                 120,
                 "too_many_requests",
                 {}},
        ErrorRow{"daily_limit_on_bind_restarts_wait",
                 throwing(coded("phone_daily_limit", 429, 90)),
                 false,
                 "phoneBind.retryAfter",
                 90,
                 90,
                 "phone_daily_limit",
                 {}},
        ErrorRow{"ip_limit_without_retry_after",
                 throwing(coded("ip_send_limit", 429)),
                 false,
                 "phoneBind.tooManyRequests",
                 0,
                 -1,
                 "ip_send_limit",
                 {}},
        ErrorRow{"rate_limit_retry_after_zero",
                 throwing(coded("too_many_requests", 429, 0)),
                 true,
                 "phoneBind.tooManyRequests",
                 0,
                 -1,
                 "too_many_requests",
                 {}},
        ErrorRow{"sms_send_failed",
                 throwing(coded("sms_send_failed", 502)),
                 true,
                 "phoneBind.smsSendFailed",
                 0,
                 -1,
                 "sms_send_failed",
                 {}},
        ErrorRow{"unknown_code_on_send",
                 throwing(coded("weird_code")),
                 true,
                 "phoneBind.sendCodeFailed",
                 0,
                 -1,
                 "weird_code",
                 {}},
        ErrorRow{"unknown_code_on_bind",
                 throwing(coded("weird_code")),
                 false,
                 "phoneBind.bindFailed",
                 0,
                 -1,
                 "weird_code",
                 {}},
        ErrorRow{"network_on_send",
                 throwing(NetworkError(QNetworkReply::TimeoutError, QStringLiteral("t"))),
                 true,
                 "phoneBind.sendCodeFailed",
                 0,
                 -1,
                 "unknown",
                 {}},
        ErrorRow{"undecodable_bind_reply",
                 throwing(std::runtime_error("decode")),
                 false,
                 "phoneBind.bindFailed",
                 0,
                 -1,
                 "unknown",
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Returning normally counts as success, whatever the reply's flag says. Binding clears the code
// and stops the wait started by the send, along with its timer.
TEST_F(PhoneBindViewModelTest, SuccessfulBindShowsTheBoundFace) {
  typeValidNumber();
  await(model.sendCode());
  model.setCode(QStringLiteral("654321"));
  service->bindReply = [] { return PhoneBindResponse{false, std::nullopt, std::nullopt}; };  // "ok" is not consulted
  await(model.submit());
  ASSERT_EQ(service->binds.size(), 1);
  EXPECT_EQ(service->binds[0], (QStringList{QStringLiteral("+8613812345678"), QStringLiteral("654321"),
                                            QStringLiteral("zh-TW"), QStringLiteral("tok")}));
  // The mask keeps the first three and last four digits: 13812345678 becomes 138****5678.
  EXPECT_EQ(model.boundDisplay(), QStringLiteral("+86 138****5678")) << "masked locally without a phone in the reply";
  EXPECT_TRUE(model.isBound());
  EXPECT_EQ(model.code(), QString());
  EXPECT_EQ(model.countdown(), 0);
  EXPECT_EQ(clock.pendingTimers(), 0);
  ASSERT_TRUE(model.hasToast());
  EXPECT_EQ(model.toast()->type, ToastType::success);
  EXPECT_EQ(model.toast()->text, qtTrId("phoneBind.success"));
  EXPECT_EQ(outcomes, std::vector<Outcome>{Outcome::bound});
  EXPECT_FALSE(model.canSendCode());
  EXPECT_FALSE(model.canSubmit());
}

// A number already masked by the reply passes through unchanged and takes precedence over the one
// typed, and success ends editing.
TEST_F(PhoneBindViewModelTest, ReplyPhoneIsShownThroughTheMasking) {
  model.setEditing(true);
  typeValidNumber();
  model.setCode(QStringLiteral("1234"));
  service->bindReply = [] { return PhoneBindResponse{true, "+86 139****0000", std::nullopt}; };
  await(model.submit());
  EXPECT_EQ(model.boundDisplay(), QStringLiteral("+86 139****0000"));
  EXPECT_FALSE(model.isEditing());
}

// A missing or empty stored number changes nothing. A real one replaces the area code chosen
// before, here 81 by the 86 read from its prefix, and fills in the digits. Editing then hides the
// bound face, so the refilled form can send at once.
TEST_F(PhoneBindViewModelTest, PrefillShowsTheStoredNumberAndRefillsTheForm) {
  model.prefillBound(std::optional<QString>());
  model.prefillBound(QString());
  EXPECT_FALSE(model.boundDisplay());
  model.select({QStringLiteral("81"), QStringLiteral("JP")});
  model.prefillBound(QStringLiteral("+8613812345678"));
  EXPECT_EQ(model.boundDisplay(), QStringLiteral("+86 138****5678"));
  EXPECT_EQ(model.areaCode().code, QStringLiteral("86"));
  EXPECT_EQ(model.phoneDigits(), QStringLiteral("13812345678"));
  EXPECT_TRUE(model.isBound());
  model.setEditing(true);
  EXPECT_FALSE(model.isBound());
  EXPECT_TRUE(model.canSendCode());
}

// Choosing the current code again keeps the number; only a real change clears it, together with
// the error that belonged to it.
TEST_F(PhoneBindViewModelTest, SelectingAnotherCodeClearsTheNumber) {
  model.setPhoneDigits(QStringLiteral("13812345678"));
  model.select({QStringLiteral("86"), QStringLiteral("CN")});
  EXPECT_EQ(model.phoneDigits(), QStringLiteral("13812345678"));
  model.setPhoneDigits(QStringLiteral("1"));
  token = QString();
  model.setPhoneDigits(QStringLiteral("13812345678"));
  // Sending while signed out is just a quick way to raise a field error for the next step to
  // clear.
  await(model.sendCode());
  ASSERT_TRUE(model.fieldError());
  model.selectCode(QStringLiteral("65"));
  EXPECT_EQ(model.areaCode().country, QStringLiteral("SG"));
  EXPECT_EQ(model.phoneDigits(), QString());
  EXPECT_FALSE(model.fieldError());
}

// The wait is held as an int while the retry time has 64 bits, so the largest value must stop at
// the int maximum and not wrap to a negative or short wait.
TEST_F(PhoneBindViewModelTest, HugeRetryAfterIsClamped) {
  typeValidNumber();
  service->sendReply = throwing(coded("too_many_requests", 429, std::numeric_limits<std::int64_t>::max()));
  await(model.sendCode());
  EXPECT_EQ(model.countdown(), std::numeric_limits<int>::max());
}

}  // namespace
