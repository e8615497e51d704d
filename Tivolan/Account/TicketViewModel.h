#pragma once

#include "API/AppLanguage.h"
#include "API/KeychainTextProvider.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AnalyticsServiceProtocol;
class DesktopUrlOpening;
class TicketServiceProtocol;

// Opens the service's account-deletion page with a one-time ticket bound to the session, in the
// desktop's browser. One request at a time; the root view shows its loading overlay meanwhile.
class TicketViewModel final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(TicketViewModel)
  Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

 public:
  // `tokenProvider` and `uidProvider` read the keychain (nothing when the read fails);
  // `languageProvider` gives the app language of the moment.
  TicketViewModel(std::shared_ptr<TicketServiceProtocol> service, KeychainTextProvider tokenProvider,
                  AnalyticsServiceProtocol& analytics, KeychainTextProvider uidProvider, DesktopUrlOpening& opener,
                  std::function<AppLanguage()> languageProvider, QObject* parent = nullptr);

  // Returns at once; the page opens when the ticket arrives.
  Q_INVOKABLE void openWebsite();
  bool isLoading() const { return m_isLoading; }

  static constexpr auto returnAddress = "zelvo://account/delete/result";

 signals:
  // The service refused the session (or none is stored).
  void sessionExpired();
  // Any other failure, with the text to show.
  void error(const QString& message);
  void isLoadingChanged();

 private:
  QCoro::Task<> requestTicket();
  QCoro::Task<> finish(QString redirectURL);
  QCoro::Task<> fail();
  void setLoading(bool loading);

  std::shared_ptr<TicketServiceProtocol> m_service;
  KeychainTextProvider m_tokenProvider;
  AnalyticsServiceProtocol& m_analytics;
  KeychainTextProvider m_uidProvider;
  DesktopUrlOpening& m_opener;
  std::function<AppLanguage()> m_languageProvider;
  bool m_isLoading = false;
};
