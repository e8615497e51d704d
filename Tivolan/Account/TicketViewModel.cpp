/*
 * Fetches a ticket address from the service and opens it in the browser. openWebsite raises the
 * loading flag and starts requestTicket, which reads the token, asks for the address and hands it
 * to finish for checking and opening. A missing token or a 401 ends in sessionExpired, other
 * failures in fail, which tracks them and emits error. The flag drops before any of these signals,
 * so a handler may call openWebsite again.
 */
#include "Account/TicketViewModel.h"

#include "API/APIError.h"
#include "API/AnalyticsServiceProtocol.h"
#include "API/TicketServiceProtocol.h"
#include "API/WebLocalizedURL.h"
#include "Platform/DesktopUrlOpening.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QUrl>

namespace {
Q_LOGGING_CATEGORY(lcTicket, "tivolan.ticket")
}  // namespace

TicketViewModel::TicketViewModel(std::shared_ptr<TicketServiceProtocol> service, KeychainTextProvider tokenProvider,
                                 AnalyticsServiceProtocol& analytics, KeychainTextProvider uidProvider,
                                 DesktopUrlOpening& opener, std::function<AppLanguage()> languageProvider,
                                 QObject* parent)
    : QObject(parent),
      m_service(std::move(service)),
      m_tokenProvider(std::move(tokenProvider)),
      m_analytics(analytics),
      m_uidProvider(std::move(uidProvider)),
      m_opener(opener),
      m_languageProvider(std::move(languageProvider)) {}

void TicketViewModel::openWebsite() {
  if (m_isLoading) return;
  // Must be set before the request starts: it turns away a second call while the first one waits.
  setLoading(true);
  requestTicket();
}

QCoro::Task<> TicketViewModel::requestTicket() {
  QPointer<TicketViewModel> self(this);
  std::optional<QString> token;
  if (m_tokenProvider) token = co_await m_tokenProvider();
  if (!self) co_return;
  if (!token || token->isEmpty()) {
    setLoading(false);
    emit sessionExpired();
    co_return;
  }
  std::optional<QString> redirectURL;
  bool refused = false;
  try {
    const auto reply = co_await m_service->getTicket(*token, QString::fromLatin1(returnAddress), TicketScene::delete_);
    redirectURL = QString::fromStdString(reply.redirectURL);
  } catch (const APIError& error) {
    // An APIError without a status compares unequal to 401, so it ends in fail, as a 403 does.
    refused = error.statusCode == 401;
    qCInfo(lcTicket) << "[Ticket] ticket request refused:" << error.what();
  } catch (const std::exception& error) {
    qCInfo(lcTicket) << "[Ticket] ticket request failed:" << error.what();
  } catch (...) {
    qCInfo(lcTicket) << "[Ticket] ticket request failed";
  }
  // The wait may have outlived the view model, so this comes before any member is used again.
  if (!self) co_return;
  if (redirectURL) {
    co_await finish(*redirectURL);
  } else if (refused) {
    setLoading(false);
    emit sessionExpired();
  } else {
    setLoading(false);
    co_await fail();
  }
}

QCoro::Task<> TicketViewModel::finish(QString redirectURL) {
  setLoading(false);
  // The language is asked for now, so a change made while the ticket was on its way still counts.
  const QString localized = WebLocalizedURL::localized(redirectURL, m_languageProvider());
  const QUrl url(localized, QUrl::StrictMode);
  // The address comes from the network: only a web page goes to the desktop, never a file or a
  // scheme that would start a local program.
  if (!url.isValid() || url.scheme().toLower() != u"https" || url.host().isEmpty()) {
    // Only the scheme is logged, which keeps the ticket in the address out of the log.
    qCWarning(lcTicket) << "[Ticket] refusing to open the deletion page address (scheme" << url.scheme() << ")";
    co_await fail();
    co_return;
  }
  m_opener.openURL(url);
}

QCoro::Task<> TicketViewModel::fail() {
  QPointer<TicketViewModel> self(this);
  std::optional<QString> uid;
  if (m_uidProvider) uid = co_await m_uidProvider();
  if (!self) co_return;
  // A user ID that cannot be read is tracked as an empty string; the event and the error signal
  // are sent all the same.
  m_analytics.track(QStringLiteral("account_delete_return"),
                    {{QStringLiteral("result"), QStringLiteral("redirect_fail")},
                     {QStringLiteral("reason"), QStringLiteral("none")},
                     {QStringLiteral("user_id"), uid.value_or(QString())}});
  emit error(qtTrId("authVM.networkError"));
}

void TicketViewModel::setLoading(bool loading) {
  if (m_isLoading == loading) return;
  m_isLoading = loading;
  emit isLoadingChanged();
}
