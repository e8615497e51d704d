#include "App/Shell/DesktopLinks.h"

#include "App/Shell/InstalledSingleton.h"
#include "Platform/Clock.h"

#include <QLoggingCategory>

namespace {

using Installed = InstalledSingleton<DesktopLinks>;

Q_LOGGING_CATEGORY(lcLinks, "tivolan.app.links")

// Stands in until the composition root installs the real one: every link is refused.
class NoDesktop final : public DesktopUrlOpening {
 public:
  bool canOpenURL(const QUrl&) override { return false; }
  bool openURL(const QUrl& url) override {
    qCWarning(lcLinks) << "no desktop URL opener installed; dropped a link with scheme" << url.scheme();
    return false;
  }
};

}  // namespace

DesktopLinks::DesktopLinks(DesktopUrlOpening& desktop, Clock& clock) : m_desktop(desktop), m_clock(clock) {}

DesktopLinks::~DesktopLinks() { Installed::uninstall(this); }

void DesktopLinks::install(DesktopLinks* links) { Installed::install(links); }

DesktopLinks& DesktopLinks::instance() {
  return Installed::instanceOr([]() -> DesktopLinks& {
    static NoDesktop nothing;
    static SystemClock clock;
    static DesktopLinks fallback(nothing, clock);
    return fallback;
  });
}

DesktopLinks* DesktopLinks::create(QQmlEngine*, QJSEngine*) { return Installed::forQml(instance()); }

bool DesktopLinks::canOpenURL(const QUrl& url) { return m_desktop.canOpenURL(url); }

bool DesktopLinks::openURL(const QUrl& url) {
  if (m_desktop.openURL(url)) return true;
  qCWarning(lcLinks) << "the desktop opened nothing for a link with scheme" << url.scheme();
  //% "No app on this computer can open this link"
  m_toast = ToastMessage::make(qtTrId("link.cannotOpen"), ToastType::error);
  emit toastChanged();
  m_toastClear = m_clock.schedule(toastLifetime, false, [this] {
    m_toast.reset();
    emit toastChanged();
  });
  return false;
}

QVariant DesktopLinks::toast() const { return m_toast ? QVariant::fromValue(*m_toast) : QVariant(); }
