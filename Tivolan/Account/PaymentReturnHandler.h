#pragma once

#include "API/KeychainTextProvider.h"

#include <qcoro/qcorotask.h>
#include <QObject>
#include <QString>
#include <QUrl>

class AnalyticsServiceProtocol;

// The return from the payment page: every valid return is recorded; with a stored session the
// membership is to be reloaded and the person told the outcome. Main thread only.
class PaymentReturnHandler final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(PaymentReturnHandler)

 public:
  PaymentReturnHandler(KeychainTextProvider tokenProvider, AnalyticsServiceProtocol& analytics,
                       QObject* parent = nullptr);

  // Any opened URL; only a payment return is acted on. Returns once the outcome is announced.
  QCoro::Task<> handle(QUrl url);

 signals:
  // A payment return with a stored session: `succeeded` when its status is exactly "success".
  void paymentReturned(const QString& token, bool succeeded);

 private:
  KeychainTextProvider m_tokenProvider;
  AnalyticsServiceProtocol& m_analytics;
};
