/*
 * Recognises the payment page's return link and reads status and order number from its query.
 */
#include "Account/PayReturnURL.h"

#include "Common/QueryItems.h"

std::optional<PayReturnURL> PayReturnURL::parse(const QUrl& url) {
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
  if (url.scheme() != u"zelvo" || url.host() != u"pay" || url.path() != u"/result") return std::nullopt;

  const auto items = QueryItems::all(url);
  const auto status = QueryItems::first(items, u"status");
  if (!status || !status->value) return std::nullopt;
  PayReturnURL result{*status->value, std::nullopt};
  if (const auto order = QueryItems::first(items, u"order_no")) result.orderNo = order->value;
  return result;
}
