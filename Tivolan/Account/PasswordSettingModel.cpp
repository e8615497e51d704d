/*
 * Checks the typed passwords, sends the change through the profile view model and ends in either a
 * closed screen or an error toast. saveTask is the whole path: a failed check leaves before
 * isSaving is set, and isSaving is cleared before the outcome is looked at. Success is shown as a
 * toast on the profile, since this screen is being dismissed, while errors use the screen's own
 * toast, which a timer takes down again.
 */
#include "Account/PasswordSettingModel.h"

#include "API/APIError.h"
#include "API/APIErrorMessageMapper.h"
#include "API/AppSettings.h"
#include "Account/PasswordValidation.h"
#include "Account/ProfileViewModel.h"
#include "Platform/Clock.h"

#include <QPointer>

namespace {
constexpr std::chrono::milliseconds kToastDuration{5000};
}  // namespace

PasswordSettingModel::PasswordSettingModel(Mode mode, ProfileViewModel& profile, AppSettings& settings, Clock& clock,
                                           QObject* parent)
    : QObject(parent), m_mode(mode), m_profile(profile), m_settings(settings), m_clock(clock) {}

PasswordSettingModel::~PasswordSettingModel() = default;

PasswordSettingModel::Mode PasswordSettingModel::modeFor(const AppSettings& settings) {
  return settings.boolValue(AppSettings::Key::authHasPassword) ? change : set;
}

void PasswordSettingModel::setFields(const QString& oldPassword, const QString& newPassword,
                                     const QString& confirmPassword) {
  m_oldPassword = oldPassword;
  m_newPassword = newPassword;
  m_confirmPassword = confirmPassword;
  emit fieldsChanged();
}

QCoro::Task<> PasswordSettingModel::saveTask() {
  // A second save while one is running is dropped, not queued.
  if (m_isSaving) co_return;
  if (m_mode == change && PasswordValidation::trimmedSpaces(m_oldPassword).isEmpty()) {
    showToast(qtTrId("pwd.oldEmpty"));
    co_return;
  }
  if (!PasswordValidation::isValidNewPassword(m_newPassword)) {
    showToast(qtTrId("pwd.formatError"));
    co_return;
  }
  if (m_newPassword != m_confirmPassword) {
    showToast(qtTrId("pwd.mismatch"));
    co_return;
  }
  setSaving(true);
  QPointer<PasswordSettingModel> self(this);
  // The old password goes out exactly as typed; only the emptiness check trims it.
  const auto outcome = co_await m_profile.changePassword(
      m_mode == change ? std::optional<QString>(m_oldPassword) : std::nullopt, m_newPassword);
  // The screen may be destroyed while the request runs, so members may be used again only after
  // this check.
  if (!self) co_return;
  setSaving(false);
  if (outcome.succeeded()) {
    if (m_mode == set) m_settings.setBool(AppSettings::Key::authHasPassword, true);
    m_profile.showToast(m_mode == set ? ProfileToast::passwordSet : ProfileToast::passwordChanged);
    emit dismissRequested();
    co_return;
  }
  QString text;
  try {
    // Rethrowing recovers the type held in the exception pointer. An APIError shows its mapped
    // text, else its detail, else the general text; anything else reads as a network error.
    std::rethrow_exception(outcome.error);
  } catch (const APIError& error) {
    if (const auto mapped = APIErrorMessageMapper::localized(error)) {
      text = *mapped;
    } else if (error.detail) {
      text = QString::fromStdString(*error.detail);
    } else {
      text = qtTrId("pwd.saveFailed");
    }
  } catch (...) {
    text = qtTrId("pwd.networkError");
  }
  showToast(text);
}

void PasswordSettingModel::showToast(const QString& text) {
  m_toast = ToastMessage::make(text, ToastType::error);
  emit toastChanged();
  // Capturing the text protects a later toast with other wording: with A shown at 0 s and B at 3
  // s, A's timer finds B at 5 s and leaves it until 8 s.
  m_toastTimers.push_back(m_clock.schedule(kToastDuration, false, [this, text] {
    if (m_toast && m_toast->text == text) {
      m_toast.reset();
      emit toastChanged();
    }
  }));
}

void PasswordSettingModel::setSaving(bool saving) {
  if (m_isSaving == saving) return;
  m_isSaving = saving;
  emit isSavingChanged();
}
