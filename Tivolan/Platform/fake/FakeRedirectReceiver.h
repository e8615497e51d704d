/*
 * Plays a browser sign-in session without a browser. The stored handler doubles as the open state:
 * start() sets it, cancel() drops it uncalled, and closeByUser() or an accepted callback URL uses
 * it up through deliver(). The recorded starts remain after their session ends.
 */
#pragma once

#include "Platform/RedirectReceiver.h"

#include <QList>

// Records the sessions it is asked to open; a test completes the open one by hand.
class FakeRedirectReceiver final : public RedirectReceiver {
 public:
  struct Start {
    QUrl authorizationURL;
    QString callbackScheme;
    CallbackMatcher isCallback;
  };

  bool prefersEphemeralWebBrowserSession() const override { return false; }
  Logger logger() const override { return m_logger; }
  void setLogger(Logger logger) override { m_logger = std::move(logger); }

  void start(const QUrl& authorizationURL, const QString& callbackScheme, CallbackMatcher isCallback,
             Handler onCallback) override {
    starts.append({authorizationURL, callbackScheme, std::move(isCallback)});
    m_handler = std::move(onCallback);
  }
  void cancel() override {
    ++cancels;
    m_handler = nullptr;
  }
  void closeByUser() override { deliver(WebAuthFailure{true, 1, QStringLiteral("canceled login")}); }
  bool handleCallbackURL(const QUrl& url) override {
    // Only the latest start counts. An empty matcher accepts every URL of the callback scheme, and
    // a refused URL leaves the session open.
    if (!m_handler || starts.isEmpty() ||
        url.scheme().compare(starts.last().callbackScheme, Qt::CaseInsensitive) != 0 ||
        (starts.last().isCallback && !starts.last().isCallback(url))) {
      return false;
    }
    deliver(url);
    return true;
  }

  bool isOpen() const { return static_cast<bool>(m_handler); }
  // Completes the open session as the platform would; nothing when none is open.
  void deliver(const WebAuthOutcome& outcome) {
    // Emptied before the call, so isOpen() is already false inside the handler and a start() made
    // there keeps its new handler.
    auto handler = std::exchange(m_handler, nullptr);
    if (handler) handler(outcome);
  }

  QList<Start> starts;
  int cancels = 0;

 private:
  Logger m_logger;
  Handler m_handler;
};
