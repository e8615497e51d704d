#pragma once

#include "API/ToastMessage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class AnalyticsServiceProtocol;
class Clock;
class InviteViewModel;
class KeychainManaging;
class PosterServiceProtocol;
class ProfileMenuViewModel;
class ProfileViewModel;
class SharePresenter;
class SocialShareService;
class AppLanguage;

// What the root view needs beyond the long-lived view models: the per-screen view models of the
// two share screens, made when a screen is shown, and the callbacks between view models that the
// root view installs each time it comes on screen.
class ShellScreens : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the app")

 public:
  struct Dependencies {
    InviteViewModel& invite;
    ProfileViewModel& profile;
    ProfileMenuViewModel& menu;
    SocialShareService& social;
    SharePresenter& presenter;
    std::shared_ptr<PosterServiceProtocol> posters;
    std::shared_ptr<KeychainManaging> keychain;
    AnalyticsServiceProtocol& analytics;
    Clock& clock;
    std::function<AppLanguage()> language;
    // The sign-in view model's toast (every ticket and invite toast shows there).
    std::function<void(const QString&, ToastType)> showToast;
  };

  explicit ShellScreens(Dependencies dependencies, QObject* parent = nullptr);
  ~ShellScreens() override;
  Q_DISABLE_COPY_MOVE(ShellScreens)

  // The usage-report screen's view model for a report (a SharePosterModel); owned by QML.
  Q_INVOKABLE QObject* makeShareReport(const QVariant& report);
  // The invite-poster picker's view model for a code; owned by QML.
  Q_INVOKABLE QObject* makeSharePosterPicker(const QString& code);
  // The picker was closed: the next opening may renew a rejected code once more.
  Q_INVOKABLE void sharePosterPickerClosed() { m_didRetryInviteCode = false; }

  // The About page's legal page ("privacy" or "terms") in an app language, with its "lang" item.
  Q_INVOKABLE static QString legalPageURL(const QString& page, int language);
  // The About page copied the own invite code: its toast goes through the invite view model's action.
  Q_INVOKABLE void inviteCodeCopied();

  // Installs the callbacks of the root view's appearance, replacing earlier ones.
  Q_INVOKABLE void rootAppeared();

 private:
  void inviteCodeRejected();

  Dependencies m_deps;
  bool m_didRetryInviteCode = false;
};
