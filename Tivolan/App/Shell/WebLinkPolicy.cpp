/*
 * A URL is sorted by its scheme alone: one closes the viewer, a short fixed list goes to the
 * desktop, and the rest are followed.
 */
#include "App/Shell/WebLinkPolicy.h"

WebLinkPolicy::Action WebLinkPolicy::actionFor(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme.isEmpty()) return Action::allow;
  if (scheme == u"tivolanback") return Action::close;
  static const QStringList external{QStringLiteral("mailto"), QStringLiteral("tel"), QStringLiteral("tg"),
                                    QStringLiteral("whatsapp"), QStringLiteral("line")};
  return external.contains(scheme) ? Action::openExternally : Action::allow;
}
