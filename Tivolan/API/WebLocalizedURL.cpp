/*
 * Builds the addresses of the web site's own pages and puts the app language into links that lead
 * to that site. A link has to parse strictly, use https and name one of the site's hosts before it
 * is touched; a failure at any step returns the text as it came.
 */
#include "API/WebLocalizedURL.h"

#include "API/WebBuildSettings.h"
#include "Common/QueryItems.h"

#include <QSet>
#include <QStringList>
#include <QUrl>

namespace WebLocalizedURL {
namespace {

// Trailing slashes go, so that paths starting with "/" can be appended without doubling them.
QString siteBase() {
  QString base = QStringLiteral(TIVOLAN_WEBSITE_BASE_URL);
  while (base.endsWith(u'/')) base.chop(1);
  return base;
}

const QSet<QString>& allowedHosts() {
  static const QSet<QString> hosts = [] {
    QString host = QUrl(siteBase()).host().toLower();
    if (host.startsWith(u"www.")) host = host.mid(4);
    return QSet<QString>{host, QStringLiteral("www.") + host};
  }();
  return hosts;
}

QString page(const QString& path) { return siteBase() + path; }

}  // namespace

QString localized(const QString& link, AppLanguage lang) {
  QUrl url(link, QUrl::StrictMode);
  if (!url.isValid()) return link;
  if (url.scheme().toLower() != u"https") return link;
  if (!allowedHosts().contains(url.host().toLower())) return link;

  // Items are kept as they were written; only the names are decoded to find every "lang".
  QStringList items;
  if (!url.query(QUrl::FullyEncoded).isEmpty()) {
    for (const QueryItem& item : QueryItems::all(url)) {
      // The comparison ignores case and drops repeats: "a=1&LANG=x&b=2" becomes "a=1&b=2&lang="
      // plus the language's tag.
      if (item.name.toLower() != u"lang") items.append(item.written);
    }
  }
  items.append(QStringLiteral("lang=") + lang.serviceTag());
  url.setQuery(items.join(u'&'), QUrl::StrictMode);
  if (!url.isValid()) return link;
  const QString rebuilt = url.toString(QUrl::FullyEncoded);
  return rebuilt.isEmpty() ? link : rebuilt;
}

QString homePage() { return page({}); }
QString helpPage() { return page(QStringLiteral("/help")); }
QString termsPage() { return page(QStringLiteral("/terms")); }
QString privacyPage() { return page(QStringLiteral("/privacy")); }

}  // namespace WebLocalizedURL
