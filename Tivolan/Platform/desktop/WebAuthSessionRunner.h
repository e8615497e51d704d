#pragma once

#include "Platform/RedirectReceiver.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class DesktopUrlOpening;

// The browser sign-in session on a desktop without a system authentication sheet: the
// authorization page opens in the default browser (which shares its cookies with the person's
// browsing) and the session completes when the provider's redirect to the callback scheme comes
// back to the application as an opened URL. Main thread only.
class WebAuthSessionRunner final : public QObject, public RedirectReceiver {
  Q_OBJECT

 public:
  // The error domain of a session the person closed, as the log line reports it.
  static constexpr auto canceledLoginDomain = "com.apple.AuthenticationServices.WebAuthenticationSession";

  explicit WebAuthSessionRunner(DesktopUrlOpening& opener, QObject* parent = nullptr);
  ~WebAuthSessionRunner() override;
  Q_DISABLE_COPY_MOVE(WebAuthSessionRunner)

  bool prefersEphemeralWebBrowserSession() const override { return m_prefersEphemeral; }
  Logger logger() const override { return m_logger; }
  void setLogger(Logger logger) override { m_logger = std::move(logger); }

  void start(const QUrl& authorizationURL, const QString& callbackScheme, CallbackMatcher isCallback,
             Handler onCallback) override;
  void cancel() override;
  void closeByUser() override;
  bool handleCallbackURL(const QUrl& url) override;

  bool isOpen() const { return m_session.has_value(); }

 private:
  struct Session {
    QString callbackScheme;
    CallbackMatcher isCallback;
    quint64 number = 0;  // which start() made it
  };
  // Opens the page in the browser; a browser that cannot open it ends the session (if still the
  // same) as failed.
  QCoro::Task<> openBrowser(QUrl authorizationURL, quint64 session);
  // What the platform's completion handler receives: a URL, or an error domain and code.
  void complete(const std::optional<QUrl>& url, const std::optional<std::pair<QString, int>>& error,
                const QString& errorDescription);
  void log(const QString& line) const;

  DesktopUrlOpening& m_opener;
  bool m_prefersEphemeral = false;
  Logger m_logger;
  std::optional<Session> m_session;
  quint64 m_sessionCount = 0;
  Handler m_onCallback;
};
