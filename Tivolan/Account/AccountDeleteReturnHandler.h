#pragma once

#include "API/KeychainTextProvider.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class AccountDeleteReturnProbing;
class AnalyticsServiceProtocol;

// The return from the account-deletion page: asks the service whether the account still exists,
// records the outcome and signs the user out when it is gone. Main thread only.
class AccountDeleteReturnHandler final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AccountDeleteReturnHandler)

 public:
  AccountDeleteReturnHandler(AccountDeleteReturnProbing& probe, KeychainTextProvider tokenProvider,
                             AnalyticsServiceProtocol& analytics, QObject* parent = nullptr);

  // Any opened URL; only the deletion return is acted on. Returns once the outcome is handled.
  QCoro::Task<> handle(QUrl url);

 signals:
  // The service says the account is gone: the person is signed out.
  void accountGone();

 private:
  void track(const QString& result, const QString& reason);

  AccountDeleteReturnProbing& m_probe;
  KeychainTextProvider m_tokenProvider;
  AnalyticsServiceProtocol& m_analytics;
};
