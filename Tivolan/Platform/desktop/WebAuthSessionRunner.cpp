/*
 * Runs one browser sign-in at a time and hands its outcome to a handler. start() replaces any
 * earlier session, stores the new one and opens the browser. The session then ends with a matching
 * URL in handleCallbackURL(), with closeByUser(), with a browser that did not open, or silently
 * with cancel(). m_session tells whether one is running, and its number tells whether a late
 * answer from the opener still counts.
 */
#include "Platform/desktop/WebAuthSessionRunner.h"

#include "Platform/DesktopUrlOpening.h"

#include <QLoggingCategory>

namespace {
Q_LOGGING_CATEGORY(lcWebAuth, "tivolan.signin.webauth")
}  // namespace

WebAuthSessionRunner::WebAuthSessionRunner(DesktopUrlOpening& opener, QObject* parent)
    : QObject(parent), m_opener(opener) {}

WebAuthSessionRunner::~WebAuthSessionRunner() = default;

// A set m_logger takes the line instead of the logging category, not in addition to it.
void WebAuthSessionRunner::log(const QString& line) const {
  if (m_logger)
    m_logger(line);
  else
    qCInfo(lcWebAuth).noquote() << line;
}

void WebAuthSessionRunner::start(const QUrl& authorizationURL, const QString& callbackScheme,
                                 CallbackMatcher isCallback, Handler onCallback) {
  // An unfinished earlier session is dropped without its handler being called.
  cancel();
  m_onCallback = std::move(onCallback);
  log(QStringLiteral("ASWebAuthenticationSession: start scheme=") + callbackScheme);
  // The number goes up with each start. If session 2 replaces session 1 while the opener is still
  // busy, the first answer carries 1, finds 2 and is ignored.
  m_session = Session{callbackScheme, std::move(isCallback), ++m_sessionCount};
  openBrowser(authorizationURL, m_sessionCount);
}

// The URL is taken by value, as the coroutine can still be suspended after the caller's reference
// has gone.
QCoro::Task<> WebAuthSessionRunner::openBrowser(QUrl authorizationURL, quint64 session) {
  QPointer<WebAuthSessionRunner> self(this);
  // The browser's opener answers later; the person may have cancelled or started anew by then.
  const bool started = co_await m_opener.openURL(std::move(authorizationURL));
  // self is tested first: if the runner was destroyed during the wait, its members must not be
  // touched.
  if (!self || !m_session || m_session->number != session) co_return;
  log(QStringLiteral("ASWebAuthenticationSession: start() -> ") +
      (started ? QStringLiteral("true") : QStringLiteral("false")));
  if (!started) {
    // Session and handler are cleared before the call, so a handler that calls start() again keeps
    // its new session.
    m_session.reset();
    auto handler = std::exchange(m_onCallback, nullptr);
    if (handler) handler(WebAuthFailure{false, -1, QStringLiteral("系统授权会话未能启动 (start() 返回 false)")});
  }
}

void WebAuthSessionRunner::cancel() {
  if (!m_session) return;
  log(QStringLiteral("ASWebAuthenticationSession: cancel()"));
  m_session.reset();
  m_onCallback = nullptr;
}

void WebAuthSessionRunner::closeByUser() {
  if (!m_session) return;
  // This domain with code 1 is the pair complete() turns into a cancellation rather than an
  // ordinary failure.
  complete(std::nullopt, std::pair{QString::fromLatin1(canceledLoginDomain), 1}, QStringLiteral("canceled login"));
}

// False means the URL was not taken and a running session goes on waiting.
bool WebAuthSessionRunner::handleCallbackURL(const QUrl& url) {
  if (!m_session || url.scheme().isEmpty()) return false;
  // QUrl gives its scheme in lower case, so a callbackScheme of "MyApp" still has to match
  // "myapp".
  if (url.scheme().compare(m_session->callbackScheme, Qt::CaseInsensitive) != 0) return false;
  // The desktop opens every URL of a shared scheme here, the app's other returns too: those are not
  // this session's to end.
  if (m_session->isCallback && !m_session->isCallback(url)) return false;
  complete(url, std::nullopt, {});
  return true;
}

// A URL wins over an error, and with neither the failure gets code -1. Cancellation needs both
// domain and code to match: code 1 from another domain is reported as a plain failure with code 1.
void WebAuthSessionRunner::complete(const std::optional<QUrl>& url, const std::optional<std::pair<QString, int>>& error,
                                    const QString& errorDescription) {
  m_session.reset();
  auto handler = std::exchange(m_onCallback, nullptr);
  if (url) {
    log(QStringLiteral("ASWebAuthenticationSession: callback captured"));
    if (handler) handler(*url);
    return;
  }
  WebAuthFailure failure;
  if (!error) {
    failure = {false, -1, QStringLiteral("未知错误")};
  } else if (error->first == QLatin1String(canceledLoginDomain) && error->second == 1) {
    failure = {true, 1, errorDescription};
  } else {
    failure = {false, error->second, errorDescription};
  }
  log(QStringLiteral("ASWebAuthenticationSession: finished with error domain=") +
      (error ? error->first : QStringLiteral("-")) + QStringLiteral(" code=") +
      QString::number(error ? error->second : -1));
  if (handler) handler(failure);
}
