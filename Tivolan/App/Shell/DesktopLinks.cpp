#include "App/Shell/DesktopLinks.h"

#include "Platform/DesktopUrlOpening.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcLinks, "tivolan.app.links")

DesktopUrlOpening*& installed() {
  static DesktopUrlOpening* opener = nullptr;
  return opener;
}

}  // namespace

void DesktopLinks::install(DesktopUrlOpening* opener) { installed() = opener; }

void DesktopLinks::open(const QUrl& url) {
  if (!installed()) {
    qCWarning(lcLinks) << "no desktop URL opener installed; dropped a link with scheme" << url.scheme();
    return;
  }
  installed()->openURL(url);
}
