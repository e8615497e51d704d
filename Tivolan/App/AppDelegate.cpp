#include "App/AppDelegate.h"

#include "App/AppNotifications.h"
#include "App/PayReturnURL.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcDelegate, "tivolan.app.urls")

}  // namespace

void AppDelegate::open(const QList<QUrl>& urls) {
  if (urls.isEmpty()) return;
  bool firstConsumed = false;
  for (qsizetype i = 0; i < urls.size(); ++i) {
    if (m_interceptor && m_interceptor(urls[i])) {
      qCInfo(lcDelegate) << "[AppDelegate] URL taken by the sign-in session, scheme" << urls[i].scheme();
      if (i == 0) firstConsumed = true;
    }
  }
  if (firstConsumed) return;

  const QUrl& url = urls.first();
  // Only where it was opened: the query may carry codes.
  const QString where = url.scheme() + QStringLiteral("://") + url.host() + url.path();
  if (PayReturnURL::parse(url)) {
    qCInfo(lcDelegate).noquote() << "[AppDelegate] opened" << where << "->" << AppNotifications::payReturnName;
    emit m_notifications.payReturn(url);
  } else if (m_isThirdPartyCallback && m_isThirdPartyCallback(url)) {
    qCInfo(lcDelegate).noquote() << "[AppDelegate] opened" << where << "->" << AppNotifications::thirdPartyAuthCallbackName;
    emit m_notifications.thirdPartyAuthCallback(url);
  } else if (m_isAccountDeleteReturn && m_isAccountDeleteReturn(url)) {
    qCInfo(lcDelegate).noquote() << "[AppDelegate] opened" << where << "->" << AppNotifications::accountDeleteReturnName;
    emit m_notifications.accountDeleteReturn(url);
  }
}
