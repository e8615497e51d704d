#pragma once

#include "Platform/InstanceLock.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>

class QLocalServer;
class QLocalSocket;

// Keeps one running Tivolan per user. The first launch takes the instance lock and listens on a
// local socket in the user's runtime directory; a later launch finds the lock held, hands its URLs
// (possibly none) to the running one over the socket and exits. Only a peer of the same user is
// heard, and only URLs with a scheme are passed on.
//
// The lock, not the socket, says whether an instance runs: the socket file can be removed under a
// running app, and its server closes itself when the process runs out of descriptors. The running
// instance therefore listens again whenever its server is found closed or its socket file gone, and
// a launch that finds the lock held but nobody answering never becomes a second app. The lock file
// can be removed too (a desktop cleaning its runtime folder): the running instance then takes the
// lock again on a new one, so the next launch still finds it held; and a launch that took the new
// lock first, while the running one still answers on its socket, hands over to it instead of
// becoming a second app. The running instance checks both files whenever the folder changes, and
// every second besides.
//
// At quit the running instance stops listening at once: a launch meanwhile does not hand its URLs
// to an app on its way out, but waits until the lock is free and then becomes the app itself.
class SingleInstanceChannel : public QObject {
  Q_OBJECT

 public:
  static constexpr qsizetype maxMessageBytes = 64 * 1024;
  static constexpr int readLimitMs = 5000;
  // How often the running instance checks that it still listens.
  static constexpr std::chrono::milliseconds listenCheckInterval{1000};
  // How long a later launch keeps trying to reach the running one (several listen checks).
  static constexpr std::chrono::milliseconds handOverLimit{3500};
  static constexpr std::chrono::milliseconds handOverRetryInterval{100};

  // The user's runtime directory (0700, owned by the user) when the platform has one.
  static QString defaultDirectory();

  explicit SingleInstanceChannel(QString directory, QObject* parent = nullptr);
  ~SingleInstanceChannel() override;
  Q_DISABLE_COPY_MOVE(SingleInstanceChannel)

  enum class Role {
    primary,    // this process runs the app: it holds the lock and listens (or keeps trying to)
    secondary,  // another live process holds the lock: hand over with handOver() and end
    failed,     // no runtime directory or no lock: nothing tells whether another one runs
  };
  // Never blocks.
  Role claim();
  // After a failed claim: the path that could not be used and why, for the one line a launch that
  // cannot own anything prints before it ends.
  QString failure() const { return m_failure; }

  // How a hand-over ended.
  enum class HandOver {
    delivered,     // the running instance has the URLs
    notAnswering,  // the lock stayed held, but nobody answered within handOverLimit
    tookOver,      // the running instance ended meanwhile: this launch holds the lock and listens,
                   // and runs the app itself (Role::primary from now on)
  };
  Q_ENUM(HandOver)

  // For a secondary launch: delivers `urls` to the running instance, trying again while it does
  // not answer (it may not listen yet, be listening anew or be quitting) until `handOverLimit`;
  // then emits handOverFinished once, from the event loop.
  void handOver(const QList<QUrl>& urls);
  Role role() const { return m_role; }

  // For the way out, as the quit begins (before anything waits): stops listening at once, so a
  // launch from now on does not hand its URLs to an app on its way out; it waits for the lock.
  void stopListening();

  bool isListening() const;
  QString socketPath() const;
  // The pid the lock names, for messages.
  std::optional<qint64> ownerPid() const { return m_lock.ownerPid(); }

  // The lines a second launch sends, and what the running instance accepts of them.
  static QByteArray encode(const QList<QUrl>& urls);
  static QList<QUrl> decode(const QByteArray& message);

 signals:
  // A second launch asked to be shown; `urls` are the URLs it was opened with (maybe none).
  void activated(const QList<QUrl>& urls);
  void handOverFinished(SingleInstanceChannel::HandOver outcome);

 private:
  // With the lock taken: becomes the running instance, unless one answers on the socket (it lost
  // its lock file to a cleaner): then the lock goes back and this launch hands over.
  Role settle();
  // Whether a running instance answers on the socket.
  bool ownerAnswers() const;
  bool listen();
  void keepListening();
  bool keepLock();
  bool socketFileIsOurs() const;
  void tryHandOver();
  void finishHandOver(HandOver outcome);
  void accept();
  static bool peerIsSameUser(const QLocalSocket& socket);

  QString m_directory;
  InstanceLock m_lock;
  std::unique_ptr<QLocalServer> m_server;
  // The socket file our server made (device and inode), to notice it removed or replaced.
  std::optional<std::pair<quint64, quint64>> m_socketFile;
  QTimer m_listenCheck;
  QFileSystemWatcher* m_folderWatch = nullptr;
  Role m_role = Role::failed;
  bool m_quitting = false;
  bool m_listenFailing = false;
  bool m_lockLost = false;
  QString m_failure;

  QByteArray m_message;
  QTimer m_handOverDeadline;
  bool m_handingOver = false;
};
