#pragma once

#include "Platform/DesktopUrlOpening.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <functional>

// The person's browser, scripted: follows the provider's redirects and submits its auto-posting
// forms on loopback, and hands the final redirect to a custom scheme to the desktop (`deliver`),
// as a real browser hands it to the application registered for the scheme.
class ScriptedBrowser final : public QObject, public DesktopUrlOpening {
  Q_OBJECT

 public:
  std::function<void(const QUrl&)> deliver;
  bool stall = false;  // opens the page and then waits for the person, who never acts
  QList<QUrl> visited;
  QString failure;

  bool canOpenURL(const QUrl&) override { return true; }
  QCoro::Task<bool> openURL(QUrl url) override;

 private:
  void load(const QUrl& url, const QByteArray& method, const QByteArray& body);

  QNetworkAccessManager m_network;
};
