#pragma once

#include <QList>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QLocalServer;
class QLocalSocket;

// Keeps one running Tivolan per user. The first launch takes a lock file and listens on a local
// socket in the user's runtime directory; a later launch finds the lock taken, hands its URLs
// (possibly none) to the running one over the socket and exits. Only a peer of the same user is
// heard, and only URLs with a scheme are passed on.
class SingleInstanceChannel : public QObject {
  Q_OBJECT

 public:
  static constexpr qsizetype maxMessageBytes = 64 * 1024;
  static constexpr int readLimitMs = 5000;

  // The user's runtime directory (0700, owned by the user) when the platform has one.
  static QString defaultDirectory();

  explicit SingleInstanceChannel(QString directory, QObject* parent = nullptr);
  ~SingleInstanceChannel() override;
  Q_DISABLE_COPY_MOVE(SingleInstanceChannel)

  enum class Role { primary, handedOver, failed };
  // Runs before the event loop starts, with bounded blocking waits on the local socket: either
  // becomes the running instance (listening), or hands `urls` to the running one.
  Role claimOrHandOver(const QList<QUrl>& urls);

  QString socketPath() const;

  // The lines a second launch sends, and what the running instance accepts of them.
  static QByteArray encode(const QList<QUrl>& urls);
  static QList<QUrl> decode(const QByteArray& message);

 signals:
  // A second launch asked to be shown; `urls` are the URLs it was opened with (maybe none).
  void activated(const QList<QUrl>& urls);

 private:
  bool listen();
  bool handOver(const QList<QUrl>& urls);
  void accept();
  static bool peerIsSameUser(const QLocalSocket& socket);

  QString m_directory;
  QLockFile m_lock;
  std::unique_ptr<QLocalServer> m_server;
};
