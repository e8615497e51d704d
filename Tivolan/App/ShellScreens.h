#pragma once

#include "API/ToastMessage.h"
#include "Account/TicketViewModel.h"
#include "Sharing/SharePosterPickerViewModel.h"
#include "Sharing/ShareReportViewModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class AnalyticsServiceProtocol;
class Clock;
class InviteViewModel;
class KeychainManaging;
class PosterServiceProtocol;
class ProfileMenuViewModel;
class SharePresenter;
class SocialShareService;
class AppLanguage;

// What the root view needs beyond the long-lived view models: the per-screen view models of the
// two share screens, made when a screen is shown, and the ticket view model.
class ShellScreens : public QObject {
  Q_OBJECT
  Q_PROPERTY(TicketViewModel* ticket READ ticket CONSTANT)

 public:
  struct Dependencies {
    InviteViewModel& invite;
    ProfileMenuViewModel& menu;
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

  // The usage-report screen's view model for a report (a SharePosterModel), null for anything else;
  // owned by QML.
  Q_INVOKABLE ShareReportViewModel* makeShareReport(const QVariant& report);
  // The invite-poster picker's view model for a code; owned by QML.
  Q_INVOKABLE SharePosterPickerViewModel* makeSharePosterPicker(const QString& code);
  // The picker was closed: the next opening may renew a rejected code once more.
  Q_INVOKABLE void sharePosterPickerClosed() { m_didRetryInviteCode = false; }

  // The About page's legal page ("privacy" or "terms") in an app language, with its "lang" item.
  Q_INVOKABLE static QString legalPageURL(const QString& page, int language);
  // The About page copied the own invite code: its toast goes through the invite view model's action.
  Q_INVOKABLE void inviteCodeCopied();

  TicketViewModel* ticket() const;

 signals:
  // The session was found expired: the root view opens the sign-in sheet.
  void signInRequested();

 private:
  void inviteCodeRejected();

  Dependencies m_deps;
  bool m_didRetryInviteCode = false;
};
