#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

class Clock;
class ClockTimer;
class MemoryRelease;
class QJSEngine;
class QQmlEngine;

// Counts the web pages alive in the app. Once the last one is gone and WebEngine has had a moment
// to tear it down, what WebEngine brought into the process goes back to the OS: the code and
// read-only data of its libraries and of the libraries only it loaded (tens of megabytes that only
// the next page needs, and that it then maps again from the system's file cache), and the memory its
// teardown freed. The composition root installs the one instance QML sees.
class WebPageLifetime : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int openPages READ openPages NOTIFY openPagesChanged)

 public:
  // Long enough for WebEngine's own clean-up after a page, which runs on its threads after the view
  // is gone. Now and then that clean-up runs late and brings much of the code back, so the release
  // is made once more a while later.
  static constexpr std::chrono::seconds settleTime{2};
  static constexpr std::chrono::seconds lateSettleTime{20};
  // WebEngine's own libraries and resource packs, by path.
  static bool isWebEngineFile(const QString& path);

  WebPageLifetime(std::shared_ptr<MemoryRelease> release, Clock& clock);
  ~WebPageLifetime() override;
  Q_DISABLE_COPY_MOVE(WebPageLifetime)

  static void install(WebPageLifetime* lifetime);
  // The installed instance; one that counts pages and hands nothing back until then.
  static WebPageLifetime& instance();
  static WebPageLifetime* create(QQmlEngine*, QJSEngine*);

  // The address of the page component, which brings WebEngine in. The first call notes the files
  // the app maps before that, to tell the libraries only WebEngine loads from the app's own later.
  Q_INVOKABLE QUrl pageSource();
  // A page that just came into being; it counts until it is destroyed.
  Q_INVOKABLE void track(QObject* page);
  int openPages() const { return m_openPages; }

 signals:
  void openPagesChanged();

 private:
  void pageGone();
  void release();

  std::shared_ptr<MemoryRelease> m_release;
  Clock& m_clock;
  bool m_appFilesNoted = false;
  QSet<QString> m_appFiles;
  int m_openPages = 0;
  std::unique_ptr<ClockTimer> m_pendingRelease;
  std::unique_ptr<ClockTimer> m_lateRelease;
};
