/*
 * Runs the phone binding form: it normalises the input, requests an SMS code, submits the code and
 * publishes the result. sendCode and submit share one pattern: check the derived flag, await the
 * token, check again, call the service, then touch members only if the object still exists.
 * Failures of both go through handle, which picks the field error and may start or stop the resend
 * countdown. That countdown blocks sendCode but not submit. Setters emit only on a real change,
 * and those signals also refresh the derived flags.
 */
#include "Account/PhoneBindViewModel.h"

#include "API/APIError.h"
#include "API/APIErrorMessageMapper.h"
#include "API/AnalyticsServiceProtocol.h"
#include "API/Graphemes.h"
#include "Account/AreaCodeStore.h"
#include "Account/PhoneBindService.h"
#include "Account/PhoneNumberValidator.h"
#include "Platform/Clock.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The wait after a successful send; a retry-after from the service starts a countdown of its own
// length.
constexpr int kResendWaitSeconds = 60;
constexpr qsizetype kCodeLength = 6;

// The exception is copied into the caller's storage because the caught reference ends with the
// catch block; the returned pointer is valid as long as that storage. Null means some other
// exception type. `error` must not be empty, as rethrowing an empty pointer is undefined.
const APIError* apiErrorOf(const std::exception_ptr& error, APIError& storage) {
  try {
    std::rethrow_exception(error);
  } catch (const APIError& apiError) {
    storage = apiError;
    return &storage;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

PhoneBindViewModel::PhoneBindViewModel(std::shared_ptr<PhoneBindServiceProtocol> service,
                                       const AreaCodeStore& areaCodeStore, AnalyticsServiceProtocol* analytics,
                                       std::function<AppLanguage()> languageProvider,
                                       KeychainTextProvider tokenProvider, Clock& clock, QObject* parent)
    : QObject(parent),
      m_service(std::move(service)),
      m_storeCodes(areaCodeStore.codes()),
      m_analytics(analytics),
      m_languageProvider(std::move(languageProvider)),
      m_tokenProvider(std::move(tokenProvider)),
      m_clock(clock) {
  const QString defaultCode = areaCodeStore.defaultCode();
  // The store's default may be absent from its own list; then the first entry is taken, and with
  // an empty list the fixed 86/CN, so an area code is set from the start.
  const auto match = std::find_if(m_storeCodes.begin(), m_storeCodes.end(),
                                  [&](const PhoneAreaCode& entry) { return entry.code == defaultCode; });
  if (match != m_storeCodes.end()) {
    m_areaCode = *match;
  } else if (!m_storeCodes.isEmpty()) {
    m_areaCode = m_storeCodes.first();
  } else {
    m_areaCode = {QStringLiteral("86"), QStringLiteral("CN")};
  }
  // Every published change can move the derived flags.
  for (auto signal : {&PhoneBindViewModel::areaCodeChanged, &PhoneBindViewModel::phoneDigitsChanged,
                      &PhoneBindViewModel::codeChanged, &PhoneBindViewModel::boundDisplayChanged,
                      &PhoneBindViewModel::isEditingChanged, &PhoneBindViewModel::isSendingCodeChanged,
                      &PhoneBindViewModel::isSubmittingChanged, &PhoneBindViewModel::countdownChanged}) {
    connect(this, signal, this, &PhoneBindViewModel::derivedChanged);
  }
}

PhoneBindViewModel::~PhoneBindViewModel() = default;

// ---- inputs ----

void PhoneBindViewModel::setPhoneDigits(const QString& value) {
  const QString normalized = PhoneNumberValidator::digits(value);
  if (normalized != m_phoneDigits) {
    m_phoneDigits = normalized;
    emit phoneDigitsChanged();
  } else if (normalized != value) {
    emit phoneDigitsChanged();  // the field shows the normalised text again
  }
  // Typing removes the last error, but emptying the form does not: with both fields blank the
  // message stays readable.
  if (!m_phoneDigits.isEmpty() || !m_code.isEmpty()) setFieldError(std::nullopt);
}

void PhoneBindViewModel::setCode(const QString& value) {
  // The cut comes after digits(), so characters removed there do not use up the six places.
  const QString normalized = Graphemes::left(PhoneNumberValidator::digits(value), kCodeLength);
  if (normalized != m_code) {
    m_code = normalized;
    emit codeChanged();
  } else if (normalized != value) {
    // Emitted although m_code is unchanged, to make the field drop what was refused: with 123456
    // held, a seventh digit is cut back to 123456 while the field still shows seven.
    emit codeChanged();
  }
  if (!m_code.isEmpty()) setFieldError(std::nullopt);
}

void PhoneBindViewModel::setEditing(bool editing) {
  if (m_isEditing == editing) return;
  m_isEditing = editing;
  emit isEditingChanged();
}

void PhoneBindViewModel::prefillBound(const QString& phone) { prefillBound(std::optional<QString>(phone)); }

// Shows the masked number, then tries to split it into area code and local digits. The first entry
// in store order that starts the digits wins: with 86 listed, "861390" becomes 86 and "1390". A
// number consisting of the code alone does not match. Without a match the mask is still shown and
// the fields keep their values.
void PhoneBindViewModel::prefillBound(const std::optional<QString>& phone) {
  if (!phone || phone->isEmpty()) return;
  setBoundDisplay(PhoneNumberValidator::maskedDisplay(phone));
  const QString digits = PhoneNumberValidator::digits(*phone);
  for (const auto& entry : m_storeCodes) {
    if (digits.startsWith(entry.code) && entry.code.size() < digits.size()) {
      setAreaCode(entry);
      setPhoneDigits(digits.mid(entry.code.size()));
      return;
    }
  }
}

void PhoneBindViewModel::select(const PhoneAreaCode& areaCode) {
  // Choosing the current code again keeps the digits already typed.
  if (areaCode.code == m_areaCode.code) return;
  setAreaCode(areaCode);
  setPhoneDigits(QString());
  // Needed besides setPhoneDigits, which leaves the error in place when both phone and code are
  // empty.
  setFieldError(std::nullopt);
}

void PhoneBindViewModel::selectCode(const QString& code) {
  for (const auto& entry : availableAreaCodes()) {
    if (entry.code == code) return select(entry);
  }
}

// ---- derived ----

QString PhoneBindViewModel::e164Phone() const {
  // Accepts the area code with or without its plus sign, so "+86" and "86" both give "+86" before
  // the digits.
  const QString code = m_areaCode.code.startsWith(u'+') ? m_areaCode.code.mid(1) : m_areaCode.code;
  return QStringLiteral("+") + code + m_phoneDigits;
}

// While editing, a bound number does not count as bound, which is what lets canSendCode and
// canSubmit turn true for a replacement.
bool PhoneBindViewModel::isBound() const { return m_boundDisplay.has_value() && !m_isEditing; }

bool PhoneBindViewModel::isPhoneMalformed() const {
  // An empty field is not malformed, so no complaint appears before the first digit.
  return !m_phoneDigits.isEmpty() && !PhoneNumberValidator::validate(m_phoneDigits, m_areaCode.code);
}

bool PhoneBindViewModel::isPhoneValid() const {
  return PhoneNumberValidator::isComplete(m_phoneDigits, m_areaCode.code);
}

bool PhoneBindViewModel::canSendCode() const {
  return isPhoneValid() && m_countdown == 0 && !m_isSendingCode && !isBound();
}

bool PhoneBindViewModel::canSubmit() const {
  // Codes of four to six characters can be submitted; setCode has already cut anything longer.
  return isPhoneValid() && Graphemes::count(m_code) >= 4 && !m_isSubmitting && !isBound();
}

QString PhoneBindViewModel::sendCodeTitle() const {
  if (m_isSendingCode) return qtTrId("phoneBind.sending");
  if (m_countdown > 0) return qtTrId("phoneBind.resendCountdown").arg(m_countdown);
  return qtTrId("phoneBind.sendCode");
}

QList<PhoneAreaCode> PhoneBindViewModel::availableAreaCodes() const {
  return m_storeCodes.isEmpty() ? AreaCodeStore::builtInCodes() : m_storeCodes;
}

QVariantList PhoneBindViewModel::availableAreaCodesVariant() const {
  QVariantList list;
  for (const auto& entry : availableAreaCodes()) list.append(QVariant::fromValue(entry));
  return list;
}

// ---- requests ----

QString PhoneBindViewModel::serviceLanguage() const {
  // Asked anew for each request, so a language switch applies to the next one; without a provider
  // it is English.
  return (m_languageProvider ? m_languageProvider() : AppLanguage(AppLanguage::english)).serviceTag();
}

QCoro::Task<> PhoneBindViewModel::sendCode() {
  if (!canSendCode()) co_return;
  QPointer<PhoneBindViewModel> self(this);
  // No co_await inside a conditional expression: GCC 12 destroys its temporaries twice.
  std::optional<QString> token;
  if (m_tokenProvider) token = co_await m_tokenProvider();
  // isSendingCode is not yet set during the token wait, so a second call can get this far and the
  // form can change. Checking again lets only the first of them go on.
  if (!self || !canSendCode()) co_return;
  if (!token || token->isEmpty()) {
    setFieldError(qtTrId("phoneBind.loginRequired"));
    co_return;
  }
  setSendingCode(true);
  std::exception_ptr failure;
  if (m_service) {
    // This copy keeps the service alive until the call ends, even if the view model is destroyed
    // meanwhile.
    auto service = m_service;
    try {
      co_await service->sendCode(e164Phone(), serviceLanguage());
    } catch (...) {
      // Only stored here, because members may not be touched before the check of self below.
      failure = std::current_exception();
    }
    if (!self) co_return;
  }
  track(QStringLiteral("phone_code_send"), failure);
  if (failure) {
    handle(failure, "phoneBind.sendCodeFailed");
  } else {
    setFieldError(std::nullopt);
    startCountdown(kResendWaitSeconds);
  }
  // Cleared after the countdown has started, so canSendCode does not turn true for a moment
  // between the two.
  setSendingCode(false);
}

QCoro::Task<> PhoneBindViewModel::submit() {
  if (!canSubmit()) co_return;
  QPointer<PhoneBindViewModel> self(this);
  // No co_await inside a conditional expression: GCC 12 destroys its temporaries twice.
  std::optional<QString> token;
  if (m_tokenProvider) token = co_await m_tokenProvider();
  // The same second check as in sendCode: the form may have changed, or another submit started,
  // during the token wait.
  if (!self || !canSubmit()) co_return;
  if (!token || token->isEmpty()) {
    setFieldError(qtTrId("phoneBind.loginRequired"));
    co_return;
  }
  setSubmitting(true);
  if (!m_service) {
    setSubmitting(false);
    co_return;
  }
  auto service = m_service;
  std::optional<PhoneBindResponse> reply;
  std::exception_ptr failure;
  try {
    reply = co_await service->bindPhone(e164Phone(), m_code, serviceLanguage(), *token);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  track(QStringLiteral("phone_bind_result"), failure);
  if (failure) {
    handle(failure, "phoneBind.bindFailed");
  } else {
    // A 2xx reply is a success; its "ok" is not consulted.
    applySuccess(reply->phone ? std::optional<QString>(QString::fromStdString(*reply->phone)) : std::nullopt);
  }
  setSubmitting(false);
}

void PhoneBindViewModel::applySuccess(const std::optional<QString>& replyPhone) {
  setFieldError(std::nullopt);
  auto display = PhoneNumberValidator::maskedDisplay(replyPhone);
  // If the reply yields no displayable number, the mask is built from the area code and digits in
  // the form.
  if (!display) display = PhoneNumberValidator::masked(m_areaCode.code, m_phoneDigits);
  setBoundDisplay(display);
  setEditing(false);
  // Frees the resend wait, so that a later change of number can request a code at once.
  stopCountdown();
  setCode(QString());
  m_toast = ToastMessage::make(qtTrId("phoneBind.success"), ToastType::success);
  emit toastChanged();
  // Emitted while isSubmitting is still true. A directly connected slot must not delete this
  // object, because submit clears that flag afterwards.
  emit bound(SubmitOutcome::bound);
}

// Turns a failed send or submit into a field error. The default key serves errors that are no
// APIError and codes for which the mapper has no text.
void PhoneBindViewModel::handle(const std::exception_ptr& error, const char* defaultMessageKey) {
  APIError storage;
  const APIError* apiError = apiErrorOf(error, storage);
  if (!apiError) {
    setFieldError(qtTrId(defaultMessageKey));
    return;
  }
  const std::string& code = apiError->error;
  if (code == "bad_phone") {
    setFieldError(qtTrId("phoneBind.invalidPhone"));
  } else if (code == "bad_code") {
    setFieldError(qtTrId("phoneBind.badCode"));
  } else if (code == "code_expired") {
    // An expired code needs a new one, so the resend wait is lifted.
    stopCountdown();
    setFieldError(qtTrId("phoneBind.codeExpired"));
  } else if (code == "phone_bound") {
    setFieldError(qtTrId("phoneBind.phoneBound"));
    // A refusal, yet announced through the same signal as success; listeners must look at the
    // outcome.
    emit bound(SubmitOutcome::phoneBound);
  } else if (code == "too_many_requests" || code == "phone_daily_limit" || code == "ip_send_limit") {
    const std::int64_t retryAfter = apiError->retryAfterSeconds.value_or(0);
    if (retryAfter > 0) {
      // Started before the text is built, because the text shows m_countdown, the value after
      // clamping. A retry-after of 90 blocks sending for 90 s and says 90; a missing, zero or
      // negative one leaves the countdown as it is.
      startCountdown(retryAfter);
      setFieldError(qtTrId("phoneBind.retryAfter").arg(m_countdown));
    } else {
      setFieldError(qtTrId("phoneBind.tooManyRequests"));
    }
  } else if (code == "sms_send_failed") {
    setFieldError(qtTrId("phoneBind.smsSendFailed"));
  } else {
    setFieldError(APIErrorMessageMapper::localized(*apiError).value_or(qtTrId(defaultMessageKey)));
  }
}

// An empty `error` means success. A failure reports the service's own error code, or "unknown"
// when the exception is no APIError.
void PhoneBindViewModel::track(const QString& event, const std::exception_ptr& error) {
  if (!m_analytics) return;
  if (!error) {
    m_analytics->track(event, {{QStringLiteral("result"), QStringLiteral("success")}});
    return;
  }
  APIError storage;
  const APIError* apiError = apiErrorOf(error, storage);
  m_analytics->track(event, {{QStringLiteral("result"), QStringLiteral("fail")},
                             {QStringLiteral("error_code"),
                              apiError ? QString::fromStdString(apiError->error) : QStringLiteral("unknown")}});
}

// ---- countdown ----

void PhoneBindViewModel::startCountdown(std::int64_t seconds) {
  // A retry-after beyond what the counter holds waits as long as it can.
  const int clamped = static_cast<int>(std::min<std::int64_t>(seconds, std::numeric_limits<int>::max()));
  // The end is kept as a moment, not as a number of ticks, so late or skipped ticks do not
  // lengthen the wait.
  m_countdownDeadline = m_clock.now().addSecs(clamped);
  setCountdown(clamped);
  m_timer = m_clock.schedule(std::chrono::seconds(1), true, [this] { tickCountdown(); });
}

void PhoneBindViewModel::tickCountdown() {
  // A tick that comes after stopCountdown has no deadline and changes nothing.
  if (!m_countdownDeadline) return;
  const double remaining =
      std::max<double>(0.0, static_cast<double>(m_clock.now().msecsTo(*m_countdownDeadline)) / 1000.0);
  // Rounded up so that zero appears only once the wait is over: 58.996 s left shows 59, and 0.2 s
  // left still shows 1.
  setCountdown(static_cast<int>(std::ceil(remaining)));
  if (m_countdown == 0) stopCountdown();
}

void PhoneBindViewModel::stopCountdown() {
  m_timer.reset();
  m_countdownDeadline.reset();
  // Published last, when timer and deadline are gone, so a countdown started by a listener of this
  // change is not wiped out.
  setCountdown(0);
}

// ---- setters ----

void PhoneBindViewModel::setAreaCode(const PhoneAreaCode& areaCode) {
  // Compares code and country, unlike select, so prefillBound can change the country under an
  // equal code.
  if (m_areaCode == areaCode) return;
  m_areaCode = areaCode;
  emit areaCodeChanged();
}

void PhoneBindViewModel::setBoundDisplay(std::optional<QString> display) {
  if (m_boundDisplay == display) return;
  m_boundDisplay = std::move(display);
  emit boundDisplayChanged();
}

void PhoneBindViewModel::setSendingCode(bool sending) {
  if (m_isSendingCode == sending) return;
  m_isSendingCode = sending;
  emit isSendingCodeChanged();
}

void PhoneBindViewModel::setSubmitting(bool submitting) {
  if (m_isSubmitting == submitting) return;
  m_isSubmitting = submitting;
  emit isSubmittingChanged();
}

void PhoneBindViewModel::setCountdown(int seconds) {
  // Ticks that round to the same second emit nothing.
  if (m_countdown == seconds) return;
  m_countdown = seconds;
  emit countdownChanged();
}

void PhoneBindViewModel::setFieldError(std::optional<QString> error) {
  // Setting the same message again emits nothing; no value means no error.
  if (m_fieldError == error) return;
  m_fieldError = std::move(error);
  emit fieldErrorChanged();
}
