#pragma once

#include "API/ToastMessage.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class AppSettings;
class Clock;
class ClockTimer;
class ProfileViewModel;

// The password screen's state: the three fields, the save in flight and the screen's own error
// toast. Checks run in the order old password, format, confirmation; the change itself goes through
// the profile view model. One per shown screen; main thread only.
class PasswordSettingModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PasswordSettingModel)
  Q_PROPERTY(Mode mode READ mode CONSTANT)
  Q_PROPERTY(bool isChangeMode READ isChangeMode CONSTANT)
  Q_PROPERTY(QString oldPassword MEMBER m_oldPassword NOTIFY fieldsChanged)
  Q_PROPERTY(QString newPassword MEMBER m_newPassword NOTIFY fieldsChanged)
  Q_PROPERTY(QString confirmPassword MEMBER m_confirmPassword NOTIFY fieldsChanged)
  Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
  // A ToastMessage, or null: the shape every toast reaches QML in.
  Q_PROPERTY(QVariant toast READ toastValue NOTIFY toastChanged)

 public:
  enum Mode { set, change };
  Q_ENUM(Mode)

  PasswordSettingModel(Mode mode, ProfileViewModel& profile, AppSettings& settings, Clock& clock,
                       QObject* parent = nullptr);
  ~PasswordSettingModel() override;

  // "auth.hasPassword" decides: change when the account has a password, else set.
  static Mode modeFor(const AppSettings& settings);

  Q_INVOKABLE void save() { saveTask(); }
  QCoro::Task<> saveTask();

  Mode mode() const { return m_mode; }
  bool isChangeMode() const { return m_mode == change; }
  void setFields(const QString& oldPassword, const QString& newPassword, const QString& confirmPassword);
  bool isSaving() const { return m_isSaving; }
  const std::optional<ToastMessage>& toast() const { return m_toast; }
  bool hasToast() const { return m_toast.has_value(); }
  QVariant toastValue() const { return m_toast ? QVariant::fromValue(*m_toast) : QVariant(); }

 signals:
  void fieldsChanged();
  void isSavingChanged();
  void toastChanged();
  // The save succeeded: the screen closes.
  void dismissRequested();

 private:
  void showToast(const QString& text);
  void setSaving(bool saving);

  Mode m_mode;
  ProfileViewModel& m_profile;
  AppSettings& m_settings;
  Clock& m_clock;
  QString m_oldPassword;
  QString m_newPassword;
  QString m_confirmPassword;
  bool m_isSaving = false;
  std::optional<ToastMessage> m_toast;
  // One per shown toast; each clears only a toast that still shows its own text.
  std::vector<std::unique_ptr<ClockTimer>> m_toastTimers;
};
