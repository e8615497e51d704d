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
class KeychainManaging;
class PosterServiceProtocol;
class SharePresenter;
class SocialShareService;
class ToastChannel;
class AppLanguage;

// What the root view needs beyond the long-lived view models: the per-screen view models of the
// two share screens, made when a screen is shown, and the ticket view model.
class ShellScreens : public QObject {
  Q_OBJECT
  Q_PROPERTY(TicketViewModel* ticket READ ticket CONSTANT)

 public:
  struct Dependencies {
    // The account-deletion ticket view model, made on its first use.
    std::function<TicketViewModel&()> ticket;
    SocialShareService& social;
    SharePresenter& presenter;
    std::shared_ptr<PosterServiceProtocol> posters;
    std::shared_ptr<KeychainManaging> keychain;
    AnalyticsServiceProtocol& analytics;
    Clock& clock;
    std::function<AppLanguage()> language;
    ToastChannel& toasts;
  };

  explicit ShellScreens(Dependencies dependencies, QObject* parent = nullptr);
  ~ShellScreens() override;
  Q_DISABLE_COPY_MOVE(ShellScreens)

  // The usage-report screen's view model for a report (a SharePosterModel), null for anything else;
  // owned by QML.
  Q_INVOKABLE ShareReportViewModel* makeShareReport(const QVariant& report);
  // The invite-poster picker's view model for a code; owned by QML.
  Q_INVOKABLE SharePosterPickerViewModel* makeSharePosterPicker(const QString& code);
  // A picker said the service refused its code.
  void inviteCodeRefused();
  // The picker was closed: the next opening may renew a refused code once more.
  Q_INVOKABLE void sharePosterPickerClosed() { m_didRetryInviteCode = false; }

  // The About page's legal page ("privacy" or "terms") in an app language, with its "lang" item.
  Q_INVOKABLE static QString legalPageURL(const QString& page, int language);
  // The About page copied the own invite code: the app's toast says so.
  Q_INVOKABLE void inviteCodeCopied();

  TicketViewModel* ticket() const;

 signals:
  // The root view opens the sign-in sheet (the session was found expired, or a node was picked
  // while signed out).
  void signInRequested();
  // A poster picker was made for a shown code.
  void sharePosterPickerMade(SharePosterPickerViewModel* picker);
  // The service refused the shown invite code, for the first time in this opening of the picker: a
  // renewed code is wanted.
  void inviteCodeRenewalNeeded();

 private:
  Dependencies m_deps;
  bool m_didRetryInviteCode = false;
};
