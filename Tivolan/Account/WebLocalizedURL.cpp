#include "Account/WebLocalizedURL.h"

#include "Account/WebBuildSettings.h"

#include <QSet>
#include <QStringList>
#include <QUrl>

namespace WebLocalizedURL {
namespace {

QString siteBase() {
  // Trailing slashes go, so that adding "/help" does not give a double slash.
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

QString serviceLanguageTag(AppLanguage lang) {
  switch (lang.value()) {
    case AppLanguage::simplifiedChinese:
      return QStringLiteral("zh-CN");
    case AppLanguage::traditionalChinese:
      return QStringLiteral("zh-TW");
    case AppLanguage::english:
      return QStringLiteral("en");
  }
  return QStringLiteral("en");
}

QString localized(const QString& link, AppLanguage lang) {
  QUrl url(link, QUrl::StrictMode);
  if (!url.isValid()) return link;
  if (url.scheme().toLower() != u"https") return link;
  if (!allowedHosts().contains(url.host().toLower())) return link;

  // Items are kept as they were written; only the names are decoded to find every "lang".
  QStringList items;
  if (url.hasQuery() && !url.query(QUrl::FullyEncoded).isEmpty()) {
    // Split while still encoded, so a %26 inside a value is not taken for a separator. With
    // simplified Chinese, "a=1&LANG=en&b=2" becomes "a=1&b=2&lang=zh-CN".
    for (const QString& item : url.query(QUrl::FullyEncoded).split(u'&')) {
      const QString name = QUrl::fromPercentEncoding(item.section(u'=', 0, 0).toUtf8());
      if (name.toLower() == u"lang") continue;
      items.append(item);
    }
  }
  items.append(QStringLiteral("lang=") + serviceLanguageTag(lang));
  url.setQuery(items.join(u'&'), QUrl::StrictMode);
  // If the rebuilt query is not valid, the caller still gets its original link.
  if (!url.isValid()) return link;
  const QString rebuilt = url.toString(QUrl::FullyEncoded);
  return rebuilt.isEmpty() ? link : rebuilt;
}

QString homePage() { return page({}); }
QString helpPage() { return page(QStringLiteral("/help")); }
QString termsPage() { return page(QStringLiteral("/terms")); }
QString privacyPage() { return page(QStringLiteral("/privacy")); }

}  // namespace WebLocalizedURL
