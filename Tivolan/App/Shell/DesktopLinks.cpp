/*
 * Opens links through the desktop's URL opener and turns a failure into a toast that is cleared
 * after toastLifetime. open() starts openURL() and drops its result, so its callers learn of a
 * failure only through toast() and toastChanged(). Until an object is installed, instance() gives
 * a fallback whose opener refuses everything, so a link then ends in the same toast.
 */
#include "App/Shell/DesktopLinks.h"

#include "App/Shell/InstalledSingleton.h"
#include "Platform/Clock.h"

#include <QLoggingCategory>
#include <QPointer>

namespace {

using Installed = InstalledSingleton<DesktopLinks>;

Q_LOGGING_CATEGORY(lcLinks, "tivolan.app.links")

// Stands in until the composition root installs the real one: every link is refused.
class NoDesktop final : public DesktopUrlOpening {
 public:
  bool canOpenURL(const QUrl&) override { return false; }
  QCoro::Task<bool> openURL(QUrl url) override {
    qCWarning(lcLinks) << "no desktop URL opener installed; dropped a link with scheme" << url.scheme();
    co_return false;
  }
};

}  // namespace

DesktopLinks::DesktopLinks(DesktopUrlOpening& desktop, Clock& clock) : m_desktop(desktop), m_clock(clock) {}

DesktopLinks::~DesktopLinks() { Installed::uninstall(this); }

void DesktopLinks::install(DesktopLinks* links) { Installed::install(links); }

DesktopLinks& DesktopLinks::instance() {
  return Installed::instanceOr([]() -> DesktopLinks& {
    // Statics are destroyed in reverse order, so the fallback goes before the opener and clock it
    // was given.
    static NoDesktop nothing;
    static SystemClock clock;
    static DesktopLinks fallback(nothing, clock);
    return fallback;
  });
}

DesktopLinks* DesktopLinks::create(QQmlEngine*, QJSEngine*) { return Installed::forQml(instance()); }

bool DesktopLinks::canOpenURL(const QUrl& url) { return m_desktop.canOpenURL(url); }

void DesktopLinks::open(const QUrl& url) { openURL(url); }

QCoro::Task<bool> DesktopLinks::openURL(QUrl url) {
  // This object may be destroyed while the desktop answers; the guard then reads null and the
  // answer is returned without touching members.
  QPointer<DesktopLinks> self(this);
  const bool opened = co_await m_desktop.openURL(url);
  if (opened || !self) co_return opened;
  qCWarning(lcLinks) << "the desktop opened nothing for a link with scheme" << url.scheme();
  //% "No app on this computer can open this link"
  m_toast = ToastMessage::make(qtTrId("link.cannotOpen"), ToastType::error);
  emit toastChanged();
  m_toastClear = m_clock.schedule(toastLifetime, false, [this] {
    m_toast.reset();
    emit toastChanged();
  });
  co_return false;
}

QVariant DesktopLinks::toast() const { return m_toast ? QVariant::fromValue(*m_toast) : QVariant(); }
