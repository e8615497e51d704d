#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The query of a callback URL as items: an item written without "=" has no value, one with
// "name=" an empty one. The first item of a name wins.
namespace QueryItems {

std::optional<QString> value(const QUrl& url, const QString& name);

}  // namespace QueryItems
