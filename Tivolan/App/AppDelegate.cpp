/*
 * Routes one opened URL to at most one receiver: the interceptor first, then the payment return,
 * the third-party callback and the account deletion return. The first match ends the search, and a
 * URL that nothing recognises is dropped without a log line.
 */
#include "App/AppDelegate.h"

#include "API/TextTrim.h"
#include "Account/PayReturnURL.h"
#include "App/AppNotifications.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcDelegate, "tivolan.app.urls")

}  // namespace

void AppDelegate::open(const QList<QUrl>& urls) {
  if (urls.isEmpty()) return;
  // One open event counts by its first URL alone, for the sign-in session as for the notifications.
  const QUrl& url = urls.first();
  const QString where = TextTrim::urlForLog(url);
  // Calling an empty std::function throws, so each matcher is tested for being set before it is
  // asked.
  if (m_interceptor && m_interceptor(url)) {
    qCInfo(lcDelegate).noquote() << "[AppDelegate] opened" << where << "-> the sign-in session";
    return;
  }
  if (PayReturnURL::parse(url)) {
    qCInfo(lcDelegate).noquote() << "[AppDelegate] opened" << where << "->" << AppNotifications::payReturnName;
    // Logged before emitting, so this line precedes whatever directly connected receivers log.
    emit m_notifications.payReturn(url);
  } else if (m_isThirdPartyCallback && m_isThirdPartyCallback(url)) {
    qCInfo(lcDelegate).noquote() << "[AppDelegate] opened" << where << "->"
                                 << AppNotifications::thirdPartyAuthCallbackName;
    emit m_notifications.thirdPartyAuthCallback(url);
  } else if (m_isAccountDeleteReturn && m_isAccountDeleteReturn(url)) {
    qCInfo(lcDelegate).noquote() << "[AppDelegate] opened" << where << "->"
                                 << AppNotifications::accountDeleteReturnName;
    emit m_notifications.accountDeleteReturn(url);
  }
}
