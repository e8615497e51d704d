#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The payment page's return to the app: "zelvo://pay/result?status=...&order_no=...".
struct PayReturnURL {
  QString status;                  // may be empty ("status=")
  std::optional<QString> orderNo;  // absent when the item is missing or has no value

  // Nothing for any URL that is not a payment return. Only the first "status" and "order_no"
  // items count; an item written without "=" has no value, which for "status" means no return.
  static std::optional<PayReturnURL> parse(const QUrl& url);

  friend bool operator==(const PayReturnURL&, const PayReturnURL&) = default;
};
