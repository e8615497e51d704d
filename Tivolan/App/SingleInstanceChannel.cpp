#include "App/SingleInstanceChannel.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

Q_LOGGING_CATEGORY(lcInstance, "tivolan.app.instance")

constexpr QByteArrayView magic = "tivolan-open/1\n";

}  // namespace

QString SingleInstanceChannel::defaultDirectory() {
  // Qt checks (and fixes) that the runtime directory is private to the user.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstanceChannel::SingleInstanceChannel(QString directory, QObject* parent)
    : QObject(parent), m_directory(std::move(directory)), m_lock(m_directory + QStringLiteral("/tivolan.lock")) {
  m_listenCheck.setInterval(listenCheckInterval);
  connect(&m_listenCheck, &QTimer::timeout, this, &SingleInstanceChannel::keepListening);
  m_handOverDeadline.setSingleShot(true);
  connect(&m_handOverDeadline, &QTimer::timeout, this, [this] { finishHandOver(HandOver::notAnswering); });
}

SingleInstanceChannel::~SingleInstanceChannel() = default;

QString SingleInstanceChannel::socketPath() const { return m_directory + QStringLiteral("/tivolan.sock"); }

bool SingleInstanceChannel::isListening() const { return m_server && m_server->isListening(); }

SingleInstanceChannel::Role SingleInstanceChannel::claim() {
  if (m_directory.isEmpty() || !QDir().mkpath(m_directory)) {
    m_failure = m_directory.isEmpty() ? QStringLiteral("no runtime directory")
                                      : QStringLiteral("cannot create the runtime directory ") + m_directory;
    return m_role = Role::failed;
  }
  switch (m_lock.tryLock()) {
    case InstanceLock::Result::heldByAnother: return m_role = Role::secondary;
    case InstanceLock::Result::failed:
      m_failure =
          QStringLiteral("cannot take the instance lock ") + m_lock.path() + QStringLiteral(": ") + m_lock.error();
      return m_role = Role::failed;
    case InstanceLock::Result::acquired: break;
  }
  return m_role = settle();
}

SingleInstanceChannel::Role SingleInstanceChannel::settle() {
  // A cleaner may have removed the lock file of an app that still runs: it answers on its socket.
  // Becoming a second app would take its socket away and both would own the proxy.
  if (ownerAnswers()) {
    qCInfo(lcInstance) << "took the instance lock, but a running instance answers on" << socketPath()
                       << "- handing over to it";
    m_lock.release();
    return Role::secondary;
  }
  // Without a socket a later launch could not reach us: keep trying while we run.
  listen();
  m_listenCheck.start();
  if (!m_folderWatch) {
    // Removed files are noticed at once, not only at the next check.
    m_folderWatch = new QFileSystemWatcher(QStringList{m_directory}, this);
    connect(m_folderWatch, &QFileSystemWatcher::directoryChanged, this, &SingleInstanceChannel::keepListening);
  }
  return Role::primary;
}

bool SingleInstanceChannel::ownerAnswers() const {
  QLocalSocket probe;
  probe.connectToServer(socketPath(), QIODevice::WriteOnly);
  // A local connect is settled at once: a listener takes it into its backlog, a socket file left by
  // a process that is gone refuses it.
  const bool answered = probe.waitForConnected(1000);
  probe.abort();
  return answered;
}

bool SingleInstanceChannel::listen() {
  // Holding the lock, any socket file left is ours or from a process that is gone.
  QLocalServer::removeServer(socketPath());
  m_server = std::make_unique<QLocalServer>();
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  m_socketFile.reset();
  if (!m_server->listen(socketPath())) {
    if (!m_listenFailing) {
      qCWarning(lcInstance) << "cannot listen on the instance socket:" << m_server->errorString()
                            << "- trying again every" << listenCheckInterval.count() << "ms";
    }
    m_listenFailing = true;
    m_server.reset();
    return false;
  }
  struct stat info {};
  if (::lstat(QFile::encodeName(socketPath()).constData(), &info) == 0) {
    m_socketFile = std::pair<quint64, quint64>(info.st_dev, info.st_ino);
  }
  if (m_listenFailing) qCInfo(lcInstance) << "listening on the instance socket again";
  m_listenFailing = false;
  connect(m_server.get(), &QLocalServer::newConnection, this, &SingleInstanceChannel::accept);
  return true;
}

bool SingleInstanceChannel::socketFileIsOurs() const {
  struct stat info {};
  return m_socketFile && ::lstat(QFile::encodeName(socketPath()).constData(), &info) == 0 &&
         std::pair<quint64, quint64>(info.st_dev, info.st_ino) == *m_socketFile;
}

void SingleInstanceChannel::keepListening() {
  if (m_quitting) return;
  // Whoever holds the lock owns the socket's path: without it, ours is not ours to make again.
  if (!keepLock()) return;
  if (isListening() && socketFileIsOurs()) return;
  // QLocalServer closes itself for good when an accept fails (out of descriptors) and says so only
  // through its error string; and it goes on listening on a socket whose file a cleaner removed,
  // where nobody can reach it.
  if (m_server && !m_server->isListening()) {
    qCWarning(lcInstance) << "the instance socket closed:" << m_server->errorString();
  } else if (m_server) {
    qCWarning(lcInstance) << "the instance socket file" << socketPath() << "was removed or replaced; listening anew";
  }
  listen();
}

bool SingleInstanceChannel::keepLock() {
  if (m_lock.stillNamed()) return true;
  const auto result = m_lock.retake();
  if (result == InstanceLock::Result::acquired) {
    qCWarning(lcInstance) << "the instance lock file was removed or replaced; took the lock again on" << m_lock.path();
    m_lockLost = false;
    return true;
  }
  // Said once; the check goes on, so a file that comes back usable is taken when it does.
  if (!m_lockLost) {
    qCWarning(lcInstance).noquote() << "the instance lock file" << m_lock.path()
                                    << "was removed or replaced and cannot be taken again:"
                                    << (result == InstanceLock::Result::heldByAnother
                                            ? QStringLiteral("another process holds it")
                                            : m_lock.error());
  }
  m_lockLost = true;
  return false;
}

void SingleInstanceChannel::stopListening() {
  // On the way out: a launch from now on must not hand its URLs to an app that is ending. The lock
  // stays held until the process is gone; the launch waits for it (tryHandOver).
  m_quitting = true;
  m_listenCheck.stop();
  if (m_folderWatch) m_folderWatch->disconnect(this);
  if (m_server && socketFileIsOurs()) {
    m_server->close();
    // close() removes the file on its own; a path that names another file by now is left alone.
  }
  m_server.reset();
}

void SingleInstanceChannel::handOver(const QList<QUrl>& urls) {
  m_message = encode(urls);
  m_handingOver = true;
  m_handOverDeadline.start(handOverLimit);
  tryHandOver();
}

void SingleInstanceChannel::tryHandOver() {
  if (!m_handingOver) return;
  auto* socket = new QLocalSocket(this);
  auto written = std::make_shared<qint64>(0);
  auto connected = std::make_shared<bool>(false);
  connect(socket, &QLocalSocket::connected, this, [this, socket, connected] {
    *connected = true;
    socket->write(m_message);
    socket->disconnectFromServer();
  });
  connect(socket, &QLocalSocket::bytesWritten, socket, [written](qint64 bytes) { *written += bytes; });
  connect(socket, &QLocalSocket::disconnected, this, [this, socket, written] {
    socket->deleteLater();
    finishHandOver(*written == m_message.size() ? HandOver::delivered : HandOver::notAnswering);
  });
  connect(socket, &QLocalSocket::errorOccurred, this, [this, socket, connected](QLocalSocket::LocalSocketError) {
    if (*connected) return;  // the end comes with disconnected
    socket->deleteLater();
    // Nobody answers: the running instance may have ended (it stops listening as it quits). Its
    // lock is free then, and this launch is the app.
    if (m_lock.tryLock() == InstanceLock::Result::acquired) {
      m_role = settle();
      if (m_role == Role::primary) {
        qCInfo(lcInstance) << "the running instance has ended; this launch runs the app";
        finishHandOver(HandOver::tookOver);
        return;
      }
    }
    QTimer::singleShot(handOverRetryInterval, this, &SingleInstanceChannel::tryHandOver);
  });
  socket->connectToServer(socketPath(), QIODevice::WriteOnly);
}

void SingleInstanceChannel::finishHandOver(HandOver outcome) {
  if (!m_handingOver) return;
  m_handingOver = false;
  m_handOverDeadline.stop();
  // A socket still connecting when time is up is dropped with its attempt.
  for (auto* socket : findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly)) {
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
  QMetaObject::invokeMethod(
      this, [this, outcome] { emit handOverFinished(outcome); }, Qt::QueuedConnection);
}

void SingleInstanceChannel::accept() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    if (!peerIsSameUser(*socket)) {
      qCWarning(lcInstance) << "refused an instance message from another user";
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
      buffer->append(socket->readAll());
      if (buffer->size() > maxMessageBytes) {
        qCWarning(lcInstance) << "dropped an oversized instance message";
        buffer->clear();
        socket->abort();
      }
    });
    QPointer<SingleInstanceChannel> self(this);
    connect(socket, &QLocalSocket::disconnected, socket, [self, socket, buffer] {
      buffer->append(socket->readAll());
      socket->deleteLater();
      if (!self || buffer->isEmpty() || buffer->size() > maxMessageBytes) return;
      emit self->activated(decode(*buffer));
    });
    // A peer that neither finishes nor goes away is dropped.
    QTimer::singleShot(readLimitMs, socket, [socket] { socket->abort(); });
  }
}

QByteArray SingleInstanceChannel::encode(const QList<QUrl>& urls) {
  QByteArray message(magic.data(), magic.size());
  for (const QUrl& url : urls) {
    message += url.toEncoded();
    message += '\n';
  }
  return message;
}

QList<QUrl> SingleInstanceChannel::decode(const QByteArray& message) {
  QList<QUrl> urls;
  if (!message.startsWith(magic)) return urls;
  const auto lines = message.mid(magic.size()).split('\n');
  for (const QByteArray& line : lines) {
    if (line.isEmpty()) continue;
    const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty()) urls.append(url);
  }
  return urls;
}

bool SingleInstanceChannel::peerIsSameUser(const QLocalSocket& socket) {
  const int fd = static_cast<int>(socket.socketDescriptor());
  if (fd < 0) return false;
#if defined(Q_OS_LINUX)
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == geteuid();
#else
  uid_t uid = 0;
  gid_t gid = 0;
  if (getpeereid(fd, &uid, &gid) != 0) return false;
  return uid == geteuid();
#endif
}
