/*
 * Splits the fully encoded query first and percent-decodes each piece afterwards, so an encoded
 * "%26" or "%3D" inside a name or value never acts as a separator. first() and value() search that
 * list in written order.
 */
#include "Common/QueryItems.h"

namespace QueryItems {

QList<QueryItem> all(const QUrl& url) {
  QList<QueryItem> items;
  if (!url.hasQuery()) return items;
  const QString query = url.query(QUrl::FullyEncoded);
  for (const QStringView part : QStringView(query).split(u'&')) {
    const qsizetype equals = part.indexOf(u'=');
    QueryItem item;
    item.name = QUrl::fromPercentEncoding((equals < 0 ? part : part.left(equals)).toUtf8());
    // Only the first "=" separates: "a=b=c" gives the name "a" and the value "b=c".
    if (equals >= 0) item.value = QUrl::fromPercentEncoding(part.mid(equals + 1).toUtf8());
    item.written = part.toString();
    items.append(std::move(item));
  }
  return items;
}

std::optional<QueryItem> first(const QList<QueryItem>& items, QStringView name) {
  for (const auto& item : items) {
    if (item.name == name) return item;
  }
  return std::nullopt;
}

std::optional<QString> value(const QUrl& url, const QString& name) {
  const auto item = first(all(url), name);
  return item ? item->value : std::nullopt;
}

}  // namespace QueryItems
