#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <variant>

// How a browser sign-in session ended without a callback URL.
struct WebAuthFailure {
  bool userCancelled = false;  // the person gave up; otherwise the session failed
  int code = -1;
  QString message;

  bool operator==(const WebAuthFailure&) const = default;
};

// The callback URL the provider's page redirected to, or why there is none.
using WebAuthOutcome = std::variant<QUrl, WebAuthFailure>;

// Shows a provider's authorization page and waits for the redirect to the given URL scheme. At
// most one session at a time; a handler is called at most once.
class RedirectReceiver {
 public:
  using Handler = std::function<void(const WebAuthOutcome&)>;
  using Logger = std::function<void(const QString&)>;
  // Recognises the provider's own return among the URLs of the callback scheme.
  using CallbackMatcher = std::function<bool(const QUrl&)>;

  virtual ~RedirectReceiver() = default;

  // False: the session may share the browser's cookies and website data.
  virtual bool prefersEphemeralWebBrowserSession() const = 0;
  virtual Logger logger() const = 0;
  virtual void setLogger(Logger logger) = 0;

  // Closes any open session first, dropping its handler unreported. `isCallback` narrows what the
  // session takes to the provider's own return, so that other URLs of a shared scheme (the app's
  // other returns) reach their own owners; none: every URL of the scheme.
  virtual void start(const QUrl& authorizationURL, const QString& callbackScheme, CallbackMatcher isCallback,
                     Handler onCallback) = 0;
  // Closes the open session without calling its handler.
  virtual void cancel() = 0;
  // The person gave up waiting (our stand-in for closing the browser sheet): the open session's
  // handler receives a user cancellation.
  virtual void closeByUser() = 0;
  // A URL the desktop handed to the application. True when an open session waited for it (its
  // scheme, and its matcher agrees); that session then completes with it.
  virtual bool handleCallbackURL(const QUrl& url) = 0;
};
