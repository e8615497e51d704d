/*
 * Declares the QObject that a QML phone binding form reads and drives. Input enters through the
 * writable properties and the invokable calls. Two coroutines, one sending the SMS code and one
 * submitting, work with the shared service, and the outcome shows in the busy flags, the inline
 * error, the toast and the bound signal. QML learns of a change only through the NOTIFY signals,
 * so code that assigns a member behind a property must also emit its signal, plus derivedChanged
 * when a computed value depends on it.
 */
#pragma once

#include "API/AppLanguage.h"
#include "API/KeychainTextProvider.h"
#include "API/ToastMessage.h"
#include "Account/PhoneAreaCode.h"

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class AnalyticsServiceProtocol;
class AreaCodeStore;
class Clock;
class ClockTimer;
class PhoneBindServiceProtocol;

// The phone binding screen's state: area code, typed number and SMS code (normalised on every
// assignment), the masked bound number, busy flags, the resend countdown, the inline error and a
// success toast. One per shown screen; main thread only.
class PhoneBindViewModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PhoneBindViewModel)
  Q_PROPERTY(PhoneAreaCode areaCode READ areaCode NOTIFY areaCodeChanged)
  Q_PROPERTY(QString phoneDigits READ phoneDigits WRITE setPhoneDigits NOTIFY phoneDigitsChanged)
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
  Q_PROPERTY(QString boundDisplay READ boundDisplayText NOTIFY boundDisplayChanged)
  Q_PROPERTY(bool isEditing READ isEditing WRITE setEditing NOTIFY isEditingChanged)
  Q_PROPERTY(bool isSendingCode READ isSendingCode NOTIFY isSendingCodeChanged)
  Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY isSubmittingChanged)
  Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)
  Q_PROPERTY(QString fieldError READ fieldErrorText NOTIFY fieldErrorChanged)
  // A ToastMessage, or null: the shape every toast reaches QML in.
  Q_PROPERTY(QVariant toast READ toastValue NOTIFY toastChanged)
  Q_PROPERTY(QString e164Phone READ e164Phone NOTIFY phoneDigitsChanged)
  Q_PROPERTY(bool isBound READ isBound NOTIFY derivedChanged)
  Q_PROPERTY(bool isPhoneMalformed READ isPhoneMalformed NOTIFY derivedChanged)
  Q_PROPERTY(bool canSendCode READ canSendCode NOTIFY derivedChanged)
  Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY derivedChanged)
  Q_PROPERTY(QString sendCodeTitle READ sendCodeTitle NOTIFY derivedChanged)
  Q_PROPERTY(QVariantList availableAreaCodes READ availableAreaCodesVariant CONSTANT)

 public:
  enum class SubmitOutcome { bound, phoneBound };

  // `service` may be null: a send then acts as a success and a bind does nothing. `analytics` may
  // be null (no events).
  PhoneBindViewModel(std::shared_ptr<PhoneBindServiceProtocol> service, const AreaCodeStore& areaCodeStore,
                     AnalyticsServiceProtocol* analytics, std::function<AppLanguage()> languageProvider,
                     KeychainTextProvider tokenProvider, Clock& clock, QObject* parent = nullptr);
  // Defined out of line because ClockTimer is only forward-declared here, and destroying the
  // unique_ptr needs the complete type.
  ~PhoneBindViewModel() override;

  // Shows a number bound earlier (E.164) and puts it back into the form.
  Q_INVOKABLE void prefillBound(const QString& phone);
  // Not invokable, so QML reaches only the QString overload; C++ callers can pass an empty
  // optional when no number is stored.
  void prefillBound(const std::optional<QString>& phone);
  void select(const PhoneAreaCode& areaCode);
  Q_INVOKABLE void selectCode(const QString& code);
  QCoro::Task<> sendCode();
  QCoro::Task<> submit();
  // Gives QML a plain void call. A QCoro task starts running as soon as it is called and goes on
  // after its Task object is dropped, so ignoring the result does not cancel the send.
  Q_INVOKABLE void startSendCode() { sendCode(); }
  Q_INVOKABLE void startSubmit() { submit(); }

  // The getters that return references point into the members, so copy the value if it must
  // survive a later assignment or a co_await.
  const PhoneAreaCode& areaCode() const { return m_areaCode; }
  const QString& phoneDigits() const { return m_phoneDigits; }
  void setPhoneDigits(const QString& value);
  const QString& code() const { return m_code; }
  void setCode(const QString& value);
  const std::optional<QString>& boundDisplay() const { return m_boundDisplay; }
  // Folds "no number" and an empty string into "" for QML; C++ code that must tell them apart uses
  // boundDisplay().
  QString boundDisplayText() const { return m_boundDisplay.value_or(QString()); }
  bool isEditing() const { return m_isEditing; }
  void setEditing(bool editing);
  bool isSendingCode() const { return m_isSendingCode; }
  bool isSubmitting() const { return m_isSubmitting; }
  int countdown() const { return m_countdown; }
  const std::optional<QString>& fieldError() const { return m_fieldError; }
  QString fieldErrorText() const { return m_fieldError.value_or(QString()); }
  // setFieldError is private, so QML can remove an error but cannot set one.
  Q_INVOKABLE void clearFieldError() { setFieldError(std::nullopt); }
  const std::optional<ToastMessage>& toast() const { return m_toast; }
  bool hasToast() const { return m_toast.has_value(); }
  QVariant toastValue() const { return m_toast ? QVariant::fromValue(*m_toast) : QVariant(); }

  QString e164Phone() const;
  bool isBound() const;
  bool isPhoneMalformed() const;
  // Has no Q_PROPERTY and is not invokable, so it is for C++ callers only.
  bool isPhoneValid() const;
  bool canSendCode() const;
  bool canSubmit() const;
  QString sendCodeTitle() const;
  QList<PhoneAreaCode> availableAreaCodes() const;
  QVariantList availableAreaCodesVariant() const;

 signals:
  // A submit ended with the phone bound (newly, or already to this account).
  void bound(SubmitOutcome outcome);
  void areaCodeChanged();
  void phoneDigitsChanged();
  void codeChanged();
  void boundDisplayChanged();
  void isEditingChanged();
  void isSendingCodeChanged();
  void isSubmittingChanged();
  void countdownChanged();
  void fieldErrorChanged();
  void toastChanged();
  // Shared by five properties: isBound, isPhoneMalformed, canSendCode, canSubmit and
  // sendCodeTitle. One emission makes QML re-read all five, so a new input to any of them has to
  // lead to this signal.
  void derivedChanged();

 private:
  // Takes 64-bit seconds while m_countdown is an int, so the value has to fit the int range before
  // it is stored.
  void startCountdown(std::int64_t seconds);
  void tickCountdown();
  void stopCountdown();
  void applySuccess(const std::optional<QString>& replyPhone);
  void handle(const std::exception_ptr& error, const char* defaultMessageKey);
  void track(const QString& event, const std::exception_ptr& error);
  QString serviceLanguage() const;

  void setAreaCode(const PhoneAreaCode& areaCode);
  void setBoundDisplay(std::optional<QString> display);
  void setSendingCode(bool sending);
  void setSubmitting(bool submitting);
  void setCountdown(int seconds);
  void setFieldError(std::optional<QString> error);

  std::shared_ptr<PhoneBindServiceProtocol> m_service;
  // The class keeps no reference to the AreaCodeStore given to the constructor, only this list.
  // The matching property is CONSTANT, so QML does not expect it to change.
  QList<PhoneAreaCode> m_storeCodes;
  // Not owned, and may be null, so check it before each use.
  AnalyticsServiceProtocol* m_analytics;
  std::function<AppLanguage()> m_languageProvider;
  KeychainTextProvider m_tokenProvider;
  // Held by reference: the clock must outlive this object.
  Clock& m_clock;

  PhoneAreaCode m_areaCode;
  QString m_phoneDigits;
  QString m_code;
  std::optional<QString> m_boundDisplay;
  bool m_isEditing = false;
  bool m_isSendingCode = false;
  bool m_isSubmitting = false;
  int m_countdown = 0;
  std::optional<QString> m_fieldError;
  std::optional<ToastMessage> m_toast;
  std::optional<QDateTime> m_countdownDeadline;
  // Declared last, so it is destroyed first, while the other members still exist.
  std::unique_ptr<ClockTimer> m_timer;
};
