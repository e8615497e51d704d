/*
 * Turns an opened payment return link into an analytics record and, if a session token is stored,
 * into the paymentReturned signal.
 */
#include "Account/PaymentReturnHandler.h"

#include "API/AnalyticsServiceProtocol.h"
#include "Account/PayReturnURL.h"

#include <QPointer>
#include <QVariantMap>

#include <optional>

PaymentReturnHandler::PaymentReturnHandler(KeychainTextProvider tokenProvider, AnalyticsServiceProtocol& analytics,
                                           QObject* parent)
    : QObject(parent), m_tokenProvider(std::move(tokenProvider)), m_analytics(analytics) {}

QCoro::Task<> PaymentReturnHandler::handle(QUrl url) {
  const auto payment = PayReturnURL::parse(url);
  if (!payment) co_return;
  QVariantMap params{{QStringLiteral("status"), payment->status}};
  if (payment->orderNo) params.insert(QStringLiteral("order_no"), *payment->orderNo);
  // Recorded before the token is awaited, so the return counts even without a session or if this
  // object is destroyed during the wait.
  m_analytics.track(QStringLiteral("payment_return"), params);

  QPointer<PaymentReturnHandler> self(this);
  // No co_await inside a conditional expression: GCC 12 destroys its temporaries twice.
  std::optional<QString> token;
  // Without a provider the token stays unset, which ends like a missing session.
  if (m_tokenProvider) token = co_await m_tokenProvider();
  if (!self || !token) co_return;  // no session: only recorded
  emit paymentReturned(*token, payment->status == u"success");
}
