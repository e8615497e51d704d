/*
 * Stateless checks that turn an address or a page name into a URL, with an empty URL as the
 * refusal, and tell by scheme what the view loads.
 */
#include "App/Shell/WebPageSource.h"

#include <QFile>

QUrl WebPageSource::remoteURL(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  // "example.com" is a valid relative URL, but without a scheme it is refused.
  if (!url.isValid() || url.scheme().isEmpty()) return {};
  return url;
}

QUrl WebPageSource::localResourceURL(const QString& name) {
  // Keeps the lookup directly inside ":/web/".
  if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.startsWith(u'.')) return {};
  const QString path = QStringLiteral(":/web/") + name + QStringLiteral(".html");
  if (!QFile::exists(path)) return {};
  return QUrl(QStringLiteral("qrc") + path);
}

bool WebPageSource::loadsInView(const QUrl& url) {
  static const QStringList own{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                               QStringLiteral("qrc"),  QStringLiteral("about"), QStringLiteral("data"),
                               QStringLiteral("blob")};
  return own.contains(url.scheme().toLower());
}
