#pragma once

#include <QList>
#include <QUrl>

#include <functional>

class AppNotifications;

// Receives the URLs the desktop opens in the app (the first launch's arguments and those a second
// launch hands over) and turns the app's own returns into application notifications.
class AppDelegate {
 public:
  using URLMatcher = std::function<bool(const QUrl&)>;

  explicit AppDelegate(AppNotifications& notifications) : m_notifications(notifications) {}

  // Sees the opened URL before the routing below; returning true consumes it. The composition root
  // installs the web-authentication runner here, so its callback URL reaches it first.
  void setCallbackInterceptor(URLMatcher interceptor) { m_interceptor = std::move(interceptor); }
  // Recognisers of the sign-in relay return and the account-deletion return; unset means none.
  void setThirdPartyCallbackMatcher(URLMatcher matcher) { m_isThirdPartyCallback = std::move(matcher); }
  void setAccountDeleteReturnMatcher(URLMatcher matcher) { m_isAccountDeleteReturn = std::move(matcher); }

  // Only the first URL counts; further ones in the same call are ignored, by the interceptor too.
  void open(const QList<QUrl>& urls);

 private:
  AppNotifications& m_notifications;
  URLMatcher m_interceptor;
  URLMatcher m_isThirdPartyCallback;
  URLMatcher m_isAccountDeleteReturn;
};
