#pragma once

#include "API/ToastMessage.h"
#include "Account/TicketViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class AnalyticsServiceProtocol;
class AuthViewModel;
class Clock;
class InviteViewModel;
class KeychainManaging;
class PosterServiceProtocol;
class ProfileMenuViewModel;
class ProfileViewModel;
class SharePresenter;
class SocialShareService;
class VPNViewModel;
class AppLanguage;

// What the root view needs beyond the long-lived view models: the per-screen view models of the
// two share screens, made when a screen is shown, the ticket view model, and the callbacks between
// view models that the root view installs each time it comes on screen.
class ShellScreens : public QObject {
  Q_OBJECT
  Q_PROPERTY(TicketViewModel* ticket READ ticket CONSTANT)

 public:
  struct Dependencies {
    InviteViewModel& invite;
    ProfileViewModel& profile;
    ProfileMenuViewModel& menu;
    AuthViewModel& auth;
    VPNViewModel& vpn;
    // The account-deletion ticket view model, made on its first use.
    std::function<TicketViewModel&()> ticket;
    SocialShareService& social;
    SharePresenter& presenter;
    std::shared_ptr<PosterServiceProtocol> posters;
    std::shared_ptr<KeychainManaging> keychain;
    AnalyticsServiceProtocol& analytics;
    Clock& clock;
    std::function<AppLanguage()> language;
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

  // Installs the callbacks of the root view's appearance, replacing earlier ones: ticket and invite
  // messages show as the sign-in view model's toasts, and an account deletion opens its web page.
  Q_INVOKABLE void rootAppeared();
  // The entering-home cover went away: the full speed test a node-list load put off runs now, once.
  Q_INVOKABLE void enteringHomeEnded();

  TicketViewModel* ticket() const;

 signals:
  // The ticket request found the session expired: the root view opens the sign-in sheet.
  void signInRequested();

 private:
  void inviteCodeRejected();
  void showToast(const QString& text, ToastType type);

  Dependencies m_deps;
  bool m_didRetryInviteCode = false;
};
