/*
 * Finds one query item by scanning the URL's still-encoded query from the left.
 */
#include "SignIn/QueryItems.h"

std::optional<QString> QueryItems::value(const QUrl& url, const QString& name) {
  if (!url.hasQuery()) return std::nullopt;
  // Decoding waits until after the split, so "a=1%262" yields "1&2" instead of breaking at the
  // decoded "&".
  const QString query = url.query(QUrl::FullyEncoded);
  for (const QStringView item : QStringView(query).split(u'&')) {
    const auto equals = item.indexOf(u'=');
    const QStringView itemName = equals < 0 ? item : item.left(equals);
    if (QUrl::fromPercentEncoding(itemName.toUtf8()) != name) continue;
    if (equals < 0) return std::nullopt;
    return QUrl::fromPercentEncoding(item.mid(equals + 1).toUtf8());
  }
  return std::nullopt;
}
