#include "App/Shell/WebPageLifetime.h"

#include "App/Shell/InstalledSingleton.h"
#include "Platform/Clock.h"
#include "Platform/MemoryRelease.h"

#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

namespace {

using Installed = InstalledSingleton<WebPageLifetime>;

Q_LOGGING_CATEGORY(lcWebPages, "tivolan.app.webpages")

}  // namespace

bool WebPageLifetime::isWebEngineFile(const QString& path) {
  return path.contains(QStringLiteral("/libQt6WebEngine")) || path.contains(QStringLiteral("/qtwebengine_"));
}

WebPageLifetime::WebPageLifetime(std::shared_ptr<MemoryRelease> release, Clock& clock)
    : m_release(std::move(release)), m_clock(clock) {}

WebPageLifetime::~WebPageLifetime() { Installed::uninstall(this); }

void WebPageLifetime::install(WebPageLifetime* lifetime) { Installed::install(lifetime); }

WebPageLifetime& WebPageLifetime::instance() {
  return Installed::instanceOr([]() -> WebPageLifetime& {
    static SystemClock clock;
    static WebPageLifetime fallback(std::make_shared<NoMemoryRelease>(), clock);
    return fallback;
  });
}

WebPageLifetime* WebPageLifetime::create(QQmlEngine*, QJSEngine*) { return Installed::forQml(instance()); }

QUrl WebPageLifetime::pageSource() {
  // Under a millisecond, once, when the first page is asked for; it must be read before WebEngine loads.
  if (!m_appFilesNoted) {
    m_appFiles = m_release->mappedFiles();
    m_appFilesNoted = true;
  }
  return QUrl(QStringLiteral("qrc:/qt/qml/Tivolan/Shell/WebPage.qml"));
}

void WebPageLifetime::track(QObject* page) {
  if (!page) return;
  m_pendingRelease.reset();
  m_lateRelease.reset();
  ++m_openPages;
  connect(page, &QObject::destroyed, this, &WebPageLifetime::pageGone);
  emit openPagesChanged();
}

void WebPageLifetime::pageGone() {
  --m_openPages;
  emit openPagesChanged();
  if (m_openPages > 0) return;
  m_pendingRelease = m_clock.schedule(settleTime, false, [this] { release(); });
  m_lateRelease = m_clock.schedule(lateSettleTime, false, [this] { release(); });
}

void WebPageLifetime::release() {
  // Reading the memory map and advising the kernel take some milliseconds: not on the main thread.
  // The release holds no state, so a run that outlives this object is harmless.
  (void)QtConcurrent::run([release = m_release, appFiles = m_appFiles] {
    // Without a list of the app's own files, only WebEngine's are known to be unneeded now.
    const qint64 bytes = release->releaseFilePages([&appFiles](const QString& path) {
      return isWebEngineFile(path) || (!appFiles.isEmpty() && !appFiles.contains(path));
    });
    release->trimFreedHeap();
    qCDebug(lcWebPages) << "offered" << bytes / 1024 << "kB of mappings WebEngine brought in back to the system";
  });
}
