#include "App/PayReturnURL.h"

#include <QByteArrayList>

namespace {

struct QueryItem {
  QString name;
  std::optional<QString> value;  // none when written without "="
};

// QUrlQuery cannot tell "status" from "status=", so the query is split here: items on "&", name and
// value on the first "=", each percent-decoded ("+" stays a plus, as in URL components).
QList<QueryItem> queryItems(const QUrl& url) {
  QList<QueryItem> items;
  if (!url.hasQuery()) return items;
  const QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
  for (const QByteArray& part : query.split('&')) {
    const qsizetype equals = part.indexOf('=');
    QueryItem item;
    item.name = QUrl::fromPercentEncoding(equals < 0 ? part : part.left(equals));
    if (equals >= 0) item.value = QUrl::fromPercentEncoding(part.mid(equals + 1));
    items.append(std::move(item));
  }
  return items;
}

std::optional<QueryItem> firstNamed(const QList<QueryItem>& items, QStringView name) {
  for (const auto& item : items) {
    if (item.name == name) return item;
  }
  return std::nullopt;
}

}  // namespace

std::optional<PayReturnURL> PayReturnURL::parse(const QUrl& url) {
  if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
  if (url.scheme() != u"zelvo" || url.host() != u"pay" || url.path() != u"/result") return std::nullopt;

  const auto items = queryItems(url);
  const auto status = firstNamed(items, u"status");
  if (!status || !status->value) return std::nullopt;
  PayReturnURL result{*status->value, std::nullopt};
  if (const auto order = firstNamed(items, u"order_no")) result.orderNo = order->value;
  return result;
}
