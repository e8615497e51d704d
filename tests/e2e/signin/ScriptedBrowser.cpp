/*
 * Walks through a sign-in's pages without a window: redirects are followed and auto-posting forms
 * submitted until a redirect leaves http and https, when its URL goes to `deliver`. Each hop
 * starts in the previous reply's finished handler, so openURL returns before the walk ends and
 * problems on the way show up in `failure`.
 */
#include "ScriptedBrowser.h"

#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

// Only the literal address counts; "localhost" is refused.
bool isLoopback(const QUrl& url) { return url.host() == u"127.0.0.1"; }

QString unescaped(const QString& html) {
  QString text = html;
  // "&amp;" comes last so that "&amp;lt;" becomes "&lt;" and is not decoded twice into "<".
  text.replace("&quot;", "\"").replace("&#x27;", "'").replace("&lt;", "<").replace("&gt;", ">").replace("&amp;", "&");
  return text;
}

}  // namespace

QCoro::Task<bool> ScriptedBrowser::openURL(QUrl url) {
  if (!isLoopback(url)) {
    failure = "refused to leave loopback: " + url.toString();
    co_return false;
  }
  if (!stall)
    load(url, "GET", {});
  else
    visited.append(url);
  co_return true;
}

void ScriptedBrowser::load(const QUrl& url, const QByteArray& method, const QByteArray& body) {
  visited.append(url);
  if (!isLoopback(url)) {
    failure = "refused to leave loopback: " + url.toString();
    return;
  }
  QNetworkRequest request(url);
  // Redirects are handled below, so each hop is recorded, checked for loopback and tested for a
  // custom scheme.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  if (method == "POST") request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
  QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
  // The fake provider's certificate is made up at its start; trusted here for loopback only.
  connect(reply, &QNetworkReply::sslErrors, reply, [reply](const QList<QSslError>&) { reply->ignoreSslErrors(); });
  connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
      // Location may be relative, so it is resolved against the page that sent it.
      const QUrl next = url.resolved(QUrl::fromEncoded(reply->rawHeader("Location")));
      if (next.scheme() == u"http" || next.scheme() == u"https") return load(next, "GET", {});
      if (deliver) deliver(next);
      return;
    }
    const QString page = QString::fromUtf8(reply->readAll());
    // The dot does not match line breaks, so the whole form must be on one line.
    static const QRegularExpression form(R"re(<form method="post" action="([^"]*)">(.*)</form>)re");
    const auto match = form.match(page);
    if (status != 200 || !match.hasMatch()) {
      failure = QStringLiteral("HTTP %1 at %2").arg(status).arg(url.toString());
      return;
    }
    QUrlQuery fields;
    static const QRegularExpression input(R"re(<input type="hidden" name="([^"]*)" value="([^"]*)">)re");
    for (auto it = input.globalMatch(match.captured(2)); it.hasNext();) {
      const auto field = it.next();
      // Encoded beforehand so that a plus sign goes out as %2B; a bare one would be read as a
      // space in a form body.
      fields.addQueryItem(QUrl::toPercentEncoding(unescaped(field.captured(1))),
                          QUrl::toPercentEncoding(unescaped(field.captured(2))));
    }
    load(url.resolved(QUrl(unescaped(match.captured(1)))), "POST", fields.toString(QUrl::FullyEncoded).toUtf8());
  });
}
