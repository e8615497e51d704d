#include "Platform/desktop/DesktopUrlOpener.h"

#include "Platform/CommandRunner.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace {

bool alwaysHandled(const QString& scheme) { return scheme == u"http" || scheme == u"https" || scheme == u"mailto"; }

}  // namespace

bool DesktopUrlOpener::canOpenURL(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme.isEmpty()) return false;
  if (alwaysHandled(scheme)) return true;
#ifdef Q_OS_LINUX
  // The scheme goes into one argv element; a scheme is letters, digits, "+", "-" and "." only.
  static const QRegularExpression schemeSyntax(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
  if (!schemeSyntax.match(scheme).hasMatch()) return false;
  const QString handler =
      m_runner
          .run(QStringLiteral("xdg-mime"),
               {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme},
               CommandRunner::Output::standardOutputOnly)
          .trimmed();
  return handler.endsWith(QStringLiteral(".desktop"));
#else
  return true;
#endif
}

bool DesktopUrlOpener::openURL(const QUrl& url) { return url.isValid() && QDesktopServices::openUrl(url); }
