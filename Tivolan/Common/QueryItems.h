#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The query of a URL as items. QUrlQuery cannot tell "a" from "a=", so the query is split here:
// items on "&", name and value on the first "=", each percent-decoded ("+" stays a plus, as in URL
// components). An item written without "=" has no value, one written "name=" an empty one.
struct QueryItem {
  QString name;
  std::optional<QString> value;
  QString written;  // the item as it stands in the fully encoded query
};

namespace QueryItems {

// Every item in the order written; none for a URL without a query.
QList<QueryItem> all(const QUrl& url);
// The first item called `name`, if any.
std::optional<QueryItem> first(const QList<QueryItem>& items, QStringView name);
// The value of the first item called `name`: none when that item is missing or has no value.
std::optional<QString> value(const QUrl& url, const QString& name);

}  // namespace QueryItems
